// The varnholt-batch program run as a user runs it: without a display, its
// defaults planted as the window's stored choices, its items in files or on
// standard input. Exit statuses, messages, the report, and the images,
// compared byte for byte with the window's own run.
#include "CaptionScripts.h"
#include "NamingTexts.h"
#include "TestEnvironment.h"
#include "app/Form1.h"
#include "pipeline/ItemImage.h"
#include "items/ItemListModel.h"
#include "sheet/SheetLayout.h"
#include "verify/ReadBack.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QMap>
#include <QRegularExpression>
#include <QProcess>
#include <QPushButton>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>
#include <functional>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using Kind = ScriptedPlatform::Kind;

namespace {

// Stored choices of the window, by key.
using Choices = QMap<QString, QString>;

// The build passes the program's path in as a macro. It has to expand to a string literal, since
// QStringLiteral takes nothing else. Workspace starts from this path, and copyProgramInto looks
// for the shared libraries beside it.
const QString kProgram = QStringLiteral(VARNHOLT_BATCH_PATH);
// Six column names and their CRLF, compared as raw bytes by readReport. The order matches the
// fields of ReportRow, so a column added or moved here also has to change there and in the field
// count readReport checks.
const QByteArray kReportHeader = "position,text,file,status,reason,margin\r\n";
// Longest a run may take before a test gives up on it.
constexpr int kRunBound = 120000;

// What one run of the program left behind. The exit code starts at -1, which no test expects, so a
// program that never started cannot pass for one that succeeded.
struct Outcome
{
    // Has to be read together with exitCode: after a CrashExit, QProcess on Unix gives the
    // signal's number as the exit code, so a 2 may be the program's own status or SIGINT.
    QProcess::ExitStatus exitStatus = QProcess::NormalExit;
    int exitCode = -1;
    QByteArray out;
    QByteArray err;

    // Standard error cut at each line feed. Text that ends in a line feed leaves one empty piece
    // at the end, which is dropped: "a\nb\n" gives two lines and empty output gives none. A blank
    // line in the middle stays and so still counts in the tests that compare the number of lines.
    QStringList errLines() const
    {
        QStringList lines = QString::fromUtf8(err).split(u'\n');
        if (!lines.isEmpty() && lines.last().isEmpty())
            lines.removeLast();
        return lines;
    }
};

// One row of a report, as read back.
struct ReportRow
{
    // Counted from 1 in item order, so row i of a report read in full holds position i + 1.
    qsizetype position = 0;
    QString text;
    QString file;
    QString status;
    QString reason;
    QString margin; // the stress levels read; empty when not read
};

// Reads CSV strictly by RFC 4180 (CRLF after every record, a field quoted as
// a whole with inner quotes doubled); false at the first departure.
bool parseCsv(const QByteArray& bytes, QList<QStringList>& records)
{
    // The bytes are decoded before they are split. Bytes that are not UTF-8 become replacement
    // characters here and do not make the parse fail; they show up later, when a test compares the
    // cell with its item.
    const QString text = QString::fromUtf8(bytes);
    QStringList record;
    QString field;
    qsizetype i = 0;
    // Each pass takes one field and the separator after it. For a,"b ""c""" and CRLF, the first
    // pass stores a and steps over the comma, the second stores b "c" and closes the record.
    while (i < text.size()) {
        // The index stands at the start of a field here, so a quote seen at this point opens a
        // quoted field. A quote further inside an unquoted field is refused below.
        if (text[i] == u'"') {
            // The loop has no condition of its own. It starts behind the opening quote and ends
            // either at the closing quote or, when the text runs out first, by refusing the input
            // as an unclosed field. Commas and line breaks met on the way are ordinary characters
            // of the field.
            for (++i;; ++i) {
                if (i >= text.size())
                    return false;
                if (text[i] == u'"') {
                    // A doubled quote stands for one. The extra step here and the loop's own step
                    // together pass both characters; without the extra step the second quote would
                    // be taken for the closing one.
                    if (i + 1 < text.size() && text[i + 1] == u'"') {
                        field += u'"';
                        ++i;
                        continue;
                    }
                    // Moves behind the closing quote, so that the checks after both branches find
                    // the separator at the index, just as they do after an unquoted field.
                    ++i;
                    break;
                }
                field += text[i];
            }
        } else {
            // An unquoted field runs to the next comma or carriage return. A quote or a bare line
            // feed inside it is an error, so a report written with plain LF line ends is refused
            // at its first record.
            while (i < text.size() && text[i] != u',' && text[i] != u'\r') {
                if (text[i] == u'"' || text[i] == u'\n')
                    return false;
                field += text[i++];
            }
        }
        if (i >= text.size())
            return false; // every record ends in CRLF
        // Empty fields are appended too, so a,,b gives three fields. A failed item's row depends
        // on this: its file cell is empty but still has to hold its place.
        record.append(field);
        field.clear();
        if (text[i] == u',') {
            ++i;
            continue;
        }
        // Catches a lone carriage return and also anything that follows a closing quote other than
        // a comma, such as "a"x. Near the end of the text mid() returns a shorter piece, which
        // does not match either.
        if (text.mid(i, 2) != QStringLiteral("\r\n"))
            return false;
        i += 2;
        records.append(record);
        record.clear();
    }
    return true;
}

// A report's rows after its header; fails the test when it is not well formed.
QList<ReportRow> readReport(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        // qFail marks the running test as failed and then returns normally, so the empty list has
        // to be returned by hand. QVERIFY cannot stand here, because on failure it leaves with a
        // plain return and this function has a value to give. Callers therefore check the number
        // of rows before they index into them.
        QTest::qFail("no report", __FILE__, __LINE__);
        return {};
    }
    // Read in one piece, because the header is compared with the raw bytes and the parser needs
    // the whole text.
    const QByteArray bytes = file.readAll();
    QList<QStringList> records;
    if (!bytes.startsWith(kReportHeader) || !parseCsv(bytes, records)) {
        QTest::qFail("the report is not CSV with the header", __FILE__, __LINE__);
        return {};
    }
    QList<ReportRow> rows;
    // Starts at 1, since the header is itself a well-formed record and parseCsv returns it as the
    // first one.
    for (qsizetype i = 1; i < records.size(); ++i) {
        const QStringList& r = records[i];
        // Checked before the fields are indexed: a shorter record would otherwise be read past its
        // end.
        if (r.size() != 6) {
            QTest::qFail("a report row without six fields", __FILE__, __LINE__);
            return {};
        }
        // A position that is not a number becomes 0, which differs from every real position, so
        // the tests that compare positions notice it.
        rows.append({r[0].toLongLong(), r[1], r[2], r[3], r[4], r[5]});
    }
    return rows;
}

// The text column alone, in row order, for comparing a report with the list the window loaded from
// the same input.
QStringList reportTexts(const QList<ReportRow>& rows)
{
    QStringList texts;
    for (const ReportRow& row : rows)
        texts.append(row.text);
    return texts;
}

