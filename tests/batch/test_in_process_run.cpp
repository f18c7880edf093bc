// Run ▸ Make Images Inside the Program on the real window: the same files,
// bytes, messages, marks and reports as the run with the encoder program.
#include "BatchTestSupport.h"
#include "BrandMark.h"
#include "NamingTexts.h"
#include "TestEnvironment.h"
#include "WindowFixture.h"
#include "app/Form1.h"
#include "app/MainWindow.h"
#include "batch/InProcessRun.h"
#include "items/ItemListModel.h"
#include "pipeline/ItemImage.h"
#include "pipeline/OutputOptions.h"
#include "settings/SettingsStore.h"

#include <QAction>
#include <QDir>
#include <QImage>
#include <QProgressBar>
#include <QtTest>

#include <unistd.h>

using Kind = ScriptedPlatform::Kind;
using Choices = QMap<QString, QString>;

namespace {

// The items of the runs stopped or closed midway: at most 66, so that the first item's
// report moves the bar, which is what the tests wait for.
constexpr int kStopItems = 60;

// What a run of the window left behind, with its output folder written as
// "<out>" so that two runs into two folders compare.
struct Outcome
{
    // File name to whole content, so comparing two maps compares names and bytes together.
    QMap<QString, QByteArray> files;
    QStringList messages; // text, detail and buttons of each
    QStringList reports;
    // Item positions counted from 1, as the list model counts them.
    QList<qsizetype> failed;
    // The files in the folder while each message or report was on the screen.
    QStringList filesAtMessages;

};

// The real window and encoder program, the choices stored before it starts,
// and the run made in process or with the encoder program.
struct Run : WindowFixture
{
    // The settings are written in the callback handed to the base class, not in the constructor's
    // body, because the window reads them while the fixture is being built.
    Run(const Choices& choices, bool inProcess)
        : WindowFixture([&](const TestEnvironment& env) {
              env.copyFromBuiltApp(QStringLiteral("QRCode"));
              for (auto it = choices.cbegin(); it != choices.cend(); ++it)
                  writeOwnSetting(it.key(), it.value());
              batch::storeInProcessRun(inProcess);
          })
    {
        fillOptionsIfEmpty(*form);
        // Takes a snapshot of the folder whenever something is shown. The callback keeps a pointer
        // to this object, so a Run has to stay where it was built.
        env.platform.onShow = [this](const ScriptedPlatform::Shown&) {
            shownWith.append(files().join(u'|'));
        };
    }

    // Callers read the outcome right after this returns, so they rely on the trigger coming back
    // only when the run is over.
    void start(const QStringList& items)
    {
        form->items->append(items);
        trigger("actionStart");
    }

    // Takes its text by value because replace() changes the string in place.
    QString folderWords(QString text) const
    {
        return text.replace(out.path(), QStringLiteral("<out>"));
    }

    // Has to be called while the Run still exists, since it reads the folder, the scripted
    // platform and the item list directly.
    Outcome outcome() const
    {
        Outcome outcome;
        const QDir folder(out.path());
        // Hidden and system entries are included so that a leftover partial file makes the two
        // runs differ.
        for (const QString& name : folder.entryList(QDir::AllEntries | QDir::Hidden |
                                                        QDir::System | QDir::NoDotAndDotDot,
                                                    QDir::Name))
            outcome.files.insert(name, readWholeFile(folder.filePath(name)));
        for (const ScriptedPlatform::Shown& shown : env.platform.ofKind(Kind::Message))
            outcome.messages.append(folderWords(shown.text + QStringLiteral(" | ") + shown.detail +
                                                QStringLiteral(" | ") + shown.buttons.join(u',')));
        for (const QString& report : env.reports())
            outcome.reports.append(folderWords(report));
        // Starts at 1 and includes count(), matching the model's numbering.
        for (qsizetype i = 1; i <= form->items->count(); ++i) {
            if (form->items->isMarkedFailed(i))
                outcome.failed.append(i);
        }
        outcome.filesAtMessages = shownWith;
        return outcome;
    }

