#pragma once

#include "view/PreviewImage.h"

#include <QFutureWatcher>
#include <QObject>

#include <memory>
#include <optional>

namespace preview {

// Makes previews on a worker thread, one at a time, the latest request
// winning: a request made while one is being made waits, replacing any
// request waiting before it, and the result of a request that a newer one
// replaced is dropped. The calling thread never waits. The logo the options
// name is drawn as the run draws it (makePreview with a logo cache).
class PreviewMaker : public QObject
{
    Q_OBJECT

public:
    explicit PreviewMaker(QObject* parent = nullptr);
    // A preview still being made is finished in the background and dropped.
    ~PreviewMaker() override;

    void make(const batch::ImageOptions& options, const QString& itemText,
              const batch::ItemCaption& caption = {});
    // Drops the preview being made and the one waiting: nothing is shown.
    void drop();
    // A preview is being made or waits to be.
    bool busy() const { return m_running || m_waiting.has_value(); }

signals:
    // The preview of the latest request.
    void made(const preview::Preview& preview);

private:
    struct Request
    {
        batch::ImageOptions options;
        QString text;
        batch::ItemCaption caption;
    };
    void start(const Request& request);
    void finished();

    QFutureWatcher<Preview> m_watcher;
    // The stored logo, read once and again only when its file changes.
    std::shared_ptr<logos::LogoCache> m_logos = std::make_shared<logos::LogoCache>();
    bool m_running = false;
    bool m_dropped = false; // the result being made is not wanted
    std::optional<Request> m_waiting;
};

} // namespace preview