// A file that cannot be opened gives the same empty bytes as an empty file, so two equal results
// do not prove that either file exists. compareFolders compares the names first for that reason.
QByteArray readWhole(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Replaces whatever the file held. A failure ends the whole test program through qFatal and not
// just the running test, because the tests have nothing to work on when their input cannot be
// written.
void writeWhole(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        qFatal("cannot write %s", qPrintable(path));
}

// Every entry of a folder, hidden ones too, by name.
QStringList entries(const QString& folder)
{
    // Hidden and system entries are listed so that a temporary file or a broken link left behind
    // makes a comparison fail. The result is sorted by name, and lists compared with it have to be
    // in that order.
    return QDir(folder).entryList(
        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

// Where a symbolic link points, as the system gives it.
QByteArray linkTarget(const QString& link)
{
    // readlink writes no terminating NUL, so the array is built from the returned size. An error
    // returns -1 and gives an empty result, which matches no path prefix.
    char target[4096];
    const ssize_t size = ::readlink(QFile::encodeName(link).constData(), target, sizeof target);
    return size > 0 ? QByteArray(target, size) : QByteArray();
}

// The window's stored choices as an INI file in a settings folder.
void plantChoices(const QString& settingsDir, const Choices& choices)
{
    // Values are written as they stand, with no quoting or escaping. An empty set of choices still
    // writes the section line, which is how a test states that the window stored nothing.
    QByteArray ini = "[Varnholt]\n";
    for (auto it = choices.cbegin(); it != choices.cend(); ++it)
        ini += it.key().toUtf8() + '=' + it.value().toUtf8() + '\n';
    writeWhole(settingsDir + QStringLiteral("/Ostrevin.ini"), ini);
}

// Takes the words of the stored ImageFormat choice, in exactly this spelling. Anything else, a
// missing choice or a typing error included, counts as JPEG, so a wrong word in a data row shows
// up as a JPEG run and not as an error.
options::ImageFormat formatNamed(const QString& word)
{
    return word == QLatin1String("PNG")   ? options::ImageFormat::Png
           : word == QLatin1String("SVG") ? options::ImageFormat::Svg
                                          : options::ImageFormat::Jpeg;
}

// Items as a UTF-8 file, one per line.
QByteArray lines(const QStringList& items)
{
    // The items must not hold line breaks themselves, or one item would be read back as two. The
    // last line is ended too, so three items give three line feeds.
    return items.join(u'\n').toUtf8() + '\n';
}

// The encoder writes no byte order mark with its default flags, so the mark is put in front by
// hand. Only the two explicit byte orders fit here: any value other than Utf16LE gets the
// big-endian mark.
QByteArray utf16WithMark(QStringConverter::Encoding order, const QString& text)
{
    QStringEncoder encoder(order);
    const QByteArray mark = order == QStringConverter::Utf16LE ? "\xFF\xFE" : "\xFE\xFF";
    return mark + QByteArray(encoder.encode(text));
}

// One place for a command's files: a settings folder, an output folder and
// room for item files and reports.
class Workspace
{
public:
    // The tests that list the root folder expect exactly these two entries beside their own files,
    // so a further folder made here would have to be added to their lists.
    Workspace()
    {
        QDir root(m_dir.path());
        root.mkdir(QStringLiteral("settings"));
        root.mkdir(QStringLiteral("out"));
    }
    QString root() const { return m_dir.path(); }
    QString path(const QString& name) const { return m_dir.filePath(name); }
    QString settings() const { return path(QStringLiteral("settings")); }
    QString out() const { return path(QStringLiteral("out")); }
    // Writes the file and returns its path, so that a test can create an input in the middle of an
    // argument list. A second call with the same name replaces the first file.
    QString file(const QString& name, const QByteArray& bytes) const
    {
        writeWhole(path(name), bytes);
        return path(name);
    }
    void plant(const Choices& choices) const { plantChoices(settings(), choices); }
    // Runs `program` instead of the built one.
    void setProgram(const QString& program) { m_program = program; }

    // The program's environment: no display of any kind, and the settings
    // folder of this workspace.
    QProcessEnvironment environment() const
    {
        // Built on the environment of the test itself, so PATH and the like stay. The three
        // variables have to go because the test program may run under a display or an offscreen
        // platform of its own, and passing that on would hide a program that needs one. The
        // settings folder keeps the choices of the user who runs the tests out of the result.
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
            environment.remove(QString::fromLatin1(name));
        environment.insert(QStringLiteral("VARNHOLT_SETTINGS_DIR"), settings());
        return environment;
    }

    // Replaces any environment the process was given before. A test that needs a further variable,
    // as inputChangedAfterCounting does with TMPDIR, has to set the environment and start the
    // program itself.
    void start(QProcess& process, const QStringList& arguments) const
    {
        process.setProcessEnvironment(environment());
        process.start(m_program, arguments);
    }

    // Runs the program to its end, with `input` on its standard input.
    Outcome run(const QStringList& arguments, const QByteArray& input = QByteArray(),
                const std::function<void(QProcess&)>& modify = {}) const
    {
        QProcess process;
        // Called before the start, because a redirected output and a child process modifier have
        // no effect on a process that is already running.
        if (modify)
            modify(process);
        start(process, arguments);
        Outcome outcome;
        // The default outcome goes back to the caller here. Its exit code of -1 then fails the
        // caller's own comparison as well.
        if (!process.waitForStarted()) {
            QTest::qFail("the program did not start", __FILE__, __LINE__);
            return outcome;
        }
        // The input is queued here and delivered while waitForFinished runs, which collects both
        // output channels at the same time, so neither side blocks on a full pipe. Closing the
        // channel marks the end of the input; without it a program reading standard input to its
        // end would wait until the bound runs out.
        process.write(input);
        process.closeWriteChannel();
        // The bound is two minutes. A program that outlives it is killed and waited for once more,
        // so that no child is left behind, and the outcome below is still filled in with what it
        // had printed.
        if (!process.waitForFinished(kRunBound)) {
            process.kill();
            process.waitForFinished();
            QTest::qFail("the program did not end", __FILE__, __LINE__);
        }
        outcome.exitStatus = process.exitStatus();
        outcome.exitCode = process.exitCode();
        outcome.out = process.readAllStandardOutput();
        outcome.err = process.readAllStandardError();
        return outcome;
    }

private:
    // Removed with everything in it when the workspace goes out of scope, so each test and each
    // data row starts from empty folders.
    QTemporaryDir m_dir;
    QString m_program = kProgram;
};

// Copies the built program, with the private shared libraries of its folder's
// private/ (a build with libqrencode shared), into a new folder `folder` that
// every user may enter and read; the copy's path, or an empty text on failure.
QString copyProgramInto(const QString& folder)
{
    // For the one test row in which the program runs as another user. The copy keeps the private
    // folder beside the program, as in the build.
    const QFileInfo program(kProgram);
    // Mode 0755: the owner may do everything, all others may read and enter or run. It is set
    // explicitly because a new folder's mode depends on the umask.
    const QFile::Permissions readable = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                        QFile::ReadGroup | QFile::ExeGroup | QFile::ReadOther |
                                        QFile::ExeOther;
    // mkdir fails on a folder that already exists, so the target has to be new. The first copy
    // that fails ends the work, and the caller then gets an empty path.
    const auto copyInto = [&](const QString& from, const QString& to, const QStringList& names) {
        if (!QDir().mkdir(to) || !QFile::setPermissions(to, readable))
            return false;
        for (const QString& name : names) {
            const QString copy = QDir(to).filePath(name);
            if (!QFile::copy(QDir(from).filePath(name), copy) ||
                !QFile::setPermissions(copy, readable))
                return false;
        }
        return true;
    };
    // Only versioned library names are copied from here: the pattern matches a name such as
    // libqrencode.so.4 but not libqrencode.so. A build without this folder needs nothing beyond
    // the program.
    const QString libraries = program.dir().filePath(QStringLiteral("private"));
    if (!copyInto(program.absolutePath(), folder, {program.fileName()}))
        return QString();
    if (QFileInfo(libraries).isDir() &&
        !copyInto(libraries, QDir(folder).filePath(QStringLiteral("private")),
                  QDir(libraries).entryList({QStringLiteral("*.so.*")}, QDir::Files)))
        return QString();
    return QDir(folder).filePath(program.fileName());
}

// Waits for a running program's first image in a folder; false when the
// program ended or none came.
bool waitForFirstImage(QProcess& process, const QString& folder)
{
    // Used by the tests that interfere with a run in progress: they need proof that images are
    // being written before they remove the folder or send a signal.
    if (!process.waitForStarted())
        return false;
    for (QDeadlineTimer bound(kRunBound); !bound.hasExpired();) {
        // The folder is looked at before the process state, so a program that wrote an image and
        // ended at once still counts as having written one. Names that start with a dot are not
        // taken for images.
        for (const QString& name : entries(folder)) {
            if (!name.startsWith(u'.'))
                return true;
        }
        if (process.state() != QProcess::Running)
            return false;
        // Serves as the pause between two looks and also lets QProcess notice that the program
        // ended. Without such a call state() would go on saying Running until the bound had
        // passed.
        process.waitForFinished(1);
    }
    return false;
}

// The window's run: stored choices planted, the real encoder in the
// application folder, items added, Start Creating pressed.
struct WindowRun
{
    // The constructor performs the whole run, and the tests read the messages and the folder
    // straight after it. The choices therefore have to be complete when they are passed in.
    WindowRun(const Choices& choices, const QStringList& items)
    {
        env.copyFromBuiltApp(QStringLiteral("QRCode"));
        // The output folder goes into a copy of the choices and replaces any Text2 in them. The
        // caller can so plant the same choices for varnholt-batch and give that run a folder of
        // its own.
        Choices stored = choices;
        stored.insert(QStringLiteral("Text2"), out.path() + u'/');
        // Written before the form is made, so that the form finds the choices when it starts.
        plantChoices(env.settingsDir(), stored);
        form = env.makeForm();
        form->items->append(items);
        QTest::mouseClick(form->PushButton17, Qt::LeftButton);
    }

    // Members are destroyed in reverse order: the form goes first, while the environment it was
    // made in and the output folder still exist.
    TestEnvironment env;
    QTemporaryDir out;
    std::unique_ptr<Form1> form;
};

// The window's Load Text From File over the files, in order.
QStringList loadedByWindow(const QStringList& paths)
{
    // A fresh environment without planted choices. The answer to the file dialog is queued before
    // the click, because the click is what asks for it.
    TestEnvironment env;
    auto form = env.makeForm();
    env.platform.fileAnswers.enqueue(paths);
    QTest::mouseClick(form->PushButton3, Qt::LeftButton);
    if (!env.reports().isEmpty())
        QTest::qFail("the window could not read the files", __FILE__, __LINE__);
    return form->items->texts();
}

// Both folders hold the same names and, under each name, the same bytes.
void compareFolders(const QString& expectedFolder, const QString& actualFolder)
{
    // Names are compared before contents, so a missing image shows as a difference between two
    // lists. A failed check returns from this function only; a caller with more to do has to ask
    // QTest::currentTestFailed().
    const QStringList names = entries(expectedFolder);
    QCOMPARE(entries(actualFolder), names);
    for (const QString& name : names) {
        QVERIFY2(readWhole(expectedFolder + u'/' + name) == readWhole(actualFolder + u'/' + name),
                 qPrintable(name + QStringLiteral(" differs")));
    }
}

// Many items, each with a name of its own, for runs long enough to be
// interrupted.
QStringList numberedItems(int count)
{
    // The number is padded to five digits, so 7 gives "item 00007 of a long run". Up to 99999 the
    // names therefore sort in item order.
    QStringList items;
    for (int i = 1; i <= count; ++i)
        items.append(QStringLiteral("item %1 of a long run").arg(i, 5, 10, QLatin1Char('0')));
    return items;
}

} // namespace

namespace {

// Runs varnholt-batch on the one item "one" with the arguments, as PNG into the
// workspace's output folder: it must be saved, the warning (when there is one)
// said before the summary.
void savesOneItem(Workspace& space, const QStringList& arguments, const QString& warning)
{
    // The caller's arguments stand between the common options and the item file. On failure the
    // checks return from this helper only, so callers look at QTest::currentTestFailed() before
    // they open the image.
    const Outcome outcome = space.run(QStringList{"--output", space.out(), "--format", "png"} +
                                      arguments + QStringList{space.file("items.txt", "one\n")});
    QCOMPARE(outcome.exitCode, 0);
    // Standard error is compared as a whole: a warning that comes twice, comes after the summary
    // or is not expected at all fails the test.
    QStringList expectedErr;
    if (!warning.isEmpty())
        expectedErr.append(warning);
    expectedErr.append(QStringLiteral("varnholt-batch: 1 item: 1 saved, 0 failed"));
    QCOMPARE(outcome.errLines(), expectedErr);
}

} // namespace

// Most tests here come in pairs: the function ending in _data fills a table, and QtTest runs its
// partner once for each row. A row plants choices and input files in a new Workspace, runs the
// program as a child process and checks exit status, standard error, report and output folder.
// Where the window has to agree, WindowRun or loadedByWindow does the same work in this process
// and gives the expected result.
class TestBatchCommand : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void runsWithoutDisplay();
    void exitStatuses_data();
    void exitStatuses();
    void informationOptions_data();
    void informationOptions();
    void unreadableSettings_data();
    void unreadableSettings();
    void storedChoicesAreDefaults_data();
    void storedChoicesAreDefaults();
    void reportAndFailedItems_data();
    void reportAndFailedItems();
    void printSizeAndQuietZone_data();
    void printSizeAndQuietZone();
    void colours_data();
    void colours();
    void stressLevels_data();
    void stressLevels();
    void sameFilesAsWindow_data();
    void sameFilesAsWindow();
    void jobsDoNotChangeFiles();
    void captionedFilesAsWindow_data();
    void captionedFilesAsWindow();
    void captionsRender_data();
    void captionsRender();
    void captionThatDoesNotFit();
    void itemsFromStandardInput_data();
    void itemsFromStandardInput();
    void inputChangedAfterCounting_data();
    void inputChangedAfterCounting();
    void folderGoneMidRun();
    void reportCellsAreSafe_data();
    void reportCellsAreSafe();
    void reportKeepsItsName();
    void failedWritesFail();
    void sheetInsteadOfImages_data();
    void sheetInsteadOfImages();
    void sheetNeverReplacesAnInput_data();
    void sheetNeverReplacesAnInput();
    void interruptedSheetKeepsTheEarlierFile();
    void interruptedRunLeavesWholeImages();
    void tableColumns_data();
    void tableColumns();
    void loneSurrogateIsOneCharacter_data();
    void loneSurrogateIsOneCharacter();
};

// QtTest calls this before the other tests and skips them when it fails, so a program that was not
// built gives one clear failure and not one for each row.
void TestBatchCommand::initTestCase()
{
    QVERIFY2(QFileInfo(kProgram).isExecutable(), qPrintable(kProgram));
}

// The smallest complete run: the folder and the format come from the stored choices, and the
// command line holds nothing but the item file.
void TestBatchCommand::runsWithoutDisplay()
{
    Workspace space;
    space.plant({{QStringLiteral("Text2"), space.out()}, {QStringLiteral("ImageFormat"), "PNG"}});
    // Checks the test's own means first. Were one of these variables still set, the run below
    // would prove nothing about working without a display.
    const QProcessEnvironment environment = space.environment();
    QVERIFY(!environment.contains(QStringLiteral("DISPLAY")));
    QVERIFY(!environment.contains(QStringLiteral("WAYLAND_DISPLAY")));
    QVERIFY(!environment.contains(QStringLiteral("QT_QPA_PLATFORM")));

    const Outcome outcome = space.run({space.file("items.txt", "hello\nworld\n")});
    QCOMPARE(outcome.exitStatus, QProcess::NormalExit);
    QCOMPARE(outcome.exitCode, 0);
    QCOMPARE(outcome.errLines(),
             QStringList{QStringLiteral("varnholt-batch: 2 items: 2 saved, 0 failed")});
    QVERIFY(outcome.out.isEmpty());
    QCOMPARE(entries(space.out()), (QStringList{"hello.png", "world.png"}));
    for (const QString& text : {QStringLiteral("hello"), QStringLiteral("world")}) {
        // The expected text is handed to the reader, so a match means that the file under this
        // name holds this very item and not merely some readable code.
        const verify::ReadBack back = verify::readBack(space.out() + u'/' + text + ".png",
                                                       verify::ImageFormat::Png, text.toUtf8());
        QCOMPARE(back.outcome, verify::ReadBack::Outcome::Match);
    }
}

void TestBatchCommand::exitStatuses_data()
{
    // Placeholders: {items} two good items, {mixed} a bad item between good
    // ones, {file} a plain file, {locked} a folder nobody may write to,
    // {missing} a path that does not exist.
    QTest::addColumn<QStringList>("arguments");
    // Whether the workspace's output folder is planted as the stored Text2. Without it the program
    // has no folder unless --output names one.
    QTest::addColumn<bool>("folderStored");
    QTest::addColumn<int>("status");
    // Status 0 or 1: the last line on standard error; status 2: how its only
    // line starts.
    QTest::addColumn<QString>("lastLine");
    // How many files the output folder holds after the run. It is 0 in each row with status 2,
    // since such a command is refused before the first image.
    QTest::addColumn<int>("images");
    QTest::addColumn<bool>("usage"); // the usage text on standard output

    const QString bad = QStringLiteral("varnholt-batch: ");
    QTest::newRow("all saved") << QStringList{"{items}"} << true << 0
                               << bad + "2 items: 2 saved, 0 failed" << 2 << false;
    // An empty last line means that standard error has to be empty, so --quiet takes away the
    // summary as well. The images are still written.
    QTest::newRow("all saved, quiet")
        << QStringList{"--quiet", "{items}"} << true << 0 << QString() << 2 << false;
    QTest::newRow("some items fail") << QStringList{"--mode", "numeric", "{mixed}"} << true << 1
                                     << bad + "3 items: 2 saved, 1 failed" << 2 << false;
    // The usage is asked for with an item file on the same command line: the answer ends the
    // command, and no image is made although there are items.
    QTest::newRow("help") << QStringList{"--help", "{items}"} << false << 0 << QString() << 0
                          << true;
    QTest::newRow("version 41") << QStringList{"--version", "41", "{items}"} << true << 2
                                << bad + "--version: \"41\"" << 0 << false;
    QTest::newRow("size abc") << QStringList{"--size", "abc", "{items}"} << true << 2
                              << bad + "--size: \"abc\"" << 0 << false;
    QTest::newRow("mode kanji") << QStringList{"--mode=kanji", "{items}"} << true << 2
                                << bad + "--mode: \"kanji\"" << 0 << false;
    QTest::newRow("jobs 0") << QStringList{"--jobs", "0", "{items}"} << true << 2
                            << bad + "--jobs: \"0\"" << 0 << false;
    QTest::newRow("dpi too high") << QStringList{"--dpi", "10001", "{items}"} << true << 2
                                  << bad + "--dpi: \"10001\"" << 0 << false;
    // A print size and a quiet zone are refused before any work, one clear line each.
    QTest::newRow("code width 0") << QStringList{"--code-mm", "0", "--dpi", "300", "{items}"}
                                  << true << 2 << bad + "--code-mm: \"0\" is not a width above 0 mm"
                                  << 0 << false;
    QTest::newRow("code width negative")
        << QStringList{"--code-mm=-20", "--dpi", "300", "{items}"} << true << 2
        << bad + "--code-mm: \"-20\" is not a width above 0 mm" << 0 << false;
    QTest::newRow("code width not a number")
        << QStringList{"--code-mm", "wide", "--dpi", "300", "{items}"} << true << 2
        << bad + "--code-mm: \"wide\" is not a number of millimetres" << 0 << false;
    // The figure in the message follows from whole dots per module. 400 mm at 600 dpi are 9448.8
    // dots; over the 45 modules of version 7 that is 209 whole dots, and with the quiet zone of 4
    // modules on each side 53 * 209 = 11077 pixels.
    QTest::newRow("code width past 10000 pixels")
        << QStringList{"--code-mm", "400", "--dpi", "600", "{items}"} << true << 2
        << bad + "--code-mm: 400.0 mm at 600 dpi makes the image 11077 pixels wide" << 0 << false;
    QTest::newRow("code width without dpi")
        << QStringList{"--code-mm", "20", "{items}"} << true << 2
        << bad + "--code-mm 20 needs --dpi D, the printer's dots per inch" << 0 << false;
    // 5 mm at 300 dpi are 59 dots, which leaves 1 for each of 45 modules. The width offered
    // instead comes from the 0.25 mm rule of the next row: at 300 dpi that takes 3 dots a module,
    // 135 dots or 11.43 mm in all, rounded up to 11.5.
    QTest::newRow("code width: modules of 1 dot")
        << QStringList{"--code-mm", "5", "--dpi", "300", "{items}"} << true << 2
        << bad + "--code-mm: version 7 (45 modules) 5.0 mm wide at 300 dpi would have modules "
                 "of 1 dot, fewer than 2; what would fit: a width of at least 11.5 mm"
        << 0 << false;
    // 11.4 mm at 600 dpi are 269.3 dots, just short of 6 for each of 45 modules, so 5 remain. Five
    // dots at 600 dpi are 0.21 mm: enough dots, but too small a module.
    QTest::newRow("code width: modules under 0.25 mm")
        << QStringList{"--code-mm", "11.4", "--dpi", "600", "{items}"} << true << 2
        << bad + "--code-mm: version 7 (45 modules) 11.4 mm wide at 600 dpi would have modules "
                 "of 5 dots (0.21 mm), under 0.25 mm"
        << 0 << false;
    QTest::newRow("quiet zone 17") << QStringList{"--quiet-zone", "17", "{items}"} << true << 2
                                   << bad + "--quiet-zone: \"17\" is not a whole number from 0 "
                                            "to 16"
                                   << 0 << false;
    QTest::newRow("quiet zone -1") << QStringList{"--quiet-zone=-1", "{items}"} << true << 2
                                   << bad + "--quiet-zone: \"-1\"" << 0 << false;
    // A caption size is refused before any work, one clear line.
    const QString points = QStringLiteral("is not a whole number of points from 4 to 72");
    // 3 and 73 stand directly outside the accepted range from 4 to 72. The other values cover
    // zero, words, fractions, a negative number and an empty argument, and each has to be quoted
    // in the message exactly as it was given.
    for (const char* size : {"3", "73", "0", "ten", "10.5", "-8", ""})
        QTest::addRow("caption size \"%s\"", size)
            << QStringList{"--caption", "text", "--caption-size", size, "{items}"} << true << 2
            << bad + "--caption-size: \"" + size + "\" " + points << 0 << false;
    QTest::newRow("caption bogus")
        << QStringList{"--caption", "below", "{items}"} << true << 2
        << bad + "--caption: \"below\" is not none, text or name" << 0 << false;
    // The caption size alone is enough for the refusal, although its value is valid: the option
    // belongs to another kind of run.
    QTest::newRow("caption size with a sheet")
        << QStringList{"--sheet", "s.pdf", "--caption-size", "12", "{items}"} << true << 2
        << bad + "--caption-size belongs to a run that writes images" << 0 << false;
    QTest::newRow("captioned images")
        << QStringList{"--caption", "text", "--caption-size", "8", "{items}"} << true << 0
        << bad + "2 items: 2 saved, 0 failed" << 2 << false;
    // Colours are refused before any work: no colour, a pale one with its grade,
    // transparency where the format has none.
    QTest::newRow("foreground no colour")
        << QStringList{"--foreground", "brandblue", "{items}"} << true << 2
        << bad + "--foreground: \"brandblue\" is not #rrggbb, #rgb or a CSS colour name" << 0
        << false;
    QTest::newRow("background no colour")
        << QStringList{"--background=#12", "{items}"} << true << 2
        << bad + "--background: \"#12\" is not #rrggbb, #rgb or a CSS colour name, or transparent"
        << 0 << false;
    QTest::newRow("pale foreground")
        << QStringList{"--format", "png", "--foreground", "yellow", "{items}"} << true << 2
        << bad + "--foreground: #ffff00 on #ffffff has a symbol contrast of 7 % (grade F), too "
                 "low to be read; at least 40 % (grade C) is needed"
        << 0 << false;
    QTest::newRow("eci unknown")
        << QStringList{"--eci", "latin1", "{items}"} << true << 2
        << bad + "--eci: \"latin1\" is not none or utf8" << 0 << false;
    // JPEG has no transparency, so the background could not be kept. The row names the format
    // itself because the refusal depends on it.
    QTest::newRow("transparent JPEG")
        << QStringList{"--format", "jpeg", "--background", "transparent", "{items}"} << true << 2
        << bad + "--background: transparent needs png or svg" << 0 << false;
    // A resolution alone states it, as ever.
    QTest::newRow("dpi without a code width")
        << QStringList{"--dpi", "300", "{items}"} << true << 0
        << bad + "2 items: 2 saved, 0 failed" << 2 << false;
    QTest::newRow("unknown option") << QStringList{"--colour", "red", "{items}"} << true << 2
                                    << bad + "unknown option \"--colour\"" << 0 << false;
    // The option stands last, so there is no argument left to serve as its value.
    QTest::newRow("missing value") << QStringList{"{items}", "--jobs"} << true << 2
                                   << bad + "--jobs needs a value" << 0 << false;
    QTest::newRow("no folder stored or given")
        << QStringList{"{items}"} << false << 2 << bad + "no output folder" << 0 << false;
    QTest::newRow("missing output folder")
        << QStringList{"--output", "{missing}", "{items}"} << true << 2
        << bad + "the output folder \"{missing}\" does not exist" << 0 << false;
    QTest::newRow("output path is a file")
        << QStringList{"--output", "{file}", "{items}"} << true << 2
        << bad + "the output folder \"{file}\" is not a folder" << 0 << false;
    QTest::newRow("unwritable output folder")
        << QStringList{"--output", "{locked}", "{items}"} << true << 2
        << bad + "the output folder \"{locked}\" is not writable" << 0 << false;
    // The good file comes first and still no image may appear: the missing second file has to be
    // noticed before work on the first one begins.
    QTest::newRow("missing input file") << QStringList{"{items}", "{missing}"} << true << 2
                                        << bad + "File not found: \"{missing}\"" << 0 << false;
    QTest::newRow("input is a folder")
        << QStringList{"{locked}"} << true << 2 << bad + "Cannot read \"{locked}\": it is a folder"
        << 0 << false;
    QTest::newRow("report cannot be written")
        << QStringList{"--report", "{missing}/r.csv", "{items}"} << true << 2
        << bad + "cannot write the report \"{missing}/r.csv\"" << 0 << false;
    // Opening a named pipe for writing waits until someone reads from it. A program that did not
    // refuse the pipe would hang here until the run's time was up.
    QTest::newRow("report is a named pipe")
        << QStringList{"--report", "{fifo}", "{items}"} << true << 2
        << bad + "cannot write the report \"{fifo}\": it is a named pipe, not a file" << 0
        << false;
    // Added only where /proc exists. The folder is there, but the system lets nobody create files
    // in it, not even root, so this needs no change of user, unlike the row with the locked
    // folder.
    if (QFileInfo(QStringLiteral("/proc/self")).isDir())
        QTest::newRow("output folder that makes no files")
            << QStringList{"--output", "/proc", "{items}"} << true << 2
            << bad + "the output folder \"/proc\" does not take new files" << 0 << false;
    // Opening the report empties it: an input given as the report is kept.
    QTest::newRow("report is an input")
        << QStringList{"--report", "{items}", "{items}"} << true << 2
        << bad + "the report \"{items}\" is also an input" << 0 << false;
}

void TestBatchCommand::exitStatuses()
{
    QFETCH(QStringList, arguments);
    QFETCH(bool, folderStored);
    QFETCH(int, status);
    QFETCH(QString, lastLine);
    QFETCH(int, images);
    QFETCH(bool, usage);

    Workspace space;
    if (folderStored)
        space.plant({{QStringLiteral("Text2"), space.out()}});
    // Building this map also writes the files. {missing} stays a path to nothing, and {fifo} and
    // {locked} are created just below.
    const Choices places = {
        {QStringLiteral("{items}"), space.file("items.txt", "one\ntwo\n")},
        {QStringLiteral("{mixed}"), space.file("mixed.txt", "123\nabc\n456\n")},
        {QStringLiteral("{file}"), space.file("plain", "not a folder")},
        {QStringLiteral("{locked}"), space.path("locked")},
        {QStringLiteral("{missing}"), space.path("missing")},
        {QStringLiteral("{fifo}"), space.path("fifo")},
    };
    QCOMPARE(::mkfifo(QFile::encodeName(space.path("fifo")).constData(), 0600), 0);
    QVERIFY(QDir().mkdir(space.path("locked")));
    // Readable and enterable but without a write bit for anyone. The row that gives this folder as
    // an input relies on it being readable: the complaint there has to be that it is a folder.
    QVERIFY(QFile::setPermissions(space.path("locked"), QFile::ReadOwner | QFile::ExeOwner |
                                                            QFile::ReadOther | QFile::ExeOther));
    // Replaces inside the argument, not just whole arguments, so "{missing}/r.csv" becomes a file
    // in a missing folder. The expected message goes through the same replacement, since it quotes
    // the path.
    for (QString& argument : arguments)
        for (auto it = places.cbegin(); it != places.cend(); ++it)
            argument.replace(it.key(), it.value());
    for (auto it = places.cbegin(); it != places.cend(); ++it)
        lastLine.replace(it.key(), it.value());

    // Root may write to any folder: the program then runs as "nobody", for
    // whom the locked folder is what it is for any user. The built program
    // may lie where "nobody" cannot go (a clone under /root), so a copy of it
    // in the workspace runs.
    std::function<void(QProcess&)> asNobody;
    // The comparison uses the row's name as written in exitStatuses_data. A row renamed there
    // without a change here would run as root, who can write to the locked folder.
    if (::geteuid() == 0 && QTest::currentDataTag() == QLatin1String("unwritable output folder")) {
        // A QTemporaryDir is open to its owner only. The other user needs to enter it and the
        // settings folder; permissions are added to those already set, so this process keeps its
        // own access.
        for (const QString& path : {space.root(), space.settings()})
            QVERIFY(QFile::setPermissions(path, QFile::permissions(path) | QFile::ReadOther |
                                                    QFile::ExeOther));
        QVERIFY(QFile::setPermissions(places[QStringLiteral("{items}")],
                                      QFile::ReadOwner | QFile::WriteOwner | QFile::ReadOther));
        const QString program = copyProgramInto(space.path("program"));
        QVERIFY2(!program.isEmpty(), "the program could not be copied");
        space.setProgram(program);
        asNobody = [](QProcess& process) {
            // Runs in the child between fork and exec, where only plain system calls are allowed.
            // The group is changed first, because after setuid the process no longer has the right
            // to change it. 65534 is the usual number of "nobody".
            process.setChildProcessModifier([] {
                if (::setgid(65534) != 0 || ::setuid(65534) != 0)
                    ::_exit(126);
            });
        };
    }

    const Outcome outcome = space.run(arguments, QByteArray(), asNobody);
    // 126 is the status the child modifier uses when the change of user fails, as in a container
    // without that right. The row then says nothing about varnholt-batch and is skipped.
    if (outcome.exitCode == 126)
        QSKIP("cannot run the program as another user");
    QCOMPARE(outcome.exitStatus, QProcess::NormalExit);
    QCOMPARE(outcome.exitCode, status);
    // Output on standard output belongs to the usage alone; each other row demands that it stays
    // empty.
    if (usage) {
        QVERIFY(outcome.out.startsWith("Usage: varnholt-batch [OPTIONS] [FILE...]\n"));
        for (const char* option : {"--output DIR", "--report FILE.csv", "--jobs N", "--quiet",
                                   "--sheet FILE.pdf", "--layout NAME"})
            QVERIFY2(outcome.out.contains(option), option);
        // Every layout --layout takes.
        for (const sheet::LabelLayout& layout : sheet::presetLayouts())
            QVERIFY2(outcome.out.contains(("\n  " + layout.name + u' ').toUtf8()),
                     qPrintable(layout.name));
    } else {
        QVERIFY(outcome.out.isEmpty());
    }
    const QStringList err = outcome.errLines();
    if (status == 2) {
        // One line, naming the fault, and not a single image.
        QCOMPARE(err.size(), 1);
        // Compared by its start, since the rows give only as much of the message as matters to
        // them. The replaced paths are part of it.
        QVERIFY2(err.first().startsWith(lastLine), qPrintable(err.first()));
    } else if (lastLine.isEmpty()) {
        QVERIFY(err.isEmpty());
    } else {
        // The summary is compared whole, so the counts in it are checked along with the number of
        // files below.
        QCOMPARE(err.last(), lastLine);
        // A failed item is the one other line, naming its position.
        QCOMPARE(err.size(), status == 1 ? 2 : 1);
        if (status == 1)
            QVERIFY2(err.first().startsWith(QStringLiteral("varnholt-batch: item 2: ")),
                     qPrintable(err.first()));
    }
    QCOMPARE(entries(space.out()).size(), images);
}

void TestBatchCommand::informationOptions_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QByteArray>("out"); // standard output, or how it starts
    const QByteArray usage = "Usage: varnholt-batch [OPTIONS] [FILE...]\n";
    const QByteArray version = "varnholt-batch " VARNHOLT_VERSION "\n";
    QTest::newRow("--help") << QStringList{"--help"} << usage;
    QTest::newRow("-h") << QStringList{"-h", "{items}"} << usage;
    QTest::newRow("-V") << QStringList{"-V"} << version;
    // --version is the version of the code to draw, which is why it takes 12 here. The program's
    // own version has the separate names -V and --program-version.
    QTest::newRow("--program-version after other options")
        << QStringList{"--version", "12", "--program-version", "{items}"} << version;
    // The version is asked for before the unknown option is reached, so the command succeeds where
    // --bogus alone would be refused.
    QTest::newRow("-V before a bad option") << QStringList{"-V", "--bogus"} << version;
    // The word is matched without regard to case: "avery L7160" finds "Avery L7160". The name is
    // padded to 22 characters, so the sizes of the list stand in one column, as in the next row.
    QTest::newRow("--list-layouts of a product")
        << QStringList{"--list-layouts", "avery L7160"}
        << QByteArray("Avery L7160           A4, 3 × 7 labels of 63.99 × 38.1 mm: Mailing "
                      "labels\n");
    // Part of a name is enough: "a4-3x" picks both built-in layouts with three columns on A4.
    QTest::newRow("--list-layouts=WORD, built-in layouts")
        << QStringList{"--list-layouts=a4-3x"}
        << QByteArray("a4-3x7                A4, 3 × 7 labels of 63.5 × 38.1 mm\n"
                      "a4-3x8                A4, 3 × 8 labels of 63.5 × 33.9 mm\n");
}

