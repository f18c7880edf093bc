// The About text: every library the built programs link is named with its
// licence, and the licence text reads as paragraphs, not as hard-wrapped
// lines.
#include "TestTools.h"
#include "app/About.h"

#include <QFile>
#include <QRegularExpression>
#include <QtTest>

namespace {

// The libraries a program asks the loader for (its NEEDED entries).
QStringList neededLibraries(const QString& program)
{
    const QString dynamic =
        QString::fromUtf8(runTool(QStringLiteral("readelf"), {QStringLiteral("-d"), program}));
    QStringList needed;
    // The greedy .* runs to the last opening bracket of the line: from "(NEEDED) Shared library:
    // [libz.so.1]" the capture is libz.so.1. Lines with other tags lack (NEEDED) and are passed
    // over.
    static const QRegularExpression entry(QStringLiteral("\\(NEEDED\\).*\\[(.+)\\]"));
    for (const QString& line : dynamic.split(u'\n')) {
        const QRegularExpressionMatch match = entry.match(line);
        if (match.hasMatch())
            needed.append(match.captured(1));
    }
    return needed;
}

// The About entry that covers a shared library, by the start of its file name.
QString aboutEntryFor(const QString& soname)
{
    // The first prefix that fits wins. "libc.so" is written out that far so that it leaves libcsv
    // to its own row, and the dot in "libz." keeps out other names that merely begin with libz.
    // The second text must match the start of a name in the About list, because licenceOf searches
    // for it there.
    static const std::pair<const char*, const char*> entries[] = {
        {"libQt6", "Qt 6"},
        {"libvarnholt-qrencode", "libqrencode"},
        {"libqrencode", "libqrencode"},
        {"libturbojpeg", "libjpeg-turbo"},
        {"libjpeg", "libjpeg-turbo"},
        {"libpng", "libpng"},
        {"libz.", "zlib"},
        {"libdeflate", "libdeflate"},
        {"libZXing", "ZXing-C++"},
        {"libpoppler", "poppler"},
        {"librsvg", "librsvg"},
        {"libcairo", "cairo"},
        {"libglib", "GLib and GObject"},
        {"libgobject", "GLib and GObject"},
        {"libcsv", "libcsv"},
        {"libc.so", "GNU C Library"},
        {"libm.so", "GNU C Library"},
        {"ld-linux", "GNU C Library"},
        {"libstdc++", "libstdc++ and libgcc of GCC"},
        {"libgcc_s", "libstdc++ and libgcc of GCC"},
    };
    for (const auto& [prefix, entry] : entries)
        if (soname.startsWith(QLatin1String(prefix)))
            return QLatin1String(entry);
    // An unknown library gives an empty name, which the test turns into a failure that names the
    // library. A new dependency therefore needs a row above as well as an entry in the About text.
    return QString();
}

// The licence the About text gives a library: "- NAME (LICENCE): ...".
QString licenceOf(const QString& about, const QString& name)
{
    // The name is escaped because the plus signs of ZXing-C++ would otherwise count as repetition.
    // Text without a bracket or line break may stand between the name and the licence, so "Qt 6"
    // also finds a line that begins "- Qt 6.x (". After the colon the pattern demands a blank and
    // the start of a description.
    const QRegularExpression line(QStringLiteral("\\n- ") + QRegularExpression::escape(name) +
                                  QStringLiteral("[^(\\n]* \\(([^)\\n]+)\\): \\S"));
    return line.match(about).captured(1);
}

} // namespace

class TestAbout : public QObject
{
    Q_OBJECT

private slots:
    void namesEveryLibraryWithItsLicence_data()
    {
        // Each licence is compared in full, so rewording one in the About text means changing its
        // row here.
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("licence");
        QTest::newRow("Qt") << "Qt 6" << "LGPL 3";
        QTest::newRow("libqrencode") << "libqrencode" << "LGPL 2.1 or later";
        QTest::newRow("libjpeg-turbo") << "libjpeg-turbo" << "IJG licence, BSD 3-clause, zlib licence";
        QTest::newRow("libpng") << "libpng" << "PNG Reference Library licence";
        QTest::newRow("zlib") << "zlib" << "zlib licence";
        QTest::newRow("libdeflate") << "libdeflate" << "MIT";
        QTest::newRow("ZXing-C++") << "ZXing-C++" << "Apache 2.0";
        QTest::newRow("poppler") << "poppler" << "GPL 2 or GPL 3";
        QTest::newRow("librsvg") << "librsvg" << "LGPL 2 or later";
        QTest::newRow("libcsv") << "libcsv" << "LGPL 2.1 or later";
    }
    void namesEveryLibraryWithItsLicence()
    {
        QFETCH(QString, name);
        QFETCH(QString, licence);
        QCOMPARE(licenceOf(aboutText(), name), licence);
    }

