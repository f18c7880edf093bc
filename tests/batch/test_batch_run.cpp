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

#include <QComboBox>
#include <QDir>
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

// One window with a stand-in encoder and an empty output folder.
struct Bench
{
    explicit Bench(const QString& mode = QStringLiteral("record"))
    {
        if (!mode.isEmpty())
            useFakeEncoder(env, mode);
        form = env.makeForm();
        fillOptionsIfEmpty(*form);
        form->Text2->setText(out.path() + u'/');
    }

    void add(const QStringList& texts) { form->items->append(texts); }
    void start() { QTest::mouseClick(form->PushButton17, Qt::LeftButton); }
    QStringList messages() const { return env.platform.texts(Kind::Message); }
    QStringList files() const
    {
        return QDir(out.path())
            .entryList(QDir::Files | QDir::Dirs | QDir::Hidden | QDir::System |
                           QDir::NoDotAndDotDot,
                       QDir::Name);
    }
    QByteArray image(const QString& name) const { return readWholeFile(out.path() + u'/' + name); }
    // Runs `action` once, when the bar's value first becomes `value`.
    void atValue(int value, std::function<void()> action)
    {
        auto done = std::make_shared<bool>(false);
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

QString notEncoded(const QString& text)
{
    return QStringLiteral("String ") + text +
           QStringLiteral(" could not be encoded. Please email ") + supportAddress() +
           QStringLiteral(" a screenshot of this message.");
}

const QString kDone = QStringLiteral("Done.");

// Sets an environment variable for one scope.
class ScopedVariable
{
public:
    ScopedVariable(const char* name, const QByteArray& value) : m_name(name)
    {
        qputenv(name, value);
    }
    ~ScopedVariable() { qunsetenv(m_name); }

private:
    const char* m_name;
};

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
    void noDatatypeSelectedSendsEmptyWord();
    void optionsAndFolderAreReadForEveryItem();
    void itemsAddedDuringRunAreNotProcessed();
    void namesWithinRunStayApart();
    void onlyRemovedCharactersGivesPositionName();
    void encoderFaults_data();
    void encoderFaults();
    void lateImageIsNeverTakenForAnotherItem();
    void staleTemporaryImageIsNotCopied();
    void copyFailures_data();
    void copyFailures();
    void longEncoderRunShowsWaitingText();
    void windowClosedMidRunEndsIt();
    void realEncoderImagesDecode();
};

void TestBatchRun::emptyListAsksForText()
{
    Bench bench;
    bench.start();
    QCOMPARE(bench.messages(), QStringList{QStringLiteral("Please add text first.")});
    QCOMPARE(bench.env.platform.ofKind(Kind::Message).first().title, applicationTitle());
    QVERIFY(!bench.form->busy);
    QCOMPARE(bench.form->windowPointer(), WindowPointer::Default);
    QVERIFY(bench.fakes.recordedCalls().isEmpty());
}

void TestBatchRun::missingFolderIsRefused_data()
{
    QTest::addColumn<QString>("folder");
    QTest::newRow("empty") << QString();
    QTest::newRow("missing") << QStringLiteral("/nonexistent/images/");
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
        if (states.size() == 1)
            bench.start(); // a second click in the middle of the run
    };
    State atDone{};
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

void TestBatchRun::encoderGetsSevenArguments_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("data");
    QTest::addColumn<QString>("file");
    QTest::newRow("equals") << QStringLiteral("x=1") << QStringLiteral("x%3D1")
                            << QStringLiteral("x1.jpg");
    QTest::newRow("escaped equals kept")
        << QStringLiteral("x%3D1") << QStringLiteral("x%3D1") << QStringLiteral("x%3D1.jpg");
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
    QTest::newRow("tabs") << QStringLiteral("a\tb\t") << QStringLiteral("a\tb\t")
                          << QStringLiteral("a\tb\t.jpg");
    QTest::newRow("non-ASCII") << QStringLiteral("Grüße 日本 🙂")
                               << QStringLiteral("Grüße 日本 🙂")
                               << QStringLiteral("Grüße 日本 🙂.jpg");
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

void TestBatchRun::noDatatypeSelectedSendsEmptyWord()
{
    Bench bench;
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

void TestBatchRun::namesWithinRunStayApart()
{
    Bench bench;
    {
        QFile earlier(bench.out.filePath(QStringLiteral("x1.jpg")));
        QVERIFY(earlier.open(QIODevice::WriteOnly));
        earlier.write("earlier run");
    }
    bench.add({QStringLiteral("a=b"), QStringLiteral("ab"), QStringLiteral("a#b"),
               QStringLiteral("ab"), QStringLiteral("x=1")});
    bench.start();
    QCOMPARE(bench.files(), (QStringList{QStringLiteral("ab (2).jpg"), QStringLiteral("ab (3).jpg"),
                                         QStringLiteral("ab.jpg"), QStringLiteral("x1.jpg")}));
    QCOMPARE(bench.image(QStringLiteral("ab.jpg")), QByteArray("image:a%3Db"));
    QCOMPARE(bench.image(QStringLiteral("ab (2).jpg")), QByteArray("image:ab"));
    QCOMPARE(bench.image(QStringLiteral("ab (3).jpg")), QByteArray("image:a#b"));
    QCOMPARE(bench.image(QStringLiteral("x1.jpg")), QByteArray("image:x%3D1"));
    QCOMPARE(bench.messages(), QStringList{kDone});
    QVERIFY(bench.env.reports().isEmpty());
}

void TestBatchRun::onlyRemovedCharactersGivesPositionName()
{
    Bench bench;
    bench.add({QStringLiteral("ok"), QStringLiteral("=#?")});
    bench.start();
    QCOMPARE(bench.files(), (QStringList{QStringLiteral("QRCode2.jpg"), QStringLiteral("ok.jpg")}));
    QCOMPARE(bench.image(QStringLiteral("QRCode2.jpg")), QByteArray("image:%3D#?"));
}

void TestBatchRun::encoderFaults_data()
{
    QTest::addColumn<QString>("mode");
    QTest::addColumn<QByteArray>("delay");
    QTest::addColumn<bool>("saved");
    QTest::newRow("encoder missing") << QString() << QByteArray() << false;
    QTest::newRow("exits without writing") << QStringLiteral("silent") << QByteArray() << false;
    QTest::newRow("crashes") << QStringLiteral("crash") << QByteArray() << false;
    QTest::newRow("writes within the poll") << QStringLiteral("late") << QByteArray("400") << true;
    QTest::newRow("writes after the poll") << QStringLiteral("late") << QByteArray("2500") << false;
}

void TestBatchRun::encoderFaults()
{
    QFETCH(QString, mode);
    QFETCH(QByteArray, delay);
    QFETCH(bool, saved);
    ScopedVariable late("VARNHOLT_FAKE_DELAY_MS", delay);
    Bench bench(mode);
    const QStringList texts = {QStringLiteral("C:\\x=1#"), QStringLiteral("two")};
    bench.add(texts);
    bench.start();

    QStringList expected;
    if (!saved)
        expected = QStringList{notEncoded(texts[0]), notEncoded(texts[1])};
    expected.append(kDone);
    QCOMPARE(bench.messages(), expected);
    QVERIFY(bench.env.reports().isEmpty());
    QVERIFY(!bench.form->busy);
    // Late writers may still be at work: give them time, then look.
    QTest::qWait(delay.isEmpty() ? 0 : delay.toInt() + 300);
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
    QCOMPARE(bench.messages(), (QStringList{notEncoded(QStringLiteral("late")),
                                            notEncoded(QStringLiteral("sleep-none")), kDone}));
    QCOMPARE(bench.files(), QStringList());
}

void TestBatchRun::staleTemporaryImageIsNotCopied()
{
    Bench bench;
    QTemporaryDir temp;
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
        QVERIFY(QDir().mkpath(folders.first().filePath() + QStringLiteral("/temp2.jpg/x")));
    });
    bench.start();
    QCOMPARE(runFolderPermissions, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                       QFileDevice::ExeOwner | QFileDevice::ReadUser |
                                       QFileDevice::WriteUser | QFileDevice::ExeUser);
    QCOMPARE(bench.messages(), (QStringList{notEncoded(QStringLiteral("b")), kDone}));
    QVERIFY(bench.env.reports().isEmpty());
    QCOMPARE(bench.files(), QStringList{QStringLiteral("a.jpg")});
    // The private folder is removed at the end of the run.
    QCOMPARE(QDir(temp.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList());
}

void TestBatchRun::copyFailures_data()
{
    QTest::addColumn<QString>("fault");
    QTest::addColumn<QString>("reason");
    QTest::addColumn<QStringList>("left");
    QTest::newRow("folder replaced by a file")
        << QStringLiteral("file") << QStringLiteral("Not a directory") << QStringList();
    QTest::newRow("folder deleted") << QStringLiteral("deleted")
                                    << QStringLiteral("No such file or directory") << QStringList();
    QTest::newRow("name too long") << QStringLiteral("long") << QStringLiteral("File name too long")
                                   << QStringList{QStringLiteral("a.jpg")};
    QTest::newRow("read-only target")
        << QStringLiteral("read-only") << QStringLiteral("Permission denied")
        << QStringList{QStringLiteral("a.jpg"), QStringLiteral("b.jpg")};
    QTest::newRow("read-only folder")
        << QStringLiteral("read-only folder") << QStringLiteral("Permission denied")
        << QStringList{QStringLiteral("a.jpg")};
}

void TestBatchRun::copyFailures()
{
    QFETCH(QString, fault);
    QFETCH(QString, reason);
    QFETCH(QStringList, left);
    if (fault == QLatin1String("read-only folder") && ::geteuid() == 0)
        QSKIP("Folder permissions do not stop the superuser.");
    Bench bench;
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
    bench.atValue(100, [&] {
        if (fault == QLatin1String("file") || fault == QLatin1String("deleted")) {
            QVERIFY(QDir(folder).removeRecursively());
            if (fault == QLatin1String("file")) {
                QFile standIn(folder);
                QVERIFY(standIn.open(QIODevice::WriteOnly));
            }
        } else if (fault == QLatin1String("read-only folder")) {
            QVERIFY(QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::ExeOwner));
        }
    });
    bench.start();
    QFile::setPermissions(folder,
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);

