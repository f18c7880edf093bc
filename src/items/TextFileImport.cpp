#include "items/TextFileImport.h"

#include "app/Form1.h"

namespace items {

void PushButton3_Click(Form1&) {}

} // namespace items
