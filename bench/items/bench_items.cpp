// Usage: bench_items [--lines N] [--long-line MB] [--keep]
// Writes a text file of N lines of about 50 bytes (default 1,000,000) or one
// line of MB megabytes, times `wc -l` on it, then loads it through the real
// Load Text From File command of a headless window whose file dialog answers
// with that file. Reports wall-clock times and the peak resident memory.
#include "TestEnvironment.h"
#include "app/Form1.h"
#include "items/ItemListModel.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QPushButton>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeView>

#include <cstdio>
#include <sys/resource.h>

namespace {

double peakMegabytes()
{
    rusage usage = {};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024.0; // kilobytes on Linux
}

// Lines of 48 to 52 characters with a CR LF or LF end; returns the line count.
qint64 writeLines(const QString& path, qint64 lines)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return -1;
    QByteArray chunk;
    for (qint64 i = 1; i <= lines; ++i) {
        chunk += "Item " + QByteArray::number(i).rightJustified(8, '0') +
                 " https://www.example.com/items?id=" + QByteArray::number(i % 9973);
        chunk += (i % 3 == 0) ? "\r\n" : "\n";
        if (chunk.size() > (1 << 20)) {
            file.write(chunk);
            chunk.clear();
        }
    }
    file.write(chunk);
    return lines;
}

qint64 writeLongLine(const QString& path, qint64 megabytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return -1;
    const QByteArray block(1 << 20, 'x');
    for (qint64 i = 0; i < megabytes; ++i)
        file.write(block);
    file.write("\n");
    return 1;
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);

    qint64 lines = 1000000;
    qint64 longLineMb = 0;
    bool keep = false;
    const QStringList args = app.arguments();
    for (qsizetype i = 1; i < args.size(); ++i) {
        if (args[i] == QLatin1String("--lines") && i + 1 < args.size())
            lines = args[++i].toLongLong();
        else if (args[i] == QLatin1String("--long-line") && i + 1 < args.size())
            longLineMb = args[++i].toLongLong();
        else if (args[i] == QLatin1String("--keep"))
            keep = true;
    }

    QTemporaryDir dir;
    dir.setAutoRemove(!keep);
    const QString path = dir.filePath(QStringLiteral("items.txt"));
    const qint64 expected =
        longLineMb > 0 ? writeLongLine(path, longLineMb) : writeLines(path, lines);
    if (expected < 0) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        return 2;
    }
    const double fileMb = QFile(path).size() / 1048576.0;

    QElapsedTimer timer;
    QProcess wc;
    timer.start();
    wc.start(QStringLiteral("wc"), {QStringLiteral("-l"), path});
    wc.waitForFinished(-1);
    const double wcSeconds = timer.nsecsElapsed() / 1e9;
    const QByteArray wcOut = wc.readAllStandardOutput().trimmed();

    TestEnvironment env;
    auto form = env.makeForm();
    form->show();
    QApplication::processEvents();
    const double baseMb = peakMegabytes();

    env.platform.fileAnswers.enqueue({path});
    timer.restart();
    QTest::mouseClick(form->PushButton3, Qt::LeftButton);
    const double loadSeconds = timer.nsecsElapsed() / 1e9;
    // The view lays its rows out and paints on the next passes of the event loop.
    QApplication::processEvents();
    form->ListView1->verticalScrollBar()->setValue(form->ListView1->verticalScrollBar()->maximum());
    QApplication::processEvents();
    const double shownSeconds = timer.nsecsElapsed() / 1e9;
    const double peakMb = peakMegabytes();

    const qint64 loaded = form->items->count();
    const bool ok = loaded == expected && env.reports().isEmpty();
    std::printf("file            %s (%.1f MB, %lld lines written)\n", qPrintable(path), fileMb,
                static_cast<long long>(expected));
    std::printf("wc -l           %.3f s  (%s)\n", wcSeconds, wcOut.constData());
    std::printf("load (command)  %.3f s  (%lld items)\n", loadSeconds,
                static_cast<long long>(loaded));
    std::printf("load + shown    %.3f s  (rows laid out, scrolled to the end, painted)\n",
                shownSeconds);
    std::printf("ratio to wc -l  %.1fx (command), %.1fx (shown)\n", loadSeconds / wcSeconds,
                shownSeconds / wcSeconds);
    std::printf("peak memory     %.1f MB (window alone before the load: %.1f MB)\n", peakMb,
                baseMb);
    if (!ok)
        std::printf("FAILED: expected %lld items and no error report\n",
                    static_cast<long long>(expected));
    return ok ? 0 : 1;
}
