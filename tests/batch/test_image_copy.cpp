#include "util/StatementFailure.h"
#include "batch/ImageCopy.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

namespace {

void writeFile(const QString& path, const QByteArray& data)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(data);
}

QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

dev_t deviceOf(const QString& path)
{
    struct stat info {};
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_dev : dev_t(-1);
}

// /dev/shm is a memory file system: a source there crosses file systems
// where the temporary folder lies on a disk.
bool memoryFileSystemDiffers()
{
    return QFileInfo(QStringLiteral("/dev/shm")).isDir() &&
           deviceOf(QStringLiteral("/dev/shm")) != deviceOf(QDir::tempPath());
}

// A close that reports what a network file system reports on a full quota,
// after the file has been closed for real.
int closeOverQuota(int descriptor)
{
    ::close(descriptor);
    errno = EDQUOT;
    return -1;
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
        if (memoryFileSystemDiffers())
            QTest::newRow("across file systems") << QStringLiteral("/dev/shm");
    }
    void replacesTarget()
    {
        QFETCH(QString, sourceParent);
        QTemporaryDir sourceDir(sourceParent + QStringLiteral("/copytest-XXXXXX"));
        QTemporaryDir out;
        QVERIFY(sourceDir.isValid() && out.isValid());
        const QByteArray image(50000, 'j');
        const QString source = sourceDir.filePath(QStringLiteral("temp1.jpg"));
        const QString target = out.filePath(QStringLiteral("x1.jpg"));
        writeFile(source, image);
        writeFile(target, "earlier image");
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
        QCOMPARE(QFileInfo(out.filePath(QStringLiteral("x2.jpg"))).permissions()
                     .testFlag(QFileDevice::ReadOther),
                 (mask & S_IROTH) == 0);
    }

    void refusedCopiesLeaveTheTargetWhole_data()
    {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<QString>("reason");
        QTest::newRow("read-only target") << "readonly" << "Permission denied";
        QTest::newRow("folder gone") << "gone" << "No such file or directory";
        QTest::newRow("name too long") << "long" << "File name too long";
        QTest::newRow("a folder with the target's name") << "folder" << "";
        // The system would take the name only up to the NUL: "victim.txt".
        QTest::newRow("a NUL in the name") << "nul" << "the name holds a NUL character";
        if (memoryFileSystemDiffers())
            QTest::newRow("close fails across file systems") << "close" << "Disk quota exceeded";
    }
    void refusedCopiesLeaveTheTargetWhole()
    {
        QFETCH(QString, fault);
        QFETCH(QString, reason);
        QTemporaryDir sourceDir(fault == QLatin1String("close")
                                    ? QStringLiteral("/dev/shm/copytest-XXXXXX")
                                    : QDir::tempPath() + QStringLiteral("/copytest-XXXXXX"));
        QTemporaryDir out;
        const QString source = sourceDir.filePath(QStringLiteral("temp1.jpg"));
        writeFile(source, "new image");
        QString target = out.filePath(QStringLiteral("x1.jpg"));
        if (fault == QLatin1String("readonly")) {
            writeFile(target, "earlier image");
            QVERIFY(QFile::setPermissions(target, QFileDevice::ReadOwner | QFileDevice::ReadUser));
        } else if (fault == QLatin1String("gone")) {
            target = out.filePath(QStringLiteral("missing/x1.jpg"));
        } else if (fault == QLatin1String("long")) {
            target = out.filePath(QString(300, u'n') + QStringLiteral(".jpg"));
        } else if (fault == QLatin1String("nul")) {
            writeFile(out.filePath(QStringLiteral("victim.txt")), "earlier file");
            target = out.filePath(QStringLiteral("victim.txt") + QChar(0) + QStringLiteral("x.jpg"));
        } else if (fault == QLatin1String("close")) {
            writeFile(target, "earlier image");
            batch::setCloseForTesting(closeOverQuota);
        } else {
            QVERIFY(QDir().mkpath(target));
        }
        QString description;
        try {
            batch::copyReplacing(source, target);
        } catch (const StatementFailure& failure) {
            description = failure.description();
        }
        batch::setCloseForTesting(nullptr);
        // The report names the file it concerns (a long name shortened) and why.
        QVERIFY2(description.startsWith(QStringLiteral("Cannot save \"") + target.left(150)),
                 qPrintable(description));
        QVERIFY2(description.endsWith(u'"' + QStringLiteral(": ") + reason) || reason.isEmpty(),
                 qPrintable(description));
        QVERIFY(description.size() < 300);
        QStringList expected;
        if (fault == QLatin1String("readonly") || fault == QLatin1String("close")) {
            QCOMPARE(readFile(target), QByteArray("earlier image"));
            expected = QStringList{QStringLiteral("x1.jpg")};
        } else if (fault == QLatin1String("nul")) {
            QCOMPARE(readFile(out.filePath(QStringLiteral("victim.txt"))),
                     QByteArray("earlier file"));
            expected = QStringList{QStringLiteral("victim.txt")};
        }
        // No partial file is left beside the target.
        QCOMPARE(QDir(out.path()).entryList(QDir::Files | QDir::Hidden), expected);
    }
};

QTEST_MAIN(TestImageCopy)
#include "test_image_copy.moc"
