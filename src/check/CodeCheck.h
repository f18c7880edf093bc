#pragma once

#include "check/CheckSources.h"
#include "check/CodeReading.h"
#include "sheet/SheetPlan.h"

#include <QString>
#include <QStringList>

#include <atomic>
#include <functional>
#include <optional>
#include <vector>

namespace check {

// What became of an expected item, or of a code no item expects.
enum class Status {
    Ok,         // found once (in its own file, where the files are named for the items)
    Missing,    // found nowhere
    Unreadable, // its file, or a code found, could not be read
    Wrong,      // its place holds another code, or its code is under another item's name
    Doubled,    // found more than once
    Unexpected, // a code that no item expects
};
QString statusWord(Status status); // "ok", "missing", "unreadable", "wrong", "doubled", "unexpected"
inline constexpr int kStatusCount = 6;

// One line of the check's report.
struct CheckRow
{
    Status status = Status::Ok;
    qsizetype item = 0; // the item's position from 1; 0 for a finding no item owns
    QString text;       // the item's text, or the text of an unexpected code
    QString where;      // the files, pages and places concerned
    QString detail;     // what is wrong, in a clause
    QString file;       // the first file concerned, to open; empty when none
    int margin = -1;    // the lowest margin under print damage of the row's codes read
                        // (codes of its own text), -1 when none or not asked for
};

// The whole check: a row for every expected item in list order, then one for
// every code or unreadable finding that no item owns.
struct CheckResult
{
    std::vector<CheckRow> rows;
    qsizetype items = 0;
    qsizetype codesFound = 0;
    qsizetype filesRead = 0;
    QStringList skipped; // files that are no image or PDF: "path: reason"
    bool stopped = false; // asked to stop before every file was read
    int counts[kStatusCount] = {};

    int count(Status status) const { return counts[int(status)]; }
    // Every item found once, nothing else found, every file read.
    bool allOk() const;
    // "21 items: 19 ok, 1 missing, 1 wrong; 1 unexpected code; 2 files skipped"
    QString summary() const;
};

// The texts expected, each with the file name it carries (from a table; empty
// when the name comes from the text), in list order.
struct Expected
{
    QStringList texts;
    QStringList names;
};

// Holds the findings against the items. Images in a folder where some file is
// named as a run names the items' images (the file-name rule and collision
// suffixes) are also held against the item whose name they carry.
CheckResult classify(const Expected& expected, const Sources& sources,
                     const std::vector<Finding>& findings);

struct CheckSettings
{
    double dpi = 300; // PDF pages are drawn at this resolution
    int jobs = 1;     // files read at the same time
    // The sheet the items were printed on (layout, start label, copies): pages
    // are then read label by label and each code held against its label
    // (classifyByLabels); none: codes are held against the items wherever found.
    std::optional<sheet::SheetOptions> labels;
    // Each decoded code's margin under print damage (CheckRow::margin); it costs
    // a few reads of the code's own area more.
    bool margins = true;
};

// The lower of a row's margin so far and that of a finding of the row's text.
int lowerMargin(int margin, const Finding& finding);

// Reads every source on `jobs` threads and classifies what was found. Stops
// between files when `stop` becomes true; `progress` hears of each finished
// piece (pieces done, pieces in all) on the calling thread.
CheckResult checkCodes(const Expected& expected, const Sources& sources,
                       const CheckSettings& settings, const std::atomic<bool>& stop,
                       const std::function<void(qsizetype, qsizetype)>& progress = {});

} // namespace check
