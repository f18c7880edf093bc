// Load Text From File through the window: the dialog, line ends, several
// files, vanished files, and real files that cannot be read or fail mid-read.
#include "TestEnvironment.h"
#include "util/ApplicationInfo.h"
#include "app/Form1.h"
#include "items/ItemListModel.h"
#include "items/TextFileImport.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QPushButton>
#include <QRandomGenerator>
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
    env.platform.fileAnswers.enqueue(paths);
    QTest::mouseClick(form.PushButton3, Qt::LeftButton);
}

// Rows "one file" (several false) and amongOthers (several true).
void aloneAndAmongOthers(const char* amongOthers)
{
    QTest::addColumn<bool>("several");
    QTest::newRow("one file") << false;
    QTest::newRow(amongOthers) << true;
}

QString text16(const char16_t* text, qsizetype size)
{
    return QString(reinterpret_cast<const QChar*>(text), size);
}

// Makes the kernel refuse reads of one file after the first few, so that a
// read fails in the middle of the file. fanotify permission events: each read
// of the marked file waits for this object's answer. Needs CAP_SYS_ADMIN.
class ReadDenier
{
public:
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
        m_allowed = allowedReads;
        m_fan = fanotify_init(FAN_CLASS_CONTENT | FAN_CLOEXEC, O_RDONLY | O_LARGEFILE);
        if (m_fan < 0)
            return QStringLiteral("fanotify_init: ") + qt_error_string(errno);
        if (fanotify_mark(m_fan, FAN_MARK_ADD, FAN_ACCESS_PERM, AT_FDCWD,
                          QFile::encodeName(path).constData()) != 0)
            return QStringLiteral("fanotify_mark: ") + qt_error_string(errno);
        if (::pipe2(m_stop, O_CLOEXEC) != 0)
            return QStringLiteral("pipe: ") + qt_error_string(errno);
        m_thread = std::thread([this] { answer(); });
        return {};
    }

    int denied() const { return m_denied; }

private:
    void answer()
    {
        alignas(fanotify_event_metadata) char events[4096];
        for (;;) {
            pollfd fds[2] = {{m_fan, POLLIN, 0}, {m_stop[0], POLLIN, 0}};
            if (::poll(fds, 2, -1) < 0 && errno != EINTR)
                return;
            if (fds[1].revents)
                return;
            if (!(fds[0].revents & POLLIN))
                continue;
            ssize_t size = ::read(m_fan, events, sizeof events);
            if (size <= 0)
                continue;
            auto* event = reinterpret_cast<fanotify_event_metadata*>(events);
            for (; FAN_EVENT_OK(event, size); event = FAN_EVENT_NEXT(event, size)) {
                if (event->mask & FAN_ACCESS_PERM) {
                    const bool allow = m_reads++ < m_allowed;
                    if (!allow)
                        ++m_denied;
                    fanotify_response response = {event->fd,
                                                  static_cast<__u32>(allow ? FAN_ALLOW : FAN_DENY)};
                    if (::write(m_fan, &response, sizeof response) < 0)
                        qWarning("cannot answer a read");
                }
                if (event->fd >= 0)
                    ::close(event->fd);
            }
        }
    }

    int m_fan = -1;
    int m_stop[2] = {-1, -1};
    int m_allowed = 0;
    int m_reads = 0;
    std::atomic<int> m_denied{0};
    std::thread m_thread;
};

// Runs body with the effective user "nobody" when the test runs as root, for
// whom file permissions do not block reading. False when that is not possible.
bool asUnprivilegedUser(const std::function<void()>& body)
{
    if (::geteuid() != 0) {
        body();
        return true;
    }
    if (::seteuid(65534) != 0)
        return false;
    body();
    if (::seteuid(0) != 0)
        qFatal("cannot return to root");
    return true;
}

} // namespace

class TestTextFileImport : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void dialogAndCancel();
    void dialogFailureIsReported();
    void lineEnds_data();
    void lineEnds();
    void severalFilesInDialogOrder();
    void vanishedFile_data();
    void vanishedFile();
    void closingTheWindowStopsFurtherFiles();
    void unreadableFile_data();
    void unreadableFile();
    void readFailingMidFileKeepsEarlierItems_data();
    void readFailingMidFileKeepsEarlierItems();
    void binaryFile();
    void hundredMegabyteLine();

private:
    QString writeFile(const QString& name, const QByteArray& bytes);
    QString path(const QString& name) const { return m_dir->filePath(name); }

    std::unique_ptr<QTemporaryDir> m_dir;
};

void TestTextFileImport::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
}

QString TestTextFileImport::writeFile(const QString& name, const QByteArray& bytes)
{
    QFile file(path(name));
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        qFatal("cannot write %s", qPrintable(file.fileName()));
    return file.fileName();
}

