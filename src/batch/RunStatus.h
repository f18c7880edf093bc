#pragma once

#include <QString>
#include <QStringList>

namespace batch {

// How far a run of the window has come, for the status line beside the menus.
struct RunStatus
{
    enum class Phase { Idle, Checking, Running };
    Phase phase = Phase::Idle;
    qsizetype done = 0; // items finished (Running) or texts checked (Checking)
    qsizetype total = 0;
    qsizetype failed = 0; // items that got no image
    qint64 msLeft = -1;   // the estimated time left; -1 while unknown
};

// "1,200 of 10,000, 3 failed, about 2 min left"; "Checking 1,200 of 10,000
// texts…"; empty when idle.
QString runStatusText(const RunStatus& status);

// The time a run still needs when `done` of `total` items took `elapsedMs`;
// -1 before the first item and the first second.
qint64 timeLeftMs(qint64 elapsedMs, qsizetype done, qsizetype total);

// "about 40 s left", "about 3 min left", "about 2 h 5 min left".
QString timeLeftText(qint64 ms);

// The line under "Done." or "Stopped after …": how many images were saved
// where, and how many items failed. `folders` are the folders saved into, the
// last one last.
QString runEndDetail(qsizetype saved, qsizetype failed, const QStringList& folders);

// The end message's button that opens the output folder.
QString openFolderButton();
// The per-item failure message's button that ends the run.
QString stopRunButton();

} // namespace batch
