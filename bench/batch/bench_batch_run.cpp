// Times "Start Creating" on the real (headless) window over many items with
// the real encoder, side by side with the same encoder calls from a bare loop
// and a shell loop of the qrencode command; and measures how long the window
// goes without handling an event during its run. With the read-back check
// on, the window's run made in process (Run ▸ Make Images Inside the
// Program) is timed beside varnholt-batch over the same items.
//
//   bench_batch_run [--items N] [--rounds R] [--encoder PATH]
//   bench_batch_run --huge-item MB
// The second form times a run over one item of MB megabytes (far beyond any
// QR code): the time to its message, to "Done.", and the peak memory.
#include "TestEnvironment.h"
#include "util/ApplicationInfo.h"
#include "app/Form1.h"
#include "batch/InProcessRun.h"
#include "batch/CommandLine.h"
#include "items/ItemListModel.h"
#include "pipeline/OutputOptions.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <vector>

extern char** environ;

namespace {

struct Options
{
    int items = 1000;
    int rounds = 5;
    int hugeItemMegabytes = 0;
    QString encoder;
};

double peakMegabytes()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_maxrss) / 1024.0;
}

// One item of `megabytes` MB and a short one after it: how long until the
// long one's message shows, and until the run is done.
int runHugeItem(int megabytes, const QString& encoderFolder)
{
    TestEnvironment env;
    setApplicationFolder(encoderFolder);
    QTemporaryDir out;
    auto form = env.makeForm();
    form->Text2->setText(out.path() + u'/');
    const double before = peakMegabytes();
    form->items->append(QStringList{QString(qsizetype(megabytes) << 20, QLatin1Char('x')),
                                    QStringLiteral("short")});
    form->show();
    QElapsedTimer clock;
    double toMessage = -1;
    int longestMessage = 0;
    env.platform.onShow = [&](const ScriptedPlatform::Shown& shown) {
        if (toMessage < 0)
            toMessage = double(clock.nsecsElapsed()) / 1e9;
        longestMessage = std::max(longestMessage, int(shown.text.size()));
    };
    clock.start();
    QTest::mouseClick(form->PushButton17, Qt::LeftButton);
    const double total = double(clock.nsecsElapsed()) / 1e9;
    const QStringList messages = env.platform.texts(ScriptedPlatform::Kind::Message);
    std::printf("one item of %d MB, then a short one:\n", megabytes);
    std::printf("  to its message   %7.3f s\n", toMessage);
    std::printf("  to \"Done.\"       %7.3f s\n", total);
    std::printf("  peak memory      %7.0f MB (window with the list: %.0f MB before the list)\n",
                peakMegabytes(), before);
    std::printf("  longest message  %d characters; %lld messages, %lld reports\n",
                longestMessage, static_cast<long long>(messages.size()),
                static_cast<long long>(env.reports().size()));
    const bool ok = messages.size() == 2 && messages.last() == QLatin1String("Done.") &&
                    env.reports().isEmpty() && QFileInfo::exists(out.filePath("short.jpg"));
    setApplicationFolder(QString());
    return ok ? 0 : 1;
}