    // What the built programs link, read from the programs themselves: each
    // library has an entry with a licence.
    void namesWhatTheProgramsLink_data()
    {
        QTest::addColumn<QString>("program");
        QTest::newRow("Varnholt") << "Varnholt";
        QTest::newRow("varnholt-batch") << "varnholt-batch";
        QTest::newRow("QRCode") << "QRCode";
    }
    void namesWhatTheProgramsLink()
    {
        QFETCH(QString, program);
        const QString about = aboutText();
        const QStringList needed =
            neededLibraries(QStringLiteral(VARNHOLT_APP_DIR "/") + program);
        for (const QString& soname : needed) {
            const QString entry = aboutEntryFor(soname);
            // Two checks tell the failures apart: the library has no row in the table, or its row
            // names an entry that has no line with a licence in the About text.
            QVERIFY2(!entry.isEmpty(), qPrintable(soname + QStringLiteral(" has no About entry")));
            QVERIFY2(!licenceOf(about, entry).isEmpty(),
                     qPrintable(entry + QStringLiteral(" is not listed with a licence")));
        }
        // libqrencode is in every program: linked in, or the private library.
        const bool privateLibrary = needed.filter(QStringLiteral("qrencode")).size() == 1;
        // filter() looks for the text anywhere in a name, so libvarnholt-qrencode and libqrencode
        // both count. Exactly one hit selects the shared-library wording; with no hit the static
        // wording is expected.
        const QString form = privateLibrary
                                 ? QStringLiteral("use it as a private shared library")
                                 : QStringLiteral("It is linked statically into QRCode, "
                                                  "Varnholt and varnholt-batch.");
        QVERIFY2(about.contains(form), qPrintable(about));
    }

    void licenceReadsAsParagraphs()
    {
        const QString about = aboutText();
        // These words must stand on one line with single blanks, which holds only if the line
        // breaks inside the paragraph were joined.
        QVERIFY(about.contains(QStringLiteral(
            "Permission is hereby granted, free of charge, to any person obtaining a copy of "
            "this software and associated documentation files (the \"Software\"), to deal in "
            "the Software without restriction,")));
        QVERIFY(about.contains(QStringLiteral("MIT License\n\nCopyright (c) ")));
        QVERIFY(!about.contains(QStringLiteral("copy\nof this software")));
        // Every word of LICENSE, in its order.
        QFile licence(QStringLiteral(VARNHOLT_TEST_SOURCE_DIR "/../../LICENSE"));
        QVERIFY(licence.open(QIODevice::ReadOnly));
        // simplified() turns each run of white space into one blank, here and on the About text,
        // so words and order are compared but not the layout. endsWith also demands that the
        // licence is the last thing in the About text.
        const QString words =
            QString::fromUtf8(licence.readAll()).simplified();
        QVERIFY(about.simplified().endsWith(words));
    }

    void reflowJoinsLinesWithinParagraphs_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        QTest::newRow("one paragraph") << "one\ntwo\nthree\n" << "one two three\n";
        QTest::newRow("two paragraphs") << "a b\nc\n\nd\ne\n" << "a b c\n\nd e\n";
        // A line of only blanks and tabs ends a paragraph like an empty one, several such lines
        // make a single break, and indents and trailing blanks are removed.
        QTest::newRow("blank lines with spaces, indents")
            << "  a\n  b\n \t\n\n c  \n" << "a b\n\nc\n";
        // Text without a final line break gets one.
        QTest::newRow("a title") << "Title\n\nBody" << "Title\n\nBody\n";
    }
    void reflowJoinsLinesWithinParagraphs()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        QCOMPARE(reflowParagraphs(text), expected);
    }
};

QTEST_MAIN(TestAbout)
#include "test_about.moc"
