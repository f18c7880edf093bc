// What a window's run tells its user beyond the bar: the check before the
// run, the reasons in the window's words, the status line, the end summary,
// and the throttle that keeps the bar readable.
#include "batch/ProgressDisplay.h"
#include "batch/RunAndWait.h"
#include "batch/RunCheck.h"
#include "batch/RunMessages.h"
#include "batch/RunStatus.h"
#include "pipeline/ItemImage.h"

#include <QProgressBar>
#include <QtTest>

using namespace batch;
using namespace std::chrono_literals;

namespace {

// Builds the request through encoderRequestFor from ImageOptions, so the tests check texts under
// options a user could choose. The word must be the encoder's ("Numeric", "AlphaNumeric", "Byte"),
// not the window's caption ("Numeric only", "Alphanumeric", "Binary/byte"). The level falls back
// to M.
encoder::EncodeRequest requestFor(const QString& word, const QString& level = QStringLiteral("M"))
{
    ImageOptions options;
    options.encodingWord = word;
    options.correctionLevel = level;
    return encoderRequestFor(options);
}

} // namespace

class TestRunFeedback : public QObject
{
    Q_OBJECT

private slots:
    // Each row pairs a reason in the encoder's words with the text the window shows. The phrase "
    // in X mode" turns into " with " and the window's caption, while the text before and after it
    // stays as it was. The third row has the phrase at the very end, the first has a clause
    // following it.
    void reasonsUseTheWindowsWords_data()
    {
        QTest::addColumn<QString>("reason");
        QTest::addColumn<QString>("shown");
        QTest::newRow("numeric")
            << "QRCode: data: character \"X\" at byte 1 cannot be encoded in Numeric mode, which "
               "holds only the digits 0-9"
            << "QRCode: data: character \"X\" at byte 1 cannot be encoded with Numeric only, which "
               "holds only the digits 0-9";
        // Here the encoder's word and the caption differ in case alone, "AlphaNumeric" against
        // "Alphanumeric", so the row would fail if the word were just copied over.
        QTest::newRow("alphanumeric")
            << "character \"a\" at byte 2 cannot be encoded in AlphaNumeric mode"
            << "character \"a\" at byte 2 cannot be encoded with Alphanumeric";
        QTest::newRow("byte, capacity")
            << "data: the text (3000 bytes) does not fit a version 40 symbol at level H in Byte "
               "mode"
            << "data: the text (3000 bytes) does not fit a version 40 symbol at level H with "
               "Binary/byte";
        // Not in the window's list: the encoder's own word stays.
        QTest::newRow("automatic") << "at level H in automatic mode"
                                   << "at level H in automatic mode";
        // A reason that names no mode must come through unchanged.
        QTest::newRow("no mode") << "data: too long for version 40 at level M"
                                 << "data: too long for version 40 at level M";
    }
    void reasonsUseTheWindowsWords()
    {
        QFETCH(QString, reason);
        QFETCH(QString, shown);
        QCOMPARE(inWindowWords(reason), shown);
    }

    // notEncodedReason takes the first line of the error output, so "more" on the second line must
    // not appear, and it puts the mode into the window's words as inWindowWords does.
    void encoderReasonLineIsInTheWindowsWords()
    {
        RunDetails details;
        details.errorOutput = "QRCode: data: character \"-\" at byte 2 cannot be encoded in "
                              "Numeric mode, which holds only the digits 0-9\nmore\n";
        EncoderOutcome outcome;
        // The outcome holds a pointer to the details, so the details must live at least as long as
        // the outcome is used.
        outcome.details = &details;
        outcome.exitStatus = 2;
        QCOMPARE(notEncodedReason(outcome),
                 QStringLiteral("QRCode: data: character \"-\" at byte 2 cannot be encoded with "
                                "Numeric only, which holds only the digits 0-9"));
    }