QStringList itemTexts(int count)
{
    // Texts of 10 to 80 characters, some with "=", as users load them.
    QStringList texts;
    for (int i = 0; i < count; ++i) {
        QString text = QStringLiteral("https://example.org/item?id=%1&lot=%2")
                           .arg(i, 5, 10, QLatin1Char('0'))
                           .arg((i * 7919) % 1000);
        text.append(QString(i % 40, QLatin1Char('x')));
        texts.append(text);
    }
    return texts;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// Processor time (user and system) of this process and its waited-for
// children so far, in seconds.
double processorSeconds()
{
    double total = 0;
    for (const int who : {RUSAGE_SELF, RUSAGE_CHILDREN}) {
        rusage usage {};
        getrusage(who, &usage);
        total += double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                 double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
    }
    return total;
}

struct WindowRun
{
    double seconds = 0;
    double processor = 0; // processor seconds, encoders included
    double longestGapMs = 0;
    int images = 0;
    bool clean = false;
};

// One run of the window over the texts into a fresh folder, with every image
// read back before it is saved or without, with the encoder program or made
// in process.
WindowRun runWindow(const QStringList& texts, const QString& encoderFolder, bool readBack,
                    bool inProcess = false)
{
    TestEnvironment env; // scripted dialogs: "Done." needs no click
    options::storeReadBackCheck(readBack);
    batch::storeInProcessRun(inProcess);
    setApplicationFolder(encoderFolder);
    QTemporaryDir out;
    auto form = env.makeForm();
    form->Text2->setText(out.path() + u'/');
    form->items->append(texts);
    form->show(); // a shown window paints its bar, as on a desktop

    // A repeating 10 ms timer: the longest gap between its ticks is the
    // longest time the window went without handling an event.
    QElapsedTimer sinceTick;
    double longestGap = 0;
    QTimer ticker;
    ticker.setTimerType(Qt::PreciseTimer);
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        longestGap = std::max(longestGap, double(sinceTick.nsecsElapsed()) / 1e6);
        sinceTick.restart();
    });

    QElapsedTimer clock;
    ticker.start(10);
    sinceTick.start();
    const double processorBefore = processorSeconds();
    clock.start();
    QTest::mouseClick(form->PushButton17, Qt::LeftButton);
    WindowRun run;
    run.seconds = double(clock.nsecsElapsed()) / 1e9;
    run.processor = processorSeconds() - processorBefore;
    // The gap up to the end of the run counts too.
    run.longestGapMs = std::max(longestGap, double(sinceTick.nsecsElapsed()) / 1e6);
    ticker.stop();
    run.images = int(QDir(out.path()).entryList(QDir::Files).size());
    run.clean = env.platform.texts(ScriptedPlatform::Kind::Message) ==
                    QStringList{QStringLiteral("Done.")} &&
                env.reports().isEmpty();
    setApplicationFolder(QString());
    return run;
}

// The same encoder calls, one after the other, with nothing around them.
double runBare(const QStringList& texts, const QString& encoderFolder, int* failures)
{
    QTemporaryDir out;
    const QByteArray program = QFile::encodeName(batch::encoderPath(encoderFolder));
    std::vector<std::vector<QByteArray>> calls;
    for (int i = 0; i < texts.size(); ++i) {
        batch::EncoderRequest request;
        request.applicationFolder = encoderFolder;
        request.dataValue = batch::dataValue(texts[i]);
        request.percentEscaped = batch::needsPercentEscape(texts[i]);
        request.encodingWord = QStringLiteral("Byte");
        request.version = QStringLiteral("7");
        request.correctionLevel = QStringLiteral("M");
        request.moduleSize = QStringLiteral("4");
        request.outputFile = out.filePath(QStringLiteral("temp%1.jpg").arg(i + 1));
        std::vector<QByteArray> args;
        for (const QString& a : batch::splitCommandLine(batch::encoderCommandLine(request)))
            args.push_back(QFile::encodeName(a));
        calls.push_back(args);
    }
    QElapsedTimer clock;
    clock.start();
    for (const auto& args : calls) {
        std::vector<char*> argv;
        for (const QByteArray& a : args)
            argv.push_back(const_cast<char*>(a.constData()));
        argv.push_back(nullptr);
        pid_t pid = 0;
        int status = 0;
        if (posix_spawn(&pid, program.constData(), nullptr, nullptr, argv.data(), environ) != 0 ||
            waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
            ++*failures;
    }
    return double(clock.nsecsElapsed()) / 1e9;
}

// Writes the texts, one a line, to items.txt in the folder; its path.
QString writeItemList(const QString& folder, const QStringList& texts)
{
    QFile list(folder + QStringLiteral("/items.txt"));
    list.open(QIODevice::WriteOnly);
    for (const QString& t : texts)
        list.write(t.toUtf8() + '\n');
    return list.fileName();
}

// varnholt-batch over the same texts, every image read back, one job per
// core as the window's in-process run takes, with settings of its own (the
// window's defaults).
double runBatchProgram(const QStringList& texts, int* failures)
{
    QTemporaryDir work;
    const QString list = writeItemList(work.path(), texts);
    const QString out = work.filePath(QStringLiteral("out"));
    QDir().mkpath(out);
    QProcess batchRun;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("VARNHOLT_SETTINGS_DIR"), work.path());
    batchRun.setProcessEnvironment(environment);
    QElapsedTimer clock;
    clock.start();
    batchRun.start(QStringLiteral(VARNHOLT_APP_DIR "/varnholt-batch"),
                   {QStringLiteral("--output"), out, QStringLiteral("--jobs"),
                    QString::number(std::max(1, QThread::idealThreadCount())),
                    list});
    batchRun.waitForFinished(-1);
    const double seconds = double(clock.nsecsElapsed()) / 1e9;
    if (batchRun.exitStatus() != QProcess::NormalExit || batchRun.exitCode() != 0 ||
        QDir(out).entryList(QDir::Files).size() != texts.size())
        ++*failures;
    return seconds;
}