    // One entry for each thing shown, with the file names joined, such as "a.jpg|b.jpg". It grows
    // during the run and is copied into the outcome at the end.
    QStringList shownWith;
};

// Runs the items both ways; the run with the encoder program first.
struct Twins
{
    Outcome program;
    Outcome inProcess;
};

// Gives both runs the same choices, items and preparation. The preparation is called once per run,
// after the window is built and before any item is added, so it can alter the output folder or
// queue answers.
Twins runBothWays(const Choices& choices, const QStringList& items,
                  const std::function<void(Run&)>& prepare = {})
{
    Twins twins;
    // Each pass has its own Run, which is gone before the next begins, so the second run does not
    // meet the window or output folder of the first.
    for (const bool inProcess : {false, true}) {
        Run run(choices, inProcess);
        if (prepare)
            prepare(run);
        run.start(items);
        // Undoes a read-only folder set by the preparation. Without write access its files could
        // not be removed when the temporary folder is cleaned up.
        QFile::setPermissions(run.out.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                  QFileDevice::ExeOwner);
        (inProcess ? twins.inProcess : twins.program) = run.outcome();
        // QFAIL contains a plain return, which a function returning a value cannot use. This
        // records the failure and goes on to the next pass.
        if (run.form->busy)
            QTest::qFail("the window is still busy after its run", __FILE__, __LINE__);
    }
    return twins;
}

// The naming texts, and more the window escapes or names in its own way.
const QStringList kTrickyTexts =
    namingTexts() + QStringList{QStringLiteral("https://example.org/?a=1&b=2#top"),
                                QStringLiteral("100% %25 %253D"), QStringLiteral("q=%3D%25="),
                                QStringLiteral("dir\\b"), QStringLiteral("100% %p")};

// A logo picture for the runs of this test: a red disc with a blue square in
// it, transparent around.
QString logoFile()
{
    // Static, so the folder outlives the data function and the path stays valid while the rows
    // run.
    static QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("logo.png"));
    // The picture is drawn once; later calls return the same path, and both runs of a row read the
    // same file.
    if (!QFileInfo::exists(path))
        brandMark().save(path);
    return path;
}

} // namespace

// Where both ways are compared, the run with the encoder program is the reference. The stop from
// the menu and the closing of the window are tried with the in-process run alone, because the
// point at which they take effect depends on timing.
class TestInProcessRun : public QObject
{
    Q_OBJECT

private slots:
    void choiceIsRememberedAndOffByDefault();
    void sameAsEncoderProgram_data();
    void sameAsEncoderProgram();
    void faultsAsEncoderProgram_data();
    void faultsAsEncoderProgram();
    void stopRunInMessageEndsRun();
    void stopFromMenuEndsRunAfterItem();
    void windowClosedMidRunLeavesNothing();
};

// Triggers the menu action twice and checks after each time both the stored text and a freshly
// built window, which can know the choice only from the settings.
void TestInProcessRun::choiceIsRememberedAndOffByDefault()
{
    // Declared before the window, so it is in place when the window starts and outlives it.
    TestEnvironment env;
    auto window = std::make_unique<MainWindow>();
    QAction* choice = window->action("actionImagesInProcess");
    QVERIFY(choice);
    QVERIFY(choice->isCheckable());
    QVERIFY(!choice->isChecked());
    QVERIFY(!batch::storedInProcessRun());
    // Triggering a checkable action flips its state, so this turns the choice on and the next
    // trigger turns it off.
    choice->trigger();
    QCOMPARE(stored(batch::kInProcessRunKey), QStringLiteral("1"));
    // The second window exists only for this one expression and is destroyed before the next
    // trigger.
    QVERIFY(std::make_unique<MainWindow>()->action("actionImagesInProcess")->isChecked());
    choice->trigger();
    QCOMPARE(stored(batch::kInProcessRunKey), QStringLiteral("0"));
    QVERIFY(!std::make_unique<MainWindow>()->action("actionImagesInProcess")->isChecked());
}

