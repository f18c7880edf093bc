#include "check/CodeCheck.h"

#include "check/LabelCheck.h"

#include "pipeline/FileNameRule.h"
#include "util/DisplayText.h"

#include <QFileInfo>
#include <QHash>
#include <QLocale>
#include <QSet>

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

namespace check {

namespace {

constexpr double kMillimetresPerInch = 25.4;

// Items with one text share one file in a folder (a run writes the same text
// to the same name), so there they are one slot; elsewhere each item is one.
struct Slot
{
    qsizetype item = 0;    // the first item, from 0
    QString stem;          // its image's name without extension, as a run names it
    std::vector<qsizetype> sharing; // later items of the same text and file
    int own = -1;          // the finding in its own file that settled it, if any
    std::vector<int> found; // findings of its text given to it
    Status status = Status::Missing;
    QString detail;
};

class Classifier
{
public:
    Classifier(const Expected& expected, const Sources& sources,
               const std::vector<Finding>& findings, double dpi)
        : m_expected(expected), m_sources(sources), m_findings(findings), m_dpi(dpi)
    {
    }

    CheckResult run();

private:
    QString where(int finding) const;
    QString whereAll(const std::vector<int>& findings) const;
    QString nameOf(int file) const { return QFileInfo(m_sources.files[std::size_t(file)].path).fileName(); }
    void makeSlots();
    void settleOwnFiles();
    void shareCodes();
    void addRow(CheckResult& result, Status status, qsizetype item, const QString& text,
                const std::vector<int>& places, const QString& detail);

    const Expected& m_expected;
    const Sources& m_sources;
    const std::vector<Finding>& m_findings;
    double m_dpi;

