// "Start Creating" on the real window, with stand-in encoders in the
// application folder.
#include "BatchTestSupport.h"
#include "TestEnvironment.h"
#include "util/ApplicationInfo.h"
#include "app/Form1.h"
#include "report/SupportInfo.h"
#include "batch/BatchRun.h"
#include "batch/ProgressDisplay.h"
#include "batch/RunAndWait.h"
#include "items/ItemListModel.h"
#include "settings/SettingsStore.h"
#include "pipeline/ItemImage.h"
#include "pipeline/OutputOptions.h"
#include "util/DisplayText.h"

#include <QComboBox>
#include <QDir>
#include <QImage>
#include <QLocale>
#include <QLineEdit>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QStandardPaths>
#include <QtTest>

#include <unistd.h>

using Kind = ScriptedPlatform::Kind;
using namespace std::chrono_literals;

namespace {

// The stand-ins write the real encoder's images, which read back, when the
// read-back check is on: the run then checks each image beside the next
// item's encoder.
struct CheckedImages
{
    explicit CheckedImages(bool check)
        : real("VARNHOLT_REAL_ENCODER", check ? QByteArray(VARNHOLT_APP_DIR "/QRCode") : QByteArray())
    {
    }
    ScopedVariable real;
};

// What the "images" stand-in needs: the real encoder, and an image without a
// symbol for the items it is to leave blank.
struct SpoiltImages
{
    // The members are initialised before this body runs, so the variable already names blank.jpg
    // when the picture is written. A plain white square is a valid JPEG with no symbol to find.
    // The result of saving is kept for the tests to check first, because without the file the
    // "blank:" items would fail for another reason.
    SpoiltImages()
    {
        QImage white(132, 132, QImage::Format_Grayscale8);
        white.fill(255);
        blankWritten = white.save(blank, "JPEG");
    }
    // The order of these members matters: the path is built from the folder, and the variable from
    // the path. Moving one up would use a member that does not exist yet.
    QTemporaryDir blankDir;
    QString blank = blankDir.filePath(QStringLiteral("blank.jpg"));
    bool blankWritten = false;
    ScopedVariable blankImage{"VARNHOLT_FAKE_BLANK", QFile::encodeName(blank)};
    ScopedVariable real{"VARNHOLT_REAL_ENCODER", VARNHOLT_APP_DIR "/QRCode"};
};

// One window with a stand-in encoder and an empty output folder.
struct Bench
{
    explicit Bench(const QString& mode = QStringLiteral("record"))
    {
        // The stand-ins write no real images: the read-back check is for the
        // tests that run the real encoder.
        options::storeReadBackCheck(false);
        // These tests follow the bar item by item: every change shows at once.
        batch::ProgressThrottle::setProgressInterval(0ms);
        // An empty mode puts no encoder into the application folder. Tests use that for a missing
        // encoder, or to place a file of their own.
        if (!mode.isEmpty())
            useFakeEncoder(env, mode);
        form = env.makeForm();
        fillOptionsIfEmpty(*form);
        // The folder ends with a separator, and the save path adds another. That is where the
        // double slash in the expected report texts comes from.
        form->Text2->setText(out.path() + u'/');
    }

    void add(const QStringList& texts) { form->items->append(texts); }
    // The click runs the whole batch before it returns, nested event loops included. Tests
    // therefore look at files and messages on the next line, and anything meant to happen during
    // the run must be hooked up beforehand.
    void start() { QTest::mouseClick(form->PushButton17, Qt::LeftButton); }
    QStringList messages() const { return env.platform.texts(Kind::Message); }
    QStringList files() const
    {
        // Folders, hidden entries and system entries are listed too, so a leftover partial file
        // under any name would make a comparison fail. Sorting by name gives the expected lists a
        // fixed order.
        return QDir(out.path())
            .entryList(QDir::Files | QDir::Dirs | QDir::Hidden | QDir::System |
                           QDir::NoDotAndDotDot,
                       QDir::Name);
    }
    QByteArray image(const QString& name) const { return readWholeFile(out.path() + u'/' + name); }
    // Runs `action` once, when the bar's value first becomes `value`.
    void atValue(int value, std::function<void()> action)
    {
        // The flag is shared because this method has returned long before the signal comes, and a
        // lambda's own copies are constant. It is set before the action runs, so an action that
        // changes the bar or runs the event loop cannot start itself again.
        auto done = std::make_shared<bool>(false);
        // The bar reaches an item's value before that item's encoder starts, so an action can
        // prepare things for exactly that item. With three items the values are 33, 67 and 100; 67
        // means the first encoder is done and the second has not begun. Using the form as context
        // ends the connection with the form.
        QObject::connect(form->ProgressBar1, &QProgressBar::valueChanged, form.get(),
                         [value, action, done](int now) {
                             if (now == value && !*done) {
                                 *done = true;
                                 action();
                             }
                         });
    }

    TestEnvironment env;
    FakeEncoderDir fakes;
    QTemporaryDir out;
    std::unique_ptr<Form1> form;
};

// A run of "one", "two" and "three" with its temporary folders in a
// directory of its own, with the read-back check on or off.
struct ThreeItemRun
{
    explicit ThreeItemRun(bool check) : images(check)
    {
        // This has to come after the bench is built, because the Bench constructor switches the
        // check off.
        options::storeReadBackCheck(check);
        bench.add({QStringLiteral("one"), QStringLiteral("two"), QStringLiteral("three")});
    }
    QStringList runFolders() const { return runFoldersIn(temp.path()); }

    // The directory and TMPDIR come before the bench, so the run creates its private folder in
    // here and runFolders() sees no folders of other programs.
    QTemporaryDir temp;
    ScopedVariable tmpdir{"TMPDIR", temp.path().toLocal8Bit()};
    CheckedImages images;
    Bench bench;
};

// The message for an item without an image, with the reason on a line below.
QString notEncoded(const QString& text, const QString& reason)
{
    return QStringLiteral("String ") + text +
           QStringLiteral(" could not be encoded. Please email ") + supportAddress() +
           QStringLiteral(" a screenshot of this message.\r\n") + reason;
}

const QString kNoImage = QStringLiteral("The encoder program QRCode ended without writing an image.");

const QString kDone = QStringLiteral("Done.");

} // namespace

class TestBatchRun : public QObject
{
    Q_OBJECT

private slots:
    void emptyListAsksForText();
    void missingFolderIsRefused_data();
    void missingFolderIsRefused();
    void clickWhileBusyDoesNothing();
    void progressPointerAndEnd();
    void encoderGetsSevenArguments_data();
    void encoderGetsSevenArguments();
    void literalEscapeGetsEighthArgument();
    void noDatatypeSelectedSendsEmptyWord();
    void optionsAndFolderAreReadForEveryItem();
    void itemsAddedDuringRunAreNotProcessed();
    void namesWithinRunStayApart_data();
    void namesWithinRunStayApart();
    void onlyRemovedCharactersGivesPositionName();
    void encoderFaults_data();
    void encoderFaults();
    void lateImageIsNeverTakenForAnotherItem();
    void staleTemporaryImageIsNotCopied_data();
    void staleTemporaryImageIsNotCopied();
    void copyFailures_data();
    void copyFailures();
    void longEncoderRunShowsWaitingText();
    void windowClosedMidRunEndsIt_data();
    void windowClosedMidRunEndsIt();
    void stopDuringCheckLosesNothing();
    void checkMessageEndsRunBeforeNextItem_data();
    void checkMessageEndsRunBeforeNextItem();
    void nulItemsReplaceNothing_data();
    void nulItemsReplaceNothing();
    void hugeItemsAreShownShortened_data();
    void hugeItemsAreShownShortened();
    void applicationFolderWithQuote();
    void tildeStandsForHome_data();
    void tildeStandsForHome();
    void realEncoderImagesDecode_data();
    void realEncoderImagesDecode();
    void readBackCatchesSpoiltImages_data();
    void readBackCatchesSpoiltImages();
};

