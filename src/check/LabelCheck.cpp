/*
 * Turns the codes read from label pages into a check report: one row per item with the worst
 * status among its labels, then rows for what belongs to no item. run() first builds lookup
 * tables: from a label to the item the sheet puts there, from a label to its findings, and from a
 * text to its items and to the places its code was found. itemRow() needs those tables complete,
 * as an item's code may lie on another item's label. Texts are compared as UTF-8 bytes, labels by
 * page number and index on the page.
 */
#include "check/LabelCheck.h"

#include "util/DisplayText.h"

#include <QHash>

#include <algorithm>

namespace check {

namespace {

// A label of the sheet: its page (from 1) and its index on the page.
struct Place
{
    int page = 0;
    int label = 0;

    bool operator==(const Place& other) const
    {
        return page == other.page && label == other.label;
    }
};

qint64 keyOf(const Place& place)
{
    // The page fills the upper 32 bits and the label the lower: page 2, label 5 gives 2 *
    // 4294967296 + 5 = 8589934597. The label must not be negative: -1 widened to 64 bits sets them
    // all and the page would be lost. run() skips such findings before it makes a key.
    return (qint64(place.page) << 32) | qint64(place.label);
}

// Worse statuses win when an item's labels differ.
int severity(Status status)
{
    // The ranks are spelled out here, so they do not depend on the order of the enum. Without a
    // default, a compiler can warn of a status added without a rank; until it has one it would
    // count as 5, like Unexpected.
    switch (status) {
    case Status::Ok:
        return 0;
    case Status::Doubled:
        return 1;
    case Status::Missing:
        return 2;
    case Status::Unreadable:
        return 3;
    case Status::Wrong:
        return 4;
    case Status::Unexpected:
        break;
    }
    return 5;
}

// Keeps references to its arguments, not copies, so it must not outlive them; classifyByLabels()
// uses it as a temporary within one call. run() is for one call per object: it appends to the
// tables, and a second call would enter the findings again.
class LabelClassifier
{
public:
    LabelClassifier(const Expected& expected, const Sources& sources,
                    const std::vector<Finding>& findings, const sheet::SheetOptions& options)
        : m_expected(expected), m_sources(sources), m_findings(findings), m_options(options)
    {
    }

    CheckResult run();

private:
    Place placeOf(const Finding& finding) const;
    // "page 1, row 2, column 3"
    QString position(const Place& place) const;
    // The place with the file it was read from, for the report's where.
    QString where(const Place& place) const;
    QString fileOf(const Place& place) const;
    // Whose code the data are: "item 2 (text)", or "a text no item has (text)".
    QString whoseCode(const QByteArray& data) const;
    void itemRow(CheckResult& result, qsizetype item);
    void addRow(CheckResult& result, Status status, qsizetype item, const QString& text,
                const QStringList& places, const QString& file, const QString& detail,
                int margin = -1);
    // The lowest margin of the codes of `data` on the label.
    int marginAt(const Place& place, const QByteArray& data, int margin) const;

    const Expected& m_expected;
    const Sources& m_sources;
    const std::vector<Finding>& m_findings;
    const sheet::SheetOptions& m_options;