void TestTextFileImport::dialogAndCancel()
{
    TestEnvironment env;
    auto form = env.makeForm();
    QTest::mouseClick(form->PushButton3, Qt::LeftButton); // Cancel: no paths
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
    env.platform.failNext(Kind::OpenFiles, QStringLiteral("no dialog"));
    QTest::mouseClick(form->PushButton3, Qt::LeftButton);
    QCOMPARE(env.reports().size(), 1);
    QCOMPARE(reportedProcedure(env.reports().first()), QStringLiteral("PushButton3_Click"));
    QCOMPARE(reportedStatement(env.reports().first()), 112);
    QCOMPARE(form->items->count(), 0);
}

void TestTextFileImport::lineEnds_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QStringList>("expected");

    const QStringList abc = {"alpha", "beta", "gamma"};
    QTest::newRow("CR LF") << QByteArray("alpha\r\nbeta\r\ngamma\r\n") << abc;
    QTest::newRow("CR") << QByteArray("alpha\rbeta\rgamma\r") << abc;
    QTest::newRow("LF") << QByteArray("alpha\nbeta\ngamma\n") << abc;
    QTest::newRow("mixed") << QByteArray("alpha\r\nbeta\rgamma\n") << abc;
    QTest::newRow("LF CR counts as two ends") << QByteArray("alpha\n\rbeta\n\rgamma") << abc;
    QTest::newRow("no end after the last line") << QByteArray("alpha\r\nbeta\ngamma") << abc;
    QTest::newRow("single line without end") << QByteArray("only") << QStringList{"only"};
    QTest::newRow("empty lines skipped")
        << QByteArray("\r\n\nalpha\r\n\r\n\rbeta\n\n\ngamma\r\n\r\n") << abc;
    QTest::newRow("0-byte file") << QByteArray() << QStringList{};
    QTest::newRow("line ends only") << QByteArray("\r\n\r\n\n\r") << QStringList{};
    QTest::newRow("spaces and tabs kept") << QByteArray("   \r\n\t\r\n  two  words \r\na\tb\t\r\n")
                                          << QStringList{"   ", "\t", "  two  words ", "a\tb\t"};
    QTest::newRow("UTF-8") << QByteArray("caf\xC3\xA9\n\xE2\x82\xAC 5\n\xF0\x9F\x98\x80")
                           << QStringList{QStringLiteral("caf\u00E9"), QStringLiteral("\u20AC 5"),
                                          text16(u"\U0001F600", 2)};
    QTest::newRow("invalid UTF-8 keeps the line and the rest")
        << QByteArray("ok\nbad \xFF byte\ncut \xC3\nlast")
        << QStringList{"ok", QStringLiteral("bad \uFFFD byte"), QStringLiteral("cut \uFFFD"),
                       "last"};
    QTest::newRow("NUL bytes kept") << QByteArray("a\0b\n\0\nend", 9)
                                    << QStringList{text16(u"a\0b", 3), text16(u"\0", 1), "end"};
    QTest::newRow("byte-order mark stays in the text")
        << QByteArray("\xEF\xBB\xBF"
                      "first\nsecond")
        << QStringList{QStringLiteral("\uFEFFfirst"), "second"};
    QTest::newRow("quotes and separators untouched")
        << QByteArray("\"quoted\",x;y|z=1\\path\\file\n")
        << QStringList{"\"quoted\",x;y|z=1\\path\\file"};

    // Files longer than one read: lines and characters across block ends.
    const qsizetype block = items::kReadBlockSize;
    const QByteArray as(block - 1, 'a');
    QTest::newRow("character across blocks")
        << as + "\xE2\x82\xAC\nafter" << QStringList{QString::fromLatin1(as) + u'\u20AC', "after"};
    QTest::newRow("CR LF across blocks") << as + "\r\nnext\r\n"
                                         << QStringList{QString::fromLatin1(as), "next"};
    QTest::newRow("line end first in a block")
        << QByteArray(block, 'b') + "\nnext" << QStringList{QString(block, u'b'), "next"};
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

void TestTextFileImport::lineEnds()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QStringList, expected);
    TestEnvironment env;
    auto form = env.makeForm();
    loadFiles(env, *form, {writeFile(QStringLiteral("list.txt"), bytes)});
    const QStringList items = form->items->texts();
    QCOMPARE(items.size(), expected.size());
    for (qsizetype i = 0; i < items.size(); ++i)
        QVERIFY2(items[i] == expected[i], qPrintable(QStringLiteral("item %1 differs").arg(i + 1)));
    // Only the dialog was shown: no message, no report.
    QCOMPARE(env.platform.shown.size(), 1);
}

void TestTextFileImport::severalFilesInDialogOrder()
{
    TestEnvironment env;
    auto form = env.makeForm();
    QTest::mouseClick(form->PushButton2, Qt::LeftButton); // three samples first
    const QString c = writeFile(QStringLiteral("c.txt"), "c1\r\nc2\r\n");
    const QString a = writeFile(QStringLiteral("a.txt"), "a1\na2");
    const QString b = writeFile(QStringLiteral("b.txt"), "");
    const QString d = writeFile(QStringLiteral("d.txt"), "d1\r");
    loadFiles(env, *form, {c, a, b, d});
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
    QVERIFY(QFile::remove(gone));
    loadFiles(env, *form, several ? QStringList{first, gone, last} : QStringList{gone});

    const auto messages = env.platform.ofKind(Kind::Message);
    QCOMPARE(messages.size(), 1);
    QCOMPARE(messages.first().text, QStringLiteral("File not found"));
    QCOMPARE(messages.first().title, applicationTitle());
    QVERIFY(env.reports().isEmpty());
    QCOMPARE(form->items->texts(), (several ? QStringList{"one", "two"} : QStringList{}));
}

