// varnholt-batch's arguments read over a set of defaults: both option forms,
// "--" and "-", the defaults an absent option keeps, and the one-line
// problem for each kind of bad argument.
#include "cli/BatchOptionTable.h"
#include "cli/BatchOptions.h"
#include "sheet/SheetSettings.h"
#include "pipeline/OutputOptions.h"
#include "settings/SettingsStore.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Defaults unlike the built-in ones, so that a kept default is told apart
// from a value the parser fell back to.
cli::BatchOptions plantedDefaults()
{
    // Only the fields set here are planted; the others keep the values a new BatchOptions starts
    // with, and summary() reads them from the same object for the expected side.
    cli::BatchOptions defaults;
    batch::ImageOptions& image = defaults.run.image;
    // A word that is not empty, so that "--mode auto", which is expected to leave the word empty,
    // shows up as a change.
    image.encodingWord = QStringLiteral("AlphaNumeric");
    image.version = QStringLiteral("12");
    image.correctionLevel = QStringLiteral("Q");
    image.moduleSize = QStringLiteral("6");
    image.format = options::ImageFormat::Png;
    image.dpi = 150;
    defaults.run.folder = QStringLiteral("/stored/folder/");
    // Planted as false so that --verify has something to change. The case for --no-verify has to
    // put --verify into its context first, or it would change nothing.
    defaults.run.verify = false;
    defaults.run.jobs = 3;
    // With this set and a folder planted, argument lists without --output are accepted.
    // noStoredFolderNeedsOutput() takes both away to get the refusal.
    defaults.outputGiven = true;
    return defaults;
}

QString yesNo(bool value)
{
    // These are the exact words the change lists are written with, as in "quiet=true".
    return value ? QStringLiteral("true") : QStringLiteral("false");
}

// Every field of the options as "name=value" lines, in a fixed order.
QStringList summary(const cli::BatchOptions& options)
{
    const batch::ImageOptions& image = options.run.image;
    // The words are those of the parsed options and not of the arguments: "--format svg" shows as
    // "format=SVG" and "--mode numeric" as "mode=Numeric". Inputs are joined with a bar, so
    // "a.txt", "-" and "b.txt" give "inputs=a.txt|-|b.txt". A field added here takes part in the
    // comparison of every row of accepted().
    return {QStringLiteral("help=") + yesNo(options.help),
            QStringLiteral("programVersion=") + yesNo(options.programVersion),
            QStringLiteral("mode=") + image.encodingWord,
            QStringLiteral("version=") + image.version,
            QStringLiteral("level=") + image.correctionLevel,
            QStringLiteral("size=") + image.moduleSize,
            QStringLiteral("format=") + options::formatWord(image.format),
            QStringLiteral("dpi=%1").arg(image.dpi),
            QStringLiteral("folder=") + options.run.folder,
            QStringLiteral("outputGiven=") + yesNo(options.outputGiven),
            QStringLiteral("verify=") + yesNo(options.run.verify),
            QStringLiteral("jobs=%1").arg(options.run.jobs),
            QStringLiteral("report=") + options.report,
            QStringLiteral("quiet=") + yesNo(options.quiet),
            QStringLiteral("imageCaption=") + captions::captionName(image.caption),
            QStringLiteral("captionPoints=") + QString::number(image.captionPoints),
            QStringLiteral("sheetCaption=") + sheet::captionName(options.sheetOptions.caption),
            QStringLiteral("inputs=") + options.inputs.join(u'|')};
}

// The defaults' summary with some lines replaced ("name=value" each).
QStringList summaryWith(const cli::BatchOptions& defaults, const QStringList& changes)
{
    // Starting from the defaults' own lines means that a test row names just what differs, while
    // each field it leaves out is still expected to keep its default.
    QStringList lines = summary(defaults);
    for (const QString& change : changes) {
        // Only the text before the first equals sign is the name: the change "report==.csv" looks
        // for "report=" and then replaces that whole line. Putting the sign back keeps a name from
        // matching a longer one that begins alike.
        const QString name = change.section(u'=', 0, 0) + u'=';
        bool found = false;
        for (QString& line : lines) {
            if (line.startsWith(name)) {
                line = change;
                found = true;
            }
        }
        // A misspelt name in a test row ends the run here. If it were passed over, the expected
        // list would stay at the defaults and the mismatch would look like the parser's doing.
        if (!found)
            qFatal("no field %s", qPrintable(name));
    }
    return lines;
}