    std::vector<Slot> m_slots;
    bool m_namedFolders = false;
    QSet<int> m_namedFiles;                  // files in a folder named for the items
    QHash<QString, qsizetype> m_slotOfStem;  // named folders only
    QHash<QByteArray, std::vector<qsizetype>> m_slotsOfData;
    QHash<QByteArray, std::vector<int>> m_codesOfData; // decoded findings not yet given
    std::vector<bool> m_owned;               // findings told of in an item's row
};

QString Classifier::where(int index) const
{
    const Finding& finding = m_findings[std::size_t(index)];
    QString text = m_sources.files[std::size_t(finding.file)].path;
    if (finding.page > 0) {
        text += QStringLiteral(", page %1").arg(finding.page);
        if (!finding.area.isEmpty()) {
            const QPointF centre = QRectF(finding.area).center() * (kMillimetresPerInch / m_dpi);
            text += QStringLiteral(" at %1 × %2 mm")
                        .arg(qRound(centre.x()))
                        .arg(qRound(centre.y()));
        }
    }
    return text;
}

QString Classifier::whereAll(const std::vector<int>& findings) const
{
    QStringList places;
    for (int index : findings)
        places.append(where(index));
    return places.join(QStringLiteral("; "));
}

void Classifier::makeSlots()
{
    // The names a run gives the items, suffixes included, in a folder of its own.
    batch::RunFileNames names;
    const QString folder = QStringLiteral("/");
    QHash<QString, qsizetype> slotOfTarget;
    const qsizetype count = m_expected.texts.size();
    for (qsizetype i = 0; i < count; ++i) {
        const QString& text = m_expected.texts[i];
        const QString name = i < m_expected.names.size() ? m_expected.names[i] : QString();
        const QString target =
            names.targetFor(folder, batch::fileNameFor(text, name, i + 1), text, QString());
        names.claim(target, text);
        const QString stem = QFileInfo(target).fileName();
        if (m_namedFolders) {
            if (const auto known = slotOfTarget.constFind(stem); known != slotOfTarget.cend()) {
                m_slots[std::size_t(*known)].sharing.push_back(i);
                continue;
            }
            slotOfTarget.insert(stem, qsizetype(m_slots.size()));
        }
        Slot slot;
        slot.item = i;
        slot.stem = stem;
        m_slotOfStem.insert(stem, qsizetype(m_slots.size()));
        m_slotsOfData[text.toUtf8()].push_back(qsizetype(m_slots.size()));
        m_slots.push_back(std::move(slot));
    }
}

// A slot whose own file (by name) is there is settled by what that file holds.
void Classifier::settleOwnFiles()
{
    QHash<int, std::vector<int>> findingsOfFile;
    for (int i = 0; i < int(m_findings.size()); ++i) {
        if (m_namedFiles.contains(m_findings[std::size_t(i)].file))
            findingsOfFile[m_findings[std::size_t(i)].file].push_back(i);
    }
    for (auto file = findingsOfFile.cbegin(); file != findingsOfFile.cend(); ++file) {
        const QString stem = QFileInfo(m_sources.files[std::size_t(file.key())].path).completeBaseName();
        const auto owner = m_slotOfStem.constFind(stem);
        if (owner == m_slotOfStem.cend())
            continue;
        Slot& slot = m_slots[std::size_t(*owner)];
        const QByteArray data = m_expected.texts[slot.item].toUtf8();
        int other = -1;
        int unreadable = -1;
        for (int index : file.value()) {
            const Finding& finding = m_findings[std::size_t(index)];
            if (finding.decoded && finding.data == data && slot.own < 0) {
                slot.own = index;
            } else if (finding.decoded && finding.data != data) {
                other = other < 0 ? index : other;
            } else if (!finding.decoded) {
                unreadable = unreadable < 0 ? index : unreadable;
            }
        }
        if (slot.own >= 0) {
            slot.status = Status::Ok;
            slot.found.push_back(slot.own);
            m_owned[std::size_t(slot.own)] = true;
            std::vector<int>& codes = m_codesOfData[data];
            codes.erase(std::remove(codes.begin(), codes.end(), slot.own), codes.end());
        } else if (other >= 0) {
            slot.own = other;
            slot.status = Status::Wrong;
            slot.detail = QStringLiteral("its file holds the code of another text: %1")
                              .arg(shortenedForDisplay(QString::fromUtf8(m_findings[std::size_t(other)].data)));
        } else if (unreadable >= 0) {
            slot.own = unreadable;
            slot.status = Status::Unreadable;
            slot.detail = m_findings[std::size_t(unreadable)].problem;
            m_owned[std::size_t(unreadable)] = true;
        }
    }
}

// The codes of each text not found in their own files go to its slots in order;
// a code found where it does not belong by name makes its item wrong, and codes
// beyond one a slot make it doubled.
void Classifier::shareCodes()
{
    for (auto text = m_slotsOfData.cbegin(); text != m_slotsOfData.cend(); ++text) {
        std::vector<int> codes = m_codesOfData.value(text.key());
        std::size_t next = 0;
        for (qsizetype index : text.value()) {
            Slot& slot = m_slots[std::size_t(index)];
            if (slot.status != Status::Missing || next == codes.size())
                continue;
            const int code = codes[next++];
            slot.found.push_back(code);
            m_owned[std::size_t(code)] = true;
            const Finding& finding = m_findings[std::size_t(code)];
            if (m_namedFiles.contains(finding.file)) {
                slot.status = Status::Wrong;
                slot.detail = QStringLiteral("its code is in a file of another name; its own "
                                             "file would be named %1")
                                  .arg(slot.stem);
            } else {
                slot.status = Status::Ok;
            }
        }
        // More codes than slots: every slot of the text that has one is doubled.
        if (next < codes.size()) {
            for (qsizetype index : text.value()) {
                Slot& slot = m_slots[std::size_t(index)];
                if (slot.found.empty())
                    continue;
                for (std::size_t extra = next; extra < codes.size(); ++extra) {
                    slot.found.push_back(codes[extra]);
                    m_owned[std::size_t(codes[extra])] = true;
                }
                if (slot.status == Status::Ok) {
                    slot.status = Status::Doubled;
                    slot.detail = QStringLiteral("found %1 times").arg(slot.found.size());
                }
                break;
            }
        }
    }
}

void Classifier::addRow(CheckResult& result, Status status, qsizetype item, const QString& text,
                        const std::vector<int>& places, const QString& detail)
{
    CheckRow row;
    row.status = status;
    row.item = item;
    row.text = text;
    row.where = whereAll(places);
    row.detail = detail;
    if (!places.empty())
        row.file = m_sources.files[std::size_t(m_findings[std::size_t(places.front())].file)].path;
    const QByteArray data = text.toUtf8();
    for (int index : places) {
        if (m_findings[std::size_t(index)].data == data)
            row.margin = lowerMargin(row.margin, m_findings[std::size_t(index)]);
    }
    result.rows.push_back(std::move(row));
    ++result.counts[int(status)];
}

CheckResult Classifier::run()
{
    m_owned.assign(m_findings.size(), false);
    // A folder counts as named for the items when one of its images carries an
    // item's name.
    {
        batch::RunFileNames names;
        QSet<QString> stems;
        for (qsizetype i = 0; i < m_expected.texts.size(); ++i) {
            const QString& text = m_expected.texts[i];
            const QString name = i < m_expected.names.size() ? m_expected.names[i] : QString();
            const QString target = names.targetFor(QStringLiteral("/"),
                                                   batch::fileNameFor(text, name, i + 1), text, QString());
            names.claim(target, text);
            stems.insert(QFileInfo(target).fileName());
        }
        QSet<QString> namedFolders;
        for (const SourceFile& file : m_sources.files) {
            if (!file.folder.isEmpty() && file.kind != FileKind::Pdf &&
                stems.contains(QFileInfo(file.path).completeBaseName()))
                namedFolders.insert(file.folder);
        }
        for (int i = 0; i < int(m_sources.files.size()); ++i) {
            const SourceFile& file = m_sources.files[std::size_t(i)];
            if (namedFolders.contains(file.folder) && file.kind != FileKind::Pdf)
                m_namedFiles.insert(i);
        }
        m_namedFolders = !namedFolders.isEmpty();
    }
    makeSlots();
    for (int i = 0; i < int(m_findings.size()); ++i) {
        const Finding& finding = m_findings[std::size_t(i)];
        if (finding.decoded)
            m_codesOfData[finding.data].push_back(i);
    }
    settleOwnFiles();
    shareCodes();

    CheckResult result;
    result.items = m_expected.texts.size();
    for (const Finding& finding : m_findings)
        result.codesFound += finding.area.isEmpty() ? 0 : 1;
    result.skipped = m_sources.skipped;
    // The items' rows, in list order; items sharing a slot share its row.
    std::vector<const Slot*> slotOfItem(std::size_t(result.items), nullptr);
    for (const Slot& slot : m_slots) {
        slotOfItem[std::size_t(slot.item)] = &slot;
        for (qsizetype item : slot.sharing)
            slotOfItem[std::size_t(item)] = &slot;
    }
    for (qsizetype i = 0; i < result.items; ++i) {
        const Slot& slot = *slotOfItem[std::size_t(i)];
        QString detail = slot.detail;
        if (slot.item != i)
            detail = QStringLiteral("the same text and file as item %1").arg(slot.item + 1) +
                     (detail.isEmpty() ? QString() : QStringLiteral("; ") + detail);
        std::vector<int> places = slot.found;
        if (slot.own >= 0 && std::find(places.begin(), places.end(), slot.own) == places.end())
            places.insert(places.begin(), slot.own);
        addRow(result, slot.status, i + 1, m_expected.texts[i], places, detail);
    }
    // What no item owns: codes of other texts, and codes or files that could not be read.
    for (int i = 0; i < int(m_findings.size()); ++i) {
        const Finding& finding = m_findings[std::size_t(i)];
        if (finding.decoded && !m_slotsOfData.contains(finding.data))
            addRow(result, Status::Unexpected, 0, QString::fromUtf8(finding.data), {i},
                   QStringLiteral("no item has this text"));
        else if (!finding.decoded && !m_owned[std::size_t(i)])
            addRow(result, Status::Unreadable, 0, QString(), {i}, finding.problem);
    }
    return result;
}

} // namespace

QString statusWord(Status status)
{
    switch (status) {
    case Status::Ok:
        return QStringLiteral("ok");
    case Status::Missing:
        return QStringLiteral("missing");
    case Status::Unreadable:
        return QStringLiteral("unreadable");
    case Status::Wrong:
        return QStringLiteral("wrong");
    case Status::Doubled:
        return QStringLiteral("doubled");
    case Status::Unexpected:
        return QStringLiteral("unexpected");
    }
    return QString();
}

bool CheckResult::allOk() const
{
    return !stopped && count(Status::Ok) == items && rows.size() == std::size_t(items);
}

QString CheckResult::summary() const
{
    const QLocale english(QLocale::English);
    auto counted = [&english](qsizetype n, const char* one, const char* many) {
        return english.toString(n) + u' ' + QLatin1String(n == 1 ? one : many);
    };
    QStringList itemCounts;
    for (Status status : {Status::Ok, Status::Missing, Status::Unreadable, Status::Wrong,
                          Status::Doubled}) {
        if (count(status) > 0 || status == Status::Ok)
            itemCounts.append(english.toString(count(status)) + u' ' + statusWord(status));
    }
    QString text = counted(items, "item", "items") + QStringLiteral(": ") +
                   itemCounts.join(QStringLiteral(", "));
    if (count(Status::Unexpected) > 0)
        text += QStringLiteral("; ") + counted(count(Status::Unexpected), "unexpected code", "unexpected codes");
    if (!skipped.isEmpty())
        text += QStringLiteral("; ") + counted(skipped.size(), "file skipped", "files skipped");
    return text;
}

CheckResult classify(const Expected& expected, const Sources& sources,
                     const std::vector<Finding>& findings)
{
    return Classifier(expected, sources, findings, CheckSettings().dpi).run();
}

int lowerMargin(int margin, const Finding& finding)
{
    if (!finding.decoded || finding.margin < 0)
        return margin;
    return margin < 0 ? finding.margin : std::min(margin, finding.margin);
}

CheckResult checkCodes(const Expected& expected, const Sources& sources,
                       const CheckSettings& settings, const std::atomic<bool>& stop,
                       const std::function<void(qsizetype, qsizetype)>& progress)
{
    const std::vector<ReadUnit> units = readUnits(sources.files);
    std::vector<std::vector<Finding>> read(units.size());
    std::mutex lock;
    std::condition_variable changed;
    std::size_t nextUnit = 0;
    qsizetype done = 0;
    auto work = [&] {
        for (;;) {
            std::size_t unit;
            {
                const std::lock_guard<std::mutex> hold(lock);
                if (stop || nextUnit == units.size())
                    return;
                unit = nextUnit++;
            }
            std::vector<Finding> findings =
                readUnit(sources.files, units[unit], settings.dpi,
                         settings.labels ? &settings.labels->layout : nullptr, settings.margins);
            {
                const std::lock_guard<std::mutex> hold(lock);
                read[unit] = std::move(findings);
                ++done;
            }
            changed.notify_one();
        }
    };
    const int threads = std::max(1, std::min(settings.jobs, int(units.size())));
    std::vector<std::thread> workers;
    for (int i = 0; i < threads; ++i)
        workers.emplace_back(work);
    {
        std::unique_lock<std::mutex> hold(lock);
        qsizetype told = -1;
        for (;;) {
            changed.wait_for(hold, std::chrono::milliseconds(100));
            if (progress && done != told) {
                told = done;
                const qsizetype now = done;
                hold.unlock();
                progress(now, qsizetype(units.size()));
                hold.lock();
            }
            if (done == qsizetype(units.size()) || stop)
                break;
        }
    }
    for (std::thread& worker : workers)
        worker.join();
    std::vector<Finding> findings;
    for (std::vector<Finding>& unit : read)
        std::move(unit.begin(), unit.end(), std::back_inserter(findings));
    CheckResult result = settings.labels
                             ? classifyByLabels(expected, sources, findings, *settings.labels)
                             : Classifier(expected, sources, findings, settings.dpi).run();
    result.filesRead = qsizetype(sources.files.size());
    result.stopped = done < qsizetype(units.size());
    return result;
}

} // namespace check
