#pragma once

#include "pipeline/ItemImage.h"

#include <QString>

#include <atomic>
#include <functional>

namespace batch {

// What became of one item of a run.
struct ItemReport
{
    qsizetype position = 0; // from 1, in list order
    QString text;
    QString target; // the image file written; empty when none was
    QString reason; // why there is no image; for an image, a note (readReversedNote) or empty
    QString refusal; // the encoder's own words for an item it refused (ItemImage::refusal)
    // The hardest print-damage level the image read at (verify/Stress.h; 0: clean
    // only), -1 when not measured or not read.
    int margin = -1;
    // The step an item without an image failed at, so that a front end can
    // word each failure its own way.
    enum class Step { None, Make, Check, Save };
    Step failedAt = Step::None;
    bool saved() const { return !target.isEmpty(); }
};

// A run without a window.
struct HeadlessSettings
{
    ImageOptions image;
    QString folder;     // the output folder, as the window's run uses it
    bool verify = true; // read every image back before it is saved
    // Measure every checked image's margin (all stress levels), for reports.
    bool margins = false;
    int jobs = 1;       // items made at the same time
    QString reserved;   // a path in the folder no image may take (the run's report)
};

// Gives the next item of a run: its text and the file name it carries (empty:
// none, the name comes from the text); false when there is none.
using ItemSource = std::function<bool(QString& text, QString& name)>;
// Hears of each finished item, in item order; returning false ends the run.
using ItemSink = std::function<bool(const ItemReport& report)>;

// The window's run made without the encoder program: each item's image is
// made in process, by several threads at once, then named and saved in item
// order by the same rules as the window's (file name, collision suffix,
// read-back check, atomic save), so the same items give the same files
// whatever the number of jobs. Only a bounded number of items is held at a
// time, so a list of any length runs in bounded memory.
class HeadlessRun
{
public:
    // Checks the options by the encoder's own rules; throws encoder::Failure
    // naming the value refused.
    explicit HeadlessRun(const HeadlessSettings& settings);

    // Takes items from the source until it ends, the sink says stop, or stop
    // becomes true; the item being saved is finished first and no image is
    // left half written. Reports run on the calling thread.
    void run(const ItemSource& source, const ItemSink& sink, const std::atomic<bool>& stop);

private:
    HeadlessSettings m_settings;
    encoder::EncodeRequest m_request;
};

} // namespace batch