    // Of the 30 texts just 7, 14, 21 and 28 are plain digits. The other 26 start with "X-" and
    // cannot be encoded as Numeric, so the failures are spread over the list with gaps between
    // them, and a wrong order or a lost item would show.
    void checkFindsEveryUnencodableItemInOrder()
    {
        QStringList texts;
        for (int i = 1; i <= 30; ++i)
            texts.append(i % 7 == 0 ? QString::number(i) : QStringLiteral("X-%1").arg(i));
        const encoder::EncodeRequest numeric = requestFor(QStringLiteral("Numeric"));
        // checkItems adds to this counter for each text it looks at, whether the text fails or
        // not. It is atomic so that several threads can count into the same one.
        std::atomic<qsizetype> seen{0};
        // The callback is asked while the check runs: true lets it go on, false stops it, as
        // stoppedCheckGivesNothing shows. The result is an optional because a stopped check has no
        // result to give.
        const std::optional<ItemCheck> check =
            checkItemsAnswering(texts, numeric, [](qsizetype) { return true; });
        QVERIFY(check);
        QCOMPARE(check->total, 30);
        QList<qsizetype> positions;
        for (const Unencodable& item : check->unencodable)
            positions.append(item.position);
        // Positions count from 1, as in the list the user sees, so the loop runs from 1 to 30 and
        // leaves out the multiples of 7. The comparison below is of whole lists, hence order
        // matters as well as content.
        QList<qsizetype> expected;
        for (qsizetype i = 1; i <= 30; ++i)
            if (i % 7 != 0)
                expected.append(i);
        QCOMPARE(positions, expected);
        // The same reason Print Sheet gives for the item.
        QCOMPARE(check->unencodable.front().reason,
                 makeItemModules(numeric, QStringLiteral("X-1")).reason);

        // One thread's share: every second text from the second on.
        const std::vector<Unencodable> share = checkItems(texts, numeric, 1, 2, &seen);
        // Start 1 and step 2 take the indexes 1, 3, ... 29, which are the positions 2, 4, ... 30:
        // 15 texts seen. Two of them are digits, which leaves 13 failures.
        QCOMPARE(seen.load(), 15);
        QCOMPARE(qsizetype(share.size()), 13); // 14 and 28 are digits
        // The position is that in the whole list, not within the share; otherwise the results of
        // several shares could not be put together in order.
        QCOMPARE(share.front().position, 2);
    }

    void stoppedCheckGivesNothing()
    {
        // Long enough that the check cannot end within its first slice.
        const QStringList texts(20000, QString(2000, u'7'));
        // 2000 digits fit a Numeric symbol at level L, so a check that ran to its end would give a
        // result with no failures. The empty optional keeps "stopped" apart from "nothing wrong".
        const std::optional<ItemCheck> check =
            checkItemsAnswering(texts, requestFor(QStringLiteral("Numeric"), QStringLiteral("L")),
                                [](qsizetype) { return false; });
        QVERIFY(!check);
        std::atomic<bool> stop{true};
        QVERIFY(
            checkItems(texts, requestFor(QStringLiteral("Byte")), 0, 1, nullptr, &stop).empty());
    }

