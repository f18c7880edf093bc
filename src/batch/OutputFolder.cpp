#include "batch/OutputFolder.h"

#include "app/Form1.h"
#include "app/ProcedureError.h"

namespace batch {

void restoreOutputFolder(Form1&, GuardedHandler&) {}
void PushButton10_Click(Form1&) {}

} // namespace batch
