// The run's private folder: where it lives, and that no folder of a run
// outlives the program that made it.
#include "TestTools.h"
#include "batch/RunFolder.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/wait.h>
#include <unistd.h>

namespace {


// The file inside makes the folder one that a plain rmdir would refuse, so removal has to take the
// contents too. A failed QVERIFY leaves this helper, not the test that called it.
void makeFolderWithImage(const QString& path)
{
    QVERIFY(QDir().mkpath(path));
    QFile image(path + QStringLiteral("/temp1.jpg"));
    QVERIFY(image.open(QIODevice::WriteOnly));
    image.write("image");
}

} // namespace

class TestRunFolder : public QObject
{
    Q_OBJECT

private slots:
    void isPrivateAndNamedAfterTheProcess()
    {
        QTemporaryDir temp;
        // TMPDIR decides where the folder is made, so it has to be set before the constructor
        // runs. It is taken back right after it, so that later temporary folders do not land in
        // here.
        qputenv("TMPDIR", temp.path().toLocal8Bit());
        {
            batch::RunFolder folder;
            qunsetenv("TMPDIR");
            QVERIFY(folder.isValid());
            QCOMPARE(QFileInfo(folder.path()).path(), temp.path());
            QVERIFY(QFileInfo(folder.path())
                        .fileName()
                        .startsWith(QStringLiteral("Varnholt-%1-").arg(::getpid())));
            // Nobody but its owner may look in.
            QCOMPARE(QFile::permissions(folder.path()) & 0x00FF, QFileDevice::Permissions());
        }
        // The end of the run removes it.
        QCOMPARE(QDir(temp.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
                 QStringList());
    }

    void openFoldersGoWhenTheProgramEnds()
    {
        batch::RunFolder folder;
        // The folder exists already; mkpath accepts that, and the call just adds the image.
        makeFolderWithImage(folder.path());
        // The RunFolder is still in scope, so its destructor cannot be what removes the folder.
        batch::removeOpenRunFolders();
        QVERIFY(!QFileInfo::exists(folder.path()));
    }

    void orphanedFoldersGoAtStart()
    {
        QTemporaryDir temp;
        const QString dead = QStringLiteral("Varnholt-%1-aB3xYz").arg(endedProcess());
        const QString alive = QStringLiteral("Varnholt-%1-Qw9rTy").arg(::getpid());
        // Each name fails one condition: the process still runs, the middle part is no number, the
        // ending has five characters instead of six, or the prefix is another.
        const QStringList kept = {alive,
                                  QStringLiteral("Varnholt-notapid-aB3xYz"),
                                  QStringLiteral("Varnholt-1-short"),
                                  QStringLiteral("Other-999999-aB3xYz")};
        makeFolderWithImage(temp.filePath(dead));
        for (const QString& name : kept)
            makeFolderWithImage(temp.filePath(name));
        // A file of that name is no run folder.
        QFile file(temp.filePath(QStringLiteral("Varnholt-%1-fIlE00").arg(endedProcess())));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        // A link in an orphaned folder is removed, never what it points to.
        QTemporaryDir outside;
        makeFolderWithImage(outside.filePath(QStringLiteral("keep")));
        // If the removal followed the link, it would empty the folder outside. The check for
        // keep/temp1.jpg at the end would notice.
        QVERIFY(QFile::link(outside.filePath(QStringLiteral("keep")),
                            temp.filePath(dead) + QStringLiteral("/link")));

        batch::removeOrphanedRunFolders(temp.path());

        QStringList expected = kept;
        expected.append(QFileInfo(file).fileName());
        // The folder is listed sorted by name, so the expected names are sorted too.
        expected.sort();
        QCOMPARE(QDir(temp.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot, QDir::Name),
                 expected);
        QVERIFY(QFileInfo::exists(outside.filePath(QStringLiteral("keep/temp1.jpg"))));
    }
};

QTEST_MAIN(TestRunFolder)
#include "test_run_folder.moc"