void TestTextFileImport::closingTheWindowStopsFurtherFiles()
{
    TestEnvironment env;
    auto form = env.makeForm();
    const QString first = writeFile(QStringLiteral("first.txt"), "one\n");
    const QString last = writeFile(QStringLiteral("last.txt"), "two\n");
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
    std::atomic<bool> done{false};
    std::thread unblocker;

    if (fault == QLatin1String("folder")) {
        bad = path(QStringLiteral("folder.txt"));
        QVERIFY(QDir().mkdir(bad));
    } else if (fault == QLatin1String("fifo")) {
        bad = path(QStringLiteral("pipe.txt"));
        QCOMPARE(::mkfifo(QFile::encodeName(bad).constData(), 0600), 0);
        // Should the reader wait for a writer, one comes after a few seconds,
        // so that this test fails instead of hanging.
        unblocker = std::thread([&done, name = QFile::encodeName(bad)] {
            for (int i = 0; i < 50 && !done; ++i)
                QThread::msleep(100);
            if (done)
                return;
            const int fd = ::open(name.constData(), O_WRONLY | O_NONBLOCK);
            if (fd >= 0)
                ::close(fd);
        });
    } else if (fault == QLatin1String("no permission")) {
        bad = writeFile(QStringLiteral("secret.txt"), "secret\n");
        QVERIFY(QFile::setPermissions(bad, {}));
        // The folder stays passable, so the file is found but not opened.
        QCOMPARE(::chmod(QFile::encodeName(m_dir->path()).constData(), 0711), 0);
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
    done = true;
    if (unblocker.joinable())
        unblocker.join();
    QVERIFY2(timer.elapsed() < 4000, "reading waited for the file");

    const QStringList reports = env.reports();
    QCOMPARE(reports.size(), 1);
    QCOMPARE(reportedProcedure(reports.first()), QStringLiteral("PushButton3_Click"));
    QCOMPARE(reportedStatement(reports.first()), several ? 140 : 122);
    // The description names the file.
    QVERIFY2(reports.first().section(QStringLiteral("\r\n"), 0, 0).contains(bad),
             qPrintable(reports.first()));
    QCOMPARE(form->items->texts(), (several ? QStringList{"before", "after"} : QStringList{}));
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
    const QString why = denier.start(failing, 1);
    if (!why.isEmpty())
        QSKIP(qPrintable(QStringLiteral("no way to fail a read here: ") + why));

    TestEnvironment env;
    auto form = env.makeForm();
    loadFiles(env, *form, several ? QStringList{failing, next} : QStringList{failing});
    QVERIFY(denier.denied() > 0);

    const QStringList reports = env.reports();
    QCOMPARE(reports.size(), 1);
    QCOMPARE(reportedStatement(reports.first()), several ? 140 : 122);
    QVERIFY(reports.first().contains(failing));
    // The complete lines read before the failure stay, in order; an unfinished
    // line is not taken.
    QStringList kept = form->items->texts();
    if (several) {
        QCOMPARE(kept.last(), QStringLiteral("next"));
        kept.removeLast();
    }
    QVERIFY(kept.size() > 0);
    QVERIFY(kept.size() < lines.size());
    QCOMPARE(kept, lines.mid(0, kept.size()));
}

void TestTextFileImport::binaryFile()
{
    QByteArray bytes(256 * 1024, Qt::Uninitialized);
    QRandomGenerator random(20240531);
    for (char& byte : bytes)
        byte = static_cast<char>(random.bounded(256));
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
    QVERIFY(form->items->texts().join(QString()).contains(QChar(0)));
}

void TestTextFileImport::hundredMegabyteLine()
{
    const qsizetype size = 100 * 1024 * 1024;
    QByteArray bytes(size, 'x');
    bytes += "\r\nend";
    const QString file = writeFile(QStringLiteral("long.txt"), bytes);
    bytes = QByteArray();

    TestEnvironment env;
    auto form = env.makeForm();
    form->show();
    loadFiles(env, *form, {file});
    QVERIFY(env.reports().isEmpty());
    QCOMPARE(form->items->count(), 2);
    QCOMPARE(form->items->textAt(1).size(), size);
    QVERIFY(form->items->textAt(1).count(u'x') == size);
    QCOMPARE(form->items->textAt(2), QStringLiteral("end"));
    // The window lays out and paints the row; a frozen paint would time out.
    QElapsedTimer timer;
    timer.start();
    form->ListView1->viewport()->repaint();
    QCoreApplication::processEvents();
    QVERIFY2(timer.elapsed() < 5000, "painting the long line took too long");
}

QTEST_MAIN(TestTextFileImport)
#include "test_text_file_import.moc"
