#pragma once

#include <QString>

// The text of the About box: name, version, what the program is made of and
// under which licences, and the program's own licence in full.
QString aboutText();
