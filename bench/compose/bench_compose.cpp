// Usage: bench_compose [--rows N] [--rounds R]
// Writes a CSV table of N rows (default 100,000) with the columns id,
// source, campaign and url, where url is the text the template below makes
// of the other three, then times side by side, alternating which goes first:
//   column:   readTableItems over the url column, as Load Table reads a text
//             column;
//   template: composeTable with "https://example.com/t/{id}?utm_source=
//             {source|url}&c={campaign}", as Load Table reads with a text
//             template (every row composed and checked against level M).
// Prints each round, the medians, and template over column (goal: under
// 1.5, wall-clock). Exits non-zero when a count or a text differs.
#include "compose/ComposedTable.h"
#include "compose/Composer.h"
#include "table/TableFile.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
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
    for (int round = 0; round < rounds; ++round) {
        QStringList plain;
        QStringList made;
        if (round % 2 == 0) {
            column.push_back(byColumn(path, &plain));
            composed.push_back(byTemplate(path, &made));
        } else {
            composed.push_back(byTemplate(path, &made));
            column.push_back(byColumn(path, &plain));
        }
        ok = ok && plain.size() == rows && made == plain;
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
        std::printf("FAILED: the template's texts differ from the column's\n");
    return ok ? 0 : 1;
}