void TestBatchRun::emptyListAsksForText()
{
    Bench bench;
    bench.start();
    QCOMPARE(bench.messages(), QStringList{QStringLiteral("Please add text first.")});
    QCOMPARE(bench.env.platform.ofKind(Kind::Message).first().title, applicationTitle());
    // A refused start must also leave the window ready for the next click: a busy flag left set
    // would make every later click do nothing.
    QVERIFY(!bench.form->busy);
    QCOMPARE(bench.form->windowPointer(), WindowPointer::Default);
    QVERIFY(bench.fakes.recordedCalls().isEmpty());
}

void TestBatchRun::missingFolderIsRefused_data()
{
    QTest::addColumn<QString>("folder");
    QTest::newRow("empty") << QString();
    QTest::newRow("missing") << QStringLiteral("/nonexistent/images/");
    // An existing path is not enough: a plain file is refused with the same message as a missing
    // folder.
    QTest::newRow("a file") << QStringLiteral(VARNHOLT_TEST_SOURCE_DIR "/CMakeLists.txt");
}

void TestBatchRun::missingFolderIsRefused()
{
    QFETCH(QString, folder);
    Bench bench;
    bench.add({QStringLiteral("a")});
    bench.form->Text2->setText(folder);
    bench.start();
    QCOMPARE(bench.messages(),
             QStringList{QStringLiteral("Folder does not exist. Please select another folder.")});
    QVERIFY(!bench.form->busy);
    QCOMPARE(bench.form->windowPointer(), WindowPointer::Default);
    QVERIFY(bench.fakes.recordedCalls().isEmpty());
    QVERIFY(bench.env.reports().isEmpty());
}

void TestBatchRun::clickWhileBusyDoesNothing()
{
    Bench bench;
    bench.add({QStringLiteral("a")});
    // The flag is set by hand in place of a run in progress. The click must show nothing and must
    // leave the flag set, since clearing it would let a third click start a second run.
    bench.form->busy = true;
    bench.start();
    QVERIFY(bench.env.platform.shown.isEmpty());
    QVERIFY(bench.form->busy);
    QVERIFY(bench.fakes.recordedCalls().isEmpty());
}

void TestBatchRun::progressPointerAndEnd()
{
    Bench bench;
    bench.add({QStringLiteral("a"), QStringLiteral("dir\\b"), QStringLiteral("c\\"),
               QStringLiteral("100% %p")});
    struct State
    {
        int value;
        QString text;
        WindowPointer pointer;
        bool busy;
        bool painted = true;
    };
    QList<State> states;
    BarWatcher watcher(bench.form->ProgressBar1);
    watcher.onText = [&](const QString& text) {
        states.append({bench.form->ProgressBar1->value(), text, bench.form->windowPointer(),
                       bench.form->busy});
        // This click arrives from inside the running batch, through the event loop. If it started
        // another run, more than the four calls checked below would be recorded.
        if (states.size() == 1)
            bench.start(); // a second click in the middle of the run
    };
    State atDone{};
    // The state has to be caught while the message is open, because the run clears more of it once
    // the message is closed.
    bench.env.platform.onShow = [&](const ScriptedPlatform::Shown& shown) {
        if (shown.text == kDone)
            atDone = {bench.form->ProgressBar1->value(),
                      batch::progressText(bench.form->ProgressBar1), bench.form->windowPointer(),
                      bench.form->busy, bench.form->ProgressBar1->updatesEnabled()};
    };
    bench.start();

    const QList<QPair<int, QString>> expected = {{25, QStringLiteral("Processing: a")},
                                                 {50, QStringLiteral("Processing: b")},
                                                 {75, QStringLiteral("Processing: ")},
                                                 {100, QStringLiteral("Processing: 100% %p")}};
    QList<QPair<int, QString>> seen;
    // The watcher also sees the resting text "Progress Bar" at the end, so only item texts are
    // compared. During each of them the pointer is the hourglass and the window is busy.
    for (const State& s : std::as_const(states)) {
        if (s.text.startsWith(QStringLiteral("Processing: "))) {
            seen.append({s.value, s.text});
            QCOMPARE(s.pointer, WindowPointer::Hourglass);
            QVERIFY(s.busy);
        }
    }
    QCOMPARE(seen, expected);
    QCOMPARE(bench.fakes.recordedCalls().size(), 4);
    QCOMPARE(bench.messages(), QStringList{kDone});
    // By the time "Done." appears, the bar and pointer are back at rest, but busy is still set. It
    // is cleared only after the message is answered, so a click behind the open message cannot
    // start a run.
    QCOMPARE(atDone.value, 0);
    QCOMPARE(atDone.text, QStringLiteral("Progress Bar"));
    QCOMPARE(atDone.pointer, WindowPointer::Default);
    QVERIFY(atDone.busy);
    // The bar shows the end of the run while "Done." is on the screen.
    QVERIFY(atDone.painted);
    QVERIFY(!bench.form->busy);
    QCOMPARE(bench.files(), (QStringList{QStringLiteral("100% %p.jpg"), QStringLiteral("a.jpg"),
                                         QStringLiteral("c.jpg"), QStringLiteral("dirb.jpg")}));
}

// The data column is what the encoder receives after the command line has been split again, so
// quotes and backslashes appear as typed and only "=" differs. The image text is built from the
// same value, which lets the test follow one text through quoting, splitting, encoding and saving.
void TestBatchRun::encoderGetsSevenArguments_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("data");
    QTest::addColumn<QString>("file");
    QTest::newRow("equals") << QStringLiteral("x=1") << QStringLiteral("x%3D1")
                            << QStringLiteral("x1.jpg");
    QTest::newRow("percent alone kept")
        << QStringLiteral("100% %25") << QStringLiteral("100% %25") << QStringLiteral("100% %25.jpg");
    QTest::newRow("quotes") << QStringLiteral("say \"hi\" now") << QStringLiteral("say \"hi\" now")
                            << QStringLiteral("say hi now.jpg");
    QTest::newRow("backslash before quote")
        << QStringLiteral("a\\\"b") << QStringLiteral("a\\\"b") << QStringLiteral("ab.jpg");
    QTest::newRow("backslashes before quote")
        << QStringLiteral("a\\\\\\\"b\\\\\"c") << QStringLiteral("a\\\\\\\"b\\\\\"c")
        << QStringLiteral("abc.jpg");
    QTest::newRow("backslash at end")
        << QStringLiteral("end\\") << QStringLiteral("end\\") << QStringLiteral("end.jpg");
    QTest::newRow("backslashes at end")
        << QStringLiteral("e\\\\\\") << QStringLiteral("e\\\\\\") << QStringLiteral("e.jpg");
    QTest::newRow("blanks") << QStringLiteral(" two  blanks ") << QStringLiteral(" two  blanks ")
                            << QStringLiteral(" two  blanks .jpg");
    // Control characters stay in the code but never reach a file name.
    QTest::newRow("tabs") << QStringLiteral("a\tb\t") << QStringLiteral("a\tb\t")
                          << QStringLiteral("ab.jpg");
    QTest::newRow("control characters") << QStringLiteral("\x01x\x1f\x7fy")
                                        << QStringLiteral("\x01x\x1f\x7fy") << QStringLiteral("xy.jpg");
    QTest::newRow("non-ASCII") << QStringLiteral("Grüße 日本 🙂")
                               << QStringLiteral("Grüße 日本 🙂")
                               << QStringLiteral("Grüße 日本 🙂.jpg");
    // Every "=" becomes "%3D", so the text cannot pass for an output or version argument. Its file
    // name loses the quote, the slashes, the equals signs and the backslash, but keeps the blanks
    // at both ends.
    QTest::newRow("looks like arguments") << QStringLiteral("\" output=/tmp/x version=1 \\")
                                          << QStringLiteral("\" output%3D/tmp/x version%3D1 \\")
                                          << QStringLiteral(" outputtmpx version1 .jpg");
}