void TestInProcessRun::sameAsEncoderProgram_data()
{
    QTest::addColumn<Choices>("choices");
    QTest::newRow("JPEG") << Choices{{"ImageFormat", "JPEG"}, {"CheckReadBack", "1"}};
    // The row's name tells the settings apart: Combo2 holds the level, Combo3 the version and
    // Text1 the size.
    QTest::newRow("PNG at 300 dpi, level H, version 3, size 2")
        << Choices{{"ImageFormat", "PNG"}, {"Resolution", "300"}, {"Combo2", "H"},
                   {"Combo3", "3"},        {"Text1", "2"},        {"CheckReadBack", "1"}};
    QTest::newRow("SVG without the check")
        << Choices{{"ImageFormat", "SVG"}, {"Combo2", "L"}, {"Combo3", "2"}, {"Text1", "5"},
                   {"CheckReadBack", "0"}};
    QTest::newRow("PNG 20 mm at 300 dpi, quiet zone 2, UTF-8 marked")
        << Choices{{"ImageFormat", "PNG"}, {"Resolution", "300"}, {"PrintWidthMm", "20"},
                   {"QuietZone", "2"},     {"Eci", "utf8"},       {"CheckReadBack", "1"}};
    QTest::newRow("JPEG in colours, caption of the text")
        << Choices{{"ImageFormat", "JPEG"},    {"Foreground", "#003366"},
                   {"Background", "#fff5e1"}, {"ImageCaption", "text"},
                   {"StressLevel", "0"},      {"CheckReadBack", "1"}};
    QTest::newRow("PNG transparent, caption of the name, 12 pt")
        << Choices{{"ImageFormat", "PNG"},      {"Foreground", "#006400"},
                   {"Background", "transparent"}, {"ImageCaption", "name"},
                   {"ImageCaptionSize", "12"},  {"StressLevel", "0"},
                   {"CheckReadBack", "1"}};
    QTest::newRow("SVG reversed, caption, mixed modes")
        << Choices{{"ImageFormat", "SVG"},       {"Foreground", "#ffffff"},
                   {"Background", "#202060"},   {"ImageCaption", "text"},
                   {"Combo1", ""},              {"CheckReadBack", "1"}};
    QTest::newRow("PNG with a logo, level H, version 5")
        << Choices{{"ImageFormat", "PNG"}, {"Logo", logoFile()}, {"LogoSize", "18"},
                   {"Combo2", "H"},        {"Combo3", "5"},      {"StressLevel", "0"},
                   {"CheckReadBack", "1"}};
}

void TestInProcessRun::sameAsEncoderProgram()
{
    QFETCH(Choices, choices);
    const Twins twins = runBothWays(choices, kTrickyTexts);
    // The item too long for any symbol is told, the rest saved (one over an
    // earlier one of the run, by the naming rule).
    QVERIFY2(twins.program.files.size() == kTrickyTexts.size() - 2,
             qPrintable(twins.program.files.keys().join(u'|')));
    // One message for the item that is too long and one at the end of the run.
    QCOMPARE(twins.program.messages.size(), 2);
    QVERIFY2(twins.program.messages.last().startsWith(QStringLiteral("Done. | ")),
             qPrintable(twins.program.messages.last()));
    // Names are compared before contents, so a missing file is reported as such and not as a
    // difference in bytes.
    QCOMPARE(twins.inProcess.files.keys(), twins.program.files.keys());
    // Compared one by one so that a failure prints the name of the file that differs.
    for (const QString& name : twins.program.files.keys())
        QVERIFY2(twins.inProcess.files.value(name) == twins.program.files.value(name),
                 qPrintable(name));
    QCOMPARE(twins.inProcess.messages, twins.program.messages);
    QCOMPARE(twins.inProcess.reports, twins.program.reports);
    QCOMPARE(twins.inProcess.failed, twins.program.failed);
    QCOMPARE(twins.inProcess.filesAtMessages, twins.program.filesAtMessages);
}

