// Load Text From File through the window: the dialog, line ends, encodings,
// several files, vanished files, and real files that cannot be read or fail
// mid-read.
#include "TestEnvironment.h"
#include "util/ApplicationInfo.h"
#include "app/Form1.h"
#include "items/ItemListModel.h"
#include "items/LoadTextFile.h"
#include "table/TextFileImport.h"
#include "util/StatementFailure.h"

#include <QAbstractItemModelTester>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QPushButton>
#include <QRandomGenerator>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QTreeView>

#include <atomic>
#include <functional>
#include <memory>
#include <thread>

#include <fcntl.h>
#include <poll.h>
#include <sys/fanotify.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using Kind = ScriptedPlatform::Kind;

// Chooses the paths in the file dialog and presses Load Text From File.
void loadFiles(TestEnvironment& env, Form1& form, const QStringList& paths)
{
    // The answer is queued before the click because the click runs the whole load; with no answer
    // waiting the dialog counts as cancelled, which dialogAndCancel uses.
    env.platform.fileAnswers.enqueue(paths);
    QTest::mouseClick(form.PushButton3, Qt::LeftButton);
}

// Rows "one file" (several false) and amongOthers (several true).
void aloneAndAmongOthers(const char* amongOthers)
{
    // Both rows feed one bool column, so a test can fetch "several" and choose between a list
    // holding just the faulty file and one with good files around it.
    QTest::addColumn<bool>("several");
    QTest::newRow("one file") << false;
    QTest::newRow(amongOthers) << true;
}

// The size is passed in, in UTF-16 units, so that NUL characters inside the text are kept instead
// of ending it. A character outside the BMP counts as two: u"\U0001F600" needs size 2.
QString text16(const char16_t* text, qsizetype size)
{
    return QString(reinterpret_cast<const QChar*>(text), size);
}

// The reader's block size for as long as this lives.
struct ReadBlockSize
{
    // The block size is set for the whole process, not for one reader. The destructor puts the
    // default back even when a failed check returns early from the test, so later tests do not run
    // with tiny blocks.
    explicit ReadBlockSize(qsizetype bytes) { items::setReadBlockSize(bytes); }
    ~ReadBlockSize() { items::setReadBlockSize(items::kReadBlockSize); }
    // A copy would restore the default size when it died, while the original still relied on its
    // own value.
    ReadBlockSize(const ReadBlockSize&) = delete;
    ReadBlockSize& operator=(const ReadBlockSize&) = delete;
};

// text in UTF-16 of the given byte order, after that order's byte-order mark.
QByteArray utf16WithMark(QStringConverter::Encoding order, const QString& text)
{
    // With its default flags the encoder writes no byte-order mark, so the mark is put in front by
    // hand. "A" in little-endian order becomes FF FE 41 00.
    QStringEncoder encoder(order);
    const QByteArray mark = order == QStringConverter::Utf16LE ? "\xFF\xFE" : "\xFE\xFF";
    return mark + QByteArray(encoder.encode(text));
}

// Windows-1252's characters for the bytes 0x80 to 0x9F, from the code page;
// its five undefined bytes stand for the C1 controls of the same number.
QString windows1252From80To9F()
{
    // The characters stand in byte order, so the one for byte b is at index b - 0x80. Byte 0x80
    // gives U+20AC at index 0, and the undefined byte 0x81 gives U+0081 at index 1.
    return QStringLiteral("\u20AC\u0081\u201A\u0192\u201E\u2026\u2020\u2021"
                          "\u02C6\u2030\u0160\u2039\u0152\u008D\u017D\u008F"
                          "\u0090\u2018\u2019\u201C\u201D\u2022\u2013\u2014"
                          "\u02DC\u2122\u0161\u203A\u0153\u009D\u017E\u0178");
}

// Makes the kernel refuse reads of one file after the first few, so that a
// read fails in the middle of the file. fanotify permission events: each read
// of the marked file waits for this object's answer. Needs CAP_SYS_ADMIN.
class ReadDenier
{
public:
    // The thread must have ended before the descriptors it polls and reads are closed. One byte in
    // the stop pipe wakes it from a poll that has no timeout. When start() failed early there is
    // no thread to join, and descriptors still at -1 are skipped.
    ~ReadDenier()
    {
        if (m_thread.joinable()) {
            const char stop = 1;
            if (::write(m_stop[1], &stop, 1) != 1)
                qWarning("cannot stop the read denier");
            m_thread.join();
        }
        for (int fd : {m_fan, m_stop[0], m_stop[1]})
            if (fd >= 0)
                ::close(fd);
    }

    // Empty on success, otherwise why it cannot work here.
    QString start(const QString& path, int allowedReads)
    {
        // Set before the thread exists and not changed afterwards, so the thread can read it
        // without a lock.
        m_allowed = allowedReads;
        // Permission events are not available to the plain notification class, hence
        // FAN_CLASS_CONTENT. The second argument gives the open flags for the descriptors that the
        // kernel delivers with the events.
        m_fan = fanotify_init(FAN_CLASS_CONTENT | FAN_CLOEXEC, O_RDONLY | O_LARGEFILE);
        if (m_fan < 0)
            return QStringLiteral("fanotify_init: ") + qt_error_string(errno);
        // Only this one file is marked, so reads of other files by the test or the application are
        // not held up waiting for an answer.
        if (fanotify_mark(m_fan, FAN_MARK_ADD, FAN_ACCESS_PERM, AT_FDCWD,
                          QFile::encodeName(path).constData()) != 0)
            return QStringLiteral("fanotify_mark: ") + qt_error_string(errno);
        if (::pipe2(m_stop, O_CLOEXEC) != 0)
            return QStringLiteral("pipe: ") + qt_error_string(errno);
        // Started last, once both the fanotify group and the pipe exist, since answer() uses them
        // from its first round. From here on reads of the marked file block until this thread
        // answers them.
        m_thread = std::thread([this] { answer(); });
        return {};
    }