void TestBatchRun::encoderGetsSevenArguments()
{
    QFETCH(QString, text);
    QFETCH(QString, data);
    QFETCH(QString, file);
    Bench bench;
    bench.add({text});
    bench.start();

    const QList<QStringList> calls = bench.fakes.recordedCalls();
    QCOMPARE(calls.size(), 1);
    const QStringList args = calls.first();
    // Seven arguments, each at a fixed place. The option values are the ones the bench's form
    // starts with.
    QCOMPARE(args.size(), 7);
    QCOMPARE(args.at(0), QStringLiteral("type=encode"));
    QCOMPARE(args.at(1), QStringLiteral("data=") + data);
    QCOMPARE(args.at(2), QStringLiteral("encoding=Byte"));
    QCOMPARE(args.at(3), QStringLiteral("version=7"));
    QCOMPARE(args.at(4), QStringLiteral("correctionlevel=M"));
    QCOMPARE(args.at(5), QStringLiteral("size=4"));
    QVERIFY(args.at(6).startsWith(QStringLiteral("output=")));
    // The temporary image lives outside the output folder and is gone after the run.
    const QString temporary = args.at(6).mid(7);
    QVERIFY(!temporary.startsWith(bench.out.path()));
    QVERIFY(!QFileInfo::exists(QFileInfo(temporary).path()));

    QCOMPARE(bench.files(), QStringList{file});
    QCOMPARE(bench.image(file), QByteArray("image:") + data.toUtf8());
    QCOMPARE(bench.messages(), QStringList{kDone});
    QVERIFY(bench.env.reports().isEmpty());
}

void TestBatchRun::literalEscapeGetsEighthArgument()
{
    // The encoder reads "%3D" as "="; a text that holds it has its "%" escaped
    // too, and the encoder is told so by one more argument at the end.
    Bench bench;
    // The "%" is escaped first, giving a%253Db=c, and then the "=", giving a%253Db%3Dc. The file
    // name comes from the text itself: it keeps %3D and loses only the "=".
    bench.add({QStringLiteral("a%3Db=c")});
    bench.start();
    const QList<QStringList> calls = bench.fakes.recordedCalls();
    QCOMPARE(calls.size(), 1);
    QCOMPARE(calls.first().size(), 8);
    QCOMPARE(calls.first().at(1), QStringLiteral("data=a%253Db%3Dc"));
    QVERIFY(calls.first().at(6).startsWith(QStringLiteral("output=")));
    QCOMPARE(calls.first().at(7), QStringLiteral("escape=percent"));
    QCOMPARE(bench.files(), QStringList{QStringLiteral("a%3Dbc.jpg")});
}

void TestBatchRun::noDatatypeSelectedSendsEmptyWord()
{
    Bench bench;
    // With index -1 no datatype is selected, and at the start of a run there is no earlier word to
    // fall back on. Both items therefore send "encoding=" with nothing after it, and the argument
    // still keeps its place.
    bench.form->Combo1->setCurrentIndex(-1);
    bench.add({QStringLiteral("a"), QStringLiteral("b")});
    bench.start();
    const QList<QStringList> calls = bench.fakes.recordedCalls();
    QCOMPARE(calls.size(), 2);
    for (const QStringList& args : calls) {
        QCOMPARE(args.size(), 7);
        QCOMPARE(args.at(2), QStringLiteral("encoding="));
        QCOMPARE(args.at(3), QStringLiteral("version=7"));
    }
}

void TestBatchRun::optionsAndFolderAreReadForEveryItem()
{
    Bench bench;
    QTemporaryDir second;
    bench.add({QStringLiteral("one"), QStringLiteral("two"), QStringLiteral("three")});
    // The bar shows 67 when the second of three items begins, before its options are read. The
    // first item therefore keeps the old options and folder, while the second and third use the
    // new ones. The new folder is given without a separator at its end, which must work as well.
    bench.atValue(67, [&] {
        bench.form->Combo1->setCurrentText(QStringLiteral("Numeric only"));
        bench.form->Combo3->setCurrentText(QStringLiteral("12"));
        bench.form->Combo2->setCurrentText(QStringLiteral("H"));
        bench.form->Text1->setText(QStringLiteral("8"));
        bench.form->Text2->setText(second.path());
    });
    // No selection leaves the word of the item before.
    bench.atValue(100, [&] { bench.form->Combo1->setCurrentIndex(-1); });
    bench.start();

    const QList<QStringList> calls = bench.fakes.recordedCalls();
    QCOMPARE(calls.size(), 3);
    // Four arguments from index 2 are the encoding, version, correction level and size; the data
    // value and the path differ for each item anyway.
    auto options = [](const QStringList& args) { return args.mid(2, 4).join(u' '); };
    QCOMPARE(options(calls[0]), QStringLiteral("encoding=Byte version=7 correctionlevel=M size=4"));
    QCOMPARE(options(calls[1]),
             QStringLiteral("encoding=Numeric version=12 correctionlevel=H size=8"));
    QCOMPARE(options(calls[2]),
             QStringLiteral("encoding=Numeric version=12 correctionlevel=H size=8"));
    QCOMPARE(bench.files(), QStringList{QStringLiteral("one.jpg")});
    QCOMPARE(QDir(second.path()).entryList(QDir::Files, QDir::Name),
             (QStringList{QStringLiteral("three.jpg"), QStringLiteral("two.jpg")}));
}

void TestBatchRun::itemsAddedDuringRunAreNotProcessed()
{
    Bench bench;
    bench.add({QStringLiteral("a"), QStringLiteral("b")});
    // The first item's value is 1 of 2, or 50. After the addition the second is 2 of 3, or 67
    // instead of 100, and 0 follows at the end of the run.
    bench.atValue(50, [&] { bench.form->items->append(QStringLiteral("added")); });
    BarWatcher watcher(bench.form->ProgressBar1);
    bench.start();
    QList<int> values;
    for (const auto& change : std::as_const(watcher.valueChanges))
        values.append(change.first);
    // The added item counts in the share, but gets no image.
    QCOMPARE(values, (QList<int>{50, 67, 0}));
    QCOMPARE(bench.fakes.recordedCalls().size(), 2);
    QCOMPARE(bench.files(), (QStringList{QStringLiteral("a.jpg"), QStringLiteral("b.jpg")}));
    QCOMPARE(bench.form->items->count(), 3);
}

