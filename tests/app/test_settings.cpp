/*
 * Checks the settings store on real files: values survive a round trip, a change in the window
 * reaches the disk at once, and a store that is damaged, blocked or unreadable fails in a defined
 * way without losing data. Each test first creates a TestEnvironment, which supplies the settings
 * folder and has to exist before a setting is touched. The test then prepares a file, calls the
 * store or works the main window, and reads the result back through the store, as raw bytes,
 * through QSettings or with a probe program in another process.
 */
#include "TestEnvironment.h"

#include "app/Form1.h"
#include "util/StatementFailure.h"
#include "settings/SettingsStore.h"

#include <QComboBox>
#include <QLineEdit>
#include <QProcess>
#include <QSettings>
#include <QtTest>

#include <sys/stat.h>

#include <unistd.h>

namespace {

QString fileText(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// Raw bytes are needed for damaged files: decoding them as UTF-8, as fileText does, would replace
// the bad bytes and could hide a difference.
QByteArray fileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Replaces the whole content and is true only if every byte was accepted. Callers wrap it in
// QVERIFY, so no test goes on with a half-made file.
bool writeBytes(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

// Every key of an INI file ("Section/Key") with its value, as QSettings reads it.
QMap<QString, QString> storedKeys(const QString& path)
{
    // Reads the file directly instead of through ReadSetting, so the keys of all sections are seen
    // and an unexpected leftover shows up in a comparison.
    QSettings settings(path, QSettings::IniFormat);
    QMap<QString, QString> keys;
    for (const QString& key : settings.allKeys())
        keys.insert(key, settings.value(key).toString());
    return keys;
}

// Runs the probe in a process of its own.
QString probe(const QString& folder, const QStringList& args, int* exitCode = nullptr)
{
    // A separate process shares no memory with the test, so what it reads must have come from the
    // disk. The folder goes first, followed by verb, key and value, as the probe expects.
    QProcess process;
    process.start(SETTINGS_PROBE, QStringList{folder} + args);
    process.waitForFinished(30000);
    if (exitCode)
        *exitCode = process.exitCode();
    return QString::fromUtf8(process.readAllStandardOutput());
}

} // namespace

class TestSettings : public QObject
{
    Q_OBJECT

private slots:
    void roundTripAndDefaults_data()
    {
        QTest::addColumn<QString>("value");
        QTest::newRow("plain") << "Q";
        QTest::newRow("empty text is a value") << "";
        QTest::newRow("blanks kept") << "  8 ";
        QTest::newRow("path") << "/home/user/Desktop/";
        // This value ends in a backslash. Written without escaping, it would make an INI reader
        // join the next line to it.
        QTest::newRow("backslashes and quotes") << "C:\\a \"b\"\\";
        QTest::newRow("non-ASCII") << "Grüße 東京";
        QTest::newRow("semicolons and equals") << "a=b;c#d";
    }
    void roundTripAndDefaults()
    {
        QFETCH(QString, value);
        TestEnvironment env;
        // The first name selects the file, here Ostrevin.ini, the second the section in it and the
        // third the key. The last argument is returned when the key is not there.
        QCOMPARE(ReadSetting("Ostrevin", "Varnholt", "Text1", "4"), QString("4"));
        QVERIFY(!QFile::exists(env.settingsFile())); // reading never creates anything
        WriteSetting("Ostrevin", "Varnholt", "Text1", value);
        QCOMPARE(ReadSetting("Ostrevin", "Varnholt", "Text1", "4"), value);
        // The value is on disk: another process reads it back.
        QCOMPARE(probe(env.settingsDir(), {"read", "Text1", "4"}), value);
        // Other sections and applications are separate.
        QCOMPARE(ReadSetting("Ostrevin", "Other", "Text1", "d"), QString("d"));
        QCOMPARE(ReadSetting("Another", "Varnholt", "Text1", "d"), QString("d"));
    }

    void valueWrittenByAnotherProcessIsRestoredByTheWindow()
    {
        TestEnvironment env;
        int code = -1;
        probe(env.settingsDir(), {"write", "Text2", ""}, &code);
        QCOMPARE(code, 0);
        // The default differs from the stored empty text, so an empty result shows that the key
        // was found.
        QCOMPARE(probe(env.settingsDir(), {"read", "Text2", "default"}), QString());
        probe(env.settingsDir(), {"write", "Text1", "7.5"}, &code);
        QCOMPARE(code, 0);
        // The window is made after both writes, because it loads its settings while starting up.
        auto form = env.makeForm();
        QCOMPARE(form->Text2->text(), QString());
        QCOMPARE(form->Text1->text(), QString("7.5"));
    }

    void everyChangeOfTheWindowIsOnDiskAtOnce()
    {
        TestEnvironment env;
        {
            // The inner scope ends this window before the next one is made. The file is checked
            // while the window is still open, which shows that the change itself writes and not
            // the closing.
            auto form = env.makeForm();
            form->Text2->setText("/data/out/");
            QVERIFY(fileText(env.settingsFile()).contains("Text2=/data/out/"));
        }
        // The next start of the program restores it.
        QCOMPARE(probe(env.settingsDir(), {"read", "Text2", "x"}), QString("/data/out/"));
        auto second = env.makeForm();
        QCOMPARE(second->Text2->text(), QString("/data/out/"));
    }

    void unreadableStoreFailsEveryRead()
    {
        TestEnvironment env;
        // A folder where the file should be: it cannot be read or replaced.
        QVERIFY(QDir().mkpath(env.settingsFile()));
        // The default must not be returned here: a broken store would then look like a key that
        // was never set.
        QVERIFY_THROWS_EXCEPTION(StatementFailure, ReadSetting("Ostrevin", "Varnholt", "Combo1", "x"));
        QVERIFY_THROWS_EXCEPTION(StatementFailure, WriteSetting("Ostrevin", "Varnholt", "Combo1", "x"));
    }

    // A named pipe where the file should be would hang a read and be
    // replaced by a write: both are refused and the pipe stays.
    void pipeAsStoreIsRefusedAndKept()
    {
        TestEnvironment env;
        // No process has the other end of the pipe open, so a plain blocking open for reading
        // would wait here for a writer.
        QCOMPARE(::mkfifo(QFile::encodeName(env.settingsFile()).constData(), 0600), 0);
        QString reason;
        // The exception is caught by hand because its text is needed. If nothing is thrown, reason
        // stays empty and the check below fails.
        try {
            ReadSetting("Ostrevin", "Varnholt", "Combo1", "x");
        } catch (const StatementFailure& failure) {
            reason = failure.description();
        }
        QVERIFY2(reason.endsWith("it is a named pipe, not a file, and is never replaced"),
                 qPrintable(reason));
        QVERIFY_THROWS_EXCEPTION(StatementFailure, WriteSetting("Ostrevin", "Varnholt", "Combo1", "x"));
        struct stat info {};
        // lstat looks at the entry itself without opening it, so it cannot block on the pipe.
        QCOMPARE(::lstat(QFile::encodeName(env.settingsFile()).constData(), &info), 0);
        QVERIFY(S_ISFIFO(info.st_mode));
        QFile::remove(env.settingsFile());
    }

    void unwritableStoreKeepsTheControlsValue()
    {
        TestEnvironment env;
        // The window is made while the store still works, so its start-up adds nothing to the list
        // of reports that must be empty at the end.
        auto form = env.makeForm();
        // Make the settings folder a file: nothing can be written below it.
        QVERIFY(QDir(env.settingsDir()).removeRecursively());
        QFile blocker(env.settingsDir());
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        QVERIFY_THROWS_EXCEPTION(StatementFailure, WriteSetting("Ostrevin", "Varnholt", "Text2", "x"));
        QTest::keyClicks(form->Text2, "abc");
        QVERIFY(form->Text2->text().endsWith("abc"));
        QVERIFY(env.reports().isEmpty()); // change handlers have no report
        QFile::remove(env.settingsDir());
        QDir().mkpath(env.settingsDir());
    }

    // A value whose failed write needs no report: the write warns in the
    // store's own words and returns, and once the store can be written again
    // the next write stores its value without a warning.
    void quietWriteWarnsAndTheNextWriteStores_data()
    {
        // The blocker is only a word here. The test builds the obstacle itself, since the path is
        // not known until its environment exists.
        QTest::addColumn<QString>("blocker");
        QTest::addColumn<QString>("reason"); // FILE stands for the settings file
        QTest::newRow("folder in the file's place")
            << "folder" << "Cannot read the settings file FILE: it is a folder";
        QTest::newRow("named pipe in the file's place")
            << "pipe"
            << "Cannot read the settings file FILE: it is a named pipe, not a file, and is "
               "never replaced";
        // The path leads through a file here, so the entry cannot even be looked up, and the
        // message speaks of access and not of reading.
        QTest::newRow("settings folder is a file")
            << "folder is a file" << "Cannot access the settings file FILE";
    }
    void quietWriteWarnsAndTheNextWriteStores()
    {
        QFETCH(QString, blocker);
        QFETCH(QString, reason);
        TestEnvironment env;
        const QString file = env.settingsFile();
        if (blocker == "folder") {
            QVERIFY(QDir().mkpath(file));
        } else if (blocker == "pipe") {
            QCOMPARE(::mkfifo(QFile::encodeName(file).constData(), 0600), 0);
        } else {
            QVERIFY(QDir(env.settingsDir()).removeRecursively());
            QVERIFY(writeBytes(env.settingsDir(), QByteArray()));
        }
        reason.replace("FILE", QDir::toNativeSeparators(file));
        // This has to be registered before the write. ignoreMessage swallows one such warning and
        // fails the test if it does not come, so the exact wording is checked here.
        QTest::ignoreMessage(QtWarningMsg, qPrintable("Could not save LastTextFolder: " + reason));
        writeOwnSettingQuietly("LastTextFolder", "/data/in");

        if (blocker == "folder") {
            QVERIFY(QDir(file).removeRecursively());
        } else if (blocker == "pipe") {
            QVERIFY(QFile::remove(file));
        } else {
            QVERIFY(QFile::remove(env.settingsDir()));
            QVERIFY(QDir().mkpath(env.settingsDir()));
        }
        // Nothing may be stored by the failed write after the event; the value appears only with
        // the second call.
        QCOMPARE(stored("LastTextFolder"), kNoValue);
        // From here on any warning fails the test. The line cannot stand earlier, because the
        // first write is expected to warn.
        QTest::failOnWarning(QRegularExpression("."));
        writeOwnSettingQuietly("LastTextFolder", "/data/in");
        QCOMPARE(stored("LastTextFolder"), QString("/data/in"));
    }

    // An on/off choice is on only when stored as "1", and is stored as "1" or "0".
    void flagIsOnOnlyWhenStoredAsOne_data()
    {
        QTest::addColumn<QString>("word"); // kNoValue: nothing stored
        QTest::addColumn<bool>("on");
        QTest::newRow("1") << "1" << true;
        QTest::newRow("0") << "0" << false;
        QTest::newRow("nothing stored") << kNoValue << false;
        QTest::newRow("empty") << "" << false;
        QTest::newRow("blanks around 1") << " 1 " << false;
        QTest::newRow("true") << "true" << false;
        QTest::newRow("2") << "2" << false;
    }
    void flagIsOnOnlyWhenStoredAsOne()
    {
        QFETCH(QString, word);
        QFETCH(bool, on);
        TestEnvironment env;
        // kNoValue marks the row without a stored word; writing it would store the marker itself
        // as text.
        if (word != kNoValue)
            writeOwnSetting("ShowPreview", word);
        QCOMPARE(readOwnFlagQuietly("ShowPreview"), on);
        // Writing the opposite covers both directions. The word "true" reads as off, so the flag
        // is set on and must be stored as 1; "1" reads as on, so it is set off and stored as 0.
        writeOwnFlagQuietly("ShowPreview", !on);
        QCOMPARE(stored("ShowPreview"), on ? QString("0") : QString("1"));
        QCOMPARE(readOwnFlagQuietly("ShowPreview"), !on);
    }

    void damagedStoreReadsEveryFlagAsOff()
    {
        TestEnvironment env;
        // The flag is switched on first, and the damaged content still contains ShowPreview=1.
        // ReadSetting throws on such a file, whereas the quiet read has to answer off.
        writeOwnFlagQuietly("ShowPreview", true);
        QVERIFY(writeBytes(env.settingsFile(), QByteArray("[Varnholt\nShowPreview=1\n")));
        QCOMPARE(readOwnFlagQuietly("ShowPreview"), false);
    }

    void damagedFileIsReportedAndKeptAside()
    {
        TestEnvironment env;
        QFile file(env.settingsFile());
        QVERIFY(file.open(QIODevice::WriteOnly));
        // Binary junk with a section header that never closes.
        QByteArray garbage("[Varnh\x01\xfe\nCombo2=\xff\x00Q\n");
        // 7919 is odd, so i * 7919 + 13 modulo 256 passes through all 256 byte values in every 256
        // steps. The 3000 bytes thus hold NULs, line breaks, brackets and equals signs many times
        // over.
        for (int i = 0; i < 3000; ++i)
            garbage.append(char((i * 7919 + 13) % 256));
        file.write(garbage);
        file.close();
        QVERIFY_THROWS_EXCEPTION(StatementFailure, ReadSetting("Ostrevin", "Varnholt", "Combo2", "M"));
        // The next write starts a fresh file and keeps the damaged one beside it.
        WriteSetting("Ostrevin", "Varnholt", "Combo2", "H");
        QCOMPARE(ReadSetting("Ostrevin", "Varnholt", "Combo2", "M"), QString("H"));
        QFile aside(env.settingsFile() + ".damaged");
        QVERIFY(aside.open(QIODevice::ReadOnly));
        QCOMPARE(aside.readAll(), garbage);
    }

    void damagedFileKeepsEveryReadableKey_data()
    {
        QTest::addColumn<QByteArray>("damage");
        // QByteArrayLiteral takes the length of the whole literal, so the NUL stays inside the
        // value. Built from a plain const char*, the array would end there.
        QTest::newRow("NUL in a value") << QByteArrayLiteral("Text2=/data\0/out\n");
        // In UTF-8 0xE9 announces two more bytes of the same character, but a line break follows,
        // so the line cannot be decoded.
        QTest::newRow("byte that is not UTF-8") << QByteArrayLiteral("Text2=caf\xe9\n");
        // The keys below a header that cannot be read belong to no known
        // section: they are dropped up to the next good header.
        QTest::newRow("section header that never closes")
            << QByteArrayLiteral("[Varnholt\nText2=/data\n[Varnholt]\n");
        QTest::newRow("bad byte in a section header")
            << QByteArrayLiteral("[Ex\xfftra]\nText2=/data\n[Varnholt]\n");
        // Without the bad line the value would end early: it is dropped, not cut short.
        QTest::newRow("value continued into a bad line")
            << QByteArrayLiteral("Text2=/data\\\n/o\xffut\n");
    }
    void damagedFileKeepsEveryReadableKey()
    {
        QFETCH(QByteArray, damage);
        TestEnvironment env;
        const QString file = env.settingsFile();
        // Values in the forms QSettings writes: plain, quoted, escaped.
        const QByteArray original = "[Varnholt]\n"
                                    "SupportAddress=mailto:help@example.org\n"
                                    "FrameworkDownloadAddress=\"https://example.org/get;v=2 \"\n"
                                    "ContactAddress=@@admin\n"
                                    + damage
                                    + "Combo2=Q\n"
                                      "\n"
                                      "[Other]\n"
                                      "Key=v\n";
        QVERIFY(writeBytes(file, original));
        // The file is made private here so that the check further down can tell whether its
        // replacement took over the mode.
        QVERIFY(QFile::setPermissions(file, QFileDevice::ReadOwner | QFileDevice::WriteOwner));
        // Reads still report the damage.
        QVERIFY_THROWS_EXCEPTION(StatementFailure,
                                 ReadSetting("Ostrevin", "Varnholt", "SupportAddress", "x"));
        // Text1 is not in the old file. Writing this one key has to sort the old content into what
        // can be kept and what is dropped.
        WriteSetting("Ostrevin", "Varnholt", "Text1", "7.5");
        // Text2 is absent for every row, because each one carries it in the part that cannot be
        // read. The values are decoded: the quotes are gone but the blank inside them stays, and
        // @@admin, where the first @ is an escape, reads as @admin.
        const QMap<QString, QString> expected{
            {"Varnholt/SupportAddress", "mailto:help@example.org"},
            {"Varnholt/FrameworkDownloadAddress", "https://example.org/get;v=2 "},
            {"Varnholt/ContactAddress", "@admin"},
            {"Varnholt/Combo2", "Q"},
            {"Varnholt/Text1", "7.5"},
            {"Other/Key", "v"},
        };
        QCOMPARE(storedKeys(file), expected);
        QCOMPARE(ReadSetting("Ostrevin", "Varnholt", "SupportAddress", "x"),
                 QString("mailto:help@example.org"));
        QCOMPARE(fileBytes(file + ".damaged"), original);
        // A file kept private stays private.
        QCOMPARE(QFileInfo(file).permissions() & ~(QFileDevice::ReadUser | QFileDevice::WriteUser
                                                   | QFileDevice::ExeUser),
                 QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        // Nothing else is left behind in the folder.
        const QStringList entries = QDir(env.settingsDir())
                                        .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
        // Hidden entries are listed too, so a temporary file left by the write would show up as a
        // third name. entryList sorts by name, which fixes the order.
        QCOMPARE(entries, QStringList({"Ostrevin.ini", "Ostrevin.ini.damaged"}));
    }

    void everyDamagedFileIsKeptUnderANewName()
    {
        TestEnvironment env;
        const QString file = env.settingsFile();
        const QByteArray first = QByteArrayLiteral("[Varnholt]\nCombo2=Q\nText2=caf\xe9\n");
        QVERIFY(writeBytes(file, first));
        WriteSetting("Ostrevin", "Varnholt", "Text1", "1");
        QCOMPARE(fileBytes(file + ".damaged"), first);
        // A name that is taken is passed over, whatever it holds.
        QVERIFY(writeBytes(file + ".damaged.2", "not a backup"));
        const QByteArray second = QByteArrayLiteral("[Varnholt]\nCombo2=H\nText1=1\nText2=\0\n");
        QVERIFY(writeBytes(file, second));
        WriteSetting("Ostrevin", "Varnholt", "Text2", "/out/");
        // .damaged and .damaged.2 are both taken, so the second backup moves on to .damaged.3.
        // Reusing the first name would destroy the copy of the earlier file.
        QCOMPARE(fileBytes(file + ".damaged"), first);
        QCOMPARE(fileBytes(file + ".damaged.2"), QByteArray("not a backup"));
        QCOMPARE(fileBytes(file + ".damaged.3"), second);
        // Combo2 is H as in the second file, not Q as in the first, so the earlier backup is not
        // merged back in. The damaged Text2 is replaced by the value just written.
        const QMap<QString, QString> expected{
            {"Varnholt/Combo2", "H"}, {"Varnholt/Text1", "1"}, {"Varnholt/Text2", "/out/"}};
        QCOMPARE(storedKeys(file), expected);
    }

    void characterCutOffAtTheEndIsDamage()
    {
        TestEnvironment env;
        const QString file = env.settingsFile();
        // 0xC3 opens a two-byte character in UTF-8 and the file ends right there. A reader that
        // merely skipped the incomplete byte would take "caf" for the value; instead the line has
        // to be dropped whole while Combo2 is kept.
        const QByteArray original = QByteArrayLiteral("[Varnholt]\nCombo2=Q\nText2=caf\xc3");
        QVERIFY(writeBytes(file, original));
        QVERIFY_THROWS_EXCEPTION(StatementFailure, ReadSetting("Ostrevin", "Varnholt", "Combo2", "M"));
        WriteSetting("Ostrevin", "Varnholt", "Text1", "5");
        const QMap<QString, QString> expected{{"Varnholt/Combo2", "Q"}, {"Varnholt/Text1", "5"}};
        QCOMPARE(storedKeys(file), expected);
        QCOMPARE(fileBytes(file + ".damaged"), original);
    }

    void startUpWithADamagedStoreReportsEveryRead()
    {
        TestEnvironment env;
        QFile file(env.settingsFile());
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("[Varnholt\nCombo3=9\n\x00\x01\x02");
        file.close();
        auto form = env.makeForm();
        QList<int> statements;
        for (const QString& report : env.reports()) {
            QCOMPARE(reportedProcedure(report), QString("Form_Load"));
            QVERIFY(report.contains("damaged"));
            statements << reportedStatement(report);
        }
        // Five failed reads give five reports, in the order in which Form_Load makes them. Adding,
        // removing or renumbering a read there changes this list.
        QCOMPARE(statements, QList<int>({134, 144, 152, 154, 156}));
        // Start-up went on: the lists are filled and the controls keep what they held.
        QCOMPARE(form->Combo3->count(), 39);
        // The entries were added, but nothing is selected, because the read that supplies the
        // selection failed.
        QCOMPARE(form->Combo3->currentIndex(), -1);
        QCOMPARE(form->Text1->text(), QString("Text1"));
        QCOMPARE(form->Text2->text(), QString());
        // The first change sets the damaged file aside and stores the value.
        form->Combo2->setCurrentIndex(3);
        // Entry 3 of Combo2 is stored as H. That the read succeeds shows that a good file has
        // taken the place of the damaged one.
        QCOMPARE(ReadSetting("Ostrevin", "Varnholt", "Combo2", "M"), QString("H"));
        QVERIFY(QFile::exists(env.settingsFile() + ".damaged"));
    }

    void unreadableFileIsNeitherReadNorSetAside()
    {
        TestEnvironment env;
        WriteSetting("Ostrevin", "Varnholt", "Combo2", "Q");
        const QByteArray before = QByteArray("[Varnholt]\nCombo2=Q\n");
        // Others may list, enter and change the folder, so the other user used below could create
        // or rename files in it. The refusal then comes from the file's mode alone.
        QVERIFY(QFile::setPermissions(env.settingsDir(), QFileDevice::ReadOwner
                                          | QFileDevice::WriteOwner | QFileDevice::ExeOwner
                                          | QFileDevice::ReadOther | QFileDevice::WriteOther
                                          | QFileDevice::ExeOther));
        QVERIFY(QFile::setPermissions(env.settingsFile(), QFileDevice::Permissions()));
        // Root reads any file: act as another user so the kernel really refuses.
        // That user owns the file, so nothing but its mode keeps it from moving it.
        const bool asRoot = ::geteuid() == 0;
        // Giving a file away needs root's rights, so this comes before seteuid gives them up.
        if (asRoot && ::chown(QFile::encodeName(env.settingsFile()).constData(), 65534, 65534) != 0)
            QSKIP("cannot give the file to another user");
        // Only the effective user changes. The real user stays root, which lets seteuid(0) switch
        // back afterwards.
        if (asRoot && ::seteuid(65534) != 0)
            QSKIP("running as root and cannot act as another user");
        // The outcomes are kept in flags and checked later. A failing QVERIFY returns from the
        // function at once and would leave the process acting as the other user.
        bool readFailed = false;
        bool writeFailed = false;
        try {
            ReadSetting("Ostrevin", "Varnholt", "Combo2", "M");
        } catch (const StatementFailure&) {
            readFailed = true;
        }
        try {
            WriteSetting("Ostrevin", "Varnholt", "Combo2", "H");
        } catch (const StatementFailure&) {
            writeFailed = true;
        }
        // Going on as the wrong user would distort the tests that follow, so a failure here ends
        // the program.
        if (asRoot && ::seteuid(0) != 0)
            qFatal("cannot return to root");
        QVERIFY(readFailed);
        QVERIFY(writeFailed);
        // A file that cannot be read is not known to be damaged, so it must stay where it is.
        // Setting it aside would let a fresh store take the place of good settings.
        QVERIFY(!QFile::exists(env.settingsFile() + ".damaged"));
        // Read access comes back first. Otherwise fileText would return an empty string for anyone
        // but root, and the comparison would say nothing about the content.
        QFile::setPermissions(env.settingsFile(), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        QCOMPARE(fileText(env.settingsFile()).toUtf8(), before);
    }

    void writeLeavesNoTemporaryFiles()
    {
        TestEnvironment env;
        // The values run from 0 to 19, so the last write leaves 19. A temporary file left by one
        // of the twenty writes would appear in the listing, which includes hidden files.
        for (int i = 0; i < 20; ++i)
            WriteSetting("Ostrevin", "Varnholt", "Text1", QString::number(i));
        const QStringList entries = QDir(env.settingsDir()).entryList(QDir::Files | QDir::Hidden);
        QCOMPARE(entries, QStringList{"Ostrevin.ini"});
        QCOMPARE(probe(env.settingsDir(), {"read", "Text1", "x"}), QString("19"));
    }
};

QTEST_MAIN(TestSettings)
#include "test_settings.moc"