// The summary and the fields of tables and sheets, which the summary leaves out.
QStringList fullSummary(const cli::BatchOptions& options)
{
    // An absent delimiter gives an empty word, which tells "not chosen" apart from a comma chosen
    // explicitly.
    const auto delimiter = [&]() -> QString {
        if (!options.delimiter)
            return QString();
        // Each named delimiter returns from inside the switch, so the question mark after it is
        // reached only by a value outside these three.
        switch (*options.delimiter) {
        case table::Delimiter::Comma:
            return QStringLiteral("comma");
        case table::Delimiter::Semicolon:
            return QStringLiteral("semicolon");
        case table::Delimiter::Tab:
            return QStringLiteral("tab");
        }
        return QStringLiteral("?");
    };
    // Each entry gives exactly one line whatever the options hold, so two full summaries have the
    // same length and order and can be compared index by index. An unset header gives an empty
    // word, as opposed to "true" or "false", and a loaded logo adds its pixel size after the file
    // name, as in " 1024x1024".
    return summary(options) +
           QStringList{
               QStringLiteral("reportRaw=") + yesNo(options.reportRaw),
               QStringLiteral("table=") + options.table,
               QStringLiteral("textColumn=") + options.textColumn,
               QStringLiteral("nameColumn=") + options.nameColumn,
               QStringLiteral("textTemplate=") + options.textTemplate,
               QStringLiteral("nameTemplate=") + options.nameTemplate,
               QStringLiteral("content=") + options.content,
               QStringLiteral("fields=") + [&] {
                   // All pairs go into one line, so the number of fields does not change the
                   // length of the list. The pair "number" and "{1}" gives "fields=number={1}".
                   QStringList fields;
                   for (const auto& [name, text] : options.fields)
                       fields.append(name + u'=' + text);
                   return fields.join(u' ');
               }(),
               QStringLiteral("delimiter=") + delimiter(),
               QStringLiteral("header=") + (options.header ? yesNo(*options.header) : QString()),
               QStringLiteral("sheet=") + options.sheet,
               QStringLiteral("layout=") + options.sheetOptions.layout.name,
               QStringLiteral("grid=") + sheet::customLayoutText(options.sheetOptions.layout),
               QStringLiteral("startAt=") + QString::number(options.sheetOptions.startAt),
               QStringLiteral("copies=") + QString::number(options.sheetOptions.copies),
               QStringLiteral("cutGuides=") + yesNo(options.sheetOptions.cutGuides),
               QStringLiteral("listLayouts=") + yesNo(options.listLayouts),
               QStringLiteral("layoutWords=") + options.layoutWords,
               QStringLiteral("logo=") + options.run.image.logoFile +
                   (options.run.image.logo
                        ? QStringLiteral(" %1x%2")
                              .arg(options.run.image.logo->width())
                              .arg(options.run.image.logo->height())
                        : QString()),
               QStringLiteral("logoSize=") + QString::number(options.run.image.logoPercent),
               QStringLiteral("codeMm=") + options.run.image.codeMm,
               QStringLiteral("quietZone=") + QString::number(options.run.image.quietZone),
               QStringLiteral("sheetQuietZone=") +
                   QString::number(options.sheetOptions.quietZone),
               QStringLiteral("sheetPrintSize=") +
                   QString::number(options.sheetOptions.printWidthMm) + u'@' +
                   QString::number(options.sheetOptions.printDpi),
               QStringLiteral("foreground=") + QString::fromStdString(encoder::colourText(
                                                   options.run.image.colours.foreground)),
               QStringLiteral("background=") +
                   QString::fromStdString(encoder::backgroundText(options.run.image.colours)),
               QStringLiteral("eci=") + QLatin1String(encoder::eciWord(options.run.image.eci)),
               QStringLiteral("check=") + options.checkPaths.join(u'|'),
               QStringLiteral("checkDpi=") + QString::number(options.checkDpi),
               QStringLiteral("matchLabels=") + yesNo(options.matchLabels),
               QStringLiteral("stress=") + QString::number(options.run.image.stress)};
}

} // namespace

// Qt Test runs the private slots as test functions. A slot ending in _data is not a test itself
// but fills the rows for the slot named like it without the ending, which then runs once for each
// row.
class TestBatchOptions : public QObject
{
    Q_OBJECT

private slots:
    void accepted_data();
    void accepted();
    void refused_data();
    void refused();
    void noStoredFolderNeedsOutput();
    void everyTableRowListedAndTaken();
    void statedDefaultsHoldWithNothingStored();
};