// -h and -V answer on standard output with status 0, whatever follows them
// and with nothing stored; no image is made.
void TestBatchCommand::informationOptions()
{
    QFETCH(QStringList, arguments);
    QFETCH(QByteArray, out);
    Workspace space;
    // Replaced even where a row has no {items}; the file is written in any case, and rows without
    // the placeholder simply do not name it.
    arguments.replaceInStrings(QStringLiteral("{items}"), space.file("items.txt", "one\n"));
    const Outcome outcome = space.run(arguments);
    QCOMPARE(outcome.exitStatus, QProcess::NormalExit);
    QCOMPARE(outcome.exitCode, 0);
    QCOMPARE(outcome.err, QByteArray());
    // The usage is long, so just its first line is compared. The version and the layout lists have
    // to match to the last byte, line feed included.
    if (out.startsWith("Usage:"))
        QVERIFY2(outcome.out.startsWith(out), outcome.out.left(200).constData());
    else
        QCOMPARE(outcome.out, out);
    QCOMPARE(entries(space.out()), QStringList());
}

void TestBatchCommand::unreadableSettings_data()
{
    QTest::addColumn<QByteArray>("settings"); // the file's bytes; empty: a folder in its place
    QTest::addColumn<bool>("outputGiven");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("firstLine"); // {ini}: the settings file's path
    QTest::addColumn<int>("images");

    // A NUL byte makes the file damaged; the folder stored before it is not read.
    QByteArray damaged = "[Varnholt]\nText2=/nowhere\n";
    // The NUL is appended as a character of its own because a string literal converted to
    // QByteArray ends at the first NUL, and the byte would be lost.
    damaged += '\0';
    damaged += '\n';
    const QString problem = QStringLiteral("The settings file {ini} is damaged");
    QTest::newRow("damaged, no --output")
        << damaged << false << 2
        << "varnholt-batch: no output folder: the window's stored choices could not be read (" +
               problem + "), so give --output DIR (see varnholt-batch --help)"
        << 0;
    // With a folder on the command line the same damage is merely reported: the warning is the
    // first line and both items are saved.
    QTest::newRow("damaged, --output given")
        << damaged << true << 0
        << "varnholt-batch: the window's stored choices could not all be read (" + problem +
               "); defaults are used"
        << 2;
    // Empty settings stand for a folder at the file's path. The message then gives that reason and
    // does not speak of damage.
    QTest::newRow("a folder in its place, no --output")
        << QByteArray() << false << 2
        << QStringLiteral("varnholt-batch: no output folder: the window's stored choices could "
                          "not be read (Cannot read the settings file {ini}: it is a folder), so "
                          "give --output DIR (see varnholt-batch --help)")
        << 0;
}

// A settings file that cannot be read is named, with its path, whether or
// not the command can do without it; with --output the run goes on from the
// built-in defaults.
void TestBatchCommand::unreadableSettings()
{
    QFETCH(QByteArray, settings);
    QFETCH(bool, outputGiven);
    QFETCH(int, status);
    QFETCH(QString, firstLine);
    QFETCH(int, images);
    Workspace space;
    const QString ini = space.settings() + QStringLiteral("/Ostrevin.ini");
    if (settings.isEmpty())
        QVERIFY(QDir().mkdir(ini));
    else
        writeWhole(ini, settings);
    // The path of the settings file is not known until the workspace exists, so the expected line
    // is completed here.
    firstLine.replace(QStringLiteral("{ini}"), ini);
    QStringList arguments = {space.file("items.txt", "one\ntwo\n")};
    if (outputGiven)
        arguments = QStringList{"--output", space.out()} + arguments;
    const Outcome outcome = space.run(arguments);
    QCOMPARE(outcome.exitStatus, QProcess::NormalExit);
    QCOMPARE(outcome.exitCode, status);
    // value(0) gives an empty text when nothing was printed, so a silent program fails the
    // comparison instead of causing an index error.
    QCOMPARE(outcome.errLines().value(0), firstLine);
    QCOMPARE(entries(space.out()).size(), images);
    // Reading never repairs or sets the file aside.
    QCOMPARE(entries(space.settings()), QStringList{"Ostrevin.ini"});
}

void TestBatchCommand::storedChoicesAreDefaults_data()
{
    // The window's mode and image format as stored; stored besides them:
    // level H, version 5, module size 3, 300 dpi and an output folder.
    QTest::addColumn<QStringList>("storedChoices");
    QTest::addColumn<QStringList>("arguments");
    // The image's options: encoder mode word, version, level, size, format.
    QTest::addColumn<QStringList>("expected");
    QTest::addColumn<int>("dpi");
    QTest::addColumn<bool>("givenFolder");

    // The window stores its own words for the mode, and the encoder has others. The rows therefore
    // pair Alphanumeric with AlphaNumeric, Numeric only with Numeric and Binary/byte with Byte.
    const QStringList alphanumericPng = {"Alphanumeric", "PNG"};
    QTest::newRow("stored, alphanumeric PNG")
        << alphanumericPng << QStringList{} << QStringList{"AlphaNumeric", "5", "H", "3", "PNG"}
        << 300 << false;
    QTest::newRow("stored, numeric JPEG")
        << QStringList{"Numeric only", "JPEG"} << QStringList{}
        << QStringList{"Numeric", "5", "H", "3", "JPEG"} << 300 << false;
    QTest::newRow("stored, byte SVG") << QStringList{"Binary/byte", "SVG"} << QStringList{}
                                      << QStringList{"Byte", "5", "H", "3", "SVG"} << 300 << false;
    QTest::newRow("mode and format given")
        << alphanumericPng << QStringList{"--mode", "numeric", "--format=jpeg"}
        << QStringList{"Numeric", "5", "H", "3", "JPEG"} << 300 << false;
    QTest::newRow("version and level given")
        << alphanumericPng << QStringList{"--version", "9", "--level", "L"}
        << QStringList{"AlphaNumeric", "9", "L", "3", "PNG"} << 300 << false;
    // --dpi 0 is a value like any other and replaces the stored 300. A program that took 0 for
    // "not given" would fall back to the stored resolution and fail here.
    QTest::newRow("size and dpi given")
        << alphanumericPng << QStringList{"--size=6", "--dpi", "0"}
        << QStringList{"AlphaNumeric", "5", "H", "6", "PNG"} << 0 << false;
    QTest::newRow("folder given") << alphanumericPng << QStringList{"--output", "{given}"}
                                  << QStringList{"AlphaNumeric", "5", "H", "3", "PNG"} << 300
                                  << true;
}

// The expected image is made in this process by the library call and compared byte for byte with
// the file the program wrote. A stored choice that was ignored would change the version, level,
// size, format or resolution and so the bytes.
void TestBatchCommand::storedChoicesAreDefaults()
{
    QFETCH(QStringList, storedChoices);
    QFETCH(QStringList, arguments);
    QFETCH(QStringList, expected);
    QFETCH(int, dpi);
    QFETCH(bool, givenFolder);

    Workspace space;
    const QString stored = space.path("stored");
    const QString given = space.path("given");
    // Two folders, so that the test can tell which one the images went to: one has to hold the
    // single image and the other has to stay empty.
    QVERIFY(QDir().mkdir(stored));
    QVERIFY(QDir().mkdir(given));
    // Level, version, module size and resolution are the same in each row. A row's own options
    // have to replace just the values they name and leave these in force.
    space.plant({{QStringLiteral("Combo1"), storedChoices[0]},
                 {QStringLiteral("Combo2"), QStringLiteral("H")},
                 {QStringLiteral("Combo3"), QStringLiteral("5")},
                 {QStringLiteral("Text1"), QStringLiteral("3")},
                 {QStringLiteral("Text2"), stored + u'/'},
                 {QStringLiteral("ImageFormat"), storedChoices[1]},
                 {QStringLiteral("Resolution"), QStringLiteral("300")},
                 {QStringLiteral("CheckReadBack"), QStringLiteral("1")}});
    arguments.replaceInStrings(QStringLiteral("{given}"), given);
    // A text every mode can hold.
    const QString text = QStringLiteral("12345");
    // The file has no line end after its one line, and that line still counts as an item.
    arguments.append(space.file("items.txt", text.toUtf8()));

    const Outcome outcome = space.run(arguments);
    QCOMPARE(outcome.exitCode, 0);

    // Only what the row states is set here; the remaining options keep the defaults of
    // ImageOptions.
    batch::ImageOptions options;
    options.encodingWord = expected[0];
    options.version = expected[1];
    options.correctionLevel = expected[2];
    options.moduleSize = expected[3];
    options.format = formatNamed(expected[4]);
    options.dpi = dpi;
    const batch::ItemImage image = batch::makeItemImage(batch::encoderRequestFor(options), text);
    QVERIFY(image.made());

    const QString name = text + options::fileExtension(options.format);
    QCOMPARE(entries(givenFolder ? given : stored), QStringList{name});
    QVERIFY(entries(givenFolder ? stored : given).isEmpty());
    QVERIFY(readWhole((givenFolder ? given : stored) + u'/' + name) == image.bytes);
}