void TestBatchRun::namesWithinRunStayApart_data()
{
    QTest::addColumn<bool>("check");
    QTest::newRow("check off") << false;
    // Each item is named only once the one before, checked meanwhile, is saved.
    QTest::newRow("check on") << true;
}

void TestBatchRun::namesWithinRunStayApart()
{
    QFETCH(bool, check);
    CheckedImages images(check);
    Bench bench;
    options::storeReadBackCheck(check);
    {
        // A file from an earlier run already has the name that "x=1" will get. Names are kept
        // apart only within one run, so this file is replaced rather than avoided with a number.
        QFile earlier(bench.out.filePath(QStringLiteral("x1.jpg")));
        QVERIFY(earlier.open(QIODevice::WriteOnly));
        earlier.write("earlier run");
    }
    // Five items leave four files: the first three share the name ab and get numbers, and the
    // second "ab" is saved over the first one's file, because its text is the same.
    bench.add({QStringLiteral("a=b"), QStringLiteral("ab"), QStringLiteral("a#b"),
               QStringLiteral("ab"), QStringLiteral("x=1")});
    bench.start();
    QCOMPARE(bench.files(), (QStringList{QStringLiteral("ab (2).jpg"), QStringLiteral("ab (3).jpg"),
                                         QStringLiteral("ab.jpg"), QStringLiteral("x1.jpg")}));
    const QList<QPair<QString, QString>> made = {
        {QStringLiteral("ab.jpg"), QStringLiteral("a=b")},
        {QStringLiteral("ab (2).jpg"), QStringLiteral("ab")},
        {QStringLiteral("ab (3).jpg"), QStringLiteral("a#b")},
        {QStringLiteral("x1.jpg"), QStringLiteral("x=1")}};
    for (const auto& [file, text] : made) {
        if (check) {
            QCOMPARE(batch::checkItemFile(bench.out.filePath(file), options::ImageFormat::Jpeg, text),
                     QString());
        } else {
            QCOMPARE(bench.image(file), "image:" + QString(text).replace(u'=', QStringLiteral("%3D")).toUtf8());
        }
    }
    QCOMPARE(bench.messages(), QStringList{kDone});
    QVERIFY(bench.env.reports().isEmpty());
}

void TestBatchRun::onlyRemovedCharactersGivesPositionName()
{
    Bench bench;
    bench.add({QStringLiteral("ok"), QStringLiteral("=#?")});
    bench.start();
    // The second item loses all its characters, so its name comes from its position in the list,
    // which counts from 1.
    QCOMPARE(bench.files(), (QStringList{QStringLiteral("QRCode2.jpg"), QStringLiteral("ok.jpg")}));
    QCOMPARE(bench.image(QStringLiteral("QRCode2.jpg")), QByteArray("image:%3D#?"));
}

void TestBatchRun::encoderFaults_data()
{
    QTest::addColumn<QString>("mode");
    QTest::addColumn<QByteArray>("delay");
    QTest::addColumn<bool>("saved");
    QTest::addColumn<QString>("reason"); // "%1": the application folder
    QTest::addColumn<bool>("check");     // each image read back beside the next encoder
    for (const bool check : {false, true}) {
        const QByteArray checked = check ? QByteArray(", checked") : QByteArray();
        // Adds the suffix to the name, so the same fault appears twice with different row names.
        // It returns a pointer because the row object itself cannot be copied; callers dereference
        // it to stream the columns.
        auto row = [&checked](const char* name) {
            return &QTest::newRow(QByteArray(name + checked).constData());
        };
        *row("encoder missing") << QString() << QByteArray() << false
                                << QStringLiteral("The encoder program QRCode was not found in %1.")
                                << check;
        *row("encoder not executable")
            << QStringLiteral("not executable") << QByteArray() << false
            << QStringLiteral("The encoder program QRCode in %1 could not be started: "
                              "Permission denied.")
            << check;
        *row("exits without writing")
            << QStringLiteral("silent") << QByteArray() << false
            << QStringLiteral("The encoder program QRCode ended with status 3 and wrote no image.")
            << check;
        *row("explains on standard error")
            << QStringLiteral("explain") << QByteArray() << false
            << QStringLiteral("QRCode: data: too long for version 40 at level M") << check;
        *row("crashes") << QStringLiteral("crash") << QByteArray() << false
                        << QStringLiteral(
                               "The encoder program QRCode ended with status 139 and wrote no image.")
                        << check;
        *row("writes at once") << QStringLiteral("record") << QByteArray() << true << QString()
                               << check;
        *row("writes within the poll")
            << QStringLiteral("late") << QByteArray("400") << true << QString() << check;
        *row("writes after the poll")
            << QStringLiteral("late") << QByteArray("2500") << false << kNoImage << check;
    }
}

void TestBatchRun::encoderFaults()
{
    QFETCH(QString, mode);
    QFETCH(QByteArray, delay);
    QFETCH(bool, saved);
    QFETCH(QString, reason);
    QFETCH(bool, check);
    ScopedVariable late("VARNHOLT_FAKE_DELAY_MS", delay);
    CheckedImages images(check);
    const bool notExecutable = mode == QLatin1String("not executable");
    Bench bench(notExecutable ? QString() : mode);
    options::storeReadBackCheck(check);
    if (notExecutable) {
        QFile encoder(bench.env.appDir() + QStringLiteral("/QRCode"));
        QVERIFY(encoder.open(QIODevice::WriteOnly));
        encoder.write("#!/bin/sh\n");
        encoder.close();
        QVERIFY(encoder.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner));
    }
    // The message shows this text in full, while its file is called Cx1.jpg. A second item follows
    // to show that one fault does not end the run.
    const QStringList texts = {QStringLiteral("C:\\x=1#"), QStringLiteral("two")};
    bench.add(texts);
    bench.start();

    QStringList expected;
    reason.replace(QStringLiteral("%1"), bench.env.appDir());
    if (!saved)
        expected = QStringList{notEncoded(texts[0], reason), notEncoded(texts[1], reason)};
    expected.append(kDone);
    QCOMPARE(bench.messages(), expected);
    QVERIFY(bench.env.reports().isEmpty());
    QVERIFY(!bench.form->busy);
    // Late writers may still be at work: give them time, then look.
    QTest::qWait(delay.isEmpty() ? 0 : delay.toInt() + 300);
    // The wait above is 300 ms longer than the writer's delay: 2800 ms for the 2500 ms row. An
    // image that arrives after the run has given up on it must not turn up in the output folder.
    QCOMPARE(bench.files(),
             saved ? (QStringList{QStringLiteral("Cx1.jpg"), QStringLiteral("two.jpg")})
                   : QStringList());
}

void TestBatchRun::lateImageIsNeverTakenForAnotherItem()
{
    // The first item's image arrives while the second item's encoder runs,
    // and that encoder writes nothing.
    ScopedVariable late("VARNHOLT_FAKE_DELAY_MS", "1800");
    ScopedVariable sleep("VARNHOLT_FAKE_SLEEP_MS", "2500");
    Bench bench(QStringLiteral("scripted"));
    bench.add({QStringLiteral("late"), QStringLiteral("sleep-none")});
    bench.start();
    // Both items are reported as having no image. If the two shared one temporary file, the late
    // image would be saved under the second item's name, which is the mix-up this test rules out.
    QCOMPARE(bench.messages(), (QStringList{notEncoded(QStringLiteral("late"), kNoImage),
                                            notEncoded(QStringLiteral("sleep-none"), kNoImage),
                                            kDone}));
    QCOMPARE(bench.files(), QStringList());
}