    // Can be asked while the thread is still running; a test uses it to make sure that a read was
    // really refused.
    int denied() const { return m_denied; }

private:
    // Runs in m_thread until a byte arrives in the stop pipe or poll fails for good. Each
    // permission event has to be answered, or the process that is reading the file stays blocked.
    void answer()
    {
        // The buffer is read through fanotify_event_metadata pointers, so it needs that type's
        // alignment, which a plain char array does not promise.
        alignas(fanotify_event_metadata) char events[4096];
        for (;;) {
            // Built anew in each round with revents at 0. After a poll interrupted by a signal
            // both checks below therefore see nothing, and the loop simply polls again.
            pollfd fds[2] = {{m_fan, POLLIN, 0}, {m_stop[0], POLLIN, 0}};
            if (::poll(fds, 2, -1) < 0 && errno != EINTR)
                return;
            // The stop request is looked at first, so that the destructor's join does not wait for
            // further events to be handled.
            if (fds[1].revents)
                return;
            if (!(fds[0].revents & POLLIN))
                continue;
            ssize_t size = ::read(m_fan, events, sizeof events);
            if (size <= 0)
                continue;
            auto* event = reinterpret_cast<fanotify_event_metadata*>(events);
            // One read can deliver several events. FAN_EVENT_NEXT moves to the next one and also
            // lowers size, which is how FAN_EVENT_OK notices the end of the data.
            for (; FAN_EVENT_OK(event, size); event = FAN_EVENT_NEXT(event, size)) {
                if (event->mask & FAN_ACCESS_PERM) {
                    // Counts read calls, not bytes. With m_allowed at 1 the first read compares 0
                    // < 1 and passes, the second compares 1 < 1 and is refused, as are those after
                    // it.
                    const bool allow = m_reads++ < m_allowed;
                    if (!allow)
                        ++m_denied;
                    // The kernel matches the answer to the waiting read by the event's descriptor.
                    // A denied read fails in the reader with a permission error although the file
                    // was opened without trouble.
                    fanotify_response response = {event->fd,
                                                  static_cast<__u32>(allow ? FAN_ALLOW : FAN_DENY)};
                    if (::write(m_fan, &response, sizeof response) < 0)
                        qWarning("cannot answer a read");
                }
                // Each event brings a new open descriptor that belongs to this process. It is
                // closed only after the answer, which still names it.
                if (event->fd >= 0)
                    ::close(event->fd);
            }
        }
    }

    int m_fan = -1;
    int m_stop[2] = {-1, -1};
    int m_allowed = 0;
    // Touched only by the answering thread, so it needs no atomic, unlike m_denied, which the
    // test's thread reads.
    int m_reads = 0;
    std::atomic<int> m_denied{0};
    std::thread m_thread;
};

// Runs body with the effective user "nobody" when the test runs as root, for
// whom file permissions do not block reading. False when that is not possible.
bool asUnprivilegedUser(const std::function<void()>& body)
{
    // An ordinary user is already stopped by file permissions, so the body can run as it is.
    if (::geteuid() != 0) {
        body();
        return true;
    }
    // Only the effective user changes. The real user stays root, which is what allows the way back
    // after the body.
    if (::seteuid(65534) != 0)
        return false;
    body();
    // Staying unprivileged would make later tests fail for reasons of their own, so the whole run
    // is ended instead.
    if (::seteuid(0) != 0)
        qFatal("cannot return to root");
    return true;
}

} // namespace

// Qt Test runs the private slots in order of declaration. A slot whose name ends in _data supplies
// the rows for the slot of the same name, and init() runs before each row, so rows share no files.
// Most tests write files into m_dir, press the form's button through loadFiles, and check the
// items and what the scripted platform recorded.
class TestTextFileImport : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void dialogAndCancel();
    void dialogFailureIsReported();
    void lineEnds_data();
    void lineEnds();
    void emptyLinesCounted_data();
    void emptyLinesCounted();
    void encodings_data();
    void encodings();
    void notUtf8AfterSeveralBlocks_data();
    void notUtf8AfterSeveralBlocks();
    void severalFilesInDialogOrder();
    void vanishedFile_data();
    void vanishedFile();
    void closingTheWindowStopsFurtherFiles();
    void unreadableFile_data();
    void unreadableFile();
    void readFailingMidFileKeepsEarlierItems_data();
    void readFailingMidFileKeepsEarlierItems();
    void streamedFileRewrittenAfterCounting_data();
    void streamedFileRewrittenAfterCounting();
    void binaryFile();
    void longItemsKeptByTheirStart_data();
    void longItemsKeptByTheirStart();
    void hundredMegabyteLine();

private:
    QString writeFile(const QString& name, const QByteArray& bytes);
    void loadOneFile(const QByteArray& bytes, const QStringList& expected);
    QString path(const QString& name) const { return m_dir->filePath(name); }

    // The folder of the current test row. Replacing or destroying it deletes the folder with its
    // files.
    std::unique_ptr<QTemporaryDir> m_dir;
};

void TestTextFileImport::init()
{
    // Assigning the new folder destroys the one from the previous row, so file names such as
    // list.txt can be used again without finding old content.
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
}

QString TestTextFileImport::writeFile(const QString& name, const QByteArray& bytes)
{
    QFile file(path(name));
    // The check macros return without a value, which a function returning QString cannot do, so a
    // failed write ends the run with qFatal.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        qFatal("cannot write %s", qPrintable(file.fileName()));
    return file.fileName();
}

void TestTextFileImport::dialogAndCancel()
{
    TestEnvironment env;
    auto form = env.makeForm();
    QTest::mouseClick(form->PushButton3, Qt::LeftButton); // Cancel: no paths
    // Cancel must leave the list alone and show nothing after the dialog, neither a message nor a
    // report.
    QCOMPARE(form->items->count(), 0);
    QCOMPARE(env.platform.shown.size(), 1);
    const auto dialog = env.platform.shown.first();
    QCOMPARE(dialog.kind, Kind::OpenFiles);
    QCOMPARE(dialog.title, QStringLiteral("Add File(s) - Hold Ctrl to select multiple items"));
    QCOMPARE(dialog.filters, QStringLiteral("Text Files (*.txt);;All Files (*.*)"));
}

void TestTextFileImport::dialogFailureIsReported()
{
    TestEnvironment env;
    auto form = env.makeForm();
    // Arranged before the click, so that the next file dialog fails instead of returning paths.
    env.platform.failNext(Kind::OpenFiles, QStringLiteral("no dialog"));
    QTest::mouseClick(form->PushButton3, Qt::LeftButton);
    QCOMPARE(env.reports().size(), 1);
    QCOMPARE(reportedProcedure(env.reports().first()), QStringLiteral("PushButton3_Click"));
    // The number tells which statement of the handler failed. The dialog has 112; the tests with
    // unreadable files expect 122 or 140 from the same handler.
    QCOMPARE(reportedStatement(env.reports().first()), 112);
    QCOMPARE(form->items->count(), 0);
}

