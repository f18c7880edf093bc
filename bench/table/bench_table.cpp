// Usage: bench_table [--rows N] [--rounds R] [--only table|text] [--keep]
// Writes a two-column CSV table of N rows (default 1,000,000) and a text file
// of the same texts, one per line, then times side by side, in a rotating
// order:
//   table:        readTableItems over the CSV's text column, appended to an
//                 ItemListModel, as the window's Load Table does with no name
//                 column;
//   table, names: the same with the name column;
//   text:         items::AddLinesFromFile of the text file into an
//                 ItemListModel, as Load Text From File does;
//   streamed:     TableItems with the name column, checked whole and then read
//                 block by block, as varnholt-batch reads a table.
// Each measurement runs in a child process of its own. Prints each round, the medians of wall-clock and processor time, and each
// table side over text (goal: at most 2, wall-clock). Before the rounds it
// times the refusal of a table whose second row has 1,000,000 fields. --only
// runs one side alone, for a profiler. Exits non-zero when an item count or
// text is wrong.
#include "items/ItemListModel.h"
#include "items/LoadTextFile.h"
#include "table/TextFileImport.h"
#include "table/TableFile.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

double peakMegabytes()
{
    rusage usage = {};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024.0; // kilobytes on Linux
}

// Wall-clock and processor time (all threads) since it was made.
class Stopwatch
{
public:
    Stopwatch() : m_cpu(cpuSeconds()) { m_wall.start(); }
    double wall() const { return m_wall.nsecsElapsed() / 1e9; }
    double cpu() const { return cpuSeconds() - m_cpu; }

private:
    static double cpuSeconds() { return double(std::clock()) / CLOCKS_PER_SEC; }
    QElapsedTimer m_wall;
    double m_cpu;
};

struct Timing
{
    double wall = 0;
    double cpu = 0;
};

// Runs one measurement in a child process, as a fresh program would load a
// list: what the previous side left in the heap, or gave back to the system,
// would otherwise make each time depend on the one before.
template <typename Measure> Timing inChild(bool* ok, Measure measure)
{
    int channel[2];
    if (::pipe(channel) != 0) {
        *ok = false;
        return {};
    }
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(channel[0]);
        bool childOk = true;
        const Timing timing = measure(&childOk);
        const double report[3] = {timing.wall, timing.cpu, childOk ? 1.0 : 0.0};
        const bool written = ::write(channel[1], report, sizeof report) == sizeof report;
        ::_exit(written ? 0 : 1);
    }
    ::close(channel[1]);
    double report[3] = {0, 0, 0};
    const bool read = child > 0 && ::read(channel[0], report, sizeof report) == sizeof report;
    ::close(channel[0]);
    int status = 0;
    if (child > 0)
        ::waitpid(child, &status, 0);
    *ok = *ok && read && report[2] == 1.0 && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    return Timing{report[0], report[1]};
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// Every tenth text holds quotes.
QByteArray itemText(qint64 i)
{
    return "Item " + QByteArray::number(i).rightJustified(8, '0') +
           (i % 10 == 0 ? " \"quoted\"" : "") +
           " https://www.example.com/items?id=" + QByteArray::number(i % 9973);
}

// The table and the text file of the same texts. The table has a header row
// and the columns text and name; a text with quotes is in quotes with each of
// them doubled, and every third other text is in quotes too; every third row
// ends in CR LF. False when a file cannot be written.
bool writeFiles(const QString& tablePath, const QString& textPath, qint64 rows)
{
    QFile table(tablePath);
    QFile text(textPath);
    if (!table.open(QIODevice::WriteOnly) || !text.open(QIODevice::WriteOnly))
        return false;
    QByteArray tableChunk = "text,name\r\n";
    QByteArray textChunk;
    for (qint64 i = 1; i <= rows; ++i) {
        const QByteArray item = itemText(i);
        const QByteArray end = i % 3 == 0 ? "\r\n" : "\n";
        const bool quoted = item.contains('"') || i % 3 == 1;
        tableChunk += (quoted ? '"' + QByteArray(item).replace("\"", "\"\"") + '"' : item) +
                      ",item-" + QByteArray::number(i) + end;
        textChunk += item + end;
        if (tableChunk.size() > (1 << 20)) {
            table.write(tableChunk);
            text.write(textChunk);
            tableChunk.clear();
            textChunk.clear();
        }
    }
    return table.write(tableChunk) == tableChunk.size() &&
           text.write(textChunk) == textChunk.size();
}