void TestBatchCommand::reportAndFailedItems_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QStringList>("items");
    QTest::addColumn<int>("failing");
    QTest::addColumn<QString>("reason");

    // Long, with commas and quotes, most of it characters no file name keeps.
    const QString longText =
        QString(600, u'/') + QStringLiteral("long, \"quoted\" text,") + QString(600, u'=');
    // More bytes than a version 40 symbol holds at level H (1,273).
    const QString tooLong = QString(1300, u'x');
    // longText has 600 + 20 + 600 = 1,220 characters, one byte each, and so still fits the 1,273
    // bytes of the largest symbol, while 1,300 do not. The quotes and commas of the other items
    // test the quoting of the report. The failing position counts from 1, so 5 is tooLong, and
    // "after" shows that the run goes on.
    QTest::newRow("too long at version 40, level H")
        << QStringList{"--level", "H", "--version", "40"}
        << QStringList{"plain", "with,comma", "say \"hi\"", longText, tooLong, "after"} << 5
        << "does not fit a version 40 symbol at level H";
    // The failing item stands in second place, with two good ones behind it, so a run that stopped
    // at the first failure would be noticed.
    QTest::newRow("letters in numeric mode")
        << QStringList{"--mode", "numeric"} << QStringList{"123", "12a45", "678", "9012"} << 2
        << "cannot be encoded in";
}

void TestBatchCommand::reportAndFailedItems()
{
    QFETCH(QStringList, arguments);
    QFETCH(QStringList, items);
    QFETCH(int, failing);
    QFETCH(QString, reason);

    Workspace space;
    const QString report = space.path("report.csv");
    arguments << "--output" << space.out() << "--report" << report
              << space.file("items.txt", lines(items));
    const Outcome outcome = space.run(arguments);
    QCOMPARE(outcome.exitStatus, QProcess::NormalExit);
    QCOMPARE(outcome.exitCode, 1);

    const QList<ReportRow> rows = readReport(report);
    // Checked before the loop, which indexes items and rows alike. A failed item has a row of its
    // own, so the numbers are equal although one image is missing.
    QCOMPARE(rows.size(), items.size());
    QStringList saved;
    for (qsizetype i = 0; i < rows.size(); ++i) {
        const ReportRow& row = rows[i];
        QCOMPARE(row.position, i + 1);
        QCOMPARE(row.text, items[i]);
        // Exactly this one row may fail. It names no file, and its reason appears word for word on
        // standard error too, so the two places cannot drift apart.
        if (row.position == failing) {
            QCOMPARE(row.status, QStringLiteral("failed"));
            QVERIFY(row.file.isEmpty());
            QVERIFY2(row.reason.contains(reason), qPrintable(row.reason));
            // The same reason on standard error, with the item's position.
            QVERIFY(outcome.errLines().contains(
                QStringLiteral("varnholt-batch: item %1: %2").arg(failing).arg(row.reason)));
        } else {
            QCOMPARE(row.status, QStringLiteral("saved"));
            QVERIFY(row.reason.isEmpty());
            // The report gives the full path of an image. The folder is checked here, and the bare
            // name is kept for the comparison with the folder's contents.
            QCOMPARE(QFileInfo(row.file).absolutePath(), space.out());
            saved.append(QFileInfo(row.file).fileName());
        }
    }
    // Every item after the failed one was saved too.
    saved.sort();
    // The names were collected in item order and sorted just before, because the folder is listed
    // by name.
    QCOMPARE(entries(space.out()), saved);
    QCOMPARE(saved.size(), items.size() - 1);
    // One line for the failed item and the summary, nothing else.
    QCOMPARE(outcome.errLines().size(), 2);
}

void TestBatchCommand::printSizeAndQuietZone_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<Choices>("choices"); // stored by the window
    QTest::addColumn<int>("side");        // of the PNG image, in pixels
    QTest::addColumn<int>("dotsPerMetre"); // 0: none stated
    QTest::addColumn<QString>("warning");  // on standard error; empty: none

    const QString warning = QStringLiteral("varnholt-batch: warning: ");
    // Version 7 (45 modules): 20 mm at 300 dpi is 5 dots a module.
    QTest::newRow("20 mm at 300 dpi")
        << QStringList{"--code-mm", "20", "--dpi", "300"} << Choices() << 53 * 5 << 11811
        << QString();
    // The same sizes as in the row before, now from the stored choices with an empty command line,
    // so the result has to be the same.
    QTest::newRow("stored by the window")
        << QStringList() << Choices{{"PrintWidthMm", "20"}, {"Resolution", "300"}} << 53 * 5
        << 11811 << QString();
    // --size alone sizes by the module size, whatever print size was stored.
    QTest::newRow("--size over a stored print size")
        << QStringList{"--size", "3"}
        << Choices{{"PrintWidthMm", "20"}, {"Resolution", "300"}} << 53 * 3 << 11811 << QString();
    // "none" switches the stored print size off, and the module size falls back to 4 pixels: 53 *
    // 4 = 212. The stored 300 dpi still apply and are stated in the file.
    QTest::newRow("none over a stored print size")
        << QStringList{"--code-mm", "none"}
        << Choices{{"PrintWidthMm", "20"}, {"Resolution", "300"}} << 53 * 4 << 11811 << QString();
    // 20 mm at 203 dpi are 159.8 dots, 3 whole ones for each of 45 modules. The code is made, with
    // a warning. 203 dpi are 7992 dots a metre.
    QTest::newRow("203 dpi, 3 dots warn")
        << QStringList{"--code-mm", "20", "--dpi", "203"} << Choices() << 53 * 3 << 7992
        << warning + "--code-mm: modules of 3 dots at 203 dpi may print unevenly: printers under "
                     "300 dpi print codes best with modules of 4 dots or more (a larger width)";
    // 472.4 dots over 45 modules give 10 whole ones. No warning is due: the resolution is not
    // under 300 dpi.
    QTest::newRow("600 dpi") << QStringList{"--code-mm", "20", "--dpi", "600"} << Choices()
                             << 53 * 10 << 23622 << QString();
    // The quiet zone counts on both sides: 45 + 2 * 10 = 65 modules, at the default of 4 pixels
    // each. With no resolution given or stored, the file states none.
    QTest::newRow("quiet zone 10") << QStringList{"--quiet-zone", "10"} << Choices()
                                   << 65 * 4 << 0 << QString();
    QTest::newRow("quiet zone 0")
        << QStringList{"--quiet-zone", "0"} << Choices() << 45 * 4 << 0
        << warning + "--quiet-zone: a quiet zone of 0 modules is narrower than the 4 modules many "
                     "readers need; print the code on a light label with room around it";
    // 45 + 2 * 2 = 49 modules of 10 dots. The warning names the option although the quiet zone
    // comes from the stored choices.
    QTest::newRow("quiet zone 2 stored, 600 dpi")
        << QStringList{"--code-mm", "20", "--dpi", "600"} << Choices{{"QuietZone", "2"}}
        << 49 * 10 << 23622
        << warning + "--quiet-zone: a quiet zone of 2 modules is narrower than the 4 modules many "
                     "readers need; print the code on a light label with room around it";
}

// The images are as large as asked, state the resolution, read back, and a
// warning is one line before the run's own.
void TestBatchCommand::printSizeAndQuietZone()
{
    QFETCH(QStringList, arguments);
    QFETCH(Choices, choices);
    QFETCH(int, side);
    QFETCH(int, dotsPerMetre);
    QFETCH(QString, warning);

    Workspace space;
    space.plant(choices);
    // Version 7 and level M hold the symbol at 45 modules, 17 + 4 * 7, on which the widths in the
    // table are built. The row's own arguments follow.
    savesOneItem(space, QStringList{"--version", "7", "--level", "M"} + arguments, warning);
    // The checks inside savesOneItem return from that function only, so the test has to stop here
    // itself before it opens an image that may not exist.
    if (QTest::currentTestFailed())
        return;

    QFile file(space.out() + QStringLiteral("/one.png"));
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray png = file.readAll();
    const QImage image = QImage::fromData(png, "PNG");
    QCOMPARE(image.width(), side);
    QCOMPARE(image.height(), side);
    // pHYs is the PNG chunk that holds the resolution. It is looked for in the raw bytes, because
    // QImage gives some resolution even for a file that states none.
    QCOMPARE(png.contains("pHYs"), dotsPerMetre > 0);
    if (dotsPerMetre > 0)
        QCOMPARE(image.dotsPerMeterX(), dotsPerMetre);
    QCOMPARE(verify::readBackBytes(png, verify::ImageFormat::Png, "one").outcome,
             verify::ReadBack::Outcome::Match);
}

void TestBatchCommand::colours_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<Choices>("choices"); // stored by the window
    QTest::addColumn<QString>("warning"); // on standard error; empty: none
    QTest::addColumn<QString>("note");    // the report's reason for the saved item
    QTest::addColumn<QString>("corner");  // the image's first pixel, #AARRGGBB

    const QString warning = QStringLiteral("varnholt-batch: warning: --foreground: ");
    QTest::newRow("brand colours") << QStringList{"--foreground", "navy", "--background", "ivory"}
                                   << Choices() << QString() << QString() << "#fffffff0";
    QTest::newRow("stored by the window")
        << QStringList() << Choices{{"Foreground", "#000080"}, {"Background", "transparent"}}
        << QString() << QString() << "#00ffffff";
    // The background alone is given. The stored foreground stays in force while the transparent
    // background is replaced, which the opaque white corner shows.
    QTest::newRow("given over the stored ones")
        << QStringList{"--background", "white"}
        << Choices{{"Foreground", "#000080"}, {"Background", "transparent"}} << QString()
        << QString() << "#ffffffff";
    // Asked for the clean check only: at level 1 this gray does not read (stressLevels).
    QTest::newRow("grade B warns")
        << QStringList{"--foreground", "#999", "--stress", "0"} << Choices()
        << warning + "#999999 on #ffffff has a symbol contrast of 68 % (grade B); some readers "
                     "need 70 % (grade A)"
        << QString() << "#ffffffff";
    // The code is saved although it is reversed. The run says so twice: as a warning before it
    // starts and, once the code has read back, as a note in the item's row.
    QTest::newRow("reversed warns and reads reversed")
        << QStringList{"--foreground", "white", "--background", "#202060"} << Choices()
        << warning + "#ffffff on #202060 is reversed (light modules on a dark background), "
                     "which many readers do not read"
        << "read back reversed (light modules on a dark background), as only readers that try "
           "reversed codes read it"
        << "#ff202060";
}

// Coloured codes are saved in their colours and read back; the warning is one
// line before the run's own, and the report says when a code read reversed.
void TestBatchCommand::colours()
{
    QFETCH(QStringList, arguments);
    QFETCH(Choices, choices);
    QFETCH(QString, warning);
    QFETCH(QString, note);
    QFETCH(QString, corner);

    Workspace space;
    space.plant(choices);
    const QString report = space.path("report.csv");
    // The report option goes in with the row's arguments, since savesOneItem itself writes no
    // report.
    savesOneItem(space, QStringList{"--report", report} + arguments, warning);
    if (QTest::currentTestFailed())
        return;
    const QList<ReportRow> rows = readReport(report);
    QCOMPARE(rows.size(), 1);
    // The reason column is normally empty for a saved item. Here it carries the note on a reversed
    // code, so it must not be taken for a sign of failure.
    QCOMPARE(rows.first().reason, note);

    QImage image(space.out() + QStringLiteral("/one.png"));
    QVERIFY(!image.isNull());
    // The first pixel lies in the quiet zone and so shows the background. The name starts with the
    // alpha value: ivory is #fffffff0, and a transparent background is seen by its leading 00.
    QCOMPARE(image.pixelColor(0, 0).name(QColor::HexArgb), corner);
}

void TestBatchCommand::stressLevels_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<Choices>("choices"); // stored by the window
    QTest::addColumn<QString>("refused"); // the reason; empty: saved
    QTest::addColumn<QString>("margin");  // in the report

    const QString pale = QStringLiteral("#999999"); // 68 % symbol contrast, grade B
    const QString level1 = QStringLiteral("String one was encoded, but it does not read under "
                                          "print damage at stress level 1 (blurred 0.4 module, "
                                          "contrast halved). It was not saved.");
    const QString level2 = QStringLiteral("String one was encoded, but it does not read under "
                                          "print damage at stress level 2 (blurred 0.42 module, "
                                          "contrast halved, 2 % of modules speckled). It was not "
                                          "saved.");
    // The margin is the highest level the code was read at, and not the level asked for: the next
    // row asks for none and also reports 2. A refused code has a margin below the level demanded
    // of it, such as 1 for navy at level 2.
    QTest::newRow("sharp code at level 2")
        << QStringList{"--stress", "2"} << Choices() << QString() << "2";
    QTest::newRow("sharp code, default") << QStringList() << Choices() << QString() << "2";
    QTest::newRow("pale code refused by default")
        << QStringList{"--foreground", pale} << Choices() << level1 << "0";
    QTest::newRow("pale code, --stress 0")
        << QStringList{"--foreground", pale, "--stress", "0"} << Choices() << QString() << "0";
    QTest::newRow("pale code, stored level 0")
        << QStringList{"--foreground", pale} << Choices{{"StressLevel", "0"}} << QString() << "0";
    QTest::newRow("navy at level 2 refused")
        << QStringList{"--foreground", "navy", "--stress", "2"} << Choices() << level2 << "1";
    QTest::newRow("navy, stored level 2")
        << QStringList{"--foreground", "navy"} << Choices{{"StressLevel", "2"}} << level2 << "1";
    // "default" is a value of its own that sets the stored level 2 aside. Navy reads at level 1
    // and is then saved, where the row before refused it.
    QTest::newRow("navy, --stress default over a stored level")
        << QStringList{"--foreground", "navy", "--stress", "default"}
        << Choices{{"StressLevel", "2"}} << QString() << "1";
    // Without the check nothing was read, so the margin is empty. That differs from 0, which means
    // that the code was read clean and at no higher level.
    QTest::newRow("no check, no margin")
        << QStringList{"--foreground", pale, "--no-verify"} << Choices() << QString() << "";
}

// Codes are read under print damage at the level asked for, styled codes at level 1
// by default; a refused code's reason names the level, and the report gives each code's
// margin.
void TestBatchCommand::stressLevels()
{
    QFETCH(QStringList, arguments);
    QFETCH(Choices, choices);
    QFETCH(QString, refused);
    QFETCH(QString, margin);

    Workspace space;
    space.plant(choices);
    const QString report = space.path("report.csv");
    // The program is run directly and not through savesOneItem, which demands a saved image and a
    // summary without failures.
    const Outcome outcome =
        space.run(QStringList{"--output", space.out(), "--format", "png", "--report", report} +
                  arguments + QStringList{space.file("items.txt", "one\n")});
    QCOMPARE(outcome.exitCode, refused.isEmpty() ? 0 : 1);
    const QList<ReportRow> rows = readReport(report);
    QCOMPARE(rows.size(), 1);
    QCOMPARE(rows.first().status, refused.isEmpty() ? QStringLiteral("saved")
                                                    : QStringLiteral("failed"));
    QCOMPARE(rows.first().reason, refused);
    // The comparisons above leave the test by themselves when they fail. This stops it as well
    // when a helper, run or readReport, has marked it as failed and returned.
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(rows.first().margin, margin);
    // A refused code must not be left in the folder, not even as an image for inspection.
    QCOMPARE(QFileInfo::exists(space.out() + QStringLiteral("/one.png")), refused.isEmpty());
    if (!refused.isEmpty())
        QVERIFY(outcome.errLines().contains(QStringLiteral("varnholt-batch: item 1: ") + refused));
}

