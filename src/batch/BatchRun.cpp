#include "batch/BatchRun.h"

#include "app/Form1.h"

namespace batch {

void PushButton17_Click(Form1&) {}

} // namespace batch