// A shell loop of qrencode writing PNG files with the same settings.
double runQrencode(const QStringList& texts, int* failures)
{
    QTemporaryDir out;
    writeItemList(out.path(), texts);
    const QString script = QStringLiteral(
        "i=0; while IFS= read -r line; do i=$((i+1)); "
        "qrencode -8 -v 7 -l M -s 4 -o \"$1/$i.png\" \"$line\" || exit 1; done < \"$1/items.txt\"");
    QElapsedTimer clock;
    clock.start();
    QProcess shell;
    shell.start(QStringLiteral("/bin/sh"),
                {QStringLiteral("-c"), script, QStringLiteral("sh"), out.path()});
    shell.waitForFinished(-1);
    const double seconds = double(clock.nsecsElapsed()) / 1e9;
    if (shell.exitStatus() != QProcess::NormalExit || shell.exitCode() != 0)
        ++*failures;
    return seconds;
}

} // namespace

int main(int argc, char* argv[])
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    Options options;
    options.encoder = QStringLiteral(VARNHOLT_APP_DIR);
    const QStringList args = app.arguments();
    for (qsizetype i = 1; i + 1 < args.size(); i += 2) {
        if (args[i] == QLatin1String("--items"))
            options.items = args[i + 1].toInt();
        else if (args[i] == QLatin1String("--rounds"))
            options.rounds = args[i + 1].toInt();
        else if (args[i] == QLatin1String("--encoder"))
            options.encoder = QFileInfo(args[i + 1]).absolutePath();
        else if (args[i] == QLatin1String("--huge-item"))
            options.hugeItemMegabytes = args[i + 1].toInt();
    }
    if (!QFileInfo(batch::encoderPath(options.encoder)).isExecutable()) {
        std::fprintf(stderr, "No encoder at %s\n", qPrintable(batch::encoderPath(options.encoder)));
        return 2;
    }
    if (options.hugeItemMegabytes > 0)
        return runHugeItem(options.hugeItemMegabytes, options.encoder);
    const QStringList texts = itemTexts(options.items);

    std::vector<double> window, checked, bare, qrencode, gaps, inProcess, batchProgram;
    double inProcessGap = 0; // the longest of the in-process runs
    std::vector<double> windowProcessor, checkedProcessor;
    int failures = 0;
    constexpr int kRuns = 6;
    for (int round = 0; round < options.rounds; ++round) {
        // Rotate the order so that changes in the machine's load touch all alike.
        for (int k = 0; k < kRuns; ++k) {
            switch ((round + k) % kRuns) {
            case 0:
            case 3: {
                const bool readBack = (round + k) % kRuns == 3;
                const WindowRun run = runWindow(texts, options.encoder, readBack);
                (readBack ? checked : window).push_back(run.seconds);
                (readBack ? checkedProcessor : windowProcessor).push_back(run.processor);
                gaps.push_back(run.longestGapMs);
                if (run.images != options.items || !run.clean)
                    ++failures;
                break;
            }
            case 1:
                bare.push_back(runBare(texts, options.encoder, &failures));
                break;
            case 2:
                qrencode.push_back(runQrencode(texts, &failures));
                break;
            case 4: {
                const WindowRun run = runWindow(texts, options.encoder, true, true);
                inProcess.push_back(run.seconds);
                inProcessGap = std::max(inProcessGap, run.longestGapMs);
                if (run.images != options.items || !run.clean)
                    ++failures;
                break;
            }
            case 5:
                batchProgram.push_back(runBatchProgram(texts, &failures));
                break;
            }
        }
        std::printf("round %d: window %.2f s, with read-back %.2f s (longest gap %.1f ms), "
                    "in process %.2f s, varnholt-batch %.2f s, bare %.2f s, qrencode %.2f s\n",
                    round + 1, window.back(), checked.back(), gaps.back(), inProcess.back(),
                    batchProgram.back(), bare.back(), qrencode.back());
        std::fflush(stdout);
    }

    const double w = median(window), c = median(checked), b = median(bare),
                 q = median(qrencode);
    const double gap = *std::max_element(gaps.begin(), gaps.end());
    std::printf("\n%d items, %d rounds, medians:\n", options.items, options.rounds);
    std::printf("  window run (Start Creating)  %7.2f s  %6.2f ms/item\n", w,
                w * 1000 / options.items);
    std::printf("  window run, read back        %7.2f s  %6.2f ms/item\n", c,
                c * 1000 / options.items);
    std::printf("  bare QRCode loop             %7.2f s  %6.2f ms/item\n", b,
                b * 1000 / options.items);
    std::printf("  qrencode shell loop          %7.2f s  %6.2f ms/item\n", q,
                q * 1000 / options.items);
    const double p = median(inProcess), v = median(batchProgram);
    std::printf("  window run in process, read back %7.2f s  %6.2f ms/item\n", p,
                p * 1000 / options.items);
    std::printf("  varnholt-batch, read back        %7.2f s  %6.2f ms/item\n", v,
                v * 1000 / options.items);
    std::printf("  in-process throughput / varnholt-batch %.3f  (goal >= 0.8)\n", v / p);
    std::printf("  in process / window run, read back     %.3f\n", p / c);
    std::printf("  longest gap in process: %.1f ms (goal < 150 ms)\n", inProcessGap);
    std::printf("  window / bare      %.3f  (goal <= 1.25)\n", w / b);
    std::printf("  read back / window %.3f  (goal <= 1.1, overlapped); the check costs %.2f ms/item\n",
                c / w,
                (c - w) * 1000 / options.items);
    // The check runs beside the next item's encoder: it adds processor time
    // but, with a core to spare, little wall-clock time.
    std::printf("  processor time, read back / window %.3f  (%.2f s against %.2f s)\n",
                median(checkedProcessor) / median(windowProcessor), median(checkedProcessor),
                median(windowProcessor));
    std::printf("  load average at the end: %.2f\n", [] {
        double load[1] = {0};
        return getloadavg(load, 1) == 1 ? load[0] : -1.0;
    }());
    std::printf("  window / qrencode  %.3f  (goal < 1)\n", w / q);
    std::printf("  longest gap between 10 ms ticks: %.1f ms over all rounds (goal < 150 ms)\n",
                gap);
    if (failures)
        std::printf("  %d runs or calls failed\n", failures);
    return failures ? 1 : 0;
}