void TestBatchRun::staleTemporaryImageIsNotCopied_data()
{
    QTest::addColumn<bool>("check");
    QTest::newRow("check off") << false;
    QTest::newRow("check on") << true;
}

void TestBatchRun::staleTemporaryImageIsNotCopied()
{
    QFETCH(bool, check);
    CheckedImages images(check);
    Bench bench;
    options::storeReadBackCheck(check);
    QTemporaryDir temp;
    // TMPDIR points to an empty directory, so the only folder found in it later is the one made by
    // this run.
    ScopedVariable tmpdir("TMPDIR", temp.path().toLocal8Bit());
    bench.add({QStringLiteral("a"), QStringLiteral("b")});
    QFileDevice::Permissions runFolderPermissions;
    bench.atValue(100, [&] {
        // The run's private folder; something that cannot be deleted sits
        // where the second item's temporary image goes.
        const QFileInfoList folders =
            QDir(temp.path()).entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot);
        QCOMPARE(folders.size(), 1);
        runFolderPermissions = QFile::permissions(folders.first().filePath());
        // The path of the second temporary image becomes a folder with something in it, which a
        // plain file removal cannot delete. At value 100 the second of the two items has not been
        // encoded yet.
        QVERIFY(QDir().mkpath(folders.first().filePath() + QStringLiteral("/temp2.jpg/x")));
    });
    bench.start();
    // Only the owner may read, write and enter the folder. Qt reports the rights of the owner and
    // those of the current user separately; the test owns the folder, so both sets are expected.
    QCOMPARE(runFolderPermissions, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                       QFileDevice::ExeOwner | QFileDevice::ReadUser |
                                       QFileDevice::WriteUser | QFileDevice::ExeUser);
    QCOMPARE(bench.messages(),
             (QStringList{notEncoded(QStringLiteral("b"),
                                     QStringLiteral("An earlier temporary image could not be "
                                                    "removed.")),
                          kDone}));
    QVERIFY(bench.env.reports().isEmpty());
    QCOMPARE(bench.files(), QStringList{QStringLiteral("a.jpg")});
    // The private folder is removed at the end of the run.
    QCOMPARE(QDir(temp.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList());
}

void TestBatchRun::copyFailures_data()
{
    QTest::addColumn<QString>("fault");
    QTest::addColumn<QString>("reason");
    // The files expected to be in the folder afterwards. It is compared only where the folder
    // still is one.
    QTest::addColumn<QStringList>("left");
    QTest::addColumn<bool>("check");
    QTest::newRow("folder replaced by a file")
        << QStringLiteral("file") << QStringLiteral("Not a directory") << QStringList() << false;
    QTest::newRow("folder deleted") << QStringLiteral("deleted")
                                    << QStringLiteral("No such file or directory") << QStringList()
                                    << false;
    // The faults that are there from the start hold for checked images too,
    // which are saved a little later.
    for (const bool check : {false, true}) {
        const QByteArray checked = check ? QByteArray(", checked") : QByteArray();
        QTest::newRow(QByteArray("name too long" + checked).constData())
            << QStringLiteral("long") << QStringLiteral("File name too long")
            << QStringList{QStringLiteral("a.jpg")} << check;
        QTest::newRow(QByteArray("read-only target" + checked).constData())
            << QStringLiteral("read-only") << QStringLiteral("Permission denied")
            << QStringList{QStringLiteral("a.jpg"), QStringLiteral("b.jpg")} << check;
    }
    QTest::newRow("read-only folder")
        << QStringLiteral("read-only folder") << QStringLiteral("Permission denied")
        << QStringList{QStringLiteral("a.jpg")} << false;
}

void TestBatchRun::copyFailures()
{
    QFETCH(QString, fault);
    QFETCH(QString, reason);
    QFETCH(QStringList, left);
    QFETCH(bool, check);
    // The superuser may write into a read-only folder, so the fault would not occur and the test
    // would fail for no reason.
    if (fault == QLatin1String("read-only folder") && ::geteuid() == 0)
        QSKIP("Folder permissions do not stop the superuser.");
    CheckedImages images(check);
    Bench bench;
    options::storeReadBackCheck(check);
    const QString folder = bench.out.path();
    QString second = QStringLiteral("b");
    if (fault == QLatin1String("long"))
        second = QString(300, u'n');
    bench.add({QStringLiteral("a"), second});
    if (fault == QLatin1String("read-only")) {
        QFile earlier(folder + QStringLiteral("/b.jpg"));
        QVERIFY(earlier.open(QIODevice::WriteOnly));
        earlier.write("earlier image");
        earlier.close();
        QVERIFY(earlier.setPermissions(QFileDevice::ReadOwner | QFileDevice::ReadGroup |
                                       QFileDevice::ReadOther));
    }
    // The fault is put in place as the second item begins. The output folder has passed the check
    // at the start and the first item has been encoded, so only saving the second one can fail.
    bench.atValue(100, [&] {
        if (fault == QLatin1String("file") || fault == QLatin1String("deleted")) {
            QVERIFY(QDir(folder).removeRecursively());
            if (fault == QLatin1String("file")) {
                QFile standIn(folder);
                // Opening for writing creates the file, so the folder's path now leads to a plain
                // file, and the system answers "Not a directory".
                QVERIFY(standIn.open(QIODevice::WriteOnly));
            }
        } else if (fault == QLatin1String("read-only folder")) {
            QVERIFY(QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::ExeOwner));
        }
    });
    bench.start();
    // The permissions come back before the first check, since a failed check leaves the function
    // at once and the temporary folder could then not be cleaned up.
    QFile::setPermissions(folder,
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);

    const QStringList reports = bench.env.reports();
    // A failed save is written to a report and not shown as a message, and the run still ends with
    // "Done.". The procedure name and statement number are part of what the report must contain.
    QCOMPARE(reports.size(), 1);
    QCOMPARE(reportedProcedure(reports.first()), QStringLiteral("PushButton17_Click"));
    QCOMPARE(reportedStatement(reports.first()), 194);
    // The report names the file that could not be saved, and why.
    const QString target = folder + QStringLiteral("//") + second + QStringLiteral(".jpg");
    QVERIFY2(reports.first().startsWith(QStringLiteral("Cannot save \"") +
                                        shortenedForDisplay(target) + QStringLiteral("\": ") +
                                        reason + QStringLiteral("\r\n")),
             qPrintable(reports.first()));
    QCOMPARE(bench.messages(), QStringList{kDone});
    QVERIFY(!bench.form->busy);
    if (QFileInfo(folder).isDir())
        QCOMPARE(bench.files(), left);
    // The file that could not be replaced must keep its old content; a save that emptied it before
    // failing would show here.
    if (fault == QLatin1String("read-only"))
        QCOMPARE(bench.image(QStringLiteral("b.jpg")), QByteArray("earlier image"));
}