// The rows give a file's bytes and the items they must become. Each row goes through both the
// window and the streaming reader in loadOneFile.
void TestTextFileImport::lineEnds_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QStringList>("expected");

    const QStringList abc = {"alpha", "beta", "gamma"};
    // The end after "gamma" closes that line and does not open a further empty one.
    QTest::newRow("CR LF") << QByteArray("alpha\r\nbeta\r\ngamma\r\n") << abc;
    QTest::newRow("CR") << QByteArray("alpha\rbeta\rgamma\r") << abc;
    QTest::newRow("LF") << QByteArray("alpha\nbeta\ngamma\n") << abc;
    QTest::newRow("mixed") << QByteArray("alpha\r\nbeta\rgamma\n") << abc;
    // LF ends "alpha" and the CR after it ends an empty line, which is skipped, so the items equal
    // those of the other rows. That the empty line is really seen is checked in emptyLinesCounted.
    QTest::newRow("LF CR counts as two ends") << QByteArray("alpha\n\rbeta\n\rgamma") << abc;
    QTest::newRow("no end after the last line") << QByteArray("alpha\r\nbeta\ngamma") << abc;
    QTest::newRow("single line without end") << QByteArray("only") << QStringList{"only"};
    QTest::newRow("empty lines skipped")
        << QByteArray("\r\n\nalpha\r\n\r\n\rbeta\n\n\ngamma\r\n\r\n") << abc;
    QTest::newRow("0-byte file") << QByteArray() << QStringList{};
    QTest::newRow("line ends only") << QByteArray("\r\n\r\n\n\r") << QStringList{};
    // Only lines with no characters at all are skipped. A line of blanks is an item, and blanks at
    // either end of a line are not trimmed.
    QTest::newRow("spaces and tabs kept") << QByteArray("   \r\n\t\r\n  two  words \r\na\tb\t\r\n")
                                          << QStringList{"   ", "\t", "  two  words ", "a\tb\t"};
    QTest::newRow("UTF-8") << QByteArray("caf\xC3\xA9\n\xE2\x82\xAC 5\n\xF0\x9F\x98\x80")
                           << QStringList{QStringLiteral("caf\u00E9"), QStringLiteral("\u20AC 5"),
                                          text16(u"\U0001F600", 2)};
    // 0xFF occurs nowhere in UTF-8, and 0xC3 announces a second byte that the LF is not. Each
    // becomes the one Windows-1252 character of its value, U+00FF and U+00C3, and no line is lost.
    QTest::newRow("not UTF-8: every line and byte kept as Windows-1252")
        << QByteArray("ok\nbad \xFF byte\ncut \xC3\nlast")
        << QStringList{"ok", QStringLiteral("bad \u00FF byte"), QStringLiteral("cut \u00C3"),
                       "last"};
    // The length 9 is given because the QByteArray constructor would otherwise stop at the first
    // NUL. A line holding just one NUL is not empty and stays an item.
    QTest::newRow("NUL bytes kept") << QByteArray("a\0b\n\0\nend", 9)
                                    << QStringList{text16(u"a\0b", 3), text16(u"\0", 1), "end"};
    QTest::newRow("byte-order mark is not part of the first line")
        << QByteArray("\xEF\xBB\xBF"
                      "first\nsecond")
        << QStringList{"first", "second"};
    QTest::newRow("quotes and separators untouched")
        << QByteArray("\"quoted\",x;y|z=1\\path\\file\n")
        << QStringList{"\"quoted\",x;y|z=1\\path\\file"};

    // Files longer than one read: lines and characters across block ends.
    const qsizetype block = items::kReadBlockSize;
    // One byte short of a block, so that whatever follows starts on the block's last byte. The
    // three-byte euro sign then has one byte in the first block and two in the second.
    const QByteArray as(block - 1, 'a');
    QTest::newRow("character across blocks")
        << as + "\xE2\x82\xAC\nafter" << QStringList{QString::fromLatin1(as) + u'\u20AC', "after"};
    // CR is the last byte of one block and LF the first of the next. Taken as two ends they would
    // only add an empty line, which is skipped here, so emptyLinesCounted repeats the case with
    // its count.
    QTest::newRow("CR LF across blocks") << as + "\r\nnext\r\n"
                                         << QStringList{QString::fromLatin1(as), "next"};
    // The first block holds no line end at all, and the second begins with one. The reader has to
    // carry the whole block over and must not make an extra item from it.
    QTest::newRow("line end first in a block")
        << QByteArray(block, 'b') + "\nnext" << QStringList{QString(block, u'b'), "next"};
    // Two and a half blocks of one line, starting after "first" and its LF. The line thus begins
    // in the first block, fills the second and ends in the third, where a two-byte character and
    // CR LF follow.
    const QByteArray cs(block * 5 / 2, 'c');
    QTest::newRow("line longer than two blocks")
        << "first\n" + cs + "\xC3\xA9\r\nshort\r\ntail"
        << QStringList{"first", QString::fromLatin1(cs) + u'\u00E9', "short", "tail"};
    QByteArray many;
    QStringList manyItems;
    for (int i = 0; many.size() < 3 * block; ++i) {
        const QByteArray line = "line " + QByteArray::number(i) + " \xC3\xA9";
        many += line + (i % 3 == 0 ? "\r\n" : i % 3 == 1 ? "\r" : "\n");
        manyItems.append(QString::fromUtf8(line));
    }
    QTest::newRow("many short lines over several blocks") << many << manyItems;
}

// Loads one file holding bytes into a new window and compares the items with
// expected, one by one. The streaming reader, from the path and from an open
// descriptor, must count and hand out exactly the window's items.
void TestTextFileImport::loadOneFile(const QByteArray& bytes, const QStringList& expected)
{
    // A failed check in here returns only from this helper, not from the test that called it. The
    // callers therefore use it as their last statement.
    TestEnvironment env;
    auto form = env.makeForm();
    const QString file = writeFile(QStringLiteral("list.txt"), bytes);
    loadFiles(env, *form, {file});
    const QStringList items = form->items->texts();
    // The sizes are compared first, so the loop below can index both lists. It reports just the
    // number of a differing item, since items may be longer than a read block.
    QCOMPARE(items.size(), expected.size());
    for (qsizetype i = 0; i < items.size(); ++i)
        QVERIFY2(items[i] == expected[i], qPrintable(QStringLiteral("item %1 differs").arg(i + 1)));
    // Only the dialog was shown: no message, no report.
    QCOMPARE(env.platform.shown.size(), 1);

    // The first round gives the reader the path, the second an open descriptor; both must agree
    // with the window's items.
    for (const bool byDescriptor : {false, true}) {
        std::unique_ptr<items::TextFileLines> lines;
        if (byDescriptor) {
            const int fd = ::open(QFile::encodeName(file).constData(), O_RDONLY | O_CLOEXEC);
            QVERIFY(fd >= 0);
            lines = std::make_unique<items::TextFileLines>(fd, QStringLiteral("standard input"));
        } else {
            lines = std::make_unique<items::TextFileLines>(file);
        }
        // Asked before anything has been read through read(), so the count cannot come from the
        // items handed out.
        QCOMPARE(lines->count(), items.size());
        // Read twice: each read starts again from the first item.
        for (int pass = 0; pass < 2; ++pass) {
            QStringList streamed;
            // A failed QVERIFY in the lambda ends only the lambda. An empty block must not be
            // handed out, even for a file without items, where the lambda should not be called at
            // all.
            lines->read([&streamed](QStringList&& block) {
                QVERIFY(!block.isEmpty());
                streamed += block;
            });
            QCOMPARE(streamed.size(), items.size());
            for (qsizetype i = 0; i < items.size(); ++i)
                QVERIFY2(streamed[i] == items[i],
                         qPrintable(QStringLiteral("streamed item %1 differs").arg(i + 1)));
        }
    }
}

void TestTextFileImport::lineEnds()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QStringList, expected);
    loadOneFile(bytes, expected);
}