// Each row holds the arguments and the summary lines they change from plantedDefaults(). What a
// row does not list must come out unchanged.
void TestBatchOptions::accepted_data()
{
    // The column names and types have to agree with the QFETCH lines in accepted(); the compiler
    // does not check this, so a mismatch shows only when the test runs.
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QStringList>("changes");

    // The defaults hold no inputs; the parser fills in "-" when no file is named. This is why the
    // later rows that read to the end without a file list "inputs=-" as a change.
    QTest::newRow("nothing: every default, standard input")
        << QStringList{} << QStringList{"inputs=-"};
    QTest::newRow("files only") << QStringList{"a.txt", "b.txt"}
                                << QStringList{"inputs=a.txt|b.txt"};
    QTest::newRow("- is standard input among files")
        << QStringList{"a.txt", "-", "b.txt"} << QStringList{"inputs=a.txt|-|b.txt"};
    // Version 40, 0 dpi and 1024 jobs are ends of their ranges. The next row takes the opposite
    // ends: version 1, 10000 dpi and 1 job.
    QTest::newRow("every value option, --name value")
        << QStringList{"--mode", "numeric",  "--version", "40",    "--level", "H",        "--size",
                       "2.5",    "--format", "svg",       "--dpi", "0",       "--output", "/out",
                       "--jobs", "1024",     "--report",  "r.csv", "list.txt"}
        << QStringList{"mode=Numeric", "version=40",     "level=H",     "size=2.5",
                       "format=SVG",   "dpi=0",          "folder=/out", "jobs=1024",
                       "report=r.csv", "inputs=list.txt"};
    QTest::newRow("every value option, --name=value")
        << QStringList{"--mode=byte", "--version=1", "--level=L", "--size=3",       "--format=jpeg",
                       "--dpi=10000", "--output=/o", "--jobs=1",  "--report=x.csv", "list.txt"}
        << QStringList{"mode=Byte", "version=1", "level=L", "size=3",       "format=JPEG",
                       "dpi=10000", "folder=/o", "jobs=1",  "report=x.csv", "inputs=list.txt"};
    // The argument is split at its first equals sign, so "--report==.csv" gives the value "=.csv",
    // and the summary line reads "report==.csv".
    QTest::newRow("--name=value keeps further equals signs")
        << QStringList{"--output=/a=b", "--report==.csv"}
        << QStringList{"folder=/a=b", "report==.csv", "inputs=-"};
    QTest::newRow("--mode auto is the encoder's mixed mode")
        << QStringList{"--mode", "auto"} << QStringList{"mode=", "inputs=-"};
    // The argument after a value option is taken as its value whatever it looks like. The "-" here
    // names the report and is not an input; standard input is still filled in because no file is
    // named.
    QTest::newRow("a value may start with a dash")
        << QStringList{"--output", "-dir", "--report", "-"}
        << QStringList{"folder=-dir", "report=-", "inputs=-"};
    // The two forms may be mixed, and --verify and --no-verify set the same field. The planted
    // value is false, so ending with --verify leaves a visible change.
    QTest::newRow("the later of two values counts")
        << QStringList{"--version", "3", "--version=5", "--verify", "--no-verify", "--verify"}
        << QStringList{"version=5", "verify=true", "inputs=-"};
    // A flag takes no value, so the "f" after --verify is an input.
    QTest::newRow("flags") << QStringList{"--quiet", "--verify", "f"}
                           << QStringList{"quiet=true", "verify=true", "inputs=f"};
    // After "--" even "--help" is an input name and does not stop the reading, and "--version"
    // does not ask for a value.
    QTest::newRow("-- ends the options")
        << QStringList{"--jobs", "2", "--", "--version", "-", "--help", "-x"}
        << QStringList{"jobs=2", "inputs=--version|-|--help|-x"};
    // "--bogus" would be refused if it were read, so acceptance shows that reading stopped. What
    // came before is kept, hence "jobs=2", and standard input is not filled in, hence no
    // "inputs=-".
    QTest::newRow("--help stops reading")
        << QStringList{"--jobs", "2", "--help", "--bogus"} << QStringList{"help=true", "jobs=2"};
    QTest::newRow("-h") << QStringList{"-h"} << QStringList{"help=true"};
    QTest::newRow("-V stops reading")
        << QStringList{"--jobs", "2", "-V", "--bogus"} << QStringList{"programVersion=true", "jobs=2"};
    QTest::newRow("--version is the symbol's, beside --program-version")
        << QStringList{"--version", "9", "--program-version"}
        << QStringList{"version=9", "programVersion=true"};
    QTest::newRow("--caption and its size are the images' without --sheet")
        << QStringList{"--caption", "text", "--caption-size=72", "f"}
        << QStringList{"imageCaption=text", "captionPoints=72", "inputs=f"};
    // The planted image caption must stay as it is, since only the sheet's changes. The caption
    // word is taken in capitals too. The sheet's file name does not appear among the changes
    // because summary() leaves that field out.
    QTest::newRow("--caption is the sheet's with --sheet")
        << QStringList{"--sheet", "s.pdf", "--caption", "NAME", "f"}
        << QStringList{"sheetCaption=name", "inputs=f"};
    // The expected folder is built from the running user's home, so the row holds on any machine.
    // No slash is added at the end.
    QTest::newRow("~ in the folder is the home folder")
        << QStringList{"--output", "~/images"}
        << QStringList{QStringLiteral("folder=") + QDir::homePath() + QStringLiteral("/images"),
                       "inputs=-"};
}