    const QStringList reports = bench.env.reports();
    QCOMPARE(reports.size(), 1);
    QCOMPARE(reportedProcedure(reports.first()), QStringLiteral("PushButton17_Click"));
    QCOMPARE(reportedStatement(reports.first()), 194);
    QVERIFY2(reports.first().startsWith(reason + QStringLiteral("\r\n")),
             qPrintable(reports.first()));
    QCOMPARE(bench.messages(), QStringList{kDone});
    QVERIFY(!bench.form->busy);
    if (QFileInfo(folder).isDir())
        QCOMPARE(bench.files(), left);
    if (fault == QLatin1String("read-only"))
        QCOMPARE(bench.image(QStringLiteral("b.jpg")), QByteArray("earlier image"));
}

void TestBatchRun::longEncoderRunShowsWaitingText()
{
    batch::setEncoderWaitCycle(1ms);
    Bench bench(QStringLiteral("gated"));
    bench.add({QStringLiteral("slow")});
    BarWatcher watcher(bench.form->ProgressBar1);
    watcher.onText = [&](const QString& text) {
        if (text == QLatin1String("Processing: slow, Please wait.. 3"))
            bench.fakes.openGate();
    };
    bench.start();
    batch::setEncoderWaitCycle(batch::kWaitCycle);
    QVERIFY(watcher.texts.contains(QStringLiteral("Processing: slow, Please wait.. 0")));
    QCOMPARE(bench.files(), QStringList{QStringLiteral("slow.jpg")});
    QCOMPARE(bench.messages(), QStringList{kDone});
}

