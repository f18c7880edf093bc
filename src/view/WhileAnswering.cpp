#include "view/WhileAnswering.h"

#include <QCoreApplication>

#include <chrono>
#include <future>

namespace {

// How long the window waits for the work at a time before it handles its
// events again.
constexpr std::chrono::milliseconds kSlice{50};

} // namespace

void runWhileAnswering(const std::function<void()>& work, const std::function<void()>& between)
{
    std::future<void> done = std::async(std::launch::async, work);
    while (done.wait_for(kSlice) != std::future_status::ready) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, int(kSlice.count()));
        between();
    }
    done.get();
}