// The two numbers are the items added and the empty lines skipped. A last line end opens no
// further line, so "a\n\nb\n\n" has two empty lines, one after each letter.
void TestTextFileImport::emptyLinesCounted_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("items");
    QTest::addColumn<int>("empty");

    QTest::newRow("none") << QByteArray("a\nb\r\nc\rd\n") << 4 << 0;
    QTest::newRow("LF") << QByteArray("a\n\nb\n\n") << 2 << 2;
    // Three pairs: the first ends "a", the other two each end an empty line. Counting CR and LF
    // apart would give five.
    QTest::newRow("CR LF pairs") << QByteArray("a\r\n\r\n\r\nb") << 2 << 2;
    QTest::newRow("lone CRs") << QByteArray("a\r\r\rb") << 2 << 2;
    QTest::newRow("LF CR is two ends") << QByteArray("a\n\rb") << 2 << 1;
    // LF ends one empty line, then CR LF as a pair ends another, and "a" is the only item.
    QTest::newRow("at the start") << QByteArray("\n\r\na") << 1 << 2;
    // Four ends, namely CR LF, CR LF, LF and CR, each closing an empty line.
    QTest::newRow("line ends only") << QByteArray("\r\n\r\n\n\r") << 0 << 4;
    QTest::newRow("spaces are no empty line") << QByteArray(" \n\t\n") << 2 << 0;
    // The mark is taken off before the line is judged, so the first line is empty and counted, not
    // an item made of the mark.
    QTest::newRow("after a byte-order mark") << QByteArray("\xEF\xBB\xBF\nfirst") << 1 << 1;
    QTest::newRow("UTF-16")
        << utf16WithMark(QStringConverter::Utf16LE, QStringLiteral("a\r\n\r\nb\n"))
        << 2 << 1;
    // A block ends after the last line end it holds: a CR LF pair may be cut.
    const qsizetype block = items::kReadBlockSize;
    const QByteArray as(block - 1, 'a');
    // The pair is cut by the block end. An LF that opens a block right after a CR belongs to that
    // CR, so no empty line is counted.
    QTest::newRow("CR LF across blocks") << as + "\r\nnext" << 2 << 0;
    // The CR ending the first block is followed by another CR, not by an LF, so it ends the long
    // line alone. The CR LF opening the second block then ends one empty line.
    QTest::newRow("CR, then CR LF across blocks") << as + "\r\r\nnext" << 2 << 1;
    // Here CR LF fits exactly into the first block, block - 2 + 2 bytes. The LF that opens the
    // second block is an end of its own and gives one empty line; only a CR just before it would
    // make it part of a pair.
    QTest::newRow("LF first in a block after CR LF")
        << QByteArray(block - 2, 'a') + "\r\n\nnext" << 2 << 1;
}

// Load Text says how many empty lines it passed over.
void TestTextFileImport::emptyLinesCounted()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, items);
    QFETCH(int, empty);
    // The list is filled without a form, because only the counts are of interest. The returned
    // number of added items must also match what the list really holds.
    ItemListModel list;
    const items::AddedItems added =
        items::AddLinesFromFile(nullptr, list, writeFile(QStringLiteral("list.txt"), bytes));
    // QCOMPARE wants the same type on both sides, so the int columns are converted to qsizetype.
    QCOMPARE(added.added, qsizetype(items));
    QCOMPARE(list.count(), qsizetype(items));
    QCOMPARE(added.emptyLines, qsizetype(empty));
}