void TestBatchCommand::sameFilesAsWindow_data()
{
    // Rows in colours ask for the clean check only (StressLevel 0): some of their small
    // codes do not read at stress level 1, and these rows hold the two runs' files
    // alike; stressLevels covers the refusals.
    QTest::addColumn<Choices>("choices");
    QTest::newRow("JPEG") << Choices{{"Combo1", "Binary/byte"}, {"Combo2", "M"},
                                     {"Combo3", "7"},           {"Text1", "4"},
                                     {"ImageFormat", "JPEG"},   {"CheckReadBack", "1"}};
    // The resolution is stated in the PNG, so it has to be stored identically for both runs or the
    // bytes would differ.
    QTest::newRow("PNG at 300 dpi") << Choices{
        {"Combo1", "Binary/byte"}, {"Combo2", "H"},       {"Combo3", "3"},       {"Text1", "2"},
        {"ImageFormat", "PNG"},    {"Resolution", "300"}, {"CheckReadBack", "1"}};
    // The check is off here, which covers the path in which neither run reads its codes back.
    QTest::newRow("SVG") << Choices{
        {"Combo1", "Binary/byte"}, {"Combo2", "L"},      {"Combo3", "2"},       {"Text1", "5"},
        {"ImageFormat", "SVG"},    {"Resolution", "96"}, {"CheckReadBack", "0"}};
    // Sized by the print size (each item's own version), with other quiet zones.
    QTest::newRow("PNG 20 mm at 300 dpi, quiet zone 2")
        << Choices{{"Combo1", "Binary/byte"}, {"Combo2", "M"},          {"Combo3", "2"},
                   {"Text1", "4"},            {"ImageFormat", "PNG"},   {"Resolution", "300"},
                   {"PrintWidthMm", "20"},    {"QuietZone", "2"},       {"CheckReadBack", "1"}};
    // The print width is divided by each item's own symbol. 25.5 mm at 203 dpi are 203.8 dots: a
    // version 2 item with 25 modules gets 8 dots a module, a longer item in a larger version gets
    // fewer.
    QTest::newRow("JPEG 25.5 mm at 203 dpi, quiet zone 10")
        << Choices{{"Combo1", "Binary/byte"}, {"Combo2", "Q"},          {"Combo3", "2"},
                   {"Text1", "9"},            {"ImageFormat", "JPEG"},  {"Resolution", "203"},
                   {"PrintWidthMm", "25.5"},  {"QuietZone", "10"},      {"CheckReadBack", "1"}};
    QTest::newRow("SVG 30 mm at 600 dpi, no quiet zone")
        << Choices{{"Combo1", "Binary/byte"}, {"Combo2", "H"},          {"Combo3", "3"},
                   {"Text1", "2"},            {"ImageFormat", "SVG"},   {"Resolution", "600"},
                   {"PrintWidthMm", "30"},    {"QuietZone", "0"},       {"CheckReadBack", "1"}};
    // Colours chosen in the window reach QRCode as foreground= and background=.
    QTest::newRow("JPEG in brand colours")
        << Choices{{"Combo1", "Binary/byte"}, {"Combo2", "M"},
                   {"Combo3", "2"},           {"Text1", "3"},
                   {"ImageFormat", "JPEG"},   {"Foreground", "#003366"},
                   {"Background", "#fff5e1"}, {"CheckReadBack", "1"},
                   {"StressLevel", "0"}};
    QTest::newRow("PNG transparent") << Choices{{"Combo1", "Binary/byte"},
                                                {"Combo2", "Q"},
                                                {"Combo3", "2"},
                                                {"Text1", "3"},
                                                {"ImageFormat", "PNG"},
                                                {"Foreground", "#006400"},
                                                {"Background", "transparent"},
                                                {"CheckReadBack", "1"},
                                                {"StressLevel", "0"}};
    // Texts that are not plain ASCII marked as UTF-8: QRCode's eci= and the library agree.
    QTest::newRow("PNG marked UTF-8") << Choices{{"Combo1", "Binary/byte"}, {"Combo2", "M"},
                                                 {"Combo3", "2"},           {"Text1", "3"},
                                                 {"ImageFormat", "PNG"},    {"Eci", "utf8"},
                                                 {"CheckReadBack", "1"}};
    QTest::newRow("JPEG marked UTF-8, level Q")
        << Choices{{"Combo1", "Binary/byte"}, {"Combo2", "Q"},         {"Combo3", "2"},
                   {"Text1", "3"},            {"ImageFormat", "JPEG"}, {"Eci", "utf8"},
                   {"CheckReadBack", "1"}};
    QTest::newRow("SVG reversed") << Choices{{"Combo1", "Binary/byte"}, {"Combo2", "M"},
                                             {"Combo3", "2"},           {"Text1", "3"},
                                             {"ImageFormat", "SVG"},    {"Foreground", "#ffffff"},
                                             {"Background", "#202060"}, {"CheckReadBack", "1"}};
}

// Both runs get the same choices and the same items, so a difference between the folders comes
// from the two programs. The window takes the items directly, the command reads them from a file.
void TestBatchCommand::sameFilesAsWindow()
{
    QFETCH(Choices, choices);
    const QStringList items = namingTexts();

    WindowRun window(choices, items);
    // One message for the item too long to encode, then the end.
    const QStringList messages = window.env.platform.texts(Kind::Message);
    // More messages would mean that another item failed as well; the exit code and the number of
    // files below count on a single failure.
    QCOMPARE(messages.size(), 2);
    QCOMPARE(messages.last(), QStringLiteral("Done."));
    QVERIFY(window.env.reports().isEmpty());
    const QString extension = options::fileExtension(formatNamed(choices["ImageFormat"]));
    // The failed item takes no name: the next "ab" is the fourth.
    QVERIFY(entries(window.out.path()).contains(QStringLiteral("ab (4)") + extension));

    Workspace space;
    space.plant(choices);
    // The row's choices hold no output folder, and WindowRun added its own to a copy, so the
    // folder has to be given here.
    const Outcome outcome =
        space.run({"--output", space.out(), space.file("items.txt", lines(items))});
    // The same item fails here, hence status 1 although the folders agree.
    QCOMPARE(outcome.exitCode, 1);
    QCOMPARE(entries(space.out()).size(), 10);
    compareFolders(window.out.path(), space.out());
}

void TestBatchCommand::captionedFilesAsWindow_data()
{
    // Rows in colours ask for the clean check only, as in sameFilesAsWindow.
    QTest::addColumn<Choices>("choices");
    QTest::newRow("JPEG, text") << Choices{
        {"Combo1", "Binary/byte"}, {"Combo2", "M"},           {"Combo3", "7"},
        {"Text1", "4"},            {"ImageFormat", "JPEG"},   {"ImageCaption", "text"},
        {"CheckReadBack", "1"}};
    // 12 points at 300 dpi are 50 pixels of letter height. This row puts the file name under the
    // code instead of the text.
    QTest::newRow("PNG, file name, 12 pt at 300 dpi") << Choices{
        {"Combo1", "Binary/byte"}, {"Combo2", "M"},           {"Combo3", "5"},
        {"Text1", "8"},            {"ImageFormat", "PNG"},    {"Resolution", "300"},
        {"ImageCaption", "name"},  {"ImageCaptionSize", "12"}, {"CheckReadBack", "1"}};
    // The caption follows the measured width of the code: 20 mm at 600 dpi are 472.4 dots, 14
    // whole ones for each of the 33 modules of version 4.
    QTest::newRow("SVG, text, 20 mm at 600 dpi, quiet zone 2") << Choices{
        {"Combo1", "Binary/byte"}, {"Combo2", "L"},           {"Combo3", "4"},
        {"Text1", "2"},            {"ImageFormat", "SVG"},    {"Resolution", "600"},
        {"PrintWidthMm", "20"},    {"QuietZone", "2"},         {"ImageCaption", "text"},
        {"ImageCaptionSize", "6"}, {"CheckReadBack", "1"}};
    QTest::newRow("PNG, text, 30 mm at 203 dpi") << Choices{
        {"Combo1", "Binary/byte"}, {"Combo2", "Q"},           {"Combo3", "4"},
        {"Text1", "3"},            {"ImageFormat", "PNG"},    {"Resolution", "203"},
        {"PrintWidthMm", "30"},    {"ImageCaption", "text"},  {"ImageCaptionSize", "9"},
        {"CheckReadBack", "1"}};
    // A caption in colours: the foreground's ink on the background, mixed at
    // the letters' edges.
    QTest::newRow("PNG, text, navy on cream") << Choices{
        {"Combo1", "Binary/byte"}, {"Combo2", "M"},           {"Combo3", "5"},
        {"Text1", "4"},            {"ImageFormat", "PNG"},    {"ImageCaption", "text"},
        {"Foreground", "#003366"}, {"Background", "#fff5e1"}, {"CheckReadBack", "1"},
        {"StressLevel", "0"}};
    QTest::newRow("PNG, file name, transparent, 300 dpi") << Choices{
        {"Combo1", "Binary/byte"},  {"Combo2", "Q"},              {"Combo3", "5"},
        {"Text1", "6"},             {"ImageFormat", "PNG"},       {"Resolution", "300"},
        {"ImageCaption", "name"},   {"Foreground", "#006400"},    {"Background", "transparent"},
        {"CheckReadBack", "1"},     {"StressLevel", "0"}};
    QTest::newRow("SVG, text, white on indigo") << Choices{
        {"Combo1", "Binary/byte"}, {"Combo2", "M"},           {"Combo3", "4"},
        {"Text1", "3"},            {"ImageFormat", "SVG"},    {"ImageCaption", "text"},
        {"Foreground", "#ffffff"}, {"Background", "#202060"}, {"CheckReadBack", "1"}};
    QTest::newRow("JPEG, text, maroon on ivory") << Choices{
        {"Combo1", "Binary/byte"}, {"Combo2", "M"},           {"Combo3", "5"},
        {"Text1", "4"},            {"ImageFormat", "JPEG"},   {"ImageCaption", "text"},
        {"Foreground", "maroon"},  {"Background", "ivory"},   {"CheckReadBack", "1"},
        {"StressLevel", "0"}};
}

// The window's run, where the encoder program draws each caption from the
// band laid out by the window, writes the very bytes varnholt-batch makes in
// process: in every script, wrapped and shortened.
void TestBatchCommand::captionedFilesAsWindow()
{
    QFETCH(Choices, choices);
    // Among the scripts are two written from right to left, emoji joined from several characters
    // and letters with combining accents. One item holds quotes, &, angle brackets and a
    // backslash, which need care in SVG and in file names. The last consists of slashes, which
    // cannot stand in a file name, while its caption still has to be drawn.
    const QStringList items = {QStringLiteral("Lot 4711"),
                               QStringLiteral("مرحبا بالعالم"),
                               QStringLiteral("שלום עולם"),
                               QStringLiteral("你好世界，北京"),
                               QStringLiteral("ready 🙂👍🏽 👨‍👩‍👧"),
                               QStringLiteral("e\u0301te\u0301 Zu\u0308rich"),
                               QStringLiteral("a=b say \"hi\" & <tag> C:\\dir"),
                               QStringLiteral("a caption much longer than the code is wide, so "
                                              "that it wraps to a second line and is shortened "
                                              "there with an ellipsis at its end"),
                               QStringLiteral("///")};

    WindowRun window(choices, items);
    // "Done." alone means that no item failed in the window, so the command has to end with 0 and
    // write as many files as there are items.
    QCOMPARE(window.env.platform.texts(Kind::Message), QStringList{QStringLiteral("Done.")});
    QVERIFY(window.env.reports().isEmpty());

    Workspace space;
    space.plant(choices);
    const Outcome outcome =
        space.run({"--output", space.out(), space.file("items.txt", lines(items))});
    QCOMPARE(outcome.exitCode, 0);
    QCOMPARE(entries(space.out()).size(), items.size());
    compareFolders(window.out.path(), space.out());

    // Each image is taller than wide by its caption, which SVG holds as text.
    const options::ImageFormat format = formatNamed(choices["ImageFormat"]);
    const QString first = space.out() + QStringLiteral("/Lot 4711") + options::fileExtension(format);
    const QByteArray bytes = readWhole(first);
    // Rows without a stored foreground are black on white. Those with one take different expected
    // values below.
    const bool coloured = choices.contains(QStringLiteral("Foreground"));
    if (format == options::ImageFormat::Svg) {
        QVERIFY(bytes.contains(">Lot 4711</text>"));
        // The text is filled with the foreground, like the modules.
        const QByteArray fill = coloured ? QByteArray("#fff") : QByteArray("#000");
        // The expected colour is the short form #fff, because the one coloured SVG row has the
        // foreground #ffffff. A row with another SVG foreground needs a value of its own here.
        QVERIFY(bytes.contains("text-anchor=\"middle\" fill=\"" + fill + "\">"));
        QVERIFY(bytes.contains("<path fill=\"" + fill + "\""));
    } else {
        const QImage image = QImage::fromData(bytes);
        QVERIFY2(image.height() > image.width(), qPrintable(first));
        // A coloured PNG keeps a palette: 16 steps from the foreground to the background.
        if (coloured && format == options::ImageFormat::Png) {
            // Checked in the decoded image: entry 0 of the palette is the pure foreground and
            // entry 15 the pure background. The foreground is compared as #rrggbb in lower case,
            // so a PNG row has to spell its colour that way.
            QCOMPARE(image.format(), QImage::Format_Indexed8);
            QCOMPARE(image.colorCount(), 16);
            QCOMPARE(QColor::fromRgba(image.color(0)).name(), choices["Foreground"]);
            const bool transparent = choices["Background"] == QStringLiteral("transparent");
            QCOMPARE(qAlpha(image.color(15)), transparent ? 0 : 255);
            // With a transparent background the opacity falls from 255 at entry 0 to 0 at entry 15
            // in steps of 17. Entry 7 is therefore at 8 * 17 = 136. On a solid background each
            // entry stays opaque.
            QCOMPARE(qAlpha(image.color(7)), transparent ? 8 * 17 : 255);
        }
    }
}

void TestBatchCommand::captionsRender_data()
{
    QTest::addColumn<QString>("format");
    QTest::addColumn<QString>("text");
    // Two rows for each script, named after it, so a failure tells both the script and the format.
    // A script added to the shared list is tested here without further changes.
    for (const auto& [script, text] : caption_scripts::kCaptionScripts) {
        QTest::addRow("PNG, %s", script) << "png" << text;
        QTest::addRow("SVG, %s", script) << "svg" << text;
    }
}