    void summaryNamesTextsAndTheOptionToChange_data()
    {
        QTest::addColumn<QStringList>("texts");
        QTest::addColumn<QString>("word");
        QTest::addColumn<QString>("level");
        QTest::addColumn<QString>("first");      // the summary's first line
        QTest::addColumn<QStringList>("advice"); // parts of the lines after the reason

        QStringList numbered;
        for (int i = 1; i <= 28; ++i)
            numbered.append(QStringLiteral("X-%1").arg(i));
        // Index 3 puts the digits right behind X-1, X-2 and X-3. With "345" at the end the list
        // has 30 texts, 28 of which fail: the summary quotes the first three failing ones and
        // counts the other 28 - 3 = 25.
        numbered.insert(3, QStringLiteral("12"));
        numbered.append(QStringLiteral("345"));
        QTest::newRow("characters") << numbered << "Numeric"
                                    << "M"
                                    << "28 of 30 texts cannot be encoded with Numeric only: "
                                       "\"X-1\", \"X-2\", \"X-3\" and 25 more."
                                    << QStringList{"\"Binary/byte\" under \"Datatype or Mode\""};
        // 3000 bytes are more than a symbol at level H can hold, while "ok" fits. The summary
        // quotes the first 40 characters and an ellipsis, so that one long text cannot fill the
        // message.
        const QString longText(3000, u'a');
        QTest::newRow("length") << QStringList{QStringLiteral("ok"), longText} << "Byte"
                                << "H"
                                << "1 of 2 texts cannot be encoded with Binary/byte: \"" +
                                       longText.left(40) + "…\"."
                                << QStringList{"lower \"Error Correction Level\""};
        // The explicit length 3 is needed because a string read up to its terminator would end at
        // the NUL and hold just "a". The NUL is shown as a space. This row expects two lines of
        // advice, in this order: change the mode, and remove texts from the list.
        QTest::newRow("NUL and characters")
            << QStringList{QString::fromUtf16(u"a\0b", 3), QStringLiteral("abc")} << "AlphaNumeric"
            << "M"
            << "2 of 2 texts cannot be encoded with Alphanumeric: \"a b\", \"abc\"."
            << QStringList{"\"Binary/byte\" under \"Datatype or Mode\"",
                           "remove them from the list"};
        QTest::newRow("one of one") << QStringList{QStringLiteral("x")} << "Numeric"
                                    << "M"
                                    << "1 of 1 text cannot be encoded with Numeric only: \"x\"."
                                    << QStringList{"\"Datatype or Mode\""};
    }
    void summaryNamesTextsAndTheOptionToChange()
    {
        QFETCH(QStringList, texts);
        QFETCH(QString, word);
        QFETCH(QString, level);
        QFETCH(QString, first);
        QFETCH(QStringList, advice);
        const encoder::EncodeRequest request = requestFor(word, level);
        // The result is put together by hand: checkItems returns the failures alone, so the total
        // has to be set here. Start 0 and step 1 make one share of the whole list, checked on this
        // thread.
        ItemCheck check;
        check.total = texts.size();
        check.unencodable = checkItems(texts, request, 0, 1);
        const QStringList lines =
            itemCheckSummary(check, texts, request).split(QStringLiteral("\r\n"));
        QCOMPARE(lines.first(), first);
        // The first failing text's reason, in the window's words.
        const Unencodable& failing = check.unencodable.front();
        // The summary leaves out the "data: " that the encoder puts in front of its reason, so it
        // is taken out of the expected text too. endsWith leaves room for words ahead of the
        // reason.
        QVERIFY2(
            lines.at(1).endsWith(inWindowWords(failing.reason).remove(QStringLiteral("data: "))),
            qPrintable(lines.at(1)));
        QVERIFY(!lines.at(1).contains(QStringLiteral(" mode")));
        const QStringList rest = lines.mid(2, lines.size() - 3);
        QCOMPARE(rest.size(), advice.size());
        for (qsizetype i = 0; i < advice.size(); ++i)
            QVERIFY2(rest.at(i).contains(advice.at(i)), qPrintable(rest.at(i)));
        QCOMPARE(lines.last(), QStringLiteral("Run Anyway makes the other images and shows a "
                                              "message for each text that fails; Cancel writes "
                                              "nothing."));
    }