void TestInProcessRun::faultsAsEncoderProgram_data()
{
    QTest::addColumn<Choices>("choices");
    QTest::addColumn<QStringList>("items");
    QTest::addColumn<QString>("fault"); // done to the output folder before the run
    QTest::addColumn<QString>("expected"); // in the first message or report
    QTest::addColumn<QList<qsizetype>>("failed");

    const Choices png{{"ImageFormat", "PNG"}, {"CheckReadBack", "1"}};
    // The letter in "12a" is no digit, so item 2 fails while its neighbours are saved.
    QTest::newRow("not encodable with Numeric only")
        << Choices{{"Combo1", "Numeric only"}, {"CheckReadBack", "1"}}
        << QStringList{"123", "12a", "456"} << QString()
        << QStringLiteral("cannot be encoded with Numeric only") << QList<qsizetype>{2};
    // The NUL is added as a QChar because a plain character literal converted to a string would
    // end there, leaving just "a".
    QTest::newRow("text with a NUL") << png
                                     << QStringList{"one", QStringLiteral("a") + QChar(0) + "b",
                                                    "three"}
                                     << QString() << QStringLiteral("holds a NUL character")
                                     << QList<qsizetype>{2};
    // The largest QR symbol holds at most 2953 bytes in byte mode, so 8000 do not fit at any
    // version or level.
    QTest::newRow("text longer than any symbol")
        << png << QStringList{"one", QString(8000, u'x'), "three"} << QString()
        << QStringLiteral("QRCode: data: the text (8000 bytes) does not fit")
        << QList<qsizetype>{2};
    // Here the options are refused and not a text, so both items are marked.
    QTest::newRow("options the encoder refuses")
        << Choices{{"Combo3", "40"}, {"Text1", "100"}, {"CheckReadBack", "1"}}
        << QStringList{"one", "two"} << QString() << QStringLiteral("QRCode: size")
        << QList<qsizetype>{1, 2};
    // No StressLevel is chosen in this row, so the expected message also pins down the level used
    // by default.
    QTest::newRow("pale code refused at stress level 1")
        << Choices{{"ImageFormat", "PNG"}, {"Foreground", "#999999"}, {"CheckReadBack", "1"}}
        << QStringList{"one", "two"} << QString()
        << QStringLiteral("does not read under print damage at stress level 1")
        << QList<qsizetype>{1, 2};
    // No format is chosen, so the files are JPEG. Only the item whose file name is already taken
    // by the read-only file fails.
    QTest::newRow("read-only target")
        << Choices{{"CheckReadBack", "1"}} << QStringList{"a", "b", "c"}
        << QStringLiteral("read-only b.jpg") << QStringLiteral("Permission denied")
        << QList<qsizetype>{2};
    QTest::newRow("read-only folder")
        << png << QStringList{"a", "b"} << QStringLiteral("read-only folder")
        << QStringLiteral("Permission denied") << QList<qsizetype>{1, 2};
}

