/*
 * Runs makePreview on a pool thread and takes its result back through a future watcher. A request
 * made meanwhile is parked, and finished either starts the parked one or emits the result.
 */
#include "view/PreviewMaker.h"

#include <QtConcurrent/QtConcurrentRun>

namespace preview {

PreviewMaker::PreviewMaker(QObject* parent) : QObject(parent)
{
    connect(&m_watcher, &QFutureWatcher<Preview>::finished, this, &PreviewMaker::finished);
}

PreviewMaker::~PreviewMaker() = default;

void PreviewMaker::make(const batch::ImageOptions& options, const QString& itemText,
                        const batch::ItemCaption& caption)
{
    Request request{options, itemText, caption};
    if (m_running) {
        m_waiting = std::move(request);
        return;
    }
    start(request);
}

void PreviewMaker::drop()
{
    m_waiting.reset();
    m_dropped = m_running;
}

void PreviewMaker::start(const Request& request)
{
    m_running = true;
    // Clears a drop meant for the preview before: after drop and then make during a run, the new
    // result must still be emitted.
    m_dropped = false;
    // The lambda owns a copy of the request and a share of the logo cache, so it may outlive this
    // object.
    m_watcher.setFuture(
        QtConcurrent::run([request, logos = m_logos] {
            return makePreview(request.options, request.text, request.caption, logos.get());
        }));
}

void PreviewMaker::finished()
{
    m_running = false;
    if (m_waiting) {
        // A newer request replaced this one: make that instead.
        const Request next = std::move(*m_waiting);
        m_waiting.reset();
        start(next);
        return;
    }
    if (!m_dropped)
        emit made(m_watcher.result());
    m_dropped = false;
}

} // namespace preview