void TestBatchOptions::accepted()
{
    QFETCH(QStringList, arguments);
    QFETCH(QStringList, changes);
    const cli::BatchOptions defaults = plantedDefaults();
    QString problem;
    const std::optional<cli::BatchOptions> parsed =
        cli::parseArguments(arguments, defaults, &problem);
    // The parser's own message is shown when a row is refused, which says more than the missing
    // value would.
    QVERIFY2(parsed.has_value(), qPrintable(problem));
    // Whole summaries are compared, so an option that also alters a field it should leave alone
    // fails its row.
    QCOMPARE(summary(*parsed), summaryWith(defaults, changes));
}

void TestBatchOptions::refused_data()
{
    // The problem column holds the complete message, so a change of wording in the parser has to
    // be made here as well.
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("problem");

    // With the value as a separate argument, only the option is quoted; in the next row, where the
    // value is attached, the whole argument is.
    QTest::newRow("unknown option")
        << QStringList{"--colour", "red"} << QStringLiteral("unknown option \"--colour\"");
    QTest::newRow("unknown option with a value")
        << QStringList{"--colour=red"} << QStringLiteral("unknown option \"--colour=red\"");
    // Short names are told apart by case: "-V" is accepted above, "-v" is unknown.
    QTest::newRow("unknown short option")
        << QStringList{"-v"} << QStringLiteral("unknown option \"-v\"");
    // A flag has no form with an equals sign, so the argument is reported as unknown and not as a
    // bad value.
    QTest::newRow("a flag given a value")
        << QStringList{"--quiet=yes"} << QStringLiteral("unknown option \"--quiet=yes\"");
    // The option comes last, so there is nothing left to take as its value. An empty value after
    // an equals sign, as in the next row, counts as given and is refused for what it is.
    QTest::newRow("missing value")
        << QStringList{"list.txt", "--output"} << QStringLiteral("--output needs a value (DIR)");
    QTest::newRow("empty folder") << QStringList{"--output="}
                                  << QStringLiteral("--output: \"\" is not a folder");
    // 41 and 0 lie one step outside the range whose ends, 1 and 40, are accepted above.
    QTest::newRow("version 41") << QStringList{"--version", "41"}
                                << QStringLiteral(
                                       "--version: \"41\" is not a whole number from 1 to 40");
    QTest::newRow("version 0") << QStringList{"--version=0"}
                               << QStringLiteral(
                                      "--version: \"0\" is not a whole number from 1 to 40");
    QTest::newRow("level") << QStringList{"--level", "X"}
                           << QStringLiteral("--level: \"X\" is not L, M, Q or H");
    QTest::newRow("size abc") << QStringList{"--size", "abc"}
                              << QStringLiteral("--size: \"abc\" is not a number");
    QTest::newRow("mode kanji")
        << QStringList{"--mode", "kanji"}
        << QStringLiteral("--mode: \"kanji\" is not byte, alphanumeric, numeric or auto");
    QTest::newRow("format gif") << QStringList{"--format", "gif"}
                                << QStringLiteral("--format: \"gif\" is not jpeg, png or svg");
    // Format words must be in lower case, unlike the caption word, which is accepted as "NAME".
    QTest::newRow("format in capitals")
        << QStringList{"--format", "PNG"}
        << QStringLiteral("--format: \"PNG\" is not jpeg, png or svg");
    QTest::newRow("dpi above the highest")
        << QStringList{"--dpi", "10001"}
        << QStringLiteral("--dpi: \"10001\" is not a whole number from 0 to 10000");
    QTest::newRow("dpi negative") << QStringList{"--dpi=-1"}
                                  << QStringLiteral(
                                         "--dpi: \"-1\" is not a whole number from 0 to 10000");
    QTest::newRow("jobs 0") << QStringList{"--jobs", "0"}
                            << QStringLiteral("--jobs: \"0\" is not a whole number from 1 to 1024");
    // The number 2 is in range, so it is the sign alone that is refused; a plain conversion to a
    // number would have let it pass.
    QTest::newRow("jobs with a sign")
        << QStringList{"--jobs", "+2"}
        << QStringLiteral("--jobs: \"+2\" is not a whole number from 1 to 1024");
    QTest::newRow("empty report name")
        << QStringList{"--report="} << QStringLiteral("--report: \"\" is not a file name");
    // Levels 0 to 2 are numbers, but the option also takes the word "default", so the message
    // differs from the plain number ranges.
    QTest::newRow("stress above the hardest level")
        << QStringList{"--stress", "3"}
        << QStringLiteral("--stress: \"3\" is not a level from 0 to 2, or default");
    QTest::newRow("stress negative") << QStringList{"--stress=-1"}
                                     << QStringLiteral("--stress: \"-1\" is not a level from 0 "
                                                       "to 2, or default");
}

