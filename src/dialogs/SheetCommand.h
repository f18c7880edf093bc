#pragma once

#include <QString>

class WindowControls;

namespace sheet {

// File ▸ Print Sheet (PDF)…: every item of the list as one code on label
// pages, one PDF. The sheet dialog, then the file to save; the sheet is made
// (and read back, when the check is on) on a thread of its own while the
// window goes on answering and shows its progress, and a message says where
// it was saved and how many pages it has, or why nothing was saved. Cancel
// on the progress stops it, with nothing written.
void printSheet(WindowControls& form);

// The file the save dialog suggests: "QR codes.pdf" in the output folder
// (its text as the window holds it) when that folder exists, else in the
// default output folder (the desktop, or the home folder).
QString suggestedSheetPath(const QString& outputFolderText);

} // namespace sheet
