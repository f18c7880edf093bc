/*
 * Runs batch::copyReplacing and batch::saveReplacing on real files in temporary folders and then
 * looks at what the folder holds. The tests that compare several cases take them from a _data
 * table, whose rows name a source folder, a fault to set up or the kind of earlier file at the
 * target. After each call they check the content, the permission bits, the kind of file at the
 * target and the full listing of the output folder, so a forgotten partial file shows up too. The
 * close function is a process-wide hook in this test, so it has to be put back before a check can
 * leave the test early.
 */
#include "TestTools.h"
#include "util/StatementFailure.h"
#include "pipeline/ImageCopy.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <cerrno>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <fcntl.h>
#include <unistd.h>

namespace {

// Returns nothing because QVERIFY leaves the function with a plain return. A failed open is
// recorded as a test failure, but the calling test still goes on to its next line.
void writeFile(const QString& path, const QByteArray& data)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(data);
}

// A file that cannot be opened gives a marker text instead of an empty array, so a missing file is
// not mistaken for an empty one in a comparison.
QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

// A path that cannot be examined gives dev_t(-1). Links are followed, so the answer is for the
// file system that holds the file itself.
dev_t deviceOf(const QString& path)
{
    struct stat info {};
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_dev : dev_t(-1);
}

// /dev/shm is a memory file system: a source there crosses file systems
// where the temporary folder lies on a disk.
bool memoryFileSystemDiffers()
{
    // The folder is checked first, because a missing /dev/shm would give dev_t(-1), which also
    // differs from the temporary folder's device.
    return QFileInfo(QStringLiteral("/dev/shm")).isDir() &&
           deviceOf(QStringLiteral("/dev/shm")) != deviceOf(QDir::tempPath());
}

// A close that reports what a network file system reports on a full quota,
// after the file has been closed for real.
int closeOverQuota(int descriptor)
{
    ::close(descriptor);
    // Set after the real close, which could otherwise overwrite errno with a value of its own.
    errno = EDQUOT;
    return -1;
}

// Uses lstat, so a link reports its own type and not that of the file it points to. A missing file
// gives 0, which matches none of the S_IS tests.
mode_t modeOf(const QString& path)
{
    struct stat info {};
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_mode : 0;
}

mode_t currentUmask()
{
    // The mask can only be read by setting one, so it is 0 for a moment and the next call puts the
    // old value back.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return mask;
}

} // namespace

// The image reaches its target whole, on the same file system (moved) and
// across file systems (copied), and a refused copy leaves the target as it was.
class TestImageCopy : public QObject
{
    Q_OBJECT

private slots:
    void replacesTarget_data()
    {
        QTest::addColumn<QString>("sourceParent");
        QTest::newRow("same file system") << QDir::tempPath();
        // Without this row the test still runs, but covers the move within one file system only.
        if (memoryFileSystemDiffers())
            QTest::newRow("across file systems") << QStringLiteral("/dev/shm");
    }
    void replacesTarget()
    {
        QFETCH(QString, sourceParent);
        QTemporaryDir sourceDir(sourceParent + QStringLiteral("/copytest-XXXXXX"));
        QTemporaryDir out;
        QVERIFY(sourceDir.isValid() && out.isValid());
        // With 50000 bytes of one letter, a copy cut short differs in length.
        const QByteArray image(50000, 'j');
        const QString source = sourceDir.filePath(QStringLiteral("temp1.jpg"));
        const QString target = out.filePath(QStringLiteral("x1.jpg"));
        writeFile(source, image);
        writeFile(target, "earlier image");
        // Mode 0640 differs from the 0644 a new file gets under the common umask 022, so a lost
        // permission shows. The comparison below also names the User bits, because Qt reports the
        // rights of the running user beside those of the owner.
        QVERIFY(QFile::setPermissions(target, QFileDevice::ReadOwner | QFileDevice::WriteOwner
                                                  | QFileDevice::ReadGroup));

        batch::copyReplacing(source, target);
        QCOMPARE(readFile(target), image);
        // The earlier file's permissions stay with the name.
        QCOMPARE(QFile::permissions(target) & 0x7777,
                 QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser
                     | QFileDevice::WriteUser | QFileDevice::ReadGroup);
        // Nothing else is left in the output folder.
        QCOMPARE(QDir(out.path()).entryList(QDir::Files | QDir::Hidden),
                 QStringList{QStringLiteral("x1.jpg")});

        // A new name gets the permissions of a newly made file.
        const QString second = sourceDir.filePath(QStringLiteral("temp2.jpg"));
        writeFile(second, "second");
        batch::copyReplacing(second, out.filePath(QStringLiteral("x2.jpg")));
        QCOMPARE(readFile(out.filePath(QStringLiteral("x2.jpg"))), QByteArray("second"));
        const mode_t mask = ::umask(0);
        ::umask(mask);
        // Under umask 022 the new file is 0644 and others may read it; under 077 it is 0600 and
        // they may not. Comparing with the mask keeps the test independent of the account it runs
        // in.
        QCOMPARE(QFileInfo(out.filePath(QStringLiteral("x2.jpg"))).permissions()
                     .testFlag(QFileDevice::ReadOther),
                 (mask & S_IROTH) == 0);
    }