void TestInProcessRun::faultsAsEncoderProgram()
{
    QFETCH(Choices, choices);
    QFETCH(QStringList, items);
    QFETCH(QString, fault);
    QFETCH(QString, expected);
    QFETCH(QList<qsizetype>, failed);
    // The superuser writes into a read-only folder anyway, so the expected failure would not
    // happen.
    if (fault == QLatin1String("read-only folder") && ::geteuid() == 0)
        QSKIP("Folder permissions do not stop the superuser.");
    // A QVERIFY that fails in this function leaves only the function. The run still starts, and
    // the failure is on record.
    const Twins twins = runBothWays(choices, items, [&fault](Run& run) {
        if (fault == QLatin1String("read-only b.jpg")) {
            QFile earlier(run.out.filePath(QStringLiteral("b.jpg")));
            QVERIFY(earlier.open(QIODevice::WriteOnly));
            earlier.write("earlier image");
            earlier.close();
            QVERIFY(earlier.setPermissions(QFileDevice::ReadOwner));
        } else if (fault == QLatin1String("read-only folder")) {
            QVERIFY(QFile::setPermissions(run.out.path(),
                                          QFileDevice::ReadOwner | QFileDevice::ExeOwner));
        }
    });
    // With several messages the first is about an item and the last closes the run. With a single
    // one the reason is looked for in the reports; value(0) gives an empty text if there are none,
    // so the check fails instead of reading past the end.
    const QString first = twins.program.messages.size() > 1 ? twins.program.messages.first()
                                                           : twins.program.reports.value(0);
    QVERIFY2(first.contains(expected), qPrintable(first));
    // The reference run is checked against the table first. Otherwise two runs that are wrong in
    // the same way would pass.
    QCOMPARE(twins.program.failed, failed);
    QCOMPARE(twins.inProcess.messages, twins.program.messages);
    QCOMPARE(twins.inProcess.reports, twins.program.reports);
    QCOMPARE(twins.inProcess.failed, twins.program.failed);
    QCOMPARE(twins.inProcess.files, twins.program.files);
    // Each message came before any later item was saved.
    QCOMPARE(twins.inProcess.filesAtMessages, twins.program.filesAtMessages);
}

void TestInProcessRun::stopRunInMessageEndsRun()
{
    // Stop Run in the message of the second item: nothing after it is saved,
    // although the in-process run made later images meanwhile.
    const Choices numeric{{"Combo1", "Numeric only"}, {"CheckReadBack", "1"}};
    QStringList items{"1", "2a"};
    // Adds 3 to 40, which with the first two makes the 40 items named in the closing message.
    for (int i = 3; i <= 40; ++i)
        items.append(QString::number(i));
    const Twins twins = runBothWays(numeric, items, [](Run& run) {
        // Queued before the run, because the message appears while start() is still working.
        run.env.platform.buttonAnswers.enqueue(1); // Stop Run
    });
    QCOMPARE(twins.inProcess.files.keys(), QStringList{QStringLiteral("1.jpg")});
    QCOMPARE(twins.inProcess.messages.size(), 2);
    // The failed item counts as handled: item 1 was saved, item 2 failed, so 2 of 40.
    QVERIFY2(twins.inProcess.messages.last().startsWith(
                 QStringLiteral("Stopped after 2 of 40 items. | ")),
             qPrintable(twins.inProcess.messages.last()));
    QCOMPARE(twins.inProcess.messages, twins.program.messages);
    QCOMPARE(twins.inProcess.files, twins.program.files);
    // Items the run did not reach are not marked as failed.
    QCOMPARE(twins.inProcess.failed, QList<qsizetype>{2});
}

void TestInProcessRun::stopFromMenuEndsRunAfterItem()
{
    // Few items, so that the first one moves the bar (to 2 %) and the stop comes while
    // the run is young; large symbols, so that the run is far from its end by then.
    Run run(Choices{{"CheckReadBack", "1"}, {"Combo3", "40"}}, true);
    // One of 60 items is 1.67 %, shown as 2.
    QStringList items;
    for (int i = 1; i <= kStopItems; ++i)
        items.append(QStringLiteral("item %1").arg(i));
    bool asked = false;
    QObject::connect(run.form->ProgressBar1, &QProgressBar::valueChanged, run.form, [&] {
        // The bar can move many times, and also outside a run. The flag makes sure the stop is
        // asked for once, during the run.
        if (!asked && run.form->busy) {
            asked = true;
            // Triggered from inside the run's own progress signal, so start() is still active and
            // has to notice the request after this handler returns.
            run.trigger("actionStop");
        }
    });
    run.start(items);
    // If the bar had not moved, no stop would have been asked for and the checks below would say
    // nothing about stopping.
    QVERIFY(asked);
    const QStringList messages = run.env.platform.texts(Kind::Message);
    QCOMPARE(messages.size(), 1);
    // Captures the number of items handled; the total is filled in from kStopItems, so the pattern
    // ends in "of 60 items.".
    const QRegularExpressionMatch stopped =
        QRegularExpression(QStringLiteral("^Stopped after (\\d+) of %1 items\\.$")
                               .arg(kStopItems))
            .match(messages.first());
    QVERIFY2(stopped.hasMatch(), qPrintable(messages.first()));
    // Every item counted is saved whole; none after it.
    const int done = stopped.captured(1).toInt();
    QVERIFY(done >= 1 && done < kStopItems);
    const QStringList files = run.files();
    // Together with the loop this shows that the saved items are the first ones without a gap: for
    // a count of 7, "item 1.jpg" to "item 7.jpg" and no others.
    QCOMPARE(files.size(), done);
    for (int i = 1; i <= done; ++i) {
        const QString text = QStringLiteral("item %1").arg(i);
        QCOMPARE(batch::checkItemFile(run.out.filePath(text + QStringLiteral(".jpg")),
                                      options::ImageFormat::Jpeg, text),
                 QString());
    }
    QVERIFY(run.env.reports().isEmpty());
    QVERIFY(!run.form->busy);
    // A request left standing would carry over into the next run of the same window.
    QVERIFY(!run.form->stopRequested);
}