    std::vector<int> m_imagePage;             // each image file's page; 0 for a PDF
    QHash<int, int> m_fileOfPage;             // the first file a page was read from
    QHash<qint64, qsizetype> m_itemAt;        // the item each label of the sheet holds
    std::vector<std::vector<Place>> m_placesOf; // each item's labels
    // Indexes into m_findings, in reading order. Failures of a whole file or page are left out,
    // having no label.
    QHash<qint64, std::vector<int>> m_findingsAt;
    QHash<QByteArray, std::vector<qsizetype>> m_itemsOf; // the items of each text
    QHash<QByteArray, std::vector<Place>> m_placesOfCode; // where each decoded code lies
};

Place LabelClassifier::placeOf(const Finding& finding) const
{
    // A PDF page brings its own number; an image takes the one run() gave its file, so m_imagePage
    // must be filled first. A PDF finding without a page number gets 0, which is no page of the
    // sheet.
    return {finding.page > 0 ? finding.page : m_imagePage[std::size_t(finding.file)],
            finding.label};
}

QString LabelClassifier::position(const Place& place) const
{
    const sheet::LabelLayout& layout = m_options.layout;
    return QStringLiteral("page %1, row %2, column %3")
        .arg(place.page)
        .arg(layout.labelRow(place.label))
        .arg(layout.labelColumn(place.label));
}

QString LabelClassifier::fileOf(const Place& place) const
{
    // A page that gave no finding is not in the map, and the first file stands in for it. With no
    // files at all the index is -1 and the path empty.
    const int file = m_fileOfPage.value(place.page, m_sources.files.empty() ? -1 : 0);
    return file < 0 ? QString() : m_sources.files[std::size_t(file)].path;
}

QString LabelClassifier::where(const Place& place) const
{
    const QString file = fileOf(place);
    return file.isEmpty() ? position(place) : file + QStringLiteral(", ") + position(place);
}

QString LabelClassifier::whoseCode(const QByteArray& data) const
{
    const QString text = shortenedForDisplay(QString::fromUtf8(data));
    const auto items = m_itemsOf.constFind(data);
    if (items == m_itemsOf.cend())
        return QStringLiteral("a text no item has (%1)").arg(text);
    // The items of a text were entered in ascending order, so front() is the lowest of those that
    // share it. The text is filled in last, so that a %1 within it is not taken for a marker.
    return QStringLiteral("item %1 (%2)").arg(items->front() + 1).arg(text);
}

void LabelClassifier::addRow(CheckResult& result, Status status, qsizetype item,
                             const QString& text, const QStringList& places, const QString& file,
                             const QString& detail, int margin)
{
    CheckRow row;
    row.margin = margin;
    row.status = status;
    row.item = item;
    row.text = text;
    row.where = places.join(QStringLiteral("; "));
    row.detail = detail;
    row.file = file;
    result.rows.push_back(std::move(row));
    ++result.counts[int(status)];
}

int LabelClassifier::marginAt(const Place& place, const QByteArray& data, int margin) const
{
    // `margin` is the result so far, which lets itemRow() carry the lowest from label to label.
    // Without a matching code it comes back unchanged.
    for (int index : m_findingsAt.value(keyOf(place))) {
        if (m_findings[std::size_t(index)].data == data)
            margin = lowerMargin(margin, m_findings[std::size_t(index)]);
    }
    return margin;
}

void LabelClassifier::itemRow(CheckResult& result, qsizetype item)
{
    const QByteArray data = m_expected.texts[item].toUtf8();
    const std::vector<Place>& own = m_placesOf[std::size_t(item)];
    Status status = Status::Ok;
    QStringList problems;
    QStringList places;
    int margin = -1;
    // Moves the status only towards a higher severity(), so the order of the labels does not
    // matter: one empty label and one with another item's code give Wrong either way round.
    const auto worsen = [&status](Status to) {
        if (severity(to) > severity(status))
            status = to;
    };
    for (const Place& place : own) {
        places.append(where(place));
        // The first other code and the first unreadable one, -1 while there is none. One of each
        // is enough, as a label adds at most one problem here.
        int other = -1;
        int unreadable = -1;
        bool found = false;
        for (int index : m_findingsAt.value(keyOf(place))) {
            const Finding& finding = m_findings[std::size_t(index)];
            if (finding.decoded && finding.data == data)
                found = true;
            else if (finding.decoded && other < 0)
                other = index;
            else if (!finding.decoded && unreadable < 0)
                unreadable = index;
        }
        // The item's own code settles the label, whatever else lies on it. Another item's code
        // beside it shows up in that item's row, and a text no item has gets a row of its own in
        // run().
        if (found) {
            margin = marginAt(place, data, margin);
            continue;
        }
        if (other >= 0) {
            worsen(Status::Wrong);
            problems.append(QStringLiteral("%1 holds the code of %2")
                                .arg(position(place),
                                     whoseCode(m_findings[std::size_t(other)].data)));
        } else if (unreadable >= 0) {
            worsen(Status::Unreadable);
            problems.append(QStringLiteral("the code on %1 cannot be read: %2")
                                .arg(position(place), m_findings[std::size_t(unreadable)].problem));
        } else {
            worsen(Status::Missing);
            problems.append(QStringLiteral("%1 is empty").arg(position(place)));
        }
    }
    // Its code where it does not belong: on another item's label, or on one
    // where no item belongs.
    for (const Place& place : m_placesOfCode.value(data)) {
        // The list holds each place where the code was read, the item's own labels included; those
        // were judged above.
        if (std::find(own.begin(), own.end(), place) != own.end())
            continue;
        const auto owner = m_itemAt.constFind(keyOf(place));
        // Items with the same text have the same code, so one on the other's label is just what
        // belongs there. If items 1 and 3 share a text, the row of item 1 passes over the label of
        // item 3.
        const bool sameText = owner != m_itemAt.cend() && m_expected.texts[*owner].toUtf8() == data;
        if (sameText)
            continue;
        places.append(where(place));
        margin = marginAt(place, data, margin);
        if (owner != m_itemAt.cend()) {
            worsen(Status::Wrong);
            problems.append(QStringLiteral("its code is on %1, where item %2 belongs")
                                .arg(position(place))
                                .arg(*owner + 1));
        } else if (status == Status::Ok || status == Status::Doubled) {
            // This branch depends on the status left by the own labels, so that loop must come
            // first. With the own code in place the stray copy makes Doubled; with an own label
            // empty the status is already Missing, and the branch below raises it from rank 2 to
            // 4, Wrong.
            worsen(Status::Doubled);
            problems.append(
                QStringLiteral("its code is also on %1, where no item belongs").arg(position(place)));
        } else {
            // Missing from its own label and found elsewhere: misplaced.
            worsen(Status::Wrong);
            problems.append(
                QStringLiteral("its code is on %1, where no item belongs").arg(position(place)));
        }
    }
    // Items count from 1 in the rows, which leaves 0 for rows that belong to no item. The file is
    // that of the first own label, even when the problem lies on another.
    addRow(result, status, item + 1, m_expected.texts[item], places,
           own.empty() ? QString() : fileOf(own.front()), problems.join(QStringLiteral("; ")),
           margin);
}

CheckResult LabelClassifier::run()
{
    m_imagePage.assign(m_sources.files.size(), 0);
    int images = 0;
    // Images are numbered among themselves, PDFs skipped: a.png, b.pdf, c.png get 1, 0, 2.
    for (std::size_t i = 0; i < m_sources.files.size(); ++i) {
        if (m_sources.files[i].kind != FileKind::Pdf)
            m_imagePage[i] = ++images;
    }
    const qsizetype items = m_expected.texts.size();
    for (qsizetype i = 0; i < items; ++i)
        m_itemsOf[m_expected.texts[i].toUtf8()].push_back(i);
    m_placesOf.assign(std::size_t(items), {});
    // Walks the slots of the whole sheet: 5 items in 3 copies make 15. The slot's page counts from
    // 0, a place's from 1 as in the findings, hence the + 1 below.
    for (qsizetype index = 0; index < items * m_options.copies; ++index) {
        const sheet::LabelSlot slot = sheet::labelSlot(m_options, index);
        const Place place{slot.page + 1, slot.label};
        m_itemAt.insert(keyOf(place), slot.item);
        m_placesOf[std::size_t(slot.item)].push_back(place);
    }
    for (int i = 0; i < int(m_findings.size()); ++i) {
        const Finding& finding = m_findings[std::size_t(i)];
        const Place place = placeOf(finding);
        // The first finding decides the page's file. This stands before the skip below, so that a
        // page that could not be read is known by its file too.
        if (!m_fileOfPage.contains(place.page))
            m_fileOfPage.insert(place.page, finding.file);
        if (finding.label < 0)
            continue; // a file or page that could not be read
        m_findingsAt[keyOf(place)].push_back(i);
        if (finding.decoded)
            m_placesOfCode[finding.data].push_back(place);
    }

    CheckResult result;
    result.items = items;
    // A code that could not be decoded still has an area and is counted; the failure of a whole
    // file or page has none and is not.
    for (const Finding& finding : m_findings)
        result.codesFound += finding.area.isEmpty() ? 0 : 1;
    result.skipped = m_sources.skipped;
    for (qsizetype i = 0; i < items; ++i)
        itemRow(result, i);
    // What no item owns: codes of texts no item has, codes that cannot be read
    // on labels where no item belongs, and files or pages that could not be read.
    for (int i = 0; i < int(m_findings.size()); ++i) {
        const Finding& finding = m_findings[std::size_t(i)];
        const QString file = m_sources.files[std::size_t(finding.file)].path;
        if (finding.label < 0) {
            addRow(result, Status::Unreadable, 0, QString(),
                   {finding.page > 0 ? file + QStringLiteral(", page %1").arg(finding.page) : file},
                   file, finding.problem);
            continue;
        }
        const Place place = placeOf(finding);
        const bool expected = m_itemAt.contains(keyOf(place));
        // A code whose text some item has is already dealt with in that item's row. An unknown
        // text on an item's label can give two rows: the item's, which is Wrong when its own code
        // is not there as well, and this one.
        if (finding.decoded && !m_itemsOf.contains(finding.data))
            addRow(result, Status::Unexpected, 0, QString::fromUtf8(finding.data),
                   {where(place)}, file, QStringLiteral("no item has this text"),
                   lowerMargin(-1, finding));
        else if (!finding.decoded && !expected)
            addRow(result, Status::Unreadable, 0, QString(), {where(place)}, file,
                   QStringLiteral("a code where no item belongs cannot be read: ") +
                       finding.problem);
    }
    return result;
}

} // namespace

CheckResult classifyByLabels(const Expected& expected, const Sources& sources,
                             const std::vector<Finding>& findings,
                             const sheet::SheetOptions& options)
{
    return LabelClassifier(expected, sources, findings, options).run();
}

} // namespace check
