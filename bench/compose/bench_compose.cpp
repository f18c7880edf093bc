// Usage: bench_compose [--rows N] [--rounds R]
// Writes a CSV table of N rows (default 100,000) with the columns id,
// source, campaign and url, where url is the text the template below makes
// of the other three, then times side by side, alternating which goes first:
//   column:   readTableItems over the url column, as Load Table reads a text
//             column;
//   template: composeTable with "https://example.com/t/{id}?utm_source=
//             {source|url}&c={campaign}", as Load Table reads with a text
//             template (every row composed and checked against level M).
// Each measurement runs in a child process of its own. Prints each round,
// the medians, and template over column (goal: under 1.5, wall-clock).
// Exits non-zero when a count or the last text is wrong.
#include "compose/ComposedTable.h"
#include "compose/Composer.h"
#include "table/TableFile.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

const QString kTemplate =
    QStringLiteral("https://example.com/t/{id}?utm_source={source|url}&c={campaign}");

QByteArray source(qint64 i)
{
    return i % 3 == 0 ? "news letter" : i % 3 == 1 ? "ads" : "partner site";
}

bool writeTable(const QString& path, qint64 rows)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    QByteArray chunk = "id,source,campaign,url\r\n";
    for (qint64 i = 1; i <= rows; ++i) {
        const QByteArray id = "T-" + QByteArray::number(i).rightJustified(7, '0');
        const QByteArray campaign = "spring-" + QByteArray::number(i % 17);
        chunk += id + ',' + source(i) + ',' + campaign + ",https://example.com/t/" + id +
                 "?utm_source=" + source(i).toPercentEncoding() + "&c=" + campaign + "\r\n";
        if (chunk.size() > (1 << 20)) {
            file.write(chunk);
            chunk.clear();
        }
    }
    return file.write(chunk) == chunk.size();
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// Runs one measurement in a child process of its own, as a fresh program
// would load the table, so that neither side inherits the other's heap; the
// seconds, and whether its texts were right (*ok).
template <typename Measure> double inChild(bool* ok, Measure measure)
{
    int channel[2];
    if (::pipe(channel) != 0) {
        *ok = false;
        return 0;
    }
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(channel[0]);
        bool childOk = true;
        const double report[2] = {measure(&childOk), childOk ? 1.0 : 0.0};
        ::_exit(::write(channel[1], report, sizeof report) == sizeof report ? 0 : 1);
    }
    ::close(channel[1]);
    double report[2] = {0, 0};
    const bool read = child > 0 && ::read(channel[0], report, sizeof report) == sizeof report;
    ::close(channel[0]);
    int status = 0;
    if (child > 0)
        ::waitpid(child, &status, 0);
    *ok = *ok && read && report[1] == 1.0 && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    return report[0];
}

const table::TableFormat kFormat{table::Delimiter::Comma, true};

double byColumn(const QString& path, QStringList* texts)
{
    QElapsedTimer timer;
    timer.start();
    table::TableContent content = table::readTableItems(path, kFormat, 3, -1);
    const double seconds = timer.nsecsElapsed() / 1e9;
    *texts = std::move(content.texts);
    return seconds;
}

double byTemplate(const QString& path, QStringList* texts)
{
    QElapsedTimer timer;
    timer.start();
    compose::ComposeChoice choice;
    choice.text = compose::ComposeChoice::Text::Template;
    choice.textTemplate = kTemplate;
    const table::TablePreview first = table::previewTable(path, kFormat, 1);
    compose::Composer composer(choice, {first.rows.value(0), false});
    composer.checkFit(encoder::EncodeRequest{});
    compose::ComposedContent content = compose::composeTable(path, kFormat, composer);
    const double seconds = timer.nsecsElapsed() / 1e9;
    *texts = std::move(content.texts);
    return seconds;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    qint64 rows = 100000;
    int rounds = 5;
    const QStringList args = app.arguments();
    for (qsizetype i = 1; i + 1 < args.size(); ++i) {
        if (args[i] == QLatin1String("--rows"))
            rows = args[++i].toLongLong();
        else if (args[i] == QLatin1String("--rounds"))
            rounds = args[++i].toInt();
    }
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("items.csv"));
    if (rows < 1 || rounds < 1 || !writeTable(path, rows)) {
        std::fprintf(stderr, "usage: bench_compose [--rows N] [--rounds R]\n");
        return 2;
    }
    bool ok = true;
    std::vector<double> column;
    std::vector<double> composed;
    // Both sides give the texts of the url column.
    const auto measure = [&](bool templated) {
        return inChild(&ok, [&](bool* childOk) {
            QStringList texts;
            const double seconds = templated ? byTemplate(path, &texts) : byColumn(path, &texts);
            *childOk = texts.size() == rows &&
                       texts.last() ==
                           QStringLiteral("https://example.com/t/T-%1?utm_source=%2&c=spring-%3")
                               .arg(rows, 7, 10, QChar(u'0'))
                               .arg(QString::fromLatin1(source(rows).toPercentEncoding()))
                               .arg(rows % 17);
            return seconds;
        });
    };
    for (int round = 0; round < rounds; ++round) {
        if (round % 2 == 0) {
            column.push_back(measure(false));
            composed.push_back(measure(true));
        } else {
            composed.push_back(measure(true));
            column.push_back(measure(false));
        }
        std::printf("round %d: column %.3f s, template %.3f s, template/column %.2f\n", round + 1,
                    column.back(), composed.back(), composed.back() / column.back());
        std::fflush(stdout);
    }
    const double c = median(column);
    const double t = median(composed);
    std::printf("\n%lld rows, %d rounds, medians: column %.3f s, template %.3f s\n",
                static_cast<long long>(rows), rounds, c, t);
    std::printf("  template / column  %.2f  (goal < 1.5)\n", t / c);
    if (!ok)
        std::printf("FAILED: a count or a text was wrong\n");
    return ok ? 0 : 1;
}