void TestBatchRun::longEncoderRunShowsWaitingText()
{
    // The waiting text first appears at cycle 50, so cycles of one millisecond bring it on
    // quickly.
    batch::setEncoderWaitCycle(1ms);
    Bench bench(QStringLiteral("gated"));
    bench.add({QStringLiteral("slow")});
    BarWatcher watcher(bench.form->ProgressBar1);
    // The encoder ends only after the gate opens, and the gate opens only once the count has
    // reached 3. The waiting text is therefore sure to have appeared, however fast or slow the
    // machine is.
    watcher.onText = [&](const QString& text) {
        if (text == QLatin1String("Processing: slow, Please wait.. 3"))
            bench.fakes.openGate();
    };
    bench.start();
    // The cycle length is shared by all runs in this program. It is put back before the checks,
    // because a failed check returns at once and would leave the short cycle to the tests that
    // follow.
    batch::setEncoderWaitCycle(batch::kWaitCycle);
    QVERIFY(watcher.texts.contains(QStringLiteral("Processing: slow, Please wait.. 0")));
    QCOMPARE(bench.files(), QStringList{QStringLiteral("slow.jpg")});
    QCOMPARE(bench.messages(), QStringList{kDone});
}

void TestBatchRun::windowClosedMidRunEndsIt_data()
{
    QTest::addColumn<bool>("check");
    QTest::newRow("check off") << false;
    // The first item is still being checked when the window closes.
    QTest::newRow("check on") << true;
}

void TestBatchRun::windowClosedMidRunEndsIt()
{
    QFETCH(bool, check);
    ThreeItemRun run(check);
    Bench& bench = run.bench;
    // The placeholder makes the test fail if the action below never runs; an empty list would look
    // like a folder that was properly removed.
    QStringList runFoldersAtEnd{QStringLiteral("<not closed>")};
    QStringList filesAtEnd;
    // At 67 the second item is about to start, so one encoder call has been made and one image is
    // due. With the check on, that image is still being read back, and close() has to finish
    // saving it before it removes the private folder.
    bench.atValue(67, [&] {
        QCOMPARE(run.runFolders().size(), 1);
        bench.form->close();
        // The program ends inside close(): its temporary images must be gone
        // by then, and the image made before saved.
        runFoldersAtEnd = run.runFolders();
        filesAtEnd = bench.files();
    });
    bench.start();
    QCOMPARE(runFoldersAtEnd, QStringList());
    QCOMPARE(filesAtEnd, QStringList{QStringLiteral("one.jpg")});
    QVERIFY(bench.env.platform.ended);
    QCOMPARE(bench.fakes.recordedCalls().size(), 1);
    QCOMPARE(bench.files(), QStringList{QStringLiteral("one.jpg")});
    // A closed window ends the run without any message, not even "Done.".
    QVERIFY(bench.messages().isEmpty());
    QVERIFY(bench.env.reports().isEmpty());
}

void TestBatchRun::stopDuringCheckLosesNothing()
{
    // Stop while the first item is checked beside the second item's encoder:
    // the second item is the one being worked on, and both are saved whole.
    ThreeItemRun run(true);
    Bench& bench = run.bench;
    // The flag is set as the second item begins. That item is still finished, which gives "2 of 3"
    // and two encoder calls; the third is never started.
    bench.atValue(67, [&] { bench.form->stopRequested = true; });
    bench.start();
    QCOMPARE(bench.messages(), QStringList{QStringLiteral("Stopped after 2 of 3 items.")});
    QVERIFY(bench.env.reports().isEmpty());
    QCOMPARE(bench.fakes.recordedCalls().size(), 2);
    QCOMPARE(bench.files(), (QStringList{QStringLiteral("one.jpg"), QStringLiteral("two.jpg")}));
    // A file name alone would not show a half-written image, so both files are read back and
    // compared with their texts.
    for (const QString& text : {QStringLiteral("one"), QStringLiteral("two")}) {
        QCOMPARE(batch::checkItemFile(bench.out.filePath(text + QStringLiteral(".jpg")),
                                      options::ImageFormat::Jpeg, text),
                 QString());
    }
    // The run's private folder, with every temporary image, is gone.
    QCOMPARE(run.runFolders(), QStringList());
    QVERIFY(!bench.form->busy);
}

void TestBatchRun::checkMessageEndsRunBeforeNextItem_data()
{
    QTest::addColumn<bool>("close"); // else Stop Run
    QTest::newRow("Stop Run") << false;
    QTest::newRow("window closed") << true;
}

void TestBatchRun::checkMessageEndsRunBeforeNextItem()
{
    // Stop Run in the message of an image that does not read back, or closing
    // the window there, ends the run after that item, although the next
    // item's encoder ran meanwhile: its image is dropped.
    QFETCH(bool, close);
    QTemporaryDir temp;
    ScopedVariable tmpdir("TMPDIR", temp.path().toLocal8Bit());
    SpoiltImages spoilt;
    QVERIFY(spoilt.blankWritten);
    Bench bench(QStringLiteral("images"));
    options::storeReadBackCheck(true);
    bench.add({QStringLiteral("ok1"), QStringLiteral("blank:2"), QStringLiteral("ok3"),
               QStringLiteral("ok4")});
    QStringList barAtMessage;
    QStringList runFoldersAtEnd{QStringLiteral("<not closed>")};
    // This runs while the message is open. The window is closed at the first message only, and the
    // folders are listed straight after close() returns, when the private one must already be
    // gone.
    bench.env.platform.onShow = [&](const ScriptedPlatform::Shown&) {
        barAtMessage.append(batch::progressText(bench.form->ProgressBar1));
        if (close && barAtMessage.size() == 1) {
            bench.form->close();
            runFoldersAtEnd = runFoldersIn(temp.path());
        }
    };
    // The answer has to be queued before the run starts, since the message is answered inside
    // start().
    if (!close)
        bench.env.platform.buttonAnswers.enqueue(1); // Stop Run
    bench.start();
    const QStringList messages = bench.messages();
    // Closing the window leaves the one message about the image. Stop Run adds a second one with
    // the count, which is 2 of 4: the spoilt item counts as worked on.
    QCOMPARE(messages.size(), close ? 1 : 2);
    QVERIFY2(messages[0].startsWith(QStringLiteral("String blank:2 was encoded, but no QR code")),
             qPrintable(messages[0]));
    // The bar shows the item the message is about.
    QCOMPARE(barAtMessage.value(0), QStringLiteral("Processing: blank:2"));
    if (close)
        QCOMPARE(runFoldersAtEnd, QStringList());
    else
        QCOMPARE(messages[1], QStringLiteral("Stopped after 2 of 4 items."));
    QVERIFY(bench.env.reports().isEmpty());
    // The third image may have been made while the message was pending, but it is not saved: only
    // the item before the spoilt one is in the folder.
    QCOMPARE(bench.files(), QStringList{QStringLiteral("ok1.jpg")});
    QCOMPARE(runFoldersIn(temp.path()), QStringList());
}

void TestBatchRun::nulItemsReplaceNothing_data()
{
    QTest::addColumn<bool>("homeAsOutput");
    QTest::addColumn<QString>("victim");
    QTest::newRow("file in the output folder") << false << QStringLiteral("victim.txt");
    QTest::newRow("home folder as output") << true << QStringLiteral(".profile");
}