void TestTextFileImport::encodings_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QStringList>("expected");
    using Enc = QStringConverter;

    // Every kind of line end, empty lines, characters outside Latin-1 and
    // outside the BMP, and characters with a 0x0A or 0x0D byte: U+010A,
    // U+0A0A and U+0D0A end no line.
    const QString text =
        QStringLiteral("\r\ncaf\u00E9\r\n\u20AC 5\n\n") + text16(u"\U0001F642", 2) +
        QStringLiteral(" smile\r\r\n\u010A\u0A0A\u0D0A\rtab\there\r\n\uFEFFmid\nlast");
    // Seven items, since three lines of the text are empty: the very first, the one after the euro
    // line and the one after "smile". The size 8 is two units for the emoji and six for " smile".
    // U+FEFF before "mid" stays, as it is not at the start of the file.
    const QStringList lines = {QStringLiteral("caf\u00E9"),
                               QStringLiteral("\u20AC 5"),
                               text16(u"\U0001F642 smile", 8),
                               QStringLiteral("\u010A\u0A0A\u0D0A"),
                               "tab\there",
                               QStringLiteral("\uFEFFmid"),
                               "last"};
    QTest::newRow("UTF-16 LE") << utf16WithMark(Enc::Utf16LE, text) << lines;
    QTest::newRow("UTF-16 BE") << utf16WithMark(Enc::Utf16BE, text) << lines;
    // The size 5 covers a, NUL, b, LF and a last NUL. Half the bytes of ASCII text in UTF-16 are
    // zero as well, so zero bytes must not end a line or the file.
    QTest::newRow("UTF-16 LE with NUL") << utf16WithMark(Enc::Utf16LE, text16(u"a\0b\n\0", 5))
                                        << QStringList{text16(u"a\0b", 3), text16(u"\0", 1)};
    // A surrogate without its pair is no character: U+FFFD, as for other bad bytes.
    QTest::newRow("UTF-16 LE, lone surrogates")
        << QByteArray("\xFF\xFE" "a\0\x00\xD8" "b\0\n\0\x00\xDC\n\0\x3D\xD8", 16)
        << QStringList{QStringLiteral("a\uFFFDb"), QStringLiteral("\uFFFD"),
                       QStringLiteral("\uFFFD")};
    // The mark alone holds no text, so there is neither an item nor a replacement character.
    QTest::newRow("UTF-16 LE mark only") << QByteArray("\xFF\xFE") << QStringList{};
    QTest::newRow("UTF-16 BE mark only") << QByteArray("\xFE\xFF") << QStringList{};
    // A lone last byte is half a character: U+FFFD, never a line end.
    QTest::newRow("UTF-16 LE, odd length")
        << utf16WithMark(Enc::Utf16LE, QStringLiteral("ab\nc")) + 'd'
        << QStringList{"ab", QStringLiteral("c\uFFFD")};
    // The byte left over after CR LF starts a new line of its own, so it becomes a separate item
    // and is not dropped.
    QTest::newRow("UTF-16 BE, odd length after a line end")
        << utf16WithMark(Enc::Utf16BE, QStringLiteral("ab\r\n")) + 'd'
        << QStringList{"ab", QStringLiteral("\uFFFD")};
    // The last byte has the value of LF, but in little-endian order a line end needs the bytes 0A
    // 00. With its second byte missing it is half a character and is added to "ab" as U+FFFD.
    QTest::newRow("UTF-16 LE, odd length ending in an LF byte")
        << utf16WithMark(Enc::Utf16LE, QStringLiteral("ab")) + '\n'
        << QStringList{QStringLiteral("ab\uFFFD")};

    // Files longer than one read, in UTF-16.
    const qsizetype block = items::kReadBlockSize;
    QString many;
    QStringList manyItems;
    // size() counts UTF-16 units of two bytes each, so 3 * block / 2 units make at least three
    // blocks in the file.
    for (int i = 0; many.size() < 3 * block / 2; ++i) {
        manyItems.append(QStringLiteral("line %1 \u00E9").arg(i) + text16(u"\U0001F642", 2));
        many += manyItems.last() + (i % 3 == 0 ? "\r\n" : i % 3 == 1 ? "\r" : "\n");
    }
    QTest::newRow("UTF-16 LE over several blocks")
        << utf16WithMark(Enc::Utf16LE, many) << manyItems;
    QTest::newRow("UTF-16 BE over several blocks")
        << utf16WithMark(Enc::Utf16BE, many) << manyItems;
    // In big-endian order U+0D0A is the bytes 0D 0A, the same as CR LF in ASCII. A search for line
    // ends by single bytes would cut this line everywhere. It has block characters, so it takes up
    // two blocks of bytes.
    const QString longLine(block, u'\u0D0A');
    QTest::newRow("UTF-16 BE line longer than a block")
        << utf16WithMark(Enc::Utf16BE, longLine + QStringLiteral("\r\nnext")) + 'x'
        << QStringList{longLine, QStringLiteral("next\uFFFD")};

    // UTF-8 with a byte-order mark: only the mark at the very start goes, also
    // before an empty line or at the end of a block.
    QTest::newRow("UTF-8 mark, mark later in the file kept")
        << QByteArray("\xEF\xBB\xBF"
                      "first\n\xEF\xBB\xBF"
                      "second\nthird \xEF\xBB\xBF")
        << QStringList{"first", QStringLiteral("\uFEFFsecond"), QStringLiteral("third \uFEFF")};
    // Without the mark the first line is empty and skipped. If the mark were left in, it would
    // show up as an item before "x".
    QTest::newRow("UTF-8 mark before an empty line")
        << QByteArray("\xEF\xBB\xBF\r\nx\r\n") << QStringList{"x"};
    QTest::newRow("UTF-8 mark only") << QByteArray("\xEF\xBB\xBF") << QStringList{};
    const QByteArray as(block - 1, 'a');
    // block - 1 letters and the LF fill the first block, so the three mark bytes open the second.
    // They are text there, since only the start of the file counts, not the start of a block.
    QTest::newRow("UTF-8 mark at the start of the second block")
        << as + "\n\xEF\xBB\xBFnext"
        << QStringList{QString::fromLatin1(as), QStringLiteral("\uFEFFnext")};
    // The mark says UTF-8, so the file is not taken for Windows-1252.
    QTest::newRow("UTF-8 mark, invalid byte becomes U+FFFD")
        << QByteArray("\xEF\xBB\xBF"
                      "caf\xC3\xA9\nbad \xE9")
        << QStringList{QStringLiteral("caf\u00E9"), QStringLiteral("bad \uFFFD")};

    // Not UTF-8 and no mark: Windows-1252, the whole file.
    QTest::newRow("Windows-1252") << QByteArray("Gr\xFC\xDF"
                                                "e\r\n\x80 5\r\ncaf\xE9\r\n\x93quoted\x94")
                                  << QStringList{QStringLiteral("Gr\u00FC\u00DFe"),
                                                 QStringLiteral("\u20AC 5"),
                                                 QStringLiteral("caf\u00E9"),
                                                 QStringLiteral("\u201Cquoted\u201D")};
    // 254 bytes in rising order, as CR and LF are left out. They are not valid UTF-8, because 0x80
    // cannot follow 0x7F there.
    QByteArray everyByte;
    for (int byte = 0; byte < 256; ++byte)
        if (byte != '\r' && byte != '\n')
            everyByte += char(byte);
    // The 128 ASCII values less CR and LF are 0x7E, that is 126 bytes.
    const QByteArray ascii = everyByte.first(0x7E);
    // The expected item has three parts: the 126 ASCII bytes, the 32 characters for 0x80 to 0x9F
    // from the table, and the 96 bytes from 0xA0 on, which have the same characters as in Latin-1.
    // The last part starts at index 126 + 32 = 158.
    QTest::newRow("Windows-1252, every byte but CR and LF, NUL kept")
        << everyByte
        << QStringList{QString::fromLatin1(ascii) + windows1252From80To9F() +
                       QString::fromLatin1(everyByte.sliced(ascii.size() + 0x20))};
    // The encoding is chosen for the file as a whole. The first line would be correct UTF-8, but
    // the lone E9 in the second makes its bytes C3 A9 two characters.
    QTest::newRow("valid UTF-8 line before an invalid one, both Windows-1252")
        << QByteArray("caf\xC3\xA9\ncaf\xE9")
        << QStringList{QStringLiteral("caf\u00C3\u00A9"), QStringLiteral("caf\u00E9")};
    // The fault shows only when the file ends, since a byte still missing after C3 could have come
    // with another read. The first line must be turned into Windows-1252 even so.
    QTest::newRow("cut UTF-8 character at the very end")
        << QByteArray("caf\xC3\xA9\nend \xC3")
        << QStringList{QStringLiteral("caf\u00C3\u00A9"), QStringLiteral("end \u00C3")};
}

void TestTextFileImport::encodings()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QStringList, expected);
    loadOneFile(bytes, expected);
}

void TestTextFileImport::notUtf8AfterSeveralBlocks_data()
{
    QTest::addColumn<bool>("multiByte");
    QTest::addColumn<bool>("several");
    for (bool multiByte : {true, false}) {
        const char* const before = multiByte ? "UTF-8 with multi-byte characters" : "ASCII";
        QTest::addRow("%s, one file", before) << multiByte << false;
        QTest::addRow("%s, after other items, among other files", before) << multiByte << true;
    }
}