// The window's Load Table after its dialog: every item read in one pass and
// appended to the list at once.
Timing loadTable(const QString& path, qint64 rows, bool withNames, bool* ok)
{
    const Stopwatch watch;
    ItemListModel list;
    list.addColumn(QStringLiteral("Item"));
    table::TableContent content = table::readTableItems(
        path, table::TableFormat{table::Delimiter::Comma, true}, 0, withNames ? 1 : -1);
    list.append(std::move(content.texts), std::move(content.names));
    const Timing timing{watch.wall(), watch.cpu()};
    *ok = *ok && list.count() == rows && list.textAt(rows) == QString::fromLatin1(itemText(rows)) &&
          list.nameAt(rows) == (withNames ? QStringLiteral("item-%1").arg(rows) : QString());
    return timing;
}

// varnholt-batch's reading: the table checked whole, then read again block
// by block, with the names.
Timing streamTable(const QString& path, qint64 rows, bool* ok)
{
    const Stopwatch watch;
    table::TableItems items(path, table::TableFormat{table::Delimiter::Comma, true}, 0, 1);
    qint64 seen = 0;
    QString last;
    items.read([&](QStringList&& texts, QStringList&& names) {
        seen += texts.size();
        last = names.last();
    });
    const Timing timing{watch.wall(), watch.cpu()};
    *ok = *ok && items.count() == rows && seen == rows && last == QStringLiteral("item-%1").arg(rows);
    return timing;
}

Timing loadText(const QString& path, qint64 rows, bool* ok)
{
    const Stopwatch watch;
    ItemListModel list;
    list.addColumn(QStringLiteral("Item"));
    items::AddLinesFromFile(nullptr, list, path);
    const Timing timing{watch.wall(), watch.cpu()};
    *ok = *ok && list.count() == rows && list.textAt(rows) == QString::fromLatin1(itemText(rows));
    return timing;
}