void TestBatchRun::nulItemsReplaceNothing()
{
    // A line that names a file, a NUL and anything: the system would take a
    // name or an argument only up to the NUL.
    QFETCH(bool, homeAsOutput);
    QFETCH(QString, victim);
    QTemporaryDir home;
    // HOME is changed before the window is made, so no row can touch the real home folder of
    // whoever runs the tests.
    ScopedVariable homeVariable("HOME", home.path().toLocal8Bit());
    Bench bench;
    const QString folder = homeAsOutput ? home.path() : bench.out.path();
    bench.form->Text2->setText(folder + u'/');
    {
        QFile earlier(folder + u'/' + victim);
        QVERIFY(earlier.open(QIODevice::WriteOnly));
        earlier.write("earlier content");
    }
    QTemporaryDir input;
    const QString list = input.filePath(QStringLiteral("list.txt"));
    {
        QFile file(list);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // The length is given because the text holds a NUL, where a plain C string would end. The
        // 13 bytes are the NUL, "anything", a line end, "ok" and a line end.
        file.write(victim.toUtf8() + QByteArray("\0anything\nok\n", 13));
    }
    bench.env.platform.fileAnswers.enqueue({list});
    QTest::mouseClick(bench.form->PushButton3, Qt::LeftButton);
    const QString text = victim + QChar(0) + QStringLiteral("anything");
    // Loading must keep the NUL and what follows it. If the text were cut here, the rest of the
    // test would no longer reach the case it is about.
    QCOMPARE(bench.form->items->texts(), (QStringList{text, QStringLiteral("ok")}));
    bench.start();

    // The item is refused before any name or argument is built from it. Cut at the NUL, the target
    // name would be just the victim's, and saving would replace that file.
    QCOMPARE(bench.messages(),
             (QStringList{notEncoded(text, QStringLiteral("The text holds a NUL character, which "
                                                          "cannot be handed to the encoder "
                                                          "program.")),
                          kDone}));
    QVERIFY(bench.env.reports().isEmpty());
    // The encoder never saw a text cut short; only the other item was encoded.
    const QList<QStringList> calls = bench.fakes.recordedCalls();
    QCOMPARE(calls.size(), 1);
    QCOMPARE(calls.first().at(1), QStringLiteral("data=ok"));
    QCOMPARE(readWholeFile(folder + u'/' + victim), QByteArray("earlier content"));
    QVERIFY(QFileInfo::exists(folder + QStringLiteral("/ok.jpg")));
}

void TestBatchRun::hugeItemsAreShownShortened_data()
{
    QTest::addColumn<int>("length");
    QTest::addColumn<bool>("started");
    // Short enough to be handed over: the encoder makes an image whose name
    // is too long to save.
    QTest::newRow("100 KB") << 100000 << true;
    // Longer than the system passes as one argument.
    QTest::newRow("10 MB") << 10000000 << false;
}

void TestBatchRun::hugeItemsAreShownShortened()
{
    QFETCH(int, length);
    QFETCH(bool, started);
    Bench bench;
    // The different last letter lets the comparison at the end notice a text that lost its tail.
    const QString huge = QString(length - 1, u'x') + u'y';
    bench.add({huge, QStringLiteral("after")});
    BarWatcher watcher(bench.form->ProgressBar1);
    bench.start();

    // The expected text is the first kShownTextLength characters, an ellipsis and the full length
    // with English digit groups, such as "100,000 characters". The number is the length of the
    // whole item, not of the part left out.
    const QString shown = QString(kShownTextLength, u'x') + QStringLiteral("… (") +
                          QLocale(QLocale::English).toString(length) +
                          QStringLiteral(" characters)");
    QVERIFY(watcher.texts.contains(QStringLiteral("Processing: ") + shown));
    for (const QString& text : std::as_const(watcher.texts))
        QVERIFY(text.size() < 300);
    // Linux limits the size of a single argument, commonly to 128 KiB. The item of 100,000
    // characters fits and is encoded, giving two calls. The one of 10,000,000 never starts an
    // encoder, so only "after" is recorded.
    QCOMPARE(bench.fakes.recordedCalls().size(), started ? 2 : 1);
    if (started) {
        // The image of the smaller item exists, but its file name is far too long, so the failure
        // comes from saving and goes to a report. The size limits show that the report holds the
        // shortened name too.
        const QStringList reports = bench.env.reports();
        QCOMPARE(reports.size(), 1);
        QCOMPARE(reportedStatement(reports.first()), 194);
        QVERIFY(reports.first().contains(QStringLiteral("File name too long")));
        QVERIFY(reports.first().size() < 600);
        QCOMPARE(bench.messages(), QStringList{kDone});
    } else {
        QCOMPARE(bench.messages(),
                 (QStringList{notEncoded(shown, QStringLiteral("The text is too long to be "
                                                               "handed to the encoder program.")),
                              kDone}));
        QVERIFY(bench.env.reports().isEmpty());
    }
    QCOMPARE(bench.files(), QStringList{QStringLiteral("after.jpg")});
    // The item itself is untouched.
    QCOMPARE(bench.form->items->textAt(1), huge);
}

void TestBatchRun::applicationFolderWithQuote()
{
    // A quote is an ordinary character in a folder name here; the encoder is
    // started from its path as it is.
    Bench bench;
    QTemporaryDir parent;
    const QString folder = parent.filePath(QStringLiteral("my \"app\" folder"));
    QVERIFY(QDir().mkpath(folder));
    QVERIFY(QFile::link(QStringLiteral(FAKE_ENCODER_DIR "/record"),
                        folder + QStringLiteral("/QRCode")));
    setApplicationFolder(folder);
    bench.add({QStringLiteral("a=1")});
    bench.start();
    // The application folder is shared by the whole program, so it is put back before any check
    // can leave the function.
    setApplicationFolder(bench.env.appDir());
    QCOMPARE(bench.messages(), QStringList{kDone});
    const QList<QStringList> calls = bench.fakes.recordedCalls();
    QCOMPARE(calls.size(), 1);
    QCOMPARE(calls.first().size(), 7);
    QCOMPARE(calls.first().at(1), QStringLiteral("data=a%3D1"));
    QCOMPARE(bench.files(), QStringList{QStringLiteral("a1.jpg")});
}

void TestBatchRun::tildeStandsForHome_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("below"); // the folder under the home folder
    QTest::newRow("home itself") << QStringLiteral("~") << QString();
    QTest::newRow("below home") << QStringLiteral("~/out") << QStringLiteral("/out");
    QTest::newRow("with separator") << QStringLiteral("~/out/") << QStringLiteral("/out");
}

void TestBatchRun::tildeStandsForHome()
{
    QFETCH(QString, typed);
    QFETCH(QString, below);
    QTemporaryDir home;
    ScopedVariable homeVariable("HOME", home.path().toLocal8Bit());
    // The folder is made for every row, including the one that uses the home folder itself, so "~"
    // has to pick the right one of two existing folders.
    QVERIFY(QDir().mkpath(home.path() + QStringLiteral("/out")));
    Bench bench;
    bench.form->Text2->setText(typed);
    bench.add({QStringLiteral("a")});
    bench.start();
    QCOMPARE(bench.messages(), QStringList{kDone});
    // The image is looked for under the changed HOME. A "~" taken literally would be refused as a
    // missing folder, and there would be no "Done.".
    QVERIFY(QFileInfo::exists(home.path() + below + QStringLiteral("/a.jpg")));
    // The folder stays as typed, in the box and in the store.
    QCOMPARE(bench.form->Text2->text(), typed);
}