// The first invalid byte comes after more than two blocks of valid UTF-8 with
// or without multi-byte characters: every line of the file is read as
// Windows-1252, none twice, and the items from before the file stay.
void TestTextFileImport::notUtf8AfterSeveralBlocks()
{
    QFETCH(bool, multiByte);
    QFETCH(bool, several);
    QByteArray bytes;
    QStringList lines;
    qsizetype empty = 0;
    // At least two blocks of valid lines come first, so lines have already been read as UTF-8 when
    // the bad byte turns up.
    for (int i = 0; bytes.size() < 2 * items::kReadBlockSize; ++i) {
        const QByteArray number = QByteArray::number(i);
        if (multiByte) {
            // The same bytes in the two encodings: as UTF-8 an accented e, the euro sign and an
            // emoji; as Windows-1252 two, three and four characters. The emoji's F0 9F 99 82
            // becomes U+00F0, U+0178, U+2122 and U+201A.
            bytes += number + " caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x99\x82";
            lines.append(
                QString::fromLatin1(number) +
                QStringLiteral(" caf\u00C3\u00A9 \u00E2\u201A\u00AC \u00F0\u0178\u2122\u201A"));
        } else {
            bytes += number + " cafe";
            lines.append(QString::fromLatin1(number) + QStringLiteral(" cafe"));
        }
        bytes += i % 2 ? "\r\n" : "\n";
        if (i % 5 == 0) {
            bytes += "\n";
            ++empty;
        }
    }
    // E9 would need continuation bytes in UTF-8 and is followed by "j", so this is where the file
    // stops being UTF-8. The C3 A9 in the last line is valid but is read as two characters all the
    // same.
    bytes += "d\xE9j\xE0 vu\r\ntail \xC3\xA9";
    lines += QStringList{QStringLiteral("d\u00E9j\u00E0 vu"), QStringLiteral("tail \u00C3\u00A9")};
    const QString late = writeFile(QStringLiteral("late.txt"), bytes);
    // The files on either side are valid UTF-8 and must stay so. The choice of Windows-1252 for
    // late.txt must not spread to its neighbours.
    const QString before = writeFile(QStringLiteral("before.txt"), "before \xC3\xA9\n");
    const QString after = writeFile(QStringLiteral("after.txt"), "after \xC3\xA9");

    TestEnvironment env;
    auto form = env.makeForm();
    form->show();
    QStringList expected;
    if (several) {
        QTest::mouseClick(form->PushButton2, Qt::LeftButton); // three samples first
        expected = form->items->texts();
        QCOMPARE(expected.size(), 3);
        expected += QStringLiteral("before \u00E9");
        expected += lines;
        expected += QStringLiteral("after \u00E9");
    } else {
        expected = lines;
    }
    // Checks that every insertion and removal is announced to the view as it
    // happens.
    QAbstractItemModelTester tester(form->items,
                                    QAbstractItemModelTester::FailureReportingMode::QtTest);
    loadFiles(env, *form, several ? QStringList{before, late, after} : QStringList{late});
    // Only the file dialog was shown; reading a file again in another encoding is not announced to
    // the user.
    QCOMPARE(env.platform.shown.size(), 1);
    const QStringList items = form->items->texts();
    QCOMPARE(items.size(), expected.size());
    for (qsizetype i = 0; i < items.size(); ++i)
        QVERIFY2(items[i] == expected[i], qPrintable(QStringLiteral("item %1 differs").arg(i + 1)));
    // The view's model must have as many rows as the list has items, so no row is left over from
    // lines that were first read as UTF-8.
    QCOMPARE(qsizetype(form->ListView1->model()->rowCount()), expected.size());
    // The empty lines are counted once, however often the file was read.
    ItemListModel again;
    QCOMPARE(items::AddLinesFromFile(nullptr, again, late).emptyLines, empty);
}

void TestTextFileImport::severalFilesInDialogOrder()
{
    TestEnvironment env;
    auto form = env.makeForm();
    QTest::mouseClick(form->PushButton2, Qt::LeftButton); // three samples first
    const QString c = writeFile(QStringLiteral("c.txt"), "c1\r\nc2\r\n");
    const QString a = writeFile(QStringLiteral("a.txt"), "a1\na2");
    // A file without any bytes adds no item and no message, and the file after it is still read.
    const QString b = writeFile(QStringLiteral("b.txt"), "");
    const QString d = writeFile(QStringLiteral("d.txt"), "d1\r");
    // The order is neither alphabetical nor the order of writing for all files, so sorted paths
    // would show in the result.
    loadFiles(env, *form, {c, a, b, d});
    // The first three items are the samples, hence mid(3). The four files add 2 + 2 + 0 + 1 items,
    // which makes 8 in all.
    QCOMPARE(form->items->texts().mid(3), (QStringList{"c1", "c2", "a1", "a2", "d1"}));
    QCOMPARE(form->items->count(), 8);
    QCOMPARE(env.platform.shown.size(), 1);

    // The same files again append again; nothing is de-duplicated.
    loadFiles(env, *form, {a});
    QCOMPARE(form->items->texts().mid(8), (QStringList{"a1", "a2"}));
}

void TestTextFileImport::vanishedFile_data()
{
    aloneAndAmongOthers("middle of three");
}

void TestTextFileImport::vanishedFile()
{
    QFETCH(bool, several);
    TestEnvironment env;
    auto form = env.makeForm();
    const QString first = writeFile(QStringLiteral("first.txt"), "one\n");
    const QString gone = writeFile(QStringLiteral("gone.txt"), "never\n");
    const QString last = writeFile(QStringLiteral("last.txt"), "two\n");
    // The file is written and then removed, so its path is well formed and lies in an existing
    // folder; only the file is missing.
    QVERIFY(QFile::remove(gone));
    loadFiles(env, *form, several ? QStringList{first, gone, last} : QStringList{gone});

    // A missing file is an expected case: it gives one plain message and no failure report, unlike
    // the files in unreadableFile.
    const auto messages = env.platform.ofKind(Kind::Message);
    QCOMPARE(messages.size(), 1);
    QCOMPARE(messages.first().text, QStringLiteral("File not found"));
    QCOMPARE(messages.first().title, applicationTitle());
    QVERIFY(env.reports().isEmpty());
    // The missing file does not end the load; the one after it is still added.
    QCOMPARE(form->items->texts(), (several ? QStringList{"one", "two"} : QStringList{}));
}

void TestTextFileImport::closingTheWindowStopsFurtherFiles()
{
    TestEnvironment env;
    auto form = env.makeForm();
    const QString first = writeFile(QStringLiteral("first.txt"), "one\n");
    const QString last = writeFile(QStringLiteral("last.txt"), "two\n");
    // The form is closed from inside a show, while the load is still going on. gone.txt was not
    // written, so the missing file is met between the two good ones. The item from before stays
    // and last.txt is not read.
    env.platform.onShow = [&](const ScriptedPlatform::Shown&) { form->close(); };
    loadFiles(env, *form, {first, path(QStringLiteral("gone.txt")), last});
    QVERIFY(env.platform.ended);
    QCOMPARE(form->items->texts(), QStringList{"one"});
}

void TestTextFileImport::unreadableFile_data()
{
    QTest::addColumn<QString>("fault");
    QTest::addColumn<bool>("several");
    for (const char* fault : {"folder", "fifo", "no permission", "read error"}) {
        QTest::addRow("%s, one file", fault) << QString::fromLatin1(fault) << false;
        QTest::addRow("%s, among others", fault) << QString::fromLatin1(fault) << true;
    }
}