// A table whose second row has a million fields: the time until it is
// refused and how much the peak memory grew.
void wideRow(const QString& path, bool* ok)
{
    QFile file(path);
    QByteArray bytes = "a,b\n";
    bytes.reserve(2000010);
    for (int i = 0; i < 1000000; ++i)
        bytes += i == 0 ? "x" : ",x";
    bytes += '\n';
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) {
        *ok = false;
        return;
    }
    file.close();
    const double before = peakMegabytes();
    QElapsedTimer timer;
    timer.start();
    QString message;
    try {
        table::TableItems items(path, table::TableFormat{table::Delimiter::Comma, false}, 0, -1);
    } catch (const table::TableError& error) {
        message = error.message();
    }
    const double ms = timer.nsecsElapsed() / 1e6;
    std::printf("1,000,000 fields in row 2: refused in %.2f ms, peak memory +%.1f MB (\"%s\")\n",
                ms, peakMegabytes() - before, qPrintable(message));
    *ok = *ok && message == QStringLiteral("Row 2 has more than 10,000 fields.");
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    qint64 rows = 1000000;
    int rounds = 5;
    bool keep = false;
    QString only;
    const QStringList args = app.arguments();
    for (qsizetype i = 1; i < args.size(); ++i) {
        if (args[i] == QLatin1String("--rows") && i + 1 < args.size())
            rows = args[++i].toLongLong();
        else if (args[i] == QLatin1String("--rounds") && i + 1 < args.size())
            rounds = args[++i].toInt();
        else if (args[i] == QLatin1String("--only") && i + 1 < args.size())
            only = args[++i];
        else if (args[i] == QLatin1String("--keep"))
            keep = true;
    }
    if (rows < 1 || rounds < 1) {
        std::fprintf(stderr,
                     "usage: bench_table [--rows N] [--rounds R] [--only table|text] [--keep]\n");
        return 2;
    }

    QTemporaryDir dir;
    dir.setAutoRemove(!keep);
    const QString tablePath = dir.filePath(QStringLiteral("items.csv"));
    const QString textPath = dir.filePath(QStringLiteral("items.txt"));
    if (!writeFiles(tablePath, textPath, rows)) {
        std::fprintf(stderr, "cannot write the files in %s\n", qPrintable(dir.path()));
        return 2;
    }
    std::printf("table %s (%.1f MB), text %s (%.1f MB), %lld items\n", qPrintable(tablePath),
                QFile(tablePath).size() / 1048576.0, qPrintable(textPath),
                QFile(textPath).size() / 1048576.0, static_cast<long long>(rows));

    bool ok = true;
    wideRow(dir.filePath(QStringLiteral("wide.csv")), &ok);

    std::vector<Timing> table;
    std::vector<Timing> named;
    std::vector<Timing> text;
    std::vector<Timing> streamed;
    if (!only.isEmpty()) {
        for (int round = 0; round < rounds; ++round) {
            const bool isTable = only == QLatin1String("table");
            const Timing timing =
                isTable ? loadTable(tablePath, rows, false, &ok) : loadText(textPath, rows, &ok);
            std::printf("round %d: %s %.3f s (processor %.3f s)\n", round + 1,
                        isTable ? "table" : "text", timing.wall, timing.cpu);
        }
        return ok ? 0 : 1;
    }
    for (int round = 0; round < rounds; ++round) {
        // Rotate the order so that changes in the machine's load touch all alike.
        for (int k = 0; k < 4; ++k) {
            switch ((round + k) % 4) {
            case 0:
                table.push_back(
                    inChild(&ok, [&](bool* k) { return loadTable(tablePath, rows, false, k); }));
                break;
            case 1:
                named.push_back(
                    inChild(&ok, [&](bool* k) { return loadTable(tablePath, rows, true, k); }));
                break;
            case 2:
                text.push_back(inChild(&ok, [&](bool* k) { return loadText(textPath, rows, k); }));
                break;
            case 3:
                streamed.push_back(
                    inChild(&ok, [&](bool* k) { return streamTable(tablePath, rows, k); }));
                break;
            }
        }
        std::printf("round %d: table %.3f s, table with names %.3f s, text %.3f s, "
                    "table/text %.2f (processor time %.2f)\n",
                    round + 1, table.back().wall, named.back().wall, text.back().wall,
                    table.back().wall / text.back().wall, table.back().cpu / text.back().cpu);
        std::fflush(stdout);
    }
    const auto medians = [](const std::vector<Timing>& timings) {
        std::vector<double> wall;
        std::vector<double> cpu;
        for (const Timing& timing : timings) {
            wall.push_back(timing.wall);
            cpu.push_back(timing.cpu);
        }
        return Timing{median(wall), median(cpu)};
    };
    const Timing t = medians(table);
    const Timing n = medians(named);
    const Timing x = medians(text);
    const Timing s = medians(streamed);
    std::printf("\n%lld items, %d rounds, medians (wall-clock, processor):\n",
                static_cast<long long>(rows), rounds);
    std::printf("  table (readTableItems into list)   %.3f s  %.3f s\n", t.wall, t.cpu);
    std::printf("  table with names                   %.3f s  %.3f s\n", n.wall, n.cpu);
    std::printf("  text (AddLinesFromFile into list)  %.3f s  %.3f s\n", x.wall, x.cpu);
    std::printf("  streamed with names (TableItems)   %.3f s  %.3f s\n", s.wall, s.cpu);
    std::printf("  table / text  %.2f  (goal <= 2); processor time %.2f\n", t.wall / x.wall,
                t.cpu / x.cpu);
    std::printf("  with names / text  %.2f (goal <= 2); processor time %.2f\n", n.wall / x.wall,
                n.cpu / x.cpu);
    std::printf("  streamed / text  %.2f; processor time %.2f\n", s.wall / x.wall, s.cpu / x.cpu);
    rusage children = {};
    getrusage(RUSAGE_CHILDREN, &children);
    std::printf("  peak memory of one measurement   %.1f MB\n", children.ru_maxrss / 1024.0);
    if (!ok)
        std::printf("FAILED: a count, a text or the refusal was wrong\n");
    return ok ? 0 : 1;
}