void TestBatchOptions::refused()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, problem);
    QString said;
    // The planted defaults already supply a folder, so a missing --output cannot be the reason for
    // the refusal.
    const std::optional<cli::BatchOptions> parsed =
        cli::parseArguments(arguments, plantedDefaults(), &said);
    QVERIFY(!parsed.has_value());
    QCOMPARE(said, problem);
    // The exact comparison above covers this for the present rows; the check states the rule that
    // a problem is a single line, also for rows added later.
    QVERIFY(!said.contains(u'\n'));
}

void TestBatchOptions::noStoredFolderNeedsOutput()
{
    cli::BatchOptions defaults = plantedDefaults();
    // The flag and the folder are cleared together, so that the defaults agree in saying that no
    // folder is known.
    defaults.outputGiven = false;
    defaults.run.folder.clear();
    QString problem;
    QVERIFY(!cli::parseArguments({QStringLiteral("list.txt")}, defaults, &problem).has_value());
    // Only the part telling the user what to add is checked, so the rest of the sentence may be
    // reworded.
    QVERIFY2(problem.contains(QStringLiteral("--output DIR")), qPrintable(problem));
    // The same defaults are accepted once the folder is named, even without an input file, which
    // shows that the folder alone was lacking.
    const std::optional<cli::BatchOptions> given = cli::parseArguments(
        {QStringLiteral("--output"), QStringLiteral("/given")}, defaults, &problem);
    QVERIFY(given.has_value());
    QCOMPARE(given->run.folder, QStringLiteral("/given"));
    // The flag was false in the defaults, so the parser must have set it on reading --output.
    QVERIFY(given->outputGiven);
}