void TestTextFileImport::unreadableFile()
{
    QFETCH(QString, fault);
    QFETCH(bool, several);
    TestEnvironment env;
    auto form = env.makeForm();
    const QString before = writeFile(QStringLiteral("before.txt"), "before\n");
    const QString after = writeFile(QStringLiteral("after.txt"), "after\n");
    QString bad;
    bool asOtherUser = false;
    // Tells the helper thread that the load is over. It is atomic because both threads use it.
    std::atomic<bool> done{false};
    std::thread unblocker;

    if (fault == QLatin1String("folder")) {
        bad = path(QStringLiteral("folder.txt"));
        // A folder whose name ends in .txt exists, so it is not a "File not found" case, but it
        // has no text to read.
        QVERIFY(QDir().mkdir(bad));
    } else if (fault == QLatin1String("fifo")) {
        bad = path(QStringLiteral("pipe.txt"));
        QCOMPARE(::mkfifo(QFile::encodeName(bad).constData(), 0600), 0);
        // Should the reader wait for a writer, one comes after a few seconds,
        // so that this test fails instead of hanging.
        unblocker = std::thread([&done, name = QFile::encodeName(bad)] {
            // Waits for up to 50 times 100 ms, about 5 seconds, and stops early once the load is
            // done. That is longer than the 4 seconds allowed below, so a load that had to be
            // rescued still fails the test.
            for (int i = 0; i < 50 && !done; ++i)
                QThread::msleep(100);
            if (done)
                return;
            // Opening the pipe for writing releases a reader stuck in open, and closing it at once
            // gives that reader the end of the file. With O_NONBLOCK the open fails when nobody is
            // reading, instead of blocking this thread in turn.
            const int fd = ::open(name.constData(), O_WRONLY | O_NONBLOCK);
            if (fd >= 0)
                ::close(fd);
        });
    } else if (fault == QLatin1String("no permission")) {
        bad = writeFile(QStringLiteral("secret.txt"), "secret\n");
        QVERIFY(QFile::setPermissions(bad, {}));
        // The folder stays passable, so the file is found but not opened.
        QCOMPARE(::chmod(QFile::encodeName(m_dir->path()).constData(), 0711), 0);
        // Root can read a file without any permission bits, so the load has to run as another user
        // for the fault to appear.
        asOtherUser = true;
    } else {
        // Opens as a regular file; its first read fails in the kernel.
        bad = QStringLiteral("/proc/self/mem");
    }

    const auto load = [&] {
        loadFiles(env, *form, several ? QStringList{before, bad, after} : QStringList{bad});
    };
    QElapsedTimer timer;
    timer.start();
    if (!asOtherUser)
        load();
    else if (!asUnprivilegedUser(load))
        QSKIP("running as root and cannot act as another user");
    // Done before the checks below, because a failed check returns at once, and destroying a
    // std::thread that was not joined ends the whole process.
    done = true;
    if (unblocker.joinable())
        unblocker.join();
    QVERIFY2(timer.elapsed() < 4000, "reading waited for the file");

    const QStringList reports = env.reports();
    QCOMPARE(reports.size(), 1);
    QCOMPARE(reportedProcedure(reports.first()), QStringLiteral("PushButton3_Click"));
    // The same fault is reported from a different statement depending on whether one file or
    // several were chosen.
    QCOMPARE(reportedStatement(reports.first()), several ? 140 : 122);
    // The description names the file.
    QVERIFY2(reports.first().section(QStringLiteral("\r\n"), 0, 0).contains(bad),
             qPrintable(reports.first()));
    // The bad file adds nothing, and the files before and after it are still loaded.
    QCOMPARE(form->items->texts(), (several ? QStringList{"before", "after"} : QStringList{}));
    // These faults are reported as failures and must not be shown as a file that was not found.
    QVERIFY(env.platform.ofKind(Kind::Message).isEmpty());
}

void TestTextFileImport::readFailingMidFileKeepsEarlierItems_data()
{
    aloneAndAmongOthers("first of two");
}

void TestTextFileImport::readFailingMidFileKeepsEarlierItems()
{
    QFETCH(bool, several);
    QByteArray bytes;
    QStringList lines;
    for (int i = 0; bytes.size() < 3 * items::kReadBlockSize; ++i) {
        lines.append(QStringLiteral("line %1").arg(i, 7, 10, QLatin1Char('0')));
        bytes += lines.last().toLatin1() + "\r\n";
    }
    const QString failing = writeFile(QStringLiteral("failing.txt"), bytes);
    const QString next = writeFile(QStringLiteral("next.txt"), "next\n");

    ReadDenier denier; // the first read succeeds, later ones fail
    // Started after the file has been written and before the form reads it. Marking needs rights
    // that an ordinary user lacks, in which case the test is skipped with the reason. The denier
    // is declared before the form and so outlives it, and still answers while the form is
    // destroyed.
    const QString why = denier.start(failing, 1);
    if (!why.isEmpty())
        QSKIP(qPrintable(QStringLiteral("no way to fail a read here: ") + why));

    TestEnvironment env;
    auto form = env.makeForm();
    loadFiles(env, *form, several ? QStringList{failing, next} : QStringList{failing});
    // Without a refused read the file would just have loaded whole, and the checks below would
    // show nothing about failures.
    QVERIFY(denier.denied() > 0);

    const QStringList reports = env.reports();
    QCOMPARE(reports.size(), 1);
    QCOMPARE(reportedStatement(reports.first()), several ? 140 : 122);
    QVERIFY(reports.first().contains(failing));
    // The complete lines read before the failure stay, in order; an unfinished
    // line is not taken.
    QStringList kept = form->items->texts();
    // The file after the failing one is still read. Its single item is taken off, so that only the
    // failing file's lines remain to be compared.
    if (several) {
        QCOMPARE(kept.last(), QStringLiteral("next"));
        kept.removeLast();
    }
    // Some lines but not all: the first read brought whole lines and the rest of the file was not
    // reached. Comparing with the start of the full list also rules out gaps, repeats and a cut
    // last line.
    QVERIFY(kept.size() > 0);
    QVERIFY(kept.size() < lines.size());
    QCOMPARE(kept, lines.mid(0, kept.size()));
}

void TestTextFileImport::streamedFileRewrittenAfterCounting_data()
{
    QTest::addColumn<QByteArray>("rewritten");
    QTest::addColumn<QStringList>("handed");
    // Three items are counted before the rewriting. Here the file ends after one, so that one is
    // handed out; in the next row the fourth line, "d", is beyond the count and is held back.
    QTest::newRow("fewer items") << QByteArray("one\n") << QStringList{"one"};
    QTest::newRow("more items") << QByteArray("a\nb\nc\nd\n") << QStringList{"a", "b", "c"};
}

// The streaming reader counts a file, then reads it again: a file rewritten
// in between hands out no more items than were counted and is reported as
// changed, never taken as a shorter or longer list.
void TestTextFileImport::streamedFileRewrittenAfterCounting()
{
    QFETCH(QByteArray, rewritten);
    QFETCH(QStringList, handed);
    const QString file = writeFile(QStringLiteral("list.txt"), "one\ntwo\nthree \xC3\xA9\n");
    items::TextFileLines lines(file);
    // Fixes the count at three before the file is changed.
    QCOMPARE(lines.count(), 3);
    {
        QFile same(file); // rewritten in place: the open reader sees the new bytes
        // Truncating keeps the same file on disk, where removing and creating it again would leave
        // the open reader with the old one. The block around it closes the file, so the new bytes
        // are written out before the reading.
        QVERIFY(same.open(QIODevice::WriteOnly | QIODevice::Truncate));
        QCOMPARE(same.write(rewritten), rewritten.size());
    }
    QStringList streamed;
    QString problem;
    try {
        // Blocks are handed out before the change is noticed, so streamed keeps its items even
        // though read() ends with an exception.
        lines.read([&streamed](QStringList&& block) { streamed += block; });
    } catch (const StatementFailure& failure) {
        problem = failure.description();
    }
    QCOMPARE(problem, QStringLiteral("Cannot read \"%1\": it changed while it was read").arg(file));
    // Holds as well after the failure: the caller has already received these items and must treat
    // them as part of a failed read.
    QCOMPARE(streamed, handed);
}

