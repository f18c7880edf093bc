#include "util/StatementFailure.h"
#include "batch/ImageCopy.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>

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
        // /dev/shm is a memory file system, so this row crosses file systems
        // where the temporary folder lies on a disk.
        if (QFileInfo(QStringLiteral("/dev/shm")).isDir()
            && deviceOf(QStringLiteral("/dev/shm")) != deviceOf(QDir::tempPath()))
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
        QTest::newRow("read-only target") << "readonly";
        QTest::newRow("folder gone") << "gone";
        QTest::newRow("name too long") << "long";
        QTest::newRow("a folder with the target's name") << "folder";
    }
    void refusedCopiesLeaveTheTargetWhole()
    {
        QFETCH(QString, fault);
        QTemporaryDir sourceDir;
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
        } else {
            QVERIFY(QDir().mkpath(target));
        }
        try {
            batch::copyReplacing(source, target);
            QFAIL("the copy was not refused");
        } catch (const StatementFailure& failure) {
            QVERIFY(!failure.description().isEmpty());
        }
        if (fault == QLatin1String("readonly"))
            QCOMPARE(readFile(target), QByteArray("earlier image"));
        // No partial file is left beside the target.
        const QStringList left = QDir(out.path()).entryList(QDir::Files | QDir::Hidden);
        QCOMPARE(left, fault == QLatin1String("readonly") ? QStringList{QStringLiteral("x1.jpg")}
                                                          : QStringList());
    }
};

QTEST_MAIN(TestImageCopy)
#include "test_image_copy.moc"