// A caption in each script is drawn under the code as the same text drawn
// plainly would be (its ink's width and place, not its exact pixels), SVG
// as drawn by rsvg-convert; and the code still reads back.
void TestBatchCommand::captionsRender()
{
    QFETCH(QString, format);
    QFETCH(QString, text);
    Workspace space;
    const Outcome outcome = space.run(
        {"--output", space.out(), "--format", format, "--version", "4", "--size", "14", "--dpi",
         "300", "--caption", "text", "--caption-size", "12", "--verify",
         space.file("items.txt", lines({text}))});
    QCOMPARE(outcome.exitCode, 0);
    // The file is looked for under the item's text unchanged, so the texts of the scripts must not
    // hold characters that a file name would lose.
    const QString path = space.out() + u'/' + text + u'.' + format;
    QImage image;
    if (format == QLatin1String("svg")) {
        const QByteArray svg = readWhole(path);
        QVERIFY(svg.contains(QStringLiteral(">%1</text>").arg(text).toUtf8()));
        QCOMPARE(verify::readBackBytes(svg, verify::ImageFormat::Svg, text.toUtf8()).outcome,
                 verify::ReadBack::Outcome::Match);
        QProcess rsvg;
        // An outside renderer draws the SVG, which shows that the file works beyond this program.
        // It is drawn at the 300 dpi the image was made for, so that its millimetres come out as
        // the same pixels as in the PNG, and on white, against which the ink is measured.
        rsvg.start(QStringLiteral("rsvg-convert"),
                   {"--dpi-x", "300", "--dpi-y", "300", "--background-color", "white", path});
        // waitForFinished is also false when the renderer could not be started, so a missing tool
        // fails here with its package named.
        QVERIFY2(rsvg.waitForFinished(kRunBound) && rsvg.exitCode() == 0,
                 "rsvg-convert (librsvg2-bin) drew no picture");
        image = QImage::fromData(rsvg.readAllStandardOutput(), "PNG");
    } else {
        image = QImage(path);
    }
    QVERIFY(!image.isNull());
    // Version 4 (33 modules) at 14 pixels and the quiet zone: 574 pixels square
    // (librsvg may round the SVG's millimetres a pixel either way).
    constexpr int kSide = 574;
    // 33 modules and 2 * 4 of quiet zone make 41, and 41 * 14 = 574. The tolerance of one pixel is
    // there for the rendered SVG.
    QVERIFY2(std::abs(image.width() - kSide) <= 1, qPrintable(QString::number(image.width())));
    // A caption of 50 pixel letters needs room below the code; without a caption the image would
    // be square and fail here.
    QVERIFY2(image.height() > kSide + 40, qPrintable(QString::number(image.height())));
    // What is drawn at all: an emoji is mostly light colours.
    constexpr int kDrawn = 230;
    QRect ink;
    // Starts one row below the code, so that no module is taken for ink. Each dark pixel widens
    // the rectangle, which ends as the box around the whole caption.
    for (int y = kSide + 1; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qGray(image.pixel(x, y)) < kDrawn)
                ink |= QRect(x, y, 1, 1);
    // The same text drawn plainly at 12 pt at 300 dpi: 50 pixels.
    QFont font(QStringLiteral("Liberation Sans"));
    // 12 points are a sixth of an inch, and 300 / 6 = 50 pixels.
    font.setPixelSize(50);
    QImage plain(1200, 200, QImage::Format_RGB32);
    plain.fill(Qt::white);
    {
        // The painter has its own block so that it is finished with the image before the pixels
        // are read below.
        QPainter painter(&plain);
        painter.setFont(font);
        painter.setPen(Qt::black);
        // The point is the start of the base line, placed well inside the picture so that no part
        // of a letter is cut off above or to the left.
        painter.drawText(QPointF(100, 100), text);
    }
    QRect reference;
    for (int y = 0; y < plain.height(); ++y)
        for (int x = 0; x < plain.width(); ++x)
            if (qGray(plain.pixel(x, y)) < kDrawn)
                reference |= QRect(x, y, 1, 1);
    QVERIFY(!ink.isEmpty());
    // librsvg draws colour emoji as empty boxes (cairo takes no colour bitmap
    // glyphs): the text is there, but no drawing of it to compare with.
    if (format == QLatin1String("svg") && text.contains(QStringLiteral("🙂")))
        return;
    // The middle of the caption has to lie within 25 pixels of the middle of the code, which is at
    // 287.
    QVERIFY2(std::abs(ink.center().x() - kSide / 2) <= 25,
             qPrintable(QString::number(ink.center().x())));
    // Widths and heights may differ by a good part, since fonts and renderers do not agree to the
    // pixel. Missing glyphs, a wrong size or a text drawn twice fall outside these bounds.
    QVERIFY2(ink.width() >= reference.width() * 0.75 && ink.width() <= reference.width() * 1.33,
             qPrintable(QStringLiteral("%1 against %2").arg(ink.width()).arg(reference.width())));
    QVERIFY2(ink.height() >= reference.height() * 0.6 && ink.height() <= reference.height() * 1.6,
             qPrintable(QStringLiteral("%1 against %2").arg(ink.height()).arg(reference.height())));
    // The SVG was already read back above from its own bytes.
    if (format == QLatin1String("png"))
        QCOMPARE(verify::readBack(path, verify::ImageFormat::Png, text.toUtf8()).outcome,
                 verify::ReadBack::Outcome::Match);
}

// A caption that does not fit even shortened fails its item with the
// reason; the run goes on with the next one, whose larger code takes it.
void TestBatchCommand::captionThatDoesNotFit()
{
    // The two widths come from the version alone: 21 modules at 8 pixels are 168, 41 are 328. The
    // first item stays in version 1, while a hundred letters need version 6 at level M, which is
    // how one command gives codes of different sizes.
    Workspace space;
    const QString report = space.path(QStringLiteral("report.csv"));
    // 72 pt at 96 dpi is 96 pixels: no letter fits a code of version 1 at
    // 8 pixels (168), "W…" fits one of version 6 (328).
    const Outcome outcome = space.run(
        {"--output", space.out(), "--format", "png", "--version", "1", "--level", "M", "--size",
         "8", "--caption", "text", "--caption-size", "72", "--report", report,
         space.file("items.txt", lines({QStringLiteral("WWWWWW"), QString(100, u'W')}))});
    QCOMPARE(outcome.exitCode, 1);
    QCOMPARE(outcome.errLines().first(),
             QStringLiteral("varnholt-batch: item 1: The caption does not fit under the code even "
                            "shortened: the code is 168 pixels wide, narrower than one character "
                            "of 72-point text. Choose a smaller caption size or a larger code."));
    QCOMPARE(outcome.errLines().last(), QStringLiteral("varnholt-batch: 2 items: 1 saved, 1 failed"));
    // No image of the first item may exist, not even one without its caption.
    QCOMPARE(entries(space.out()), QStringList{QString(100, u'W') + QStringLiteral(".png")});
    const QList<ReportRow> rows = readReport(report);
    QCOMPARE(rows.size(), 2);
    QVERIFY(rows[0].file.isEmpty());
    QVERIFY(rows[0].reason.startsWith(QStringLiteral("The caption does not fit")));
}

void TestBatchCommand::jobsDoNotChangeFiles()
{
    // Three hundred items, many of them sharing a file name.
    QStringList items;
    // Five groups of sixty. For number 7 the first four give name7, na=me7, name7# and name7
    // again; the last gives // for odd numbers and a leading slash, as in /name8, for even ones.
    // Different texts so end up competing for the same file name.
    for (int i = 0; i < 300; ++i) {
        const QString base = QStringLiteral("name%1").arg(i % 60);
        switch (i / 60) {
        case 0:
        case 3:
            items.append(base);
            break;
        case 1:
            // Puts the sign behind the second letter: name7 becomes na=me7.
            items.append(base.left(2) + u'=' + base.mid(2));
            break;
        case 2:
            items.append(base + u'#');
            break;
        default:
            items.append(i % 2 ? QStringLiteral("//") : u'/' + base);
            break;
        }
    }
    Workspace space;
    const QString list = space.file("items.txt", lines(items));
    QMap<QString, QList<ReportRow>> reports;
    // Both runs get the same list, first with one job and then with four. Names such as "name7
    // (2)" have to be given out in item order, whichever job finishes first.
    for (const char* jobs : {"1", "4"}) {
        const QString folder = space.path(QStringLiteral("jobs") + QLatin1String(jobs));
        QVERIFY(QDir().mkdir(folder));
        // The report lies beside the folder and not in it, so the comparison of the folders sees
        // images only.
        const QString report = folder + QStringLiteral(".csv");
        const Outcome outcome = space.run(
            {"--jobs", jobs, "--format", "png", "--output", folder, "--report", report, list});
        QCOMPARE(outcome.exitCode, 0);
        reports.insert(QLatin1String(jobs), readReport(report));
    }
    const QString one = space.path("jobs1");
    const QString four = space.path("jobs4");
    compareFolders(one, four);
    if (QTest::currentTestFailed())
        return;
    // Proves that names did collide. Were each name used once, the comparison above would pass
    // without testing anything.
    QVERIFY(entries(one).contains(QStringLiteral("name7 (3).png")));
    // Item by item, the same file.
    QCOMPARE(reports["1"].size(), items.size());
    QCOMPARE(reports["4"].size(), items.size());
    for (qsizetype i = 0; i < items.size(); ++i) {
        // The folders may agree while two items have swapped files, so the reports are compared
        // item by item. Bare names are used because the folders differ.
        QCOMPARE(reports["4"][i].text, items[i]);
        QCOMPARE(QFileInfo(reports["4"][i].file).fileName(),
                 QFileInfo(reports["1"][i].file).fileName());
    }
}

void TestBatchCommand::itemsFromStandardInput_data()
{
    QTest::addColumn<QByteArray>("bytes");
    // "stdin": on standard input, no file named; "dash": standard input as
    // "-"; "between": "-" between two files; "file": the bytes as a file.
    QTest::addColumn<QString>("how");

    // The line ends are mixed on purpose: CRLF, LF, a lone CR, an empty line and a last line
    // without an end. U+010A and U+0A0A contain the byte 0A in UTF-16, so a reader that split the
    // bytes before decoding them would cut these characters apart.
    const QString text = QStringLiteral("caf\u00E9\r\n\u20AC 5\n\n\"quoted\", text\r") +
                         QStringLiteral("smile \U0001F642\r\n\u010A\u0A0A\nlast");
    // These bytes are not valid UTF-8, so the encoding has to be recognised. The literal is
    // divided before the e because that letter is a hexadecimal digit and would become part of the
    // escape in front of it.
    const QByteArray windows1252("Gr\xFC\xDF"
                                 "e\r\n\x80 5\r\ncaf\xE9\r\n\x93quoted\x94, too");
    QTest::newRow("UTF-8, standard input") << text.toUtf8() << "stdin";
    QTest::newRow("UTF-8, -") << text.toUtf8() << "dash";
    QTest::newRow("UTF-8, - between files") << text.toUtf8() << "between";
    QTest::newRow("UTF-16 LE with mark, standard input")
        << utf16WithMark(QStringConverter::Utf16LE, text) << "stdin";
    QTest::newRow("UTF-16 BE with mark, -")
        << utf16WithMark(QStringConverter::Utf16BE, text) << "dash";
    QTest::newRow("UTF-16 LE with mark, file")
        << utf16WithMark(QStringConverter::Utf16LE, text) << "file";
    QTest::newRow("Windows-1252, file") << windows1252 << "file";
    QTest::newRow("Windows-1252, standard input") << windows1252 << "stdin";
    // A pipe named as a file is read like standard input.
    QTest::newRow("UTF-8, /dev/stdin on a pipe") << text.toUtf8() << "devstdin";
    QTest::newRow("Windows-1252, a named pipe") << windows1252 << "fifo";
}

void TestBatchCommand::itemsFromStandardInput()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, how);

    Workspace space;
    const QString input = space.file("input.txt", bytes);
    // A second file in UTF-8 with an accent, to be read in front of standard input: each input
    // keeps its own decoding.
    const QString before = space.file("before.txt", "before \xC3\xA9\n");
    const QString after = space.file("after.txt", "after");
    // What the window loads for comparison. It always gets files, since the bytes sent through
    // standard input or a pipe are the same as those of input.txt.
    QStringList windowFiles = {input};
    QStringList arguments = {"--output", space.out(), "--report", space.path("report.csv")};
    if (how == QLatin1String("dash")) {
        arguments << "-";
    } else if (how == QLatin1String("between")) {
        arguments << before << "-" << after;
        windowFiles = {before, input, after};
    } else if (how == QLatin1String("file")) {
        arguments << input;
    } else if (how == QLatin1String("devstdin")) {
        arguments << "/dev/stdin";
    }
    // Opening a named pipe for writing waits for a reader. In this thread it would wait for a
    // program that has not been started yet, so the writing needs a thread of its own, which takes
    // copies of the path and the bytes.
    std::thread writer;
    if (how == QLatin1String("fifo")) {
        const QByteArray fifo = QFile::encodeName(space.path("fifo"));
        QCOMPARE(::mkfifo(fifo.constData(), 0600), 0);
        arguments << space.path("fifo");
        writer = std::thread([fifo, bytes] {
            const int fd = ::open(fifo.constData(), O_WRONLY);
            if (fd >= 0 && ::write(fd, bytes.constData(), size_t(bytes.size())) >= 0)
                ::close(fd);
        });
    }
    const QStringList expected = loadedByWindow(windowFiles);
    // Guards against an empty comparison: a window that loaded nothing would otherwise agree with
    // a program that read nothing.
    QVERIFY(expected.size() >= 4);

    // The other two ways name a path, and the program then gets an empty standard input.
    // /dev/stdin looks like a path but does read what is sent here.
    const bool onStandardInput = how != QLatin1String("file") && how != QLatin1String("fifo");
    const Outcome outcome = space.run(arguments, onStandardInput ? bytes : QByteArray());
    // Joined before the checks that follow, each of which may leave the function: destroying a
    // thread that was not joined ends the whole test program.
    if (writer.joinable())
        writer.join();
    QCOMPARE(outcome.exitCode, 0);
    QCOMPARE(reportTexts(readReport(space.path("report.csv"))), expected);
}

void TestBatchCommand::inputChangedAfterCounting_data()
{
    QTest::addColumn<QByteArray>("rewritten");
    // The list holds three items when it is counted. The two rows cover both directions: one item
    // found where three were counted, and five.
    QTest::newRow("fewer items") << QByteArray("one\n");
    QTest::newRow("more items") << QByteArray("one\ntwo\nthree\nfour\nfive\n");
}

// A list rewritten between being counted and being read must not pass for a
// complete run: the files are counted in order before the first image, so
// with "-" last the program waits for standard input with the list counted.
void TestBatchCommand::inputChangedAfterCounting()
{
    QFETCH(QByteArray, rewritten);
    Workspace space;
    const QString list = space.file("items.txt", "one\ntwo\nthree\n");
    const QString report = space.path("report.csv");
    const QString temporary = space.path("tmp");
    QVERIFY(QDir().mkdir(temporary));
    QProcess process;
    QProcessEnvironment environment = space.environment();
    // An empty folder of its own for temporary files, so that a file opened there can be
    // recognised as the kept standard input. Workspace::start would replace this environment,
    // hence the direct start below.
    environment.insert(QStringLiteral("TMPDIR"), temporary);
    process.setProcessEnvironment(environment);
    process.start(kProgram, {"--output", space.out(), "--report", report, list, "-"});
    QVERIFY(process.waitForStarted());

    // Standard input is kept in a file without a name in TMPDIR.
    const QString descriptors = QStringLiteral("/proc/%1/fd").arg(process.processId());
    // The open files of the program are watched through /proc. As soon as one of them lies in the
    // temporary folder, the program has reached standard input and has already counted the list
    // named before it.
    bool keepingInput = false;
    for (QDeadlineTimer bound(kRunBound); !keepingInput && !bound.hasExpired();) {
        // The file has no name any more, so its link leads nowhere, and QDir lists such links only
        // with the System filter.
        for (const QString& fd : QDir(descriptors).entryList(QDir::AllEntries | QDir::System))
            keepingInput =
                keepingInput ||
                linkTarget(descriptors + u'/' + fd).startsWith(QFile::encodeName(temporary + u'/'));
        // Waits five milliseconds between two looks. A program that ends here never reached
        // standard input, and the check after the loop reports it.
        if (!keepingInput && process.waitForFinished(5))
            break;
    }
    QVERIFY(keepingInput);
    {
        // Rewritten in place: the program's open file sees the new text.
        QFile file(list);
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        QCOMPARE(file.write(rewritten), rewritten.size());
    }
    // Sent after the list was rewritten. This line is the fourth item of the total named in the
    // last message: three counted in the list and one here.
    process.write("from standard input\n");
    process.closeWriteChannel();
    QVERIFY(process.waitForFinished(kRunBound));

    QCOMPARE(process.exitStatus(), QProcess::NormalExit);
    QCOMPARE(process.exitCode(), 2);
    const QStringList err =
        QString::fromUtf8(process.readAllStandardError()).split(u'\n', Qt::SkipEmptyParts);
    QVERIFY2(err.contains(QStringLiteral("varnholt-batch: Cannot read \"%1\": it changed while "
                                         "it was read")
                              .arg(list)),
             qPrintable(err.join(u'\n')));
    // No more items than were counted, and none said to be all.
    const QList<ReportRow> rows = readReport(report);
    // In the row with five items the program must not go on past the three it counted.
    QVERIFY(rows.size() <= 3);
    // One arg() call fills both places marked %1: the items done and those saved are the same
    // number, as none failed.
    QCOMPARE(err.last(), QStringLiteral("varnholt-batch: stopped after %1 of 4 items: %1 saved, 0 "
                                        "failed")
                             .arg(rows.size()));
}

