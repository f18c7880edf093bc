#pragma once

#include "pipeline/HeadlessRun.h"

#include <QString>

#include <functional>
#include <memory>

class GuardedHandler;
class WindowControls;

namespace batch {

class ProgressThrottle;
class RunFolder;

// Run ▸ Make Images Inside the Program: "1" makes the window's images in
// process with the shared pipeline instead of starting the encoder program
// per item; off ("0" or nothing stored) by default.
inline const QString kInProcessRunKey = QStringLiteral("ImagesInProcess");

bool storedInProcessRun();
void storeInProcessRun(bool on);

// Why an item the in-process run could not make got no image, in the words the
// encoder program's run gives: the hand-over problems the window would have
// met, the encoder's own refusal of the options or the text ("QRCode: ...", a
// mode named as the window's list names it), else the reason the image was not
// made (a caption that does not fit).
QString inProcessReason(const ItemReport& report);

// What the window's run lends the in-process loop: how it tells an item's
// failure (with Stop Run) and how it counts a finished item.
struct RunHooks
{
    std::function<void(const QString& message)> tellFailure;
    std::function<void(qsizetype position, bool saved, const QString& target)> account;
};

// The item loop of Start Creating made in process: every item of the list as
// it is now goes through HeadlessRun (one job per core) on a worker thread,
// with the window's options and output folder as they are now, while the
// window handles its events, follows the items on its bar and tells each
// failure as the encoder program's run does, before any later item is saved.
// A stop asked for ends the run after the item being saved. Closing the
// window ends the worker through the run folder's work before the program
// ends, so no image is left half written. False when the window was closed.
bool runItemsInProcess(WindowControls& form, GuardedHandler& guard,
                       std::shared_ptr<const encoder::LogoPicture> logo, RunFolder* runFolder,
                       ProgressThrottle& throttle, const RunHooks& hooks);

} // namespace batch