// Each row of the option table has its line in --help, in the table's order,
// and a name of its own; given after arguments that are valid without it, it
// is taken and changes just what it names. A row added without a case here
// fails, so every option's effect is checked.
void TestBatchOptions::everyTableRowListedAndTaken()
{
    struct Case
    {
        QStringList context; // valid arguments without the option
        QStringList given;   // the option as given after them
        QStringList changes; // the fields it changes
    };
    // The option under test is added after these contexts, so it also follows an input file;
    // options and files may come in any order.
    const QStringList file{"f"};
    // A table needs its text chosen as well. Where the tested option is already in its context, as
    // --table is here, the later value must replace the earlier one.
    const QStringList table{"--table", "a.csv", "--text-column", "1"};
    const QStringList sheet{"--sheet", "a.pdf", "f"};
    // The custom layout starts from the grid "a4,3,7,63.5,38.1,7.25,15.15,2.5,0": page, columns,
    // rows, label width and height, left and top margins, then the gaps. Each grid option replaces
    // only its own numbers: "--columns 2" gives "a4,2,7" and leaves the margins at 7.25 and 15.15
    // without centring the labels again.
    const QStringList custom{"--sheet", "a.pdf", "--layout", "custom", "f"};
    // A logo file the options read once.
    QTemporaryDir logoDir;
    // The file must still exist when the arguments are parsed below, so the directory lives until
    // the end of the function.
    const QString logo = logoDir.filePath(QStringLiteral("mark.svg"));
    {
        // The inner block closes the file, so that its bytes are written out before the parser
        // reads it.
        QFile mark(logo);
        QVERIFY(mark.open(QIODevice::WriteOnly));
        mark.write("<svg xmlns='http://www.w3.org/2000/svg' width='8' height='8'>"
                   "<rect width='8' height='8' fill='red'/></svg>");
    }
    // The key is the option's name in the table, without its alias. Some options change more than
    // one field: --code-mm 20 at 300 dpi also gives "sheetPrintSize=20@300", and --quiet-zone sets
    // the images' zone and the sheet's. --check adds to its list, so "a" and "b" give "a|b", while
    // --sheet completes "b" to "b.pdf". Changes must be listed in the order of fullSummary().
    const QHash<QString, Case> cases = {
        {"--mode", {file, {"--mode", "numeric"}, {"mode=Numeric"}}},
        {"--version", {file, {"--version", "5"}, {"version=5"}}},
        {"--level", {file, {"--level", "H"}, {"level=H"}}},
        {"--size", {file, {"--size", "3"}, {"size=3"}}},
        {"--format", {file, {"--format", "svg"}, {"format=SVG"}}},
        {"--dpi", {file, {"--dpi", "0"}, {"dpi=0"}}},
        {"--code-mm",
         {QStringList{"--dpi", "300"} + file,
          {"--code-mm", "20"},
          {"codeMm=20", "sheetPrintSize=20@300"}}},
        {"--quiet-zone", {file, {"--quiet-zone", "2"}, {"quietZone=2", "sheetQuietZone=2"}}},
        {"--foreground", {file, {"--foreground", "navy"}, {"foreground=#000080"}}},
        {"--background",
         {QStringList{"--format", "png"} + file,
          {"--background", "transparent"},
          {"background=transparent"}}},
        {"--eci", {file, {"--eci", "utf8"}, {"eci=utf8"}}},
        {"--logo", {file, {"--logo", logo}, {"logo=" + logo + " 1024x1024"}}},
        {"--logo-size", {file, {"--logo-size", "12"}, {"logoSize=12"}}},
        {"--output", {file, {"--output", "/x"}, {"folder=/x"}}},
        {"--jobs", {file, {"--jobs", "7"}, {"jobs=7"}}},
        {"--report", {file, {"--report", "r.csv"}, {"report=r.csv"}}},
        {"--table", {table, {"--table", "b.csv"}, {"table=b.csv"}}},
        {"--text-column", {table, {"--text-column", "2"}, {"textColumn=2"}}},
        {"--name-column", {table, {"--name-column", "3"}, {"nameColumn=3"}}},
        {"--delimiter", {table, {"--delimiter", "tab"}, {"delimiter=tab"}}},
        {"--text-template",
         {QStringList{"--table", "a.csv", "--text-template", "{1}"},
          {"--text-template", "{2}"},
          {"textTemplate={2}"}}},
        {"--name-template", {table, {"--name-template", "n-{1}"}, {"nameTemplate=n-{1}"}}},
        {"--content",
         {QStringList{"--table", "a.csv", "--content", "tel"},
          {"--content", "geo"},
          {"content=geo"}}},
        {"--field",
         {QStringList{"--table", "a.csv", "--content", "tel"},
          {"--field", "number={1}"},
          {"fields=number={1}"}}},
        {"--sheet", {sheet, {"--sheet", "b"}, {"sheet=b.pdf"}}},
        {"--page",
         {sheet,
          {"--page", "letter"},
          {"layout=letter-3x10", "grid=letter,3,10,66.675,25.4,4.7625,12.7,3.175,0"}}},
        {"--layout",
         {sheet, {"--layout", "a4-2x7"}, {"layout=a4-2x7", "grid=a4,2,7,99.1,38.1,4.65,15.15,2.5,0"}}},
        {"--columns", {custom, {"--columns", "2"}, {"grid=a4,2,7,63.5,38.1,7.25,15.15,2.5,0"}}},
        {"--rows", {custom, {"--rows", "5"}, {"grid=a4,3,5,63.5,38.1,7.25,15.15,2.5,0"}}},
        {"--label-size",
         {custom, {"--label-size", "60x30"}, {"grid=a4,3,7,60,30,7.25,15.15,2.5,0"}}},
        {"--margins", {custom, {"--margins", "5x10"}, {"grid=a4,3,7,63.5,38.1,5,10,2.5,0"}}},
        {"--gaps", {custom, {"--gaps", "1×2"}, {"grid=a4,3,7,63.5,38.1,7.25,15.15,1,2"}}},
        {"--start-at", {sheet, {"--start-at", "8"}, {"startAt=8"}}},
        {"--copies", {sheet, {"--copies", "100"}, {"copies=100"}}},
        {"--cut-guides", {sheet, {"--cut-guides"}, {"cutGuides=true"}}},
        {"--list-layouts",
         {file, {"--list-layouts", "avery"}, {"listLayouts=true", "layoutWords=avery"}}},
        {"--caption", {file, {"--caption", "name"}, {"imageCaption=name"}}},
        {"--caption-size", {file, {"--caption-size", "12"}, {"captionPoints=12"}}},
        {"--verify", {file, {"--verify"}, {"verify=true"}}},
        {"--no-verify", {QStringList{"--verify"} + file, {"--no-verify"}, {"verify=false"}}},
        {"--stress", {file, {"--stress", "2"}, {"stress=2"}}},
        {"--header", {table, {"--header"}, {"header=true"}}},
        {"--no-header", {table, {"--no-header"}, {"header=false"}}},
        {"--report-raw", {file, {"--report-raw"}, {"reportRaw=true"}}},
        {"--check", {QStringList{"--check", "a"} + file, {"--check", "b"}, {"check=a|b"}}},
        {"--check-dpi", {QStringList{"--check", "a"} + file, {"--check-dpi", "600"}, {"checkDpi=600"}}},
        {"--quiet", {file, {"--quiet"}, {"quiet=true"}}},
        {"--help", {file, {"--help", "--bogus"}, {"help=true"}}},
        {"--program-version", {file, {"--program-version", "--bogus"}, {"programVersion=true"}}},
    };
    const cli::BatchOptions defaults = plantedDefaults();
    const QStringList usage = cli::usageText().split(u'\n');
    // The index stays on the last line already checked, so each option starts by stepping one line
    // further.
    qsizetype line = usage.indexOf(QStringLiteral("Options:"));
    // Without the heading the index would be -1, and the loop would take the first line of the
    // text for an option.
    QVERIFY(line >= 0);
    QSet<QString> names;
    for (const cli::BatchOption& option : cli::batchOptionTable()) {
        // "  -h, --help", its help beside it from column 24 on, and broken to
        // lines of at most 79 characters under itself.
        QString pair = option.value.isEmpty() ? option.name : option.name + u' ' + option.value;
        // The alias comes first, as in "-h, --help".
        if (!option.alias.isEmpty())
            pair = option.alias + QStringLiteral(", ") + pair;
        // The pair is padded on the right to 20 characters; with two spaces before and one after,
        // the help begins at index 23. "--output DIR" has 12 characters and gets 8 spaces of
        // padding. A pair longer than 20 is not cut, so its help begins further right.
        const QString start = QStringLiteral("  %1 ").arg(pair, -20);
        // The index moves on inside the check. Past the end of the text value() gives an empty
        // string, so an option without a line fails here instead of reading out of range.
        QVERIFY2(usage.value(++line).startsWith(start), qPrintable(usage.value(line)));
        QString help = usage.value(line).mid(start.size());
        QVERIFY2(usage.value(line).size() <= 79, qPrintable(usage.value(line)));
        // Lines that continue a help text begin with 23 spaces. An option's line has only two
        // before its dash, so the loop stops there.
        while (usage.value(line + 1).startsWith(QString(23, u' '))) {
            QVERIFY2(usage.value(++line).size() <= 79, qPrintable(usage.value(line)));
            // The text must begin exactly at index 23; one more space would mean a wrong indent or
            // a space left over from the line break.
            QVERIFY(usage.value(line).at(23) != u' ');
            // The break stands for one space, so joining the pieces this way restores the text as
            // it was before wrapping.
            help += u' ' + usage.value(line).mid(23);
        }
        // Comparing the rejoined text with the table's shows that wrapping lost and added nothing.
        QCOMPARE(help, option.help);
        for (const QString& name : {option.name, option.alias}) {
            QVERIFY2(!names.contains(name), qPrintable(name + QStringLiteral(" twice")));
            // Most options have no alias. The empty name is kept out of the set, or the second
            // option without one would count as a duplicate.
            if (!name.isEmpty())
                names.insert(name);
        }

        QVERIFY2(cases.contains(option.name),
                 qPrintable(option.name + QStringLiteral(": no case")));
        // On a constant QHash this operator returns a copy and inserts nothing; the reference
        // keeps that copy alive to the end of the loop body.
        const Case& c = cases[option.name];
        QString problem;
        // The context has to be valid alone, or a refusal could not be told apart from one caused
        // by the option.
        const std::optional<cli::BatchOptions> before =
            cli::parseArguments(c.context, defaults, &problem);
        QVERIFY2(before.has_value(), qPrintable(option.name + u' ' + problem));
        const std::optional<cli::BatchOptions> after =
            cli::parseArguments(c.context + c.given, defaults, &problem);
        QVERIFY2(after.has_value(), qPrintable(option.name + u' ' + problem));
        // The option is measured against its context and not against the defaults, so what the
        // context itself changed cancels out.
        const QStringList was = fullSummary(*before);
        const QStringList is = fullSummary(*after);
        QStringList changed{option.name};
        // Only the new lines are collected, in summary order. The comparison below then fails both
        // when an expected change is missing and when an unexpected one appears.
        for (qsizetype i = 0; i < is.size(); ++i) {
            if (is[i] != was[i])
                changed.append(is[i]);
        }
        QCOMPARE(changed, QStringList{option.name} + c.changes);
    }
    // The next line of --help lists no further option.
    QVERIFY(!usage.value(line + 1).startsWith(QStringLiteral("  -")));
}