    void refusedCopiesLeaveTheTargetWhole_data()
    {
        // The first column picks the branch that prepares the fault, the second is the text the
        // error must end with. The "proc" row leaves it empty and has it filled in by the test.
        QTest::addColumn<QString>("fault");
        QTest::addColumn<QString>("reason");
        QTest::newRow("read-only target") << "readonly" << "Permission denied";
        QTest::newRow("folder gone") << "gone" << "No such file or directory";
        QTest::newRow("name too long") << "long" << "File name too long";
        QTest::newRow("a folder with the target's name")
            << "folder" << "it is a folder, not a file, and is never replaced";
        QTest::newRow("a named pipe at the target")
            << "fifo" << "it is a named pipe, not a file, and is never replaced";
        QTest::newRow("a link to a device at the target")
            << "device" << "it is a link to a device, not a file, and is never replaced";
        if (QFileInfo(QStringLiteral("/proc/self")).isDir())
            QTest::newRow("a folder that makes no files") << "proc" << "";
        // The system would take the name only up to the NUL: "victim.txt".
        QTest::newRow("a NUL in the name") << "nul" << "the name holds a NUL character";
        if (memoryFileSystemDiffers())
            QTest::newRow("close fails across file systems") << "close" << "Disk quota exceeded";
    }
    void refusedCopiesLeaveTheTargetWhole()
    {
        QFETCH(QString, fault);
        QFETCH(QString, reason);
        // The failing close belongs to the copy between file systems, so that row needs its source
        // in /dev/shm while the target stays in the temporary folder.
        QTemporaryDir sourceDir(fault == QLatin1String("close")
                                    ? QStringLiteral("/dev/shm/copytest-XXXXXX")
                                    : QDir::tempPath() + QStringLiteral("/copytest-XXXXXX"));
        QTemporaryDir out;
        const QString source = sourceDir.filePath(QStringLiteral("temp1.jpg"));
        writeFile(source, "new image");
        QString target = out.filePath(QStringLiteral("x1.jpg"));
        if (fault == QLatin1String("readonly")) {
            writeFile(target, "earlier image");
            // Renaming over a file needs write access to its folder, not to the file, so the
            // refusal has to come from looking at the target itself.
            QVERIFY(QFile::setPermissions(target, QFileDevice::ReadOwner | QFileDevice::ReadUser));
        } else if (fault == QLatin1String("gone")) {
            target = out.filePath(QStringLiteral("missing/x1.jpg"));
        } else if (fault == QLatin1String("long")) {
            // The name has 304 characters, above the 255 bytes that common Linux file systems
            // allow for one name.
            target = out.filePath(QString(300, u'n') + QStringLiteral(".jpg"));
        } else if (fault == QLatin1String("nul")) {
            // This is the file a call that stops at the NUL would hit. Its content is compared
            // after the refusal.
            writeFile(out.filePath(QStringLiteral("victim.txt")), "earlier file");
            target = out.filePath(QStringLiteral("victim.txt") + QChar(0) + QStringLiteral("x.jpg"));
        } else if (fault == QLatin1String("close")) {
            writeFile(target, "earlier image");
            batch::setCloseForTesting(closeOverQuota);
        } else if (fault == QLatin1String("fifo")) {
            QCOMPARE(::mkfifo(QFile::encodeName(target).constData(), 0600), 0);
        } else if (fault == QLatin1String("device")) {
            QVERIFY(QFile::link(QStringLiteral("/dev/null"), target));
        } else if (fault == QLatin1String("proc")) {
            // This target lies outside the output folder, which therefore has to stay empty.
            target = QStringLiteral("/proc/x1.jpg");
            reason = QStringLiteral("the folder \"/proc\" does not take new files");
        } else {
            // Reached for "folder": a folder is made under the target's own name.
            QVERIFY(QDir().mkpath(target));
        }
        QString description;
        try {
            // If nothing is thrown, the description stays empty and the check of its beginning
            // fails, so a copy that wrongly succeeds is noticed.
            batch::copyReplacing(source, target);
        } catch (const StatementFailure& failure) {
            description = failure.description();
        }
        // Done before the checks, since a failing QVERIFY returns at once and would leave the
        // failing close in place for later tests.
        batch::setCloseForTesting(nullptr);
        // The report names the file it concerns (a long name shortened) and why.
        QVERIFY2(description.startsWith(QStringLiteral("Cannot save \"") + target.left(150)),
                 qPrintable(description));
        QVERIFY2(description.endsWith(u'"' + QStringLiteral(": ") + reason) || reason.isEmpty(),
                 qPrintable(description));
        // The long name alone has 304 characters, so this holds only if the report shortens it.
        QVERIFY(description.size() < 300);
        // Stays empty for the faults that leave no file in the output folder. A folder at the
        // target is not listed either, while the System filter makes the named pipe appear.
        QStringList expected;
        if (fault == QLatin1String("readonly") || fault == QLatin1String("close")) {
            QCOMPARE(readFile(target), QByteArray("earlier image"));
            expected = QStringList{QStringLiteral("x1.jpg")};
        } else if (fault == QLatin1String("nul")) {
            QCOMPARE(readFile(out.filePath(QStringLiteral("victim.txt"))),
                     QByteArray("earlier file"));
            expected = QStringList{QStringLiteral("victim.txt")};
        } else if (fault == QLatin1String("fifo")) {
            QVERIFY(S_ISFIFO(modeOf(target)));
            expected = QStringList{QStringLiteral("x1.jpg")};
        } else if (fault == QLatin1String("device")) {
            QVERIFY(S_ISLNK(modeOf(target)));
            // The link surviving is not enough: the device behind it must still be a device and
            // not a regular file.
            QVERIFY(S_ISCHR(modeOf(QStringLiteral("/dev/null"))));
            expected = QStringList{QStringLiteral("x1.jpg")};
        }
        // No partial file is left beside the target.
        QCOMPARE(QDir(out.path()).entryList(QDir::Files | QDir::Hidden | QDir::System), expected);
    }