void TestBatchRun::realEncoderImagesDecode_data()
{
    QTest::addColumn<QString>("format");
    QTest::newRow("JPEG") << QStringLiteral("JPEG");
    QTest::newRow("PNG") << QStringLiteral("PNG");
    QTest::newRow("SVG") << QStringLiteral("SVG");
}

void TestBatchRun::realEncoderImagesDecode()
{
    QFETCH(QString, format);
    const QString zbarimg = QStandardPaths::findExecutable(QStringLiteral("zbarimg"));
    const QString rsvg = QStandardPaths::findExecutable(QStringLiteral("rsvg-convert"));
    if (zbarimg.isEmpty() || rsvg.isEmpty())
        QSKIP("zbarimg (zbar-tools) or rsvg-convert (librsvg2-bin) is not installed");
    // The empty mode leaves the encoder's place free for the real program copied in next.
    Bench bench{QString()};
    bench.env.copyFromBuiltApp(QStringLiteral("QRCode"));
    QVERIFY(QFileInfo(bench.env.appDir() + QStringLiteral("/QRCode")).isExecutable());
    // Every image is read back before it is saved.
    options::storeReadBackCheck(true);
    writeOwnSetting(options::kImageFormatKey, format);
    const QString extension = u'.' + (format == QLatin1String("JPEG") ? QStringLiteral("jpg")
                                                                        : format.toLower());
    // The most a version 40-M symbol holds in bytes: 2331, "=" written as "%3D".
    const QString capacity = QString(2328, u'=') + QStringLiteral("cap");
    const QStringList texts = {
        QStringLiteral("https://example.org/?a=1&b=2#top"), QStringLiteral("Grüße, 日本 🙂"),
        QStringLiteral("say \"hi\" C:\\dir\\"), QStringLiteral("x%3D1"), QStringLiteral("=#?"),
        QStringLiteral("100% %25 %253D"), QStringLiteral("q=%3D%25="),
        QStringLiteral("tab\there"), capacity};
    bench.add(texts);
    // A module size the numeric test accepts with blanks around it still
    // reaches the encoder as one argument.
    bench.form->Text1->setText(QStringLiteral(" 3 "));
    bench.start();
    QCOMPARE(bench.messages(), QStringList{kDone});
    QVERIFY(bench.env.reports().isEmpty());

    // The names follow the texts in order. "=#?" is the fifth item and loses everything, so it
    // becomes QRCode5, and the long row of equals signs leaves only "cap".
    QStringList files = {QStringLiteral("httpsexample.orga1&b2top"),
                         QStringLiteral("Grüße, 日本 🙂"), QStringLiteral("say hi Cdir"),
                         QStringLiteral("x%3D1"), QStringLiteral("QRCode5"),
                         QStringLiteral("100% %25 %253D"), QStringLiteral("q%3D%25"),
                         QStringLiteral("tabhere"), QStringLiteral("cap")};
    for (QString& file : files)
        file += extension;
    // A copy is sorted for the folder listing, because files must stay in the order of texts: the
    // loop below pairs them by index.
    QStringList sorted = files;
    sorted.sort();
    QCOMPARE(bench.files(), sorted);
    QTemporaryDir drawn;
    for (qsizetype i = 0; i < texts.size(); ++i) {
        QString path = bench.out.filePath(files[i]);
        if (format == QLatin1String("SVG")) {
            // zbarimg reads pixels: the drawing of the SVG file.
            const QString png = drawn.filePath(QStringLiteral("%1.png").arg(i));
            QProcess draw;
            draw.start(rsvg, {QStringLiteral("-o"), png, path});
            QVERIFY(draw.waitForFinished(60000));
            QCOMPARE(draw.exitCode(), 0);
            path = png;
        }
        QProcess reader;
        // A separate reader decodes the saved files, so the result does not rest on the program's
        // own read-back. Binary mode returns the bytes as they are, without a guess at their
        // character set, so the non-ASCII texts can be compared as UTF-8.
        reader.start(zbarimg, {QStringLiteral("--raw"), QStringLiteral("-q"),
                               QStringLiteral("-Sbinary"), path});
        QVERIFY(reader.waitForFinished(60000));
        QCOMPARE(reader.exitCode(), 0);
        // Every text reads back exactly, "%3D" and "%25" included.
        const QString expected = texts[i];
        QByteArray decoded = reader.readAllStandardOutput();
        // The reader may end its output with a line end of its own. It is removed only when the
        // text has none at its end, so a line end that belongs to a text would still be compared.
        if (decoded.endsWith('\n') && !expected.endsWith(u'\n'))
            decoded.chop(1);
        QCOMPARE(QString::fromUtf8(decoded), expected);
    }
}

void TestBatchRun::readBackCatchesSpoiltImages_data()
{
    QTest::addColumn<bool>("check");
    QTest::newRow("check on") << true;
    QTest::newRow("check off") << false;
}

void TestBatchRun::readBackCatchesSpoiltImages()
{
    QFETCH(bool, check);
    SpoiltImages spoilt;
    QVERIFY(spoilt.blankWritten);
    Bench bench(QStringLiteral("images"));
    options::storeReadBackCheck(check);
    const QStringList texts = {QStringLiteral("other:1"),     QStringLiteral("ok1"),
                               QStringLiteral("blank:2"),     QStringLiteral("ok2"),
                               QStringLiteral("truncated:3"), QStringLiteral("ok3"),
                               QStringLiteral("png:4"),       QStringLiteral("ok4")};
    bench.add(texts);
    bench.start();
    QVERIFY(bench.env.reports().isEmpty());
    if (!check) {
        // Today's behaviour: whatever the encoder left is saved.
        QCOMPARE(bench.messages(), QStringList{kDone});
        // All eight files are there, the blank and the cut one included: without the check, the
        // run only needs a file to exist.
        QCOMPARE(bench.files().size(), texts.size());
        return;
    }
    const QString notSaved = QStringLiteral(". It was not saved.");
    const QStringList expected = {
        QStringLiteral("String other:1 was encoded, but the image does not read back as the same "
                       "text (read: another text)") + notSaved,
        QStringLiteral("String blank:2 was encoded, but no QR code could be read from the image") +
            notSaved,
        QStringLiteral("String truncated:3 was encoded, but "),
        QStringLiteral("String png:4 was encoded, but the image file could not be read: the file "
                       "is not a JPEG image but a PNG image") + notSaved,
        kDone};
    const QStringList messages = bench.messages();
    QCOMPARE(messages.size(), expected.size());
    for (qsizetype i = 0; i < expected.size(); ++i) {
        // The entry for the cut image leaves its reason open, since that depends on how far the
        // JPEG decoder gets. It is matched by its beginning and by the closing sentence; the other
        // messages must match in full.
        QVERIFY2(messages[i] == expected[i] ||
                     (messages[i].startsWith(expected[i]) && messages[i].endsWith(notSaved)),
                 qPrintable(messages[i]));
    }
    // Nothing under the spoilt items' names; the next item each time is saved.
    QCOMPARE(bench.files(), (QStringList{QStringLiteral("ok1.jpg"), QStringLiteral("ok2.jpg"),
                                         QStringLiteral("ok3.jpg"), QStringLiteral("ok4.jpg")}));
}

QTEST_MAIN(TestBatchRun)
#include "test_batch_run.moc"
