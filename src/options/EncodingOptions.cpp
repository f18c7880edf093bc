#include "options/EncodingOptions.h"

#include "app/Form1.h"
#include "app/ProcedureError.h"

namespace options {

void restoreOptions(Form1&, GuardedHandler&) {}
void Text1_LostFocus(Form1&) {}

} // namespace options