void TestBatchRun::windowClosedMidRunEndsIt()
{
    Bench bench;
    bench.add({QStringLiteral("one"), QStringLiteral("two"), QStringLiteral("three")});
    bench.atValue(67, [&] { bench.form->close(); });
    bench.start();
    QVERIFY(bench.env.platform.ended);
    QCOMPARE(bench.fakes.recordedCalls().size(), 1);
    QCOMPARE(bench.files(), QStringList{QStringLiteral("one.jpg")});
    QVERIFY(bench.messages().isEmpty());
    QVERIFY(bench.env.reports().isEmpty());
}

void TestBatchRun::realEncoderImagesDecode()
{
    const QString zbarimg = QStandardPaths::findExecutable(QStringLiteral("zbarimg"));
    if (zbarimg.isEmpty())
        QSKIP("zbarimg (zbar-tools) is not installed");
    Bench bench{QString()};
    bench.env.copyFromBuiltApp(QStringLiteral("QRCode"));
    QVERIFY(QFileInfo(bench.env.appDir() + QStringLiteral("/QRCode")).isExecutable());
    const QStringList texts = {
        QStringLiteral("https://example.org/?a=1&b=2#top"), QStringLiteral("Grüße, 日本"),
        QStringLiteral("say \"hi\" C:\\dir\\"), QStringLiteral("x%3D1"), QStringLiteral("=#?")};
    bench.add(texts);
    // A module size the numeric test accepts with blanks around it still
    // reaches the encoder as one argument.
    bench.form->Text1->setText(QStringLiteral(" 3 "));
    bench.start();
    QCOMPARE(bench.messages(), QStringList{kDone});
    QVERIFY(bench.env.reports().isEmpty());

    const QStringList files = {QStringLiteral("httpsexample.orga1&b2top.jpg"),
                               QStringLiteral("Grüße, 日本.jpg"), QStringLiteral("say hi Cdir.jpg"),
                               QStringLiteral("x%3D1.jpg"), QStringLiteral("QRCode5.jpg")};
    QStringList sorted = files;
    sorted.sort();
    QCOMPARE(bench.files(), sorted);
    for (qsizetype i = 0; i < texts.size(); ++i) {
        const QString path = bench.out.filePath(files[i]);
        QCOMPARE(bench.image(files[i]).left(2), QByteArray("\xFF\xD8")); // a JPEG
        QProcess reader;
        reader.start(zbarimg, {QStringLiteral("--raw"), QStringLiteral("-q"),
                               QStringLiteral("-Sbinary"), path});
        QVERIFY(reader.waitForFinished(60000));
        QCOMPARE(reader.exitCode(), 0);
        // The encoder turns "%3D" back into "=", also where the text had it.
        QString expected = texts[i];
        expected.replace(QStringLiteral("%3D"), QStringLiteral("="));
        QByteArray decoded = reader.readAllStandardOutput();
        if (decoded.endsWith('\n') && !expected.endsWith(u'\n'))
            decoded.chop(1);
        QCOMPARE(QString::fromUtf8(decoded), expected);
    }
}

QTEST_MAIN(TestBatchRun)
#include "test_batch_run.moc"