void TestBatchCommand::sheetInsteadOfImages_data()
{
    // Placeholders as in exitStatuses, and {pdf}: the sheet's path. No output
    // folder is stored: a sheet needs none.
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("lastLine"); // status 2: how it starts
    // Also decides whether a PDF has to exist at all: an empty size stands for a run that wrote
    // none.
    QTest::addColumn<QString>("pageSize"); // in pdfinfo's words; empty: no sheet written
    QTest::addColumn<QStringList>("captions");
    QTest::addColumn<QString>("storedLayout"); // the window's stored SheetLayout; empty: none

    const QString say = QStringLiteral("varnholt-batch: ");
    QTest::newRow("text file, stored layout")
        << QStringList{"--sheet", "{pdf}", "{items}"} << 0
        << say + "2 items on 1 page of a4-3x7: {pdf}" << "595 x 842 pts (A4)"
        << QStringList{"one", "two"} << QString();
    // The program prints the name with the extension, and the file has to exist under it.
    QTest::newRow("a name without an extension gets .pdf")
        << QStringList{"--sheet", "{stem}", "{items}"} << 0
        << say + "2 items on 1 page of a4-3x7: {pdf}" << "595 x 842 pts (A4)"
        << QStringList{"one", "two"} << QString();
    // The codes come from one column and the captions from another, so the words found in the PDF
    // are the labels and not A-1 and A-2. The table is separated by semicolons.
    QTest::newRow("table, names as captions, Letter")
        << QStringList{"--sheet={pdf}", "--table", "{table}", "--text-column", "code",
                       "--name-column", "label", "--layout", "letter-3x10", "--caption", "name"}
        << 0 << say + "2 items on 1 page of letter-3x10: {pdf}" << "612 x 792 pts (letter)"
        << QStringList{"first-bin", "second-bin"} << QString();
    // With no captions the PDF holds no text at all, hence the empty list.
    QTest::newRow("a page alone picks its first layout")
        << QStringList{"--sheet", "{pdf}", "--page", "letter", "--caption", "none", "{items}"}
        << 0 << say + "2 items on 1 page of letter-3x10: {pdf}" << "612 x 792 pts (letter)"
        << QStringList{} << QString();
    QTest::newRow("stored layout kept without --page")
        << QStringList{"--sheet", "{pdf}", "{items}"} << 0
        << say + "2 items on 1 page of a4-3x8: {pdf}" << "595 x 842 pts (A4)"
        << QStringList{"one", "two"} << "a4-3x8";
    // A page given on the command line leads to its first layout even when the stored one is for
    // the same page. Without --page the stored layout is used, as the row before shows.
    QTest::newRow("--page a4 over a stored A4 layout picks the first")
        << QStringList{"--sheet", "{pdf}", "--page", "a4", "{items}"} << 0
        << say + "2 items on 1 page of a4-3x7: {pdf}" << "595 x 842 pts (A4)"
        << QStringList{"one", "two"} << "a4-4x6";
    QTest::newRow("--page letter over a stored letter layout picks the first")
        << QStringList{"--sheet", "{pdf}", "--page", "letter", "{items}"} << 0
        << say + "2 items on 1 page of letter-3x10: {pdf}" << "612 x 792 pts (letter)"
        << QStringList{"one", "two"} << "letter-2x5";
    QTest::newRow("--page and --layout of that page")
        << QStringList{"--sheet", "{pdf}", "--page", "a4", "--layout", "a4-2x7", "{items}"} << 0
        << say + "2 items on 1 page of a4-2x7: {pdf}" << "595 x 842 pts (A4)"
        << QStringList{"one", "two"} << "a4-4x6";
    // One item that cannot be encoded stops the whole sheet, unlike a run of images, which saves
    // the others. The item's number is enough for the check; the reason after it is left open.
    QTest::newRow("an item the mode cannot take")
        << QStringList{"--sheet", "{pdf}", "--mode", "numeric", "{mixed}"} << 1
        << say + "Item 2 cannot be encoded (item 2: " << QString() << QStringList{} << QString();
    QTest::newRow("layout of another page")
        << QStringList{"--sheet", "{pdf}", "--page", "letter", "--layout", "a4-3x8", "{items}"}
        << 2 << say + "--layout a4-3x8 is for a4 pages, not letter" << QString()
        << QStringList{} << QString();
    QTest::newRow("unknown layout")
        << QStringList{"--sheet", "{pdf}", "--layout", "a5-1x1", "{items}"} << 2
        << say + "--layout: \"a5-1x1\" is not a layout named below" << QString()
        << QStringList{} << QString();
    QTest::newRow("layout without a sheet")
        << QStringList{"--layout", "a4-3x7", "--output", "{file}", "{items}"} << 2
        << say + "--page, --layout, --start-at, --copies, --cut-guides and a custom layout's "
                 "numbers belong to --sheet FILE.pdf"
        << QString() << QStringList{} << QString();
    QTest::newRow("copies without a sheet")
        << QStringList{"--copies", "2", "--output", "{file}", "{items}"} << 2
        << say + "--page, --layout, --start-at, --copies, --cut-guides and a custom layout's "
                 "numbers belong to --sheet FILE.pdf"
        << QString() << QStringList{} << QString();
    QTest::newRow("a label product in any case")
        << QStringList{"--sheet", "{pdf}", "--layout", "AVERY l7160", "{items}"} << 0
        << say + "2 items on 1 page of Avery L7160: {pdf}" << "595 x 842 pts (A4)"
        << QStringList{"one", "two"} << QString();
    QTest::newRow("a stored label product")
        << QStringList{"--sheet", "{pdf}", "{items}"} << 0
        << say + "2 items on 1 page of Avery 5160: {pdf}" << "612 x 792 pts (letter)"
        << QStringList{"one", "two"} << "Avery 5160";
    // The layout has 3 * 7 = 21 labels. Two items twice make four labels: the first takes place 21
    // and the other three go to a second page. The copies of an item follow each other.
    QTest::newRow("start at the last label, two copies")
        << QStringList{"--sheet", "{pdf}", "--start-at", "21", "--copies", "2", "--cut-guides",
                       "{items}"}
        << 0 << say + "2 items on 2 pages of a4-3x7: {pdf}" << "595 x 842 pts (A4)"
        << QStringList{"one", "one", "two", "two"} << QString();
    // The numbers fit a Letter page of 215.9 by 279.4 mm: 12.5 + 90 + 5.5 + 90 = 198 mm across and
    // 10 + 3 * 80 + 2 * 3 = 256 mm down.
    QTest::newRow("a custom layout on Letter")
        << QStringList{"--sheet", "{pdf}", "--layout", "custom", "--page", "letter", "--columns",
                       "2", "--rows", "3", "--label-size", "90x80", "--margins", "12.5x10",
                       "--gaps", "5.5x3", "{items}"}
        << 0 << say + "2 items on 1 page of custom: {pdf}" << "612 x 792 pts (letter)"
        << QStringList{"one", "two"} << QString();
    // The left margin and three labels of 70 mm come to 215 mm. The two gaps between them, not
    // given here, add the remaining 5 to reach 220, which is 10 mm more than the 210 of A4.
    QTest::newRow("a custom layout off the page")
        << QStringList{"--sheet", "{pdf}", "--layout", "custom", "--columns", "3",
                       "--label-size", "70x30", "--margins", "5x10", "{items}"}
        << 2
        << say + "--layout custom: The labels end 10.0 mm beyond the page's right edge."
        << QString() << QStringList{} << QString();
    QTest::newRow("custom numbers without the custom layout")
        << QStringList{"--sheet", "{pdf}", "--rows", "4", "{items}"} << 2
        << say + "--columns, --rows, --label-size, --margins and --gaps belong to --layout custom"
        << QString() << QStringList{} << QString();
    QTest::newRow("a label size that is no size")
        << QStringList{"--sheet", "{pdf}", "--layout", "custom", "--label-size", "70", "{items}"}
        << 2
        << say + "--label-size: \"70\" is not a width and height in mm, such as 63.5x38.1"
        << QString() << QStringList{} << QString();
    // 22 is the first number past the 21 labels of a4-3x7. The limit belongs to the layout chosen
    // and not to the option.
    QTest::newRow("start beyond the layout's labels")
        << QStringList{"--sheet", "{pdf}", "--start-at", "22", "{items}"} << 2
        << say + "--start-at: the layout a4-3x7 has labels 1 to 21, not 22" << QString()
        << QStringList{} << QString();
    QTest::newRow("too many copies")
        << QStringList{"--sheet", "{pdf}", "--copies", "101", "{items}"} << 2
        << say + "--copies: \"101\" is not a whole number from 1 to 100" << QString()
        << QStringList{} << QString();
    QTest::newRow("a CD label is no layout")
        << QStringList{"--sheet", "{pdf}", "--layout", "Avery 5824", "{items}"} << 2
        << say + "--layout: \"Avery 5824\" is not a layout named below, a label product" << QString()
        << QStringList{} << QString();
    QTest::newRow("report with a sheet")
        << QStringList{"--sheet", "{pdf}", "--report", "r.csv", "{items}"} << 2
        << say + "--report belongs to a run that writes images" << QString() << QStringList{}
        << QString();
    // The sheet's check reads every code under the print damage a run of images
    // would ask: styled codes at level 1 unless --stress says otherwise. Gray
    // #808080 reads clean, but halving its contrast leaves it at mid-gray.
    QTest::newRow("plain codes, clean check only")
        << QStringList{"--sheet", "{pdf}", "--stress", "0", "{items}"} << 0
        << say + "2 items on 1 page of a4-3x7: {pdf}" << "595 x 842 pts (A4)"
        << QStringList{"one", "two"} << QString();
    QTest::newRow("plain codes at stress level 1")
        << QStringList{"--sheet", "{pdf}", "--stress", "1", "{items}"} << 0
        << say + "2 items on 1 page of a4-3x7: {pdf}" << "595 x 842 pts (A4)"
        << QStringList{"one", "two"} << QString();
    QTest::newRow("plain codes at stress level 2")
        << QStringList{"--sheet", "{pdf}", "--stress", "2", "{items}"} << 0
        << say + "2 items on 1 page of a4-3x7: {pdf}" << "595 x 842 pts (A4)"
        << QStringList{"one", "two"} << QString();
    // The first failing item is described and the others are counted. Like an item that cannot be
    // encoded, this gives status 1 and leaves no file.
    QTest::newRow("pale codes refused at level 1 by default")
        << QStringList{"--sheet", "{pdf}", "--foreground", "#808080", "{items}"} << 1
        << say + "Item 1 does not read back from the sheet: its code does not read under print "
                 "damage at stress level 1 (blurred 0.4 module, contrast halved). 2 codes in all "
                 "failed the check. The sheet was not saved. Nothing was written."
        << QString() << QStringList{} << QString();
    QTest::newRow("pale codes, clean check only")
        << QStringList{"--sheet", "{pdf}", "--foreground", "#808080", "--stress", "0", "{items}"}
        << 0 << say + "2 items on 1 page of a4-3x7: {pdf}" << "595 x 842 pts (A4)"
        << QStringList{"one", "two"} << QString();
    QTest::newRow("sheet in a missing folder")
        << QStringList{"--sheet", "{missing}/s.pdf", "{items}"} << 2
        << say + "cannot write the sheet \"{missing}/s.pdf\"" << QString() << QStringList{}
        << QString();
}

// --sheet writes one PDF of label pages and no image; its refusals leave no file.
void TestBatchCommand::sheetInsteadOfImages()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, status);
    QFETCH(QString, lastLine);
    QFETCH(QString, pageSize);
    QFETCH(QStringList, captions);
    QFETCH(QString, storedLayout);

    Workspace space;
    if (!storedLayout.isEmpty())
        space.plant({{QStringLiteral("SheetLayout"), storedLayout}});
    // The table's columns are named in its first row and separated by semicolons. The sheet's path
    // is not created here, so a PDF found there after the run was written by the program.
    const Choices places = {
        {QStringLiteral("{items}"), space.file("items.txt", "one\ntwo\n")},
        {QStringLiteral("{mixed}"), space.file("mixed.txt", "123\nabc\n456\n")},
        {QStringLiteral("{table}"), space.file("bins.csv", "label;code\r\nfirst-bin;A-1\r\n"
                                                           "second-bin;A-2\r\n")},
        {QStringLiteral("{file}"), space.file("plain", "not a folder")},
        {QStringLiteral("{missing}"), space.path("missing")},
        {QStringLiteral("{pdf}"), space.path("sheet.pdf")},
        {QStringLiteral("{stem}"), space.path("sheet")},
    };
    for (QString& argument : arguments)
        for (auto it = places.cbegin(); it != places.cend(); ++it)
            argument.replace(it.key(), it.value());
    for (auto it = places.cbegin(); it != places.cend(); ++it)
        lastLine.replace(it.key(), it.value());

    const Outcome outcome = space.run(arguments);
    QCOMPARE(outcome.exitStatus, QProcess::NormalExit);
    QCOMPARE(outcome.exitCode, status);
    QVERIFY(outcome.out.isEmpty());
    const QStringList err = outcome.errLines();
    // Each row prints one line, the successful ones included. For success it is compared whole,
    // because it names the pages, the layout and the path; a refusal is compared by its start.
    QCOMPARE(err.size(), 1);
    QVERIFY2(status == 0 ? err.first() == lastLine : err.first().startsWith(lastLine),
             qPrintable(err.first()));
    QCOMPARE(entries(space.out()), QStringList());

    const QString pdf = places[QStringLiteral("{pdf}")];
    // Also catches a file left behind by a refused or failed sheet.
    QCOMPARE(QFile::exists(pdf), !pageSize.isEmpty());
    if (pageSize.isEmpty())
        return;
    QProcess info;
    // An outside tool reads the PDF. The spaces in the text compared below are those of pdfinfo's
    // own column layout.
    info.start(QStringLiteral("pdfinfo"), {pdf});
    QVERIFY(info.waitForFinished());
    const QString infoText = QString::fromUtf8(info.readAllStandardOutput());
    QVERIFY2(infoText.contains(QStringLiteral("Page size:       ") + pageSize), qPrintable(infoText));
    QProcess text;
    // The raw mode keeps the order in which the text was written to the page, which is the order
    // of the labels. The dash sends the text to standard output.
    text.start(QStringLiteral("pdftotext"), {QStringLiteral("-raw"), pdf, QStringLiteral("-")});
    QVERIFY(text.waitForFinished());
    // Captions side by side come out on one line: compared word by word.
    const QStringList words = QString::fromUtf8(text.readAllStandardOutput())
                                  .split(QRegularExpression(QStringLiteral("\\s+")),
                                         Qt::SkipEmptyParts);
    // The captions used in the rows hold no spaces, so that one caption is one word. A caption
    // with a space would need another comparison.
    QCOMPARE(words, captions);
}

void TestBatchCommand::reportCellsAreSafe_data()
{
    QTest::addColumn<QStringList>("options");
    // An apostrophe, which spreadsheets take as a sign that the rest of the cell is text. It is
    // empty where the report is asked for raw.
    QTest::addColumn<QString>("mark"); // before a cell that starts a formula
    QTest::newRow("to a file") << QStringList() << "'";
    QTest::newRow("to a file, raw") << QStringList{"--report-raw"} << "";
    QTest::newRow("to standard output") << QStringList{"-"} << "'";
}

// Cells a spreadsheet would take for a formula are neutralised unless asked
// otherwise; "-" writes the report to standard output.
void TestBatchCommand::reportCellsAreSafe()
{
    QFETCH(QStringList, options);
    QFETCH(QString, mark);
    // The first five begin with a character that can start a formula: =, +, -, @ and a tab. The
    // last one has its equals sign further in and has to stay unmarked.
    const QStringList items = {"=HYPERLINK(\"http://x\",\"y\")", "+41 22", "-5", "@SUM(A1)",
                               "\tcell", "plain = text"};
    Workspace space;
    // The dash in the row's options is the report's target and not an option to pass on, so the
    // command line is put together in one of two ways.
    const bool toOutput = options.contains(QStringLiteral("-"));
    const QString report = toOutput ? QStringLiteral("-") : space.path("report.csv");
    QStringList arguments = {"--output", space.out(), "--report", report};
    if (!toOutput)
        arguments += options;
    arguments << space.file("items.txt", lines(items));
    const Outcome outcome = space.run(arguments);
    QCOMPARE(outcome.exitCode, 0);
    // Stored as a file so that the same reader can check it. In the other rows standard output has
    // to stay empty.
    if (toOutput)
        writeWhole(space.path("report.csv"), outcome.out);
    else
        QVERIFY(outcome.out.isEmpty());
    const QList<ReportRow> rows = readReport(space.path("report.csv"));
    QCOMPARE(rows.size(), items.size());
    for (qsizetype i = 0; i < rows.size(); ++i) {
        // True for all but the last item.
        const bool formula = i < items.size() - 1;
        QCOMPARE(rows[i].text, (formula ? mark : QString()) + items[i]);
        QCOMPARE(rows[i].status, QStringLiteral("saved"));
    }
    // The mark belongs to the cell of the report alone: the image of the item -5 is still called
    // -5.jpg.
    QVERIFY(rows[2].file.endsWith(QStringLiteral("/-5.jpg")));
}

// An image never lands on the run's own report: it takes the next name.
void TestBatchCommand::reportKeepsItsName()
{
    // The report is placed exactly where the image of the first item would go.
    Workspace space;
    const QString report = space.out() + QStringLiteral("/hello.jpg");
    const Outcome outcome = space.run(
        {"--output", space.out(), "--report", report, space.file("items.txt", "hello\nhello\n")});
    QCOMPARE(outcome.exitCode, 0);
    const QList<ReportRow> rows = readReport(report);
    QCOMPARE(rows.size(), 2);
    // Both rows name the same file. The second item repeats the first one's text, so it needs no
    // image of its own.
    for (const ReportRow& row : rows)
        QCOMPARE(row.file, space.out() + QStringLiteral("/hello (2).jpg"));
    // The space sorts before the dot, so the numbered name comes first in the list.
    QCOMPARE(entries(space.out()), (QStringList{"hello (2).jpg", "hello.jpg"}));
}

