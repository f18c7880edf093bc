// Peak memory of varnholt-batch's reading, each case in a child process of its own (its
// getrusage ru_maxrss), side by side with the same work done the way it was done before:
//   long line:  a text file of one line of LINE_MB megabytes (default 300) read as
//               varnholt-batch reads it, each item handed to the in-process encoder;
//               before: the line read whole.
//   table cell: a CSV of one cell of CELL_MB megabytes (default 50) in quotes, then a short
//               row, read by TableItems as varnholt-batch reads it; before: the cell whole.
//   file names: NAMES items (default 10,000,000) named and claimed as a run names its
//               images; before: the map as it was, from 128-bit path digests to 128-bit
//               text digests in a std::unordered_map.
// Usage: bench_reading_memory [LINE_MB [CELL_MB [NAMES]]]
#include "pipeline/FileNameRule.h"
#include "pipeline/ItemImage.h"
#include "encoder/request.h"
#include "table/TextFileImport.h"
#include "table/TableFile.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <array>
#include <cstdio>
#include <cstring>
#include <functional>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <unordered_map>

namespace {

// The peak resident memory of work done in a child process, in MB; -1 when it failed.
double peakMegabytes(const std::function<void()>& work)
{
    std::fflush(stdout);
    const pid_t child = ::fork();
    if (child == 0) {
        try {
            work();
        } catch (...) {
            ::_exit(1);
        }
        ::_exit(0);
    }
    int status = 0;
    struct rusage usage = {};
    if (child < 0 || ::wait4(child, &status, 0, &usage) != child || !WIFEXITED(status) ||
        WEXITSTATUS(status) != 0)
        return -1;
    return usage.ru_maxrss / 1024.0;
}

void writeFile(const QString& path, const QByteArray& head, qint64 fill, char byte,
               const QByteArray& tail)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        qFatal("cannot write %s", qPrintable(path));
    file.write(head);
    const QByteArray chunk(1 << 20, byte);
    for (qint64 left = fill; left > 0; left -= chunk.size())
        file.write(chunk.constData(), std::min<qint64>(left, chunk.size()));
    file.write(tail);
}

// Every item through the encoder as a run hands it over; the reasons are not kept.
void encodeAll(const QStringList& texts)
{
    static const encoder::EncodeRequest request = batch::encoderRequestFor({});
    for (const QString& text : texts)
        (void)batch::makeItemImage(request, text);
}

void readText(const QString& path, qsizetype longest)
{
    items::TextFileLines lines(path, longest);
    lines.read([](QStringList&& block) { encodeAll(block); });
}

void readTable(const QString& path, qsizetype longest)
{
    table::TableItems items(path, table::TableFormat{table::Delimiter::Comma, false}, 0, -1,
                            longest);
    items.read([](QStringList&& texts, QStringList&&) { encodeAll(texts); });
}

// The run's map as it was: cleaned path -> item text, as 128-bit digests.
class NamesBefore
{
public:
    using Digest = std::array<std::uint64_t, 2>;
    struct DigestHash
    {
        std::size_t operator()(const Digest& digest) const { return digest[0]; }
    };
    static Digest digestOf(const QString& text)
    {
        const QByteArray hash = QCryptographicHash::hash(
            QByteArrayView(reinterpret_cast<const char*>(text.constData()), text.size() * 2),
            QCryptographicHash::Sha256);
        Digest digest;
        std::memcpy(digest.data(), hash.constData(), sizeof digest);
        return digest;
    }
    QString targetFor(const QString& folder, const QString& name, const QString& text) const
    {
        QString target = batch::targetPathFor(folder, name);
        const Digest textDigest = digestOf(text);
        for (qsizetype n = 2;; ++n) {
            const auto owner = m_map.find(digestOf(QDir::cleanPath(target)));
            if (owner == m_map.end() || owner->second == textDigest)
                return target;
            target = batch::targetPathFor(folder, name + QStringLiteral(" (%1)").arg(n));
        }
    }
    void claim(const QString& target, const QString& text)
    {
        m_map.insert_or_assign(digestOf(QDir::cleanPath(target)), digestOf(text));
    }

private:
    std::unordered_map<Digest, Digest, DigestHash> m_map;
};

template <typename Names>
void nameAll(qsizetype count)
{
    Names names;
    const QString folder = QStringLiteral("/out");
    for (qsizetype i = 0; i < count; ++i) {
        const QString text = QStringLiteral("item %1").arg(i);
        names.claim(names.targetFor(folder, batch::fileNameFor(text, i + 1), text), text);
    }
}

void row(const char* what, double before, double now)
{
    std::printf("  %-34s %9.1f MB %9.1f MB %7.2f\n", what, before, now,
                before > 0 && now > 0 ? now / before : 0.0);
}

} // namespace

int main(int argc, char** argv)
{
    const qint64 lineMb = argc > 1 ? std::atoll(argv[1]) : 300;
    const qint64 cellMb = argc > 2 ? std::atoll(argv[2]) : 50;
    const qsizetype names = argc > 3 ? std::atoll(argv[3]) : 10000000;
    const qsizetype longest = encoder::kMaxTextBytes;
    QTemporaryDir dir;

    std::printf("peak resident memory of each case, in a child process of its own\n");
    std::printf("  %-34s %12s %12s %7s\n", "case", "before", "now", "ratio");
    const QString line = dir.filePath(QStringLiteral("line.txt"));
    writeFile(line, "short\n", lineMb << 20, 'x', "\nafter\n");
    row(qPrintable(QStringLiteral("one line of %1 MB").arg(lineMb)),
        peakMegabytes([&] { readText(line, -1); }), peakMegabytes([&] { readText(line, longest); }));
    QFile::remove(line);

    const QString cell = dir.filePath(QStringLiteral("cell.csv"));
    writeFile(cell, "\"", cellMb << 20, 'x', "\"\r\nafter\r\n");
    row(qPrintable(QStringLiteral("one table cell of %1 MB").arg(cellMb)),
        peakMegabytes([&] { readTable(cell, -1); }),
        peakMegabytes([&] { readTable(cell, longest); }));
    QFile::remove(cell);

    row(qPrintable(QStringLiteral("names of %1 items").arg(names)),
        peakMegabytes([&] { nameAll<NamesBefore>(names); }),
        peakMegabytes([&] { nameAll<batch::RunFileNames>(names); }));
    return 0;
}
