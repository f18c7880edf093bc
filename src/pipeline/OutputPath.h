#pragma once

#include <QString>

namespace batch {

// The output folder as the run uses it: a leading "~" stands for the home
// folder ("~" and "~/..."); anything else is taken as typed.
QString expandedFolder(const QString& folderText);

} // namespace batch
