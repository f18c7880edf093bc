// Usage: bench_sheet [--items N] [--layout NAME] [--rounds R] [--keep]
//        bench_sheet --whole [--items N] [--layout NAME] [--no-check]
// Makes the print sheet of N items (default 10,000; texts like asset tags, 10
// to 40 characters) on a label layout or product (default a4-3x7), version 2,
// level M, captions of the texts, and times each step: planning (every symbol made),
// drawing the PDF, reading every code back from poppler's rendering, and the
// whole of makeSheet with the check (what the window and varnholt-batch do),
// and without it, in turns; the goal is checked / unchecked at most 2.
// Prints the medians over the rounds and the file's size; goal for 10,000
// items: under 10 s and under 30 MB. Exits non-zero when a sheet fails.
// --whole makes the sheet once with makeSheet alone (checked unless
// --no-check), for a large N: its time and the process's peak memory
// (getrusage's ru_maxrss), which the steps apart would blur. Every run ends
// with the peak memory.
#include "sheet/LabelProducts.h"
#include "sheet/SheetPlan.h"
#include "sheet/SheetWriter.h"

#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

#include <sys/resource.h>
#include <time.h>

namespace {

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

QString itemText(int i)
{
    return QStringLiteral("INV-%1 / Room %2 / Shelf %3")
        .arg(i, 6, 10, QLatin1Char('0'))
        .arg(i % 97)
        .arg(QString(QChar(u'A' + i % 26)));
}

// The process's peak resident memory so far, in MB.
double peakMb()
{
    struct rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024.0; // kB on Linux
}

// The processor time of every thread of the process so far, in seconds.
double processorSeconds()
{
    timespec now {};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication application(argc, argv);
    int items = 10000;
    int rounds = 3;
    bool keep = false;
    bool onlyWhole = false;
    bool checked = true;
    QString layoutName = QStringLiteral("a4-3x7");
    const QStringList arguments = QCoreApplication::arguments();
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString& a = arguments[i];
        if (a == QLatin1String("--items") && i + 1 < arguments.size())
            items = arguments[++i].toInt();
        else if (a == QLatin1String("--rounds") && i + 1 < arguments.size())
            rounds = arguments[++i].toInt();
        else if (a == QLatin1String("--layout") && i + 1 < arguments.size())
            layoutName = arguments[++i];
        else if (a == QLatin1String("--keep"))
            keep = true;
        else if (a == QLatin1String("--whole"))
            onlyWhole = true;
        else if (a == QLatin1String("--no-check"))
            checked = false;
        else {
            std::fprintf(stderr,
                         "usage: bench_sheet [--items N] [--layout NAME] [--rounds R] [--keep]\n"
                         "       bench_sheet --whole [--items N] [--layout NAME] [--no-check]\n");
            return 2;
        }
    }
    sheet::SheetOptions options;
    if (items < 1 || rounds < 1 || !sheet::findLayout(layoutName, &options.layout)) {
        std::fprintf(stderr, "bad --items, --rounds or --layout\n");
        return 2;
    }
    QStringList texts;
    for (int i = 1; i <= items; ++i)
        texts.append(itemText(i));
    encoder::EncodeRequest request;
    request.minVersion = 2;

    QTemporaryDir dir;
    dir.setAutoRemove(!keep);
    const QString path = dir.filePath(QStringLiteral("sheet.pdf"));
    std::printf("peak memory with the texts made   %.0f MB\n", peakMb());
    if (onlyWhole) {
        QElapsedTimer timer;
        timer.start();
        bool made = true;
        try {
            sheet::makeSheet(texts, {}, request, options, checked, path);
        } catch (const sheet::SheetError& error) {
            std::fprintf(stderr, "%s\n", qPrintable(error.message()));
            made = false;
        }
        std::printf("%d items on %s, makeSheet %s: %.1f s, %.1f MB file\n", items,
                    qPrintable(options.layout.name), checked ? "checked" : "unchecked",
                    timer.nsecsElapsed() / 1e9, QFile(path).size() / 1048576.0);
        std::printf("peak memory (ru_maxrss)           %.0f MB\n", peakMb());
        return made ? 0 : 1;
    }
    std::vector<double> plan, draw, check, whole, unchecked, wholeCpu, uncheckedCpu;
    qint64 size = 0;
    int pages = 0;
    bool ok = true;
    for (int round = 0; round < rounds; ++round) {
        QElapsedTimer timer;
        timer.start();
        const sheet::SheetPlan planned = sheet::planSheet(texts, {}, request, options);
        plan.push_back(timer.nsecsElapsed() / 1e9);
        timer.restart();
        const QByteArray pdf = sheet::sheetPdf(planned, QStringLiteral("bench"));
        draw.push_back(timer.nsecsElapsed() / 1e9);
        timer.restart();
        ok = ok && sheet::checkSheetPdf(pdf, planned).isEmpty();
        check.push_back(timer.nsecsElapsed() / 1e9);
        // The whole sheet checked and unchecked, in turns first, so that the
        // machine's load touches both alike.
        for (int turn = 0; turn < 2; ++turn) {
            const bool checkedTurn = (turn == 0) == (round % 2 == 0);
            timer.restart();
            const double cpu = processorSeconds();
            try {
                sheet::makeSheet(texts, {}, request, options, checkedTurn, path);
            } catch (const sheet::SheetError& error) {
                std::fprintf(stderr, "%s\n", qPrintable(error.message()));
                ok = false;
            }
            (checkedTurn ? whole : unchecked).push_back(timer.nsecsElapsed() / 1e9);
            (checkedTurn ? wholeCpu : uncheckedCpu).push_back(processorSeconds() - cpu);
        }
        size = QFile(path).size();
        pages = planned.pages;
        std::printf("round %d: plan %.2f s, draw %.2f s, check %.2f s, makeSheet %.2f s, "
                    "unchecked %.2f s\n",
                    round + 1, plan.back(), draw.back(), check.back(), whole.back(),
                    unchecked.back());
        std::fflush(stdout);
    }
    std::printf("\n%d items on %d pages of %s, %d rounds, medians:\n", items, pages,
                qPrintable(options.layout.name), rounds);
    std::printf("  plan (every symbol)        %.2f s\n", median(plan));
    std::printf("  draw the PDF               %.2f s\n", median(draw));
    std::printf("  read every code back       %.2f s\n", median(check));
    std::printf("  makeSheet, checked, saved  %.2f s  (goal < 10 s)\n", median(whole));
    std::printf("  without the check          %.2f s  (plan + draw)\n", median(plan) + median(draw));
    std::printf("  makeSheet, unchecked       %.2f s\n", median(unchecked));
    std::printf("  checked / unchecked        %.2f  (goal <= 2)\n", median(whole) / median(unchecked));
    std::printf("  processor time             %.2f s checked, %.2f s unchecked: %.2f\n",
                median(wholeCpu), median(uncheckedCpu), median(wholeCpu) / median(uncheckedCpu));
    double load = 0;
    if (getloadavg(&load, 1) == 1)
        std::printf("  load average               %.1f\n", load);
    std::printf("  file size                  %.1f MB  (goal < 30 MB)\n", size / 1048576.0);
    std::printf("  peak memory (ru_maxrss)    %.0f MB\n", peakMb());
    if (!ok)
        std::printf("FAILED: a sheet did not read back\n");
    return ok ? 0 : 1;
}