    // A link at the target is replaced, never followed, and the image takes
    // only permission bits, from the file at its own name, within the umask.
    void replacesLinksAndKeepsOnlySafeBits_data()
    {
        QTest::addColumn<bool>("linked");
        QTest::newRow("set-id, world-writable file linked in") << true;
        QTest::newRow("set-id, world-writable file at the name") << false;
    }
    void replacesLinksAndKeepsOnlySafeBits()
    {
        QFETCH(bool, linked);
        QTemporaryDir elsewhere;
        QTemporaryDir out;
        const QString planted = elsewhere.filePath(QStringLiteral("planted"));
        const QString target = out.filePath(QStringLiteral("alpha.jpg"));
        // The file that carries the unusual bits: behind the link in one row, at the target's own
        // name in the other.
        const QString earlier = linked ? planted : target;
        writeFile(earlier, "earlier");
        // Sets the set-user-ID and set-group-ID bits and read, write and execute for everyone.
        QCOMPARE(::chmod(QFile::encodeName(earlier).constData(), 06777), 0);
        if (linked)
            QVERIFY(QFile::link(planted, target));

        batch::saveReplacing("new image", target);
        QVERIFY(S_ISREG(modeOf(target)));
        QCOMPARE(readFile(target), QByteArray("new image"));
        const mode_t newFile = 0666 & ~currentUmask();
        // Both rows come to the same bits. Under umask 022 newFile is 0644, and 0777 & 0644 is
        // 0644 again, so neither set-id nor execute bits carry over.
        QCOMPARE(modeOf(target) & 07777, linked ? newFile : 0777 & newFile);
        if (linked) {
            // Writing through the link would have changed this content, and copying modes back
            // would have changed its bits.
            QCOMPARE(readFile(planted), QByteArray("earlier"));
            QCOMPARE(modeOf(planted) & 07777, mode_t(06777));
        }
    }

    // Part files of writers that are gone are removed before the next file
    // is written in their folder; anyone else's stay.
    void removesOnlyStaleParts()
    {
        QTemporaryDir out;
        const QString gone = QStringLiteral(".varnholt-%1-aB3dE9.part").arg(endedProcess());
        const QString goneLocked = QStringLiteral(".varnholt-%1-Zz0Zz0.part").arg(endedProcess());
        const QString living = QStringLiteral(".varnholt-1-abcdef.part"); // init never ends
        // The test process is alive, so a part file bearing its number must be kept.
        const QString own = QStringLiteral(".varnholt-%1-ghijkl.part").arg(::getpid());
        const QString other = QStringLiteral(".Ab12Cd.part");
        for (const QString& name : {gone, goneLocked, living, own, other})
            writeFile(out.filePath(name), "half an image");
        // A lock still held means a writer in another process space is busy.
        const int held = ::open(QFile::encodeName(out.filePath(goneLocked)).constData(), O_RDONLY);
        QVERIFY(held >= 0);
        // A flock belongs to this one opening of the file, so another opening conflicts with it
        // even within the same process. It must be held until the save has returned.
        QCOMPARE(::flock(held, LOCK_EX), 0);

        batch::saveReplacing("image", out.filePath(QStringLiteral("x.jpg")));
        ::close(held);
        // Only the unlocked part of the ended process is absent. The list is sorted because the
        // folder is read in name order.
        QStringList expected{goneLocked, living, own, other, QStringLiteral("x.jpg")};
        expected.sort();
        QCOMPARE(QDir(out.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name), expected);
    }
};

QTEST_MAIN(TestImageCopy)
#include "test_image_copy.moc"