// Where --help says "(default: X, or what the window stored)", X is what the
// option is when nothing is stored: giving X changes nothing, and a flag
// stated "on" is already set.
void TestBatchOptions::statedDefaultsHoldWithNothingStored()
{
    QTemporaryDir empty;
    // The stored choices are read while the settings folder is an empty directory, so the settings
    // of the machine running the test do not enter the result.
    setSettingsFolder(empty.path());
    const cli::BatchOptions defaults = cli::storedDefaults();
    setSettingsFolder(QString());
    // An empty store is an ordinary start and must not be reported as a problem.
    QVERIFY(defaults.storeProblems.isEmpty());

    // The captured value runs up to the comma and holds no comma or bracket itself. "(default: on,
    // or what the window stored)" gives "on". The sentence has to end the help text, or the option
    // is passed over.
    const QRegularExpression stated(QStringLiteral("\\(default: ([^,()]+), or what the window stored\\)$"));
    QStringList checked;
    for (const cli::BatchOption& option : cli::batchOptionTable()) {
        const QRegularExpressionMatch match = stated.match(option.help);
        if (!match.hasMatch())
            continue;
        const QString value = match.captured(1);
        // These three concern label sheets, so they are tried with --sheet in the context.
        // --caption is not among them, because without --sheet it sets the images' caption.
        const bool forSheet = option.name == QLatin1String("--layout") ||
                              option.name == QLatin1String("--start-at") ||
                              option.name == QLatin1String("--copies");
        // --output is given because nothing stored could supply a folder, and without one the
        // arguments would be refused.
        const QStringList context = forSheet ? QStringList{"--sheet", "a.pdf", "--output", "/x", "f"}
                                             : QStringList{"--output", "/x", "f"};
        QStringList given = {option.name};
        // A flag has no value to give back: its stated default must read "on", and giving the bare
        // flag must then change nothing. Any other option is given the stated text as a separate
        // argument, so that text must be one the parser accepts.
        if (option.value.isEmpty())
            QCOMPARE(value, QStringLiteral("on"));
        else
            given.append(value);
        QString problem;
        const std::optional<cli::BatchOptions> without =
            cli::parseArguments(context, defaults, &problem);
        QVERIFY2(without.has_value(), qPrintable(problem));
        const std::optional<cli::BatchOptions> with =
            cli::parseArguments(context + given, defaults, &problem);
        QVERIFY2(with.has_value(), qPrintable(option.name + u' ' + problem));
        // The full summary is compared, so a stated default that disturbs any field listed there
        // is noticed too.
        QCOMPARE(fullSummary(*with), fullSummary(*without));
        // Names are collected in table order, and the list below fixes both the set and the order.
        // It also keeps the test from passing when the pattern matches no help text at all.
        checked.append(option.name);
    }
    // Every option that starts from a stored choice states its default.
    QCOMPARE(checked, (QStringList{"--mode", "--version", "--level", "--size", "--format", "--dpi",
                                   "--code-mm", "--quiet-zone", "--foreground", "--background",
                                   "--eci", "--logo", "--logo-size", "--layout", "--start-at",
                                   "--copies", "--caption", "--caption-size", "--verify",
                                   "--stress"}));
}

// This main function sets up a QCoreApplication, so the tests run without a display. The moc file
// is included after it because the class with Q_OBJECT is declared in this source file and not in
// a header.
QTEST_GUILESS_MAIN(TestBatchOptions)
#include "test_batch_options.moc"