    // The phase travels through the table as an int and is cast back in statusLine. An msLeft of
    // -1 means that the time is not known, and the line then says nothing about it.
    void statusLine_data()
    {
        QTest::addColumn<int>("phase");
        QTest::addColumn<qsizetype>("done");
        QTest::addColumn<qsizetype>("total");
        QTest::addColumn<qsizetype>("failed");
        QTest::addColumn<qint64>("msLeft");
        QTest::addColumn<QString>("text");
        const int idle = int(RunStatus::Phase::Idle);
        const int checking = int(RunStatus::Phase::Checking);
        const int running = int(RunStatus::Phase::Running);
        // An idle run shows no text even though its counts are set.
        QTest::newRow("idle") << idle << qsizetype(5) << qsizetype(9) << qsizetype(0) << qint64(-1)
                              << "";
        QTest::newRow("checking") << checking << qsizetype(1200) << qsizetype(10000) << qsizetype(0)
                                  << qint64(-1) << "Checking 1,200 of 10,000 texts…";
        QTest::newRow("early") << running << qsizetype(1) << qsizetype(30) << qsizetype(0)
                               << qint64(-1) << "1 of 30";
        QTest::newRow("time left") << running << qsizetype(1200) << qsizetype(10000) << qsizetype(0)
                                   << qint64(125000) << "1,200 of 10,000, about 2 min left";
        // The failures appear once there are some, between the count and the time. 4200 ms become
        // "5 s": seconds are rounded up.
        QTest::newRow("failures") << running << qsizetype(7) << qsizetype(30) << qsizetype(3)
                                  << qint64(4200) << "7 of 30, 3 failed, about 5 s left";
    }
    void statusLine()
    {
        QFETCH(int, phase);
        QFETCH(qsizetype, done);
        QFETCH(qsizetype, total);
        QFETCH(qsizetype, failed);
        QFETCH(qint64, msLeft);
        QFETCH(QString, text);
        RunStatus status;
        status.phase = RunStatus::Phase(phase);
        status.done = done;
        status.total = total;
        status.failed = failed;
        status.msLeft = msLeft;
        QCOMPARE(runStatusText(status), text);
    }

    // The known times follow elapsed * (total - done) / done. For "a quarter" that is 30000 * 750
    // / 250 = 90000 ms. With nothing done there is no rate to go by, and after 400 ms it is too
    // early for one, so both rows expect -1.
    void timeLeft_data()
    {
        QTest::addColumn<qint64>("elapsed");
        QTest::addColumn<qsizetype>("done");
        QTest::addColumn<qsizetype>("total");
        QTest::addColumn<qint64>("left");
        QTest::addColumn<QString>("text"); // of `left`, when known
        QTest::newRow("nothing done")
            << qint64(5000) << qsizetype(0) << qsizetype(10) << qint64(-1) << "";
        QTest::newRow("first second")
            << qint64(400) << qsizetype(100) << qsizetype(10000) << qint64(-1) << "";
        // 90000 ms are one and a half minutes and are shown as 2, whereas the 125000 ms in
        // statusLine_data also give 2: minutes go to the nearest whole number, not up.
        QTest::newRow("a quarter") << qint64(30000) << qsizetype(250) << qsizetype(1000)
                                   << qint64(90000) << "about 2 min left";
        QTest::newRow("last seconds")
            << qint64(9000) << qsizetype(9) << qsizetype(10) << qint64(1000) << "about 1 s left";
        QTest::newRow("hours") << qint64(3600000) << qsizetype(1) << qsizetype(4)
                               << qint64(10800000) << "about 3 h 0 min left";
        // Nothing is left, yet the text says 1 s: it does not go below one second.
        QTest::newRow("all done") << qint64(3000) << qsizetype(10) << qsizetype(10) << qint64(0)
                                  << "about 1 s left";
    }
    void timeLeft()
    {
        QFETCH(qint64, elapsed);
        QFETCH(qsizetype, done);
        QFETCH(qsizetype, total);
        QFETCH(qint64, left);
        QFETCH(QString, text);
        QCOMPARE(timeLeftMs(elapsed, done, total), left);
        // -1 stands for an unknown time, which has no text to compare.
        if (left >= 0)
            QCOMPARE(timeLeftText(left), text);
    }

