// The help pictures that the build draws into the application folder: each
// one is there, is a readable picture, and its example codes scan back to
// exactly the texts they show (the damaged level L example must not scan).
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>

class TestHelpPictures : public QObject
{
    Q_OBJECT

private slots:
    void pictureScansToItsExamples_data();
    void pictureScansToItsExamples();
};

void TestHelpPictures::pictureScansToItsExamples_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QStringList>("texts");

    const QString digits =
        QStringLiteral("123456789012345678901234567890123456789012345678901234567890");
    QTest::newRow("datatype") << "datatype.png"
                              << QStringList{QStringLiteral("Hello, World! #42"),
                                             QStringLiteral("HELLO WORLD 42"),
                                             QStringLiteral("0123456789"),
                                             digits,
                                             digits,
                                             digits};
    const QString site = QStringLiteral("https://www.example.com/");
    QTest::newRow("version") << "version.png" << QStringList{site, site, site};
    // L, M, Q and H, then the two with a sticker of which only H scans.
    const QString product = QStringLiteral("https://www.example.com/products/2024");
    QTest::newRow("error correction")
        << "error correction.png" << QStringList{product, product, product, product, product};
    QTest::newRow("module size") << "module size.png" << QStringList{site, site, site};
}

void TestHelpPictures::pictureScansToItsExamples()
{
    QFETCH(QString, name);
    QFETCH(QStringList, texts);
    const QString path = QStringLiteral(VARNHOLT_APP_DIR "/png/") + name;
    QVERIFY2(QFileInfo(path).isFile(), qPrintable(path + QStringLiteral(" is missing")));

    const QImage picture(path);
    QVERIFY(!picture.isNull());
    QCOMPARE(picture.width(), 1000);
    QVERIFY(picture.height() > 600);

    const QString reader = QStandardPaths::findExecutable(QStringLiteral("zbarimg"));
    QVERIFY2(!reader.isEmpty(), "zbarimg (zbar-tools) is needed to check the pictures");
    QProcess scan;
    scan.start(reader, {QStringLiteral("--raw"), QStringLiteral("-q"), path});
    QVERIFY(scan.waitForFinished(60000));
    QCOMPARE(scan.exitStatus(), QProcess::NormalExit);
    QCOMPARE(scan.exitCode(), 0);
    QStringList found =
        QString::fromUtf8(scan.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
    found.sort();
    texts.sort();
    QCOMPARE(found, texts);
}

QTEST_MAIN(TestHelpPictures)
#include "test_help_pictures.moc"