// Output that could not be written is a failure, not a success.
void TestBatchCommand::failedWritesFail()
{
    // Each write to this device fails as if the disk were full. It is a Linux device, so the test
    // is skipped elsewhere.
    if (!QFileInfo::exists(QStringLiteral("/dev/full")))
        QSKIP("no /dev/full");
    Workspace space;
    // Handed to run() as its modifier, because the output of a process has to be redirected before
    // it starts.
    const auto toFull = [](QProcess& process) {
        process.setStandardOutputFile(QStringLiteral("/dev/full"));
    };
    const Outcome help = space.run({"--help"}, QByteArray(), toFull);
    // The usage was all this command had to do, so losing it gives status 2. Below, the item could
    // still be made and only the report was lost, which gives 1.
    QCOMPARE(help.exitCode, 2);
    QVERIFY2(help.err.startsWith("varnholt-batch: cannot write the usage: "), help.err.constData());

    const Outcome report = space.run(
        {"--output", space.out(), "--report", "-", space.file("items.txt", "one\n")}, QByteArray(),
        toFull);
    QCOMPARE(report.exitCode, 1);
    QVERIFY2(report.errLines().first().startsWith("varnholt-batch: cannot write the report \"-\""),
             report.err.constData());
}

void TestBatchCommand::sheetNeverReplacesAnInput_data()
{
    // {list}: a text file of items; {table}: a table; {listPdf}: a list of
    // items named like a PDF; {stem}: that name without its extension.
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("target"); // the file the sheet would replace
    // The sheet's path is also the one list of items.
    QTest::newRow("the text file") << QStringList{"--sheet", "{list}", "{list}"} << "{list}";
    QTest::newRow("one of several text files")
        << QStringList{"--sheet", "{list}", "{table}", "{list}"} << "{list}";
    QTest::newRow("the table")
        << QStringList{"--sheet", "{table}", "--table", "{table}", "--text-column", "code"}
        << "{table}";
    // The path as typed does not exist; it becomes an input only once .pdf has been added. The
    // comparison therefore has to use the completed name.
    QTest::newRow("the text file once .pdf is added")
        << QStringList{"--sheet", "{stem}", "{listPdf}"} << "{listPdf}";
}

// A sheet written over one of the inputs would lose the items it was made
// of: refused like a report there, before anything is read or written.
void TestBatchCommand::sheetNeverReplacesAnInput()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, target);
    Workspace space;
    const QByteArray list = "one\ntwo\n";
    const QByteArray table = "label;code\r\nfirst-bin;A-1\r\n";
    const Choices places = {
        {QStringLiteral("{list}"), space.file("v.txt", list)},
        {QStringLiteral("{table}"), space.file("v.csv", table)},
        {QStringLiteral("{listPdf}"), space.file("w.pdf", list)},
        {QStringLiteral("{stem}"), space.path("w")},
    };
    // Here a placeholder is always a whole argument, so a lookup is enough; an argument that is no
    // placeholder comes back unchanged.
    for (QString& argument : arguments)
        argument = places.value(argument, argument);
    target = places.value(target);

    const Outcome outcome = space.run(arguments);
    QCOMPARE(outcome.exitStatus, QProcess::NormalExit);
    QCOMPARE(outcome.exitCode, 2);
    QCOMPARE(outcome.errLines(),
             QStringList{QStringLiteral("varnholt-batch: the sheet \"%1\" is also an input; "
                                        "choose another file")
                             .arg(target)});
    // The three inputs are compared with what was written, whichever of them the row aims at.
    QCOMPARE(readWhole(places[QStringLiteral("{list}")]), list);
    QCOMPARE(readWhole(places[QStringLiteral("{table}")]), table);
    QCOMPARE(readWhole(places[QStringLiteral("{listPdf}")]), list);
    // The whole workspace is listed, so a temporary file or a sheet under an unexpected name would
    // be seen.
    QCOMPARE(entries(space.root()),
             (QStringList{"out", "settings", "v.csv", "v.txt", "w.pdf"}));
}

// Ctrl+C while the sheet is drawn: the program stops, ends by the signal,
// and the earlier file of that name is left as it was, with nothing beside it.
void TestBatchCommand::interruptedSheetKeepsTheEarlierFile()
{
    Workspace space;
    // The text is no PDF. It only has to be recognisable afterwards, to show that the earlier file
    // was not touched.
    const QString pdf = space.file("sheet.pdf", "earlier sheet");
    QProcess process;
    // Ten thousand codes make the check long enough for the signal to arrive while it is running.
    // A short list could be done before the test looks.
    space.start(process, {"--verify", "--sheet", pdf,
                          space.file("items.txt", lines(numberedItems(10000)))});
    QVERIFY(process.waitForStarted());
    // The sheet is drawn and being read back once its temporary file shows
    // beside it.
    bool checking = false;
    // Looks for the temporary file about once a millisecond and gives up when the program ends.
    // The short wait is also what lets QProcess learn of that end.
    for (QDeadlineTimer bound(kRunBound);
         !checking && !bound.hasExpired() && process.state() == QProcess::Running;) {
        for (const QString& name : entries(space.root()))
            checking = checking || name.endsWith(QStringLiteral(".part"));
        process.waitForFinished(1);
    }
    QVERIFY2(checking, "the sheet was never drawn, or was done before it could be stopped");
    // Sent to this one process, where a terminal would send it to the whole foreground group.
    QCOMPARE(::kill(pid_t(process.processId()), SIGINT), 0);
    QVERIFY(process.waitForFinished(kRunBound));

    // SIGINT is number 2, the same as the program's status for a refused command. The exit status
    // is what tells an end by the signal from an ordinary end with 2.
    QCOMPARE(process.exitStatus(), QProcess::CrashExit);
    QCOMPARE(process.exitCode(), SIGINT);
    QCOMPARE(QString::fromUtf8(process.readAllStandardError()),
             QStringLiteral("varnholt-batch: stopped: the sheet \"%1\" was not written\n").arg(pdf));
    QCOMPARE(readWhole(pdf), QByteArray("earlier sheet"));
    // Just the files the test made itself: the temporary .part file has to be gone.
    QCOMPARE(entries(space.root()), (QStringList{"items.txt", "out", "settings", "sheet.pdf"}));
}

void TestBatchCommand::folderGoneMidRun()
{
    Workspace space;
    const QString report = space.path("report.csv");
    QProcess process;
    // Three thousand items keep two jobs busy well after the first image has appeared, so the
    // folder disappears in the middle of the run.
    space.start(process, {"--jobs", "2", "--output", space.out(), "--report", report,
                          space.file("items.txt", lines(numberedItems(3000)))});
    QVERIFY(waitForFirstImage(process, space.out()));
    // Files may still land while the folder is being emptied.
    while (QFileInfo::exists(space.out()))
        QDir(space.out()).removeRecursively();
    QVERIFY(process.waitForFinished(kRunBound));

    QCOMPARE(process.exitStatus(), QProcess::NormalExit);
    QCOMPARE(process.exitCode(), 1);
    const QStringList err =
        QString::fromUtf8(process.readAllStandardError()).split(u'\n', Qt::SkipEmptyParts);
    const QList<ReportRow> rows = readReport(report);
    QVERIFY(!rows.isEmpty());
    // Fewer rows than items shows that the run stopped and did not report each remaining item as
    // failed.
    QVERIFY(rows.size() < 3000);
    // The run stopped at a failed item once the folder was gone. An image
    // removed with the folder before it could be renamed into place may have
    // failed an item just before, while the folder was still there.
    QCOMPARE(rows.last().status, QStringLiteral("failed"));
    // The expected standard error is rebuilt from the report: one line for each failed row, in row
    // order, and then the two closing lines. The test so holds without knowing how many items were
    // done when the folder went.
    QStringList failedLines;
    qsizetype saved = 0;
    for (const ReportRow& row : rows) {
        if (row.status == QLatin1String("saved")) {
            ++saved;
            continue;
        }
        QCOMPARE(row.status, QStringLiteral("failed"));
        failedLines.append(
            QStringLiteral("varnholt-batch: item %1: %2").arg(row.position).arg(row.reason));
    }
    // The counts in the last line are those of the rows: saved and failed together make the number
    // after "stopped after". The total is written with a thousands separator.
    const QStringList ending = {
        QStringLiteral("varnholt-batch: the output folder \"%1\" is gone; the run stopped")
            .arg(space.out()),
        QStringLiteral("varnholt-batch: stopped after %1 of 3,000 items: %2 saved, %3 failed")
            .arg(rows.size())
            .arg(saved)
            .arg(failedLines.size())};
    QCOMPARE(err, failedLines + ending);
}

void TestBatchCommand::interruptedRunLeavesWholeImages()
{
    Workspace space;
    const QString report = space.path("report.csv");
    const QStringList items = numberedItems(3000);
    QProcess process;
    space.start(process, {"--jobs", "2", "--output", space.out(), "--report", report,
                          space.file("items.txt", lines(items))});
    QVERIFY(waitForFirstImage(process, space.out()));
    // Sent after the first image has been seen, so the folder is not empty and the run is not
    // finished.
    QCOMPARE(::kill(pid_t(process.processId()), SIGINT), 0);
    QVERIFY(process.waitForFinished(kRunBound));

    // Ended by the signal, as a shell expects of Ctrl+C.
    QCOMPARE(process.exitStatus(), QProcess::CrashExit);
    QCOMPARE(process.exitCode(), SIGINT);
    // Just the start of the message is looked for, since the number of items done differs from run
    // to run.
    QVERIFY(process.readAllStandardError().contains("varnholt-batch: stopped after "));

    // Nothing half written: every file is an image the report names as saved,
    // in item order from the first, and reads back as its item.
    const QStringList present = entries(space.out());
    const QList<ReportRow> rows = readReport(report);
    QVERIFY(!present.isEmpty());
    QVERIFY(rows.size() < items.size());
    // With equal numbers here and equal names at the end, there is neither an image the report
    // does not know nor a row without its image.
    QCOMPARE(rows.size(), present.size());
    QStringList named;
    for (qsizetype i = 0; i < rows.size(); ++i) {
        const ReportRow& row = rows[i];
        QCOMPARE(row.position, i + 1);
        QCOMPARE(row.text, items[i]);
        QCOMPARE(row.status, QStringLiteral("saved"));
        QCOMPARE(QFileInfo(row.file).absolutePath(), space.out());
        named.append(QFileInfo(row.file).fileName());
        // No format is given, so the images are JPEG. Reading each one back with its item's text
        // shows that the file is complete.
        const verify::ReadBack back =
            verify::readBack(row.file, verify::ImageFormat::Jpeg, row.text.toUtf8());
        QVERIFY2(back.outcome == verify::ReadBack::Outcome::Match, qPrintable(row.file));
    }
    named.sort();
    QCOMPARE(present, named);
}

void TestBatchCommand::tableColumns_data()
{
    QTest::addColumn<QByteArray>("table");
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("lastLine");

    const QString say = QStringLiteral("varnholt-batch: ");
    // Two columns share a name, so that name alone cannot choose between them. The data below them
    // differ, but the test counts images only.
    const QByteArray twice("text,text,name\r\nA-1,B-1,n1\r\nA-2,B-2,n2\r\n");
    QTest::newRow("exact name of two columns")
        << twice << QStringList{"--header", "--text-column", "text"} << 2
        << say + "--text-column: \"text\" names columns 1 and 2 alike; give the column's number.";
    QTest::newRow("other case of two columns")
        << twice << QStringList{"--header", "--text-column", "TEXT"} << 2
        << say + "--text-column: \"TEXT\" names columns 1 and 2 alike; give the column's number.";
    // A number is clear where the name is not: the second column is read and both rows give an
    // image.
    QTest::newRow("number of a column whose name is shared")
        << twice << QStringList{"--header", "--text-column", "2"} << 0
        << say + "2 items: 2 saved, 0 failed";
    // Words over words: the first row does not look like names.
    const QByteArray words("Text;Name\r\nApple;Pear\r\nPlum;Fig\r\n");
    QTest::newRow("first row not taken as names")
        << words << QStringList{"--text-column", "Text"} << 2
        << say + "--text-column: There is no column named \"Text\": the first row was not taken "
                 "as column names. Give --header if it holds them, or the column's number, "
                 "from 1.";
    QTest::newRow("first row taken as names when asked")
        << words << QStringList{"--header", "--text-column", "Text"} << 0
        << say + "2 items: 2 saved, 0 failed";
    // The same wrong name gets another explanation here: the user said that there is no header, so
    // advice to give --header would not help.
    QTest::newRow("first row refused as names")
        << words << QStringList{"--no-header", "--text-column", "Text"} << 2
        << say + "--text-column: There is no column named \"Text\": the table has no header "
                 "row, so give the column's number, from 1.";
}

// --text-column by name: a name that is not one column's alone is refused.
void TestBatchCommand::tableColumns()
{
    QFETCH(QByteArray, table);
    QFETCH(QStringList, arguments);
    QFETCH(int, status);
    QFETCH(QString, lastLine);

    Workspace space;
    arguments << "--output" << space.out() << "--table" << space.file("t.csv", table);
    const Outcome outcome = space.run(arguments);
    QCOMPARE(outcome.exitStatus, QProcess::NormalExit);
    const QStringList err = outcome.errLines();
    QVERIFY(!err.isEmpty());
    // The message is compared before the status, so a failure shows what the program said and not
    // a bare number.
    QCOMPARE(err.last(), lastLine);
    QCOMPARE(outcome.exitCode, status);
    // Two rows of data under the header give two images; a refused column gives none.
    QCOMPARE(entries(space.out()).size(), status == 0 ? 2 : 0);
}

void TestBatchCommand::loneSurrogateIsOneCharacter_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("text");

    // UTF-16 LE: "a", a high surrogate without its low one, "b".
    QTest::newRow("text file, lone high surrogate")
        << QByteArray("\xFF\xFE" "a\0\x00\xD8" "b\0", 8) << QStringList{} << u"a\uFFFDb"_qs;
    // The length is given because the bytes contain NULs, at which the array would otherwise end.
    // The literal is divided so that the letter after an escape is not read as another hexadecimal
    // digit where it could be one. The pair 00 DC is U+DC00, a low surrogate with nothing before
    // it.
    QTest::newRow("text file, lone low surrogate at the end")
        << QByteArray("\xFF\xFE" "x\0\x00\xDC", 6) << QStringList{} << u"x\uFFFD"_qs;
    // The row's arguments end in --table, so the file name that the test appends becomes the
    // table. The twelve bytes are the mark, the three units of the cell and a CRLF, two bytes
    // each.
    QTest::newRow("table cell")
        << QByteArray("\xFF\xFE" "a\0\x00\xD8" "b\0\r\0\n\0", 12)
        << QStringList{"--no-header", "--text-column", "1", "--table"} << u"a\uFFFDb"_qs;
}

// A surrogate without its pair is read as U+FFFD once: the code, the file's
// name and the report all hold that, and the report names the file written.
void TestBatchCommand::loneSurrogateIsOneCharacter()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QStringList, arguments);
    QFETCH(QString, text);

    Workspace space;
    const QString report = space.path("report.csv");
    // Prepended from back to front: the command line begins with --report, its path, --output and
    // its folder, followed by the row's own arguments and the file.
    arguments.prepend(space.out());
    arguments.prepend("--output");
    arguments.prepend(report);
    arguments.prepend("--report");
    // The name ends in .csv in each row, yet without --table the file is read as a plain list of
    // items.
    arguments << space.file("items.csv", bytes);
    const Outcome outcome = space.run(arguments);
    QCOMPARE(outcome.exitStatus, QProcess::NormalExit);
    QCOMPARE(outcome.exitCode, 0); // the read-back check found the text in the code
    QCOMPARE(entries(space.out()), QStringList{text + QStringLiteral(".jpg")});
    const QList<ReportRow> rows = readReport(report);
    QCOMPARE(rows.size(), 1);
    QCOMPARE(rows.first().text, text);
    // The name in the report is compared with the replacement character in it, and the file is
    // then looked up under that very name, so the two cannot differ in how they write it.
    QCOMPARE(rows.first().file, space.out() + u'/' + text + QStringLiteral(".jpg"));
    QVERIFY(QFile::exists(rows.first().file));
}


// Creates the application object that the window's forms need in this process. The program under
// test runs as a separate process and does not share it. The moc output is included below because
// the test class is declared in this source file.
QTEST_MAIN(TestBatchCommand)
#include "test_batch_command.moc"