    // The first line counts the images and names the folder, the second appears when items failed.
    // The rows cover one and many of each, since "image", "item", "it is" and "its" place in the
    // sentence change with the number. With several folders their count and the last one are
    // given.
    void endDetail_data()
    {
        QTest::addColumn<qsizetype>("saved");
        QTest::addColumn<qsizetype>("failed");
        QTest::addColumn<QStringList>("folders");
        QTest::addColumn<QString>("text");
        QTest::newRow("all saved")
            << qsizetype(30) << qsizetype(0) << QStringList{"/out"} << "30 images saved in /out.";
        QTest::newRow("one") << qsizetype(1) << qsizetype(0) << QStringList{"/out"}
                             << "1 image saved in /out.";
        QTest::newRow("some failed")
            << qsizetype(2) << qsizetype(28) << QStringList{"/out"}
            << "2 images saved in /out.\r\n28 items got no image; they are marked in the list.";
        QTest::newRow("none saved") << qsizetype(0) << qsizetype(1) << QStringList{}
                                    << "No image was saved.\r\n1 item got no image; it is marked "
                                       "in the list.";
        QTest::newRow("two folders")
            << qsizetype(1200) << qsizetype(0) << QStringList{"/first", "/second"}
            << "1,200 images saved in 2 folders, the last /second.";
    }
    void endDetail()
    {
        QFETCH(qsizetype, saved);
        QFETCH(qsizetype, failed);
        QFETCH(QStringList, folders);
        QFETCH(QString, text);
        QCOMPARE(runEndDetail(saved, failed, folders), text);
    }

    void throttleShowsTheNewestStateInTime()
    {
        QProgressBar bar;
        bar.setRange(0, 100);
        int shown = 0;
        QList<int> values;
        connect(&bar, &QProgressBar::valueChanged, &bar, [&values](int v) { values.append(v); });
        {
            // With an interval of one hour no second display can fall due during the test, so what
            // shows after the first change comes from flush() alone.
            ProgressThrottle throttle(&bar, 1h);
            throttle.onShown = [&shown] { ++shown; };
            // setValue and setText store the new state, and update() asks for it to be shown. That
            // is why the throttle's own text reads 100 below while the bar still reads 1.
            for (int i = 1; i <= 100; ++i) {
                throttle.setValue(i);
                throttle.setText(QStringLiteral("Processing: %1").arg(i));
                throttle.update();
            }
            // The first change shows at once; the rest wait for the interval.
            QCOMPARE(values, QList<int>{1});
            QCOMPARE(progressText(&bar), QStringLiteral("Processing: 1"));
            QCOMPARE(throttle.text(), QStringLiteral("Processing: 100"));
            throttle.flush();
            // flush() shows the newest state at once and skips the ones held back: the bar goes
            // from 1 straight to 100, and onShown has been called twice.
            QCOMPARE(values, (QList<int>{1, 100}));
            QCOMPARE(progressText(&bar), QStringLiteral("Processing: 100"));
            QCOMPARE(shown, 2);
        }
        {
            // A held-back state shows when the interval is over, without another change.
            ProgressThrottle throttle(&bar, 30ms);
            throttle.setValue(5);
            throttle.update();
            // This change comes within the 30 ms, so the bar must still stand at 5 right after
            // update(). QTRY_COMPARE then processes events while it waits, and the 6 has to appear
            // without a further call.
            throttle.setValue(6);
            throttle.setText(QStringLiteral("last"));
            throttle.update();
            QCOMPARE(bar.value(), 5);
            QTRY_COMPARE(bar.value(), 6);
            QCOMPARE(progressText(&bar), QStringLiteral("last"));
        }
        {
            // No interval: every change shows.
            values.clear();
            // The values of the blocks before were cleared first, because the connection made at
            // the top still records each change of the shared bar.
            ProgressThrottle throttle(&bar, 0ms);
            for (int i = 1; i <= 5; ++i) {
                throttle.setValue(i * 10);
                throttle.update();
            }
            QCOMPARE(values, (QList<int>{10, 20, 30, 40, 50}));
        }
    }
};

// QTEST_MAIN creates the application object that the widgets of the test need. The .moc include
// below it is required because the class with Q_OBJECT is defined in this source file.
QTEST_MAIN(TestRunFeedback)
#include "test_run_feedback.moc"