void TestTextFileImport::longItemsKeptByTheirStart_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("longest");
    QTest::addColumn<QStringList>("expected");
    using Enc = QStringConverter;
    // The sign added to an item that was cut, so the tests can tell a cut item from one that just
    // fits.
    const QString more = QStringLiteral("\u2026");

    // Eight characters fit and stay as they are. With nine, the kept start is one longer than the
    // limit, 8 + 1, followed by the sign, so a cut item still counts as too long.
    QTest::newRow("as long as allowed, and one more")
        << QByteArray("abcdefgh\r\nabcdefghi\r\nend") << 8
        << QStringList{"abcdefgh", "abcdefghi" + more, "end"};
    // The line is cut in the same way when the file ends without a line end: limit 4 keeps the
    // five characters "01234".
    QTest::newRow("last line without a line end")
        << QByteArray("one\n0123456789012345") << 4 << QStringList{"one", "01234" + more};
    // Two-byte characters: the start ends with a whole one.
    QTest::newRow("UTF-8 start of whole characters")
        << QByteArray("\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\nx") << 4
        << QStringList{QStringLiteral("\u00E9\u00E9") + more, "x"};
    // The bytes passed over still decide the encoding.
    QTest::newRow("invalid UTF-8 only in what is passed over")
        << QByteArray("caf\xC3\xA9 and more\xE9\nok\n") << 6
        << QStringList{QStringLiteral("caf\u00C3\u00A9 a") + more, "ok"};
    QTest::newRow("invalid UTF-8 where a passed-over line ends")
        << QByteArray("caf\xC3\xA9 and more\xE9\nok\n") << 6
        << QStringList{QStringLiteral("caf\u00C3\u00A9 a") + more, "ok"};
    // The last byte begins a character that does not come, so the file is Windows-1252. The text
    // kept is ASCII and looks the same either way.
    QTest::newRow("cut UTF-8 character at the end of what is passed over")
        << QByteArray("abcdefgh\xC3") << 2 << QStringList{"abc" + more};
    // The limit 6 means UTF-16 units, not bytes: "abcdef" has 12 bytes and still fits, and
    // "abcdefg" is kept up to 6 + 1 units.
    QTest::newRow("UTF-16 counts characters")
        << utf16WithMark(Enc::Utf16LE, QStringLiteral("abcdef\r\nabcdefg\r\nz")) << 6
        << QStringList{"abcdef", "abcdefg" + more, "z"};
    // Limit 2 would keep three units, a, b and the first half of the emoji. The half is dropped,
    // since alone it is no character.
    QTest::newRow("UTF-16, no half pair at the end of the start")
        << utf16WithMark(Enc::Utf16BE, QStringLiteral("ab") + text16(u"\U0001F642", 2) +
                                           QStringLiteral("cdef\n"))
        << 2 << QStringList{"ab" + more};

    // A line of several read blocks among short ones.
    const qsizetype block = items::kReadBlockSize;
    // The line is five bytes longer than two blocks, so most of it is passed over in later reads.
    // One item is kept of it, and "last" after it must not be lost or joined to it.
    QByteArray blocks = "first\n" + QByteArray(2 * block + 5, 'x') + "\r\nlast";
    QTest::newRow("line over several blocks")
        << blocks << 7089 << QStringList{"first", QString(7090, u'x') + more, "last"};
}

// varnholt-batch's reading keeps only the start of an item longer than any
// code holds, and counts it as one item.
void TestTextFileImport::longItemsKeptByTheirStart()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, longest);
    QFETCH(QStringList, expected);
    const QString file = writeFile(QStringLiteral("list.txt"), bytes);
    // In blocks of a few bytes, lines are cut off while they are read; the
    // items are the same.
    for (const qsizetype block : {items::kReadBlockSize, qsizetype(4), qsizetype(5)}) {
        // Declared before the reader, so the small blocks are in force while the file is counted
        // and read, and the default returns only after the reader is gone. With blocks of 4 bytes,
        // "abcdefghi" is spread over three or more reads.
        const ReadBlockSize size(block);
        items::TextFileLines lines(file, longest);
        // A line cut short counts as one item, however many blocks it covers.
        QCOMPARE(lines.count(), expected.size());
        QStringList streamed;
        lines.read([&streamed](QStringList&& block) { streamed += block; });
        QCOMPARE(streamed, expected);
    }
}

void TestTextFileImport::binaryFile()
{
    QByteArray bytes(256 * 1024, Qt::Uninitialized);
    // A fixed seed gives the same bytes on each run, so a failure can be repeated.
    QRandomGenerator random(20240531);
    for (char& byte : bytes)
        byte = static_cast<char>(random.bounded(256));
    // Works out the expected count by a different way than the reader: split at LF, then at CR,
    // and count the parts that are not empty. For "a\r\nb" the parts are "a", an empty one and
    // "b", so the pair adds nothing and the count is 2.
    qsizetype pieces = 0;
    for (const QByteArray& piece : bytes.split('\n'))
        for (const QByteArray& part : piece.split('\r'))
            pieces += part.isEmpty() ? 0 : 1;

    TestEnvironment env;
    auto form = env.makeForm();
    loadFiles(env, *form, {writeFile(QStringLiteral("random.bin"), bytes)});
    QVERIFY(env.reports().isEmpty());
    QCOMPARE(form->items->count(), pieces);
    for (const QString& item : form->items->texts()) {
        QVERIFY(!item.isEmpty());
        QVERIFY(!item.contains(u'\r') && !item.contains(u'\n'));
    }
    // The bytes include zeros, and they must reach the items instead of cutting them short.
    QVERIFY(form->items->texts().join(QString()).contains(QChar(0)));
}

void TestTextFileImport::hundredMegabyteLine()
{
    const qsizetype size = 100 * 1024 * 1024;
    QByteArray bytes(size, 'x');
    bytes += "\r\nend";
    const QString file = writeFile(QStringLiteral("long.txt"), bytes);
    // Frees the 100 MB buffer before the load, which needs memory of its own for the same text.
    bytes = QByteArray();

    TestEnvironment env;
    auto form = env.makeForm();
    form->show();
    loadFiles(env, *form, {file});
    QVERIFY(env.reports().isEmpty());
    QCOMPARE(form->items->count(), 2);
    // textAt counts from 1. The length is checked first and then the number of x characters, so
    // together they show that no character was lost or changed, without printing the line on
    // failure.
    QCOMPARE(form->items->textAt(1).size(), size);
    QVERIFY(form->items->textAt(1).count(u'x') == size);
    QCOMPARE(form->items->textAt(2), QStringLiteral("end"));
    // The window lays out and paints the row; a frozen paint would time out.
    QElapsedTimer timer;
    timer.start();
    // repaint() paints at once instead of queueing the work, so the timer measures it;
    // processEvents() then runs what the load or the painting left waiting.
    form->ListView1->viewport()->repaint();
    QCoreApplication::processEvents();
    QVERIFY2(timer.elapsed() < 5000, "painting the long line took too long");
}

// Supplies main() with an application object, which the widgets need. The moc output is included
// after it because the class with Q_OBJECT is declared in a source file and not in a header.
QTEST_MAIN(TestTextFileImport)
#include "test_text_file_import.moc"