void TestInProcessRun::windowClosedMidRunLeavesNothing()
{
    QTemporaryDir temp;
    // Set before the Run is built, so that the run's working folder is made where the test can
    // count it. Being declared first, the folder and the variable also outlast the Run.
    ScopedVariable tmpdir("TMPDIR", temp.path().toLocal8Bit());
    Run run(Choices{{"CheckReadBack", "1"}, {"ImageFormat", "PNG"}, {"Combo3", "40"}}, true);
    QStringList items;
    for (int i = 1; i <= kStopItems; ++i)
        items.append(QStringLiteral("item %1").arg(i));
    // A value no real listing gives, so the later comparison with an empty list fails if the
    // window was not closed.
    QStringList runFoldersAtEnd{QStringLiteral("<not closed>")};
    QStringList filesAtEnd;
    bool closed = false;
    QObject::connect(run.form->ProgressBar1, &QProgressBar::valueChanged, run.form, [&] {
        if (closed || !run.form->busy)
            return;
        // Set before close(), because the bar may change again while the window closes and the
        // handler must not start over.
        closed = true;
        // Shows that the working folder exists during the run. Without this, finding none
        // afterwards would prove nothing.
        QCOMPARE(runFoldersIn(temp.path()).size(), 1);
        run.window->close();
        // The program ends inside close(): the worker has saved its item
        // whole by then, and the run's folder is gone.
        runFoldersAtEnd = runFoldersIn(temp.path());
        // Taken as soon as close() returns and compared after start() has returned, which reveals
        // a file saved in between.
        filesAtEnd = run.files();
    });
    run.start(items);
    QVERIFY(closed);
    QVERIFY(run.env.platform.ended);
    QCOMPARE(runFoldersAtEnd, QStringList());
    // Nothing half written, and nothing saved after the close.
    QCOMPARE(run.files(), filesAtEnd);
    QVERIFY(!filesAtEnd.isEmpty());
    // Fewer than 60 files show that the close cut the run short and did not merely follow its end.
    QVERIFY(filesAtEnd.size() < kStopItems);
    for (const QString& name : std::as_const(filesAtEnd)) {
        // A leading dot would mark a hidden partial file, and another ending a file that is no
        // finished image.
        QVERIFY2(name.endsWith(QStringLiteral(".png")) && !name.startsWith(u'.'),
                 qPrintable(name));
        // Removes ".png", so "item 7.png" gives back the text "item 7" that the image must hold.
        const QString text = name.chopped(4);
        QCOMPARE(batch::checkItemFile(run.out.filePath(name), options::ImageFormat::Png, text),
                 QString());
    }
    // A closed window has nobody to tell, so neither the closing message nor a report may appear.
    QVERIFY(run.env.platform.texts(Kind::Message).isEmpty());
    QVERIFY(run.env.reports().isEmpty());
}

QTEST_MAIN(TestInProcessRun)
#include "test_in_process_run.moc"
