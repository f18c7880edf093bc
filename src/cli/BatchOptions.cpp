/*
 * Settles what one batch command will do: stored choices are laid down first, the command line is
 * read over them, and the result is either a complete set of options or a one-line refusal. Each
 * argument is looked up in the option table, whose row writes its value into a working copy
 * together with a note that it was given. Rules that span several options wait until the last
 * argument, so the order on the command line does not matter to them. The help text is built from
 * the same table. Two scans of the raw argv stand apart and tell whether text will be drawn.
 */
#include "cli/BatchOptions.h"

#include "cli/BatchOptionTable.h"

#include "compose/Content.h"

#include "pipeline/ItemImage.h"
#include "pipeline/LogoFile.h"
#include "pipeline/NumericTest.h"
#include "pipeline/OutputOptions.h"
#include "pipeline/OutputPath.h"
#include "pipeline/PrintSize.h"
#include "settings/SettingsStore.h"
#include "settings/WindowKeys.h"
#include "sheet/SheetSettings.h"
#include "util/StatementFailure.h"

#include "encoder/failure.h"
#include "encoder/values.h"

#include <QThread>

#include <utility>

namespace cli {

namespace {

// The encoder's names for the values it checks, and the options that set them.
constexpr std::pair<const char*, const char*> kEncoderKeys[] = {
    {"encoding", "--mode"},
    {"version", "--version"},
    {"correctionlevel", "--level"},
    {"size", "--size"},
    {"dpi", "--dpi"},
    {"codemm", "--code-mm"},
    {"quietzone", "--quiet-zone"},
    {"foreground", "--foreground"},
    {"background", "--background"},
    {"eci", "--eci"},
    {"logosize", "--logo-size"},
};
// Reads a stored value; a store that cannot be read is noted once and
// counts as holding nothing.
QString stored(const QString& key, const QString& fallback, QStringList& problems)
{
    try {
        return readOwnSetting(key, fallback);
    } catch (const StatementFailure& failure) {
        // The first failure is kept and later ones are dropped, so a store that fails for every
        // key still gives one line. The caller's fallback is returned either way.
        if (problems.isEmpty())
            problems.append(failure.description());
        return fallback;
    }
}

// True when the encoder's rule takes the value.
template <typename Parse>
bool acceptedBy(Parse parse, const QString& value)
{
    try {
        // The parsed result is thrown away; what counts is whether the call throws. An exception
        // of another type than encoder::Failure passes through to the caller.
        parse(value.toStdString());
        return true;
    } catch (const encoder::Failure&) {
        return false;
    }
}

QString quoted(const QString& value)
{
    return u'"' + value + u'"';
}

} // namespace

BatchOptions storedDefaults()
{
    BatchOptions defaults;
    // A reference into the struct being returned, so whatever the reads below note travels with
    // the defaults. parseArguments quotes the first entry when no output folder is known.
    QStringList& problems = defaults.storeProblems;
    batch::ImageOptions& image = defaults.run.image;
    // Ties each control's key to its own fallback, so an unreadable store yields that control's
    // default rather than an empty string.
    const auto storedControl = [&](const StoredControl& control) {
        return stored(control.name(), control.fallback(), problems);
    };
    image.encodingWord =
        batch::encodingWordFor(storedControl(kDatatypeSetting), QStringLiteral("Byte"));
    // A stored level or version the encoder refuses counts as the default.
    const QString level = storedControl(kLevelSetting);
    // A refused value is not assigned, which leaves the level that ImageOptions starts with.
    // Without this test a bad stored level would make parseArguments refuse a command that never
    // mentioned --level.
    if (acceptedBy(encoder::parseLevel, level))
        image.correctionLevel = level;
    const QString version = storedControl(kVersionSetting);
    if (acceptedBy(encoder::parseVersion, version))
        image.version = version;
    // The window's numeric test turns a size that is no number into the default.
    const QString size = storedControl(kModuleSizeSetting);
    if (options::isNumeric(size))
        image.moduleSize = size;
    // These readers are not handed the problems list, so the entries in storeProblems come from
    // the storedControl reads of this function.
    image.format = options::storedImageFormat();
    image.dpi = options::storedResolution();
    image.codeMm = options::storedPrintWidth();
    image.quietZone = options::storedQuietZone();
    image.caption = options::storedImageCaption();
    image.captionPoints = options::storedCaptionPoints();
    image.colours = options::storedColours();
    image.eci = options::storedEci();
    image.logoFile = options::storedLogoFile();
    image.logoPercent = options::storedLogoPercent();
    image.stress = options::storedStressLevel();
    defaults.run.verify = options::storedReadBackCheck();
    const QString folder = storedControl(kOutputFolderSetting);
    // Judged on the stored text before it is expanded: an empty setting means that no folder was
    // chosen, and an image run then has to be given --output.
    defaults.outputGiven = !folder.isEmpty();
    defaults.run.folder = batch::expandedFolder(folder);
    // The lower bound of 1 keeps the job count usable when the thread count cannot be determined.
    defaults.run.jobs = std::max(1, QThread::idealThreadCount());
    defaults.sheetOptions = sheet::storedSheetOptions();
    return defaults;
}

// Reads all arguments first, then checks combinations in a fixed order, and the first conflict
// found is the one reported. `problem` must point to a string; it is written on refusal and left
// alone on success. The defaults are copied, so the caller's set stays unchanged.
std::optional<BatchOptions> parseArguments(const QStringList& arguments,
                                           const BatchOptions& defaults, QString* problem)
{
    OptionsBeingRead reading;
    reading.options = defaults;
    BatchOptions& options = reading.options;
    // Returns nullopt, which converts to the empty result, so a refusal can be stored and returned
    // in one statement.
    auto refuse = [problem](const QString& text) {
        *problem = text;
        return std::nullopt;
    };

    bool onlyFiles = false;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString& argument = arguments[i];
        // A lone "-" is an input, not an option. After "--" every argument is a file, so "--
        // -list.txt" reads a file named "-list.txt".
        if (onlyFiles || argument == QLatin1String("-") || !argument.startsWith(u'-')) {
            options.inputs.append(argument);
            continue;
        }
        if (argument == QLatin1String("--")) {
            onlyFiles = true;
            continue;
        }
        // --name, --name VALUE or --name=VALUE; a flag takes no value.
        const qsizetype equals = argument.indexOf(u'=');
        // The split is at the first equals sign, so "--field=NAME=T" gives the name "--field" and
        // the value "NAME=T".
        const QString name = equals < 0 ? argument : argument.left(equals);
        const BatchOption* option = findBatchOption(name);
        const bool flag = option && option->value.isEmpty();
        // A flag written with an equals sign, such as "--help=1", is refused as unknown, and the
        // message quotes the whole argument rather than the part before the sign.
        if (!option || (flag && equals >= 0))
            return refuse(QStringLiteral("unknown option %1").arg(quoted(argument)));
        QString value; // none for a flag
        if (!flag) {
            // An attached value is taken as it stands, even when it is empty. A detached mandatory
            // value is the next argument whatever it starts with, so "-" can be a value; an
            // optional one is left out when the next argument begins with a dash or there is none.
            // Taking a detached value advances i, so it is not read again as an argument.
            if (equals >= 0)
                value = argument.mid(equals + 1);
            else if (option->optionalValue() &&
                     (i + 1 >= arguments.size() || arguments[i + 1].startsWith(u'-')))
                value.clear(); // left out
            else if (i + 1 < arguments.size())
                value = arguments[++i];
            else
                return refuse(QStringLiteral("%1 needs a value (%2)").arg(name, option->value));
        }
        // The row both converts and stores the value. It may also set the "given" marks in
        // `reading`, which the checks below use to tell a typed value from a stored one.
        if (!option->apply(reading, value))
            return refuse(
                QStringLiteral("%1: %2 is not %3").arg(name, quoted(value), option->expected));
        // Leaves before the combination checks, so a request for help succeeds without an output
        // folder. Arguments before it have already been read and can still be refused.
        if (option->endsReading)
            return options;
    }
    // A module size given sizes the codes, unless a print size is given too.
    if (reading.sizeGiven && !reading.codeMmGiven)
        options.run.image.codeMm.clear();
    // The print size may come from the store as well as from the command line. This has to follow
    // the clearing above: with --size alone the stored print size is gone and no resolution is
    // asked for.
    if (!options.run.image.codeMm.isEmpty() && options.run.image.dpi == 0)
        return refuse(QStringLiteral("--code-mm %1 needs --dpi D, the printer's dots per inch")
                          .arg(options.run.image.codeMm));
    // The version, level and size are judged by the encoder's own rules.
    try {
        // The request that is built is discarded; it is made here for the exception it throws, so
        // that bad values are refused before any work starts. A sheet is judged by its own
        // request.
        if (options.sheet.isEmpty())
            batch::encoderRequestFor(options.run.image);
        else
            batch::sheetRequestFor(options.run.image);
    } catch (const encoder::Failure& failure) {
        // The refusal names the option that set the value, not the encoder's key.
        for (const auto& [key, option] : kEncoderKeys) {
            // A failure with the key "codemm" is reported as "--code-mm: " followed by the
            // encoder's problem. A new key that an option can set needs a row in the table above,
            // or the user sees the encoder's wording.
            if (failure.key() == key)
                return refuse(QLatin1String(option) + QStringLiteral(": ") +
                              QString::fromStdString(failure.problem()));
        }
        // Reached when the failure's key has no row in the table; the encoder's full message is
        // passed on instead.
        return refuse(QString::fromStdString(failure.what()));
    }
    // Unlike the refusals, these three checks let the command go on and add a line to `warnings`.
    // The name before the double colon is the namespace, not the local variable: such a lookup
    // ignores variables.
    if (const QString warning = options::printSizeWarning(options.run.image); !warning.isEmpty())
        options.warnings.append(QStringLiteral("--code-mm: ") + warning);
    if (const QString warning = options::quietZoneWarning(options.run.image.quietZone);
        !warning.isEmpty())
        options.warnings.append(QStringLiteral("--quiet-zone: ") + warning);
    if (const std::string warning = encoder::contrastWarning(options.run.image.colours);
        !warning.empty())
        options.warnings.append(QStringLiteral("--foreground: ") + QString::fromStdString(warning));
    // The logo is read once, before any work; a check of codes draws none.
    if (!options.run.image.logoFile.isEmpty() && options.checkPaths.isEmpty()) {
        const logos::LoadedLogo logo = logos::loadLogoFile(options.run.image.logoFile);
        // An empty problem is the sign that the file was loaded; the picture is then kept in the
        // image options next to the file's path.
        if (!logo.problem.isEmpty())
            return refuse(QStringLiteral("--logo: ") + logo.problem);
        options.run.image.logo = logo.picture;
    }
    const std::optional<sheet::PageSize>& page = reading.page;
    const bool layoutGiven = reading.layoutGiven;
    // Tests whether each number was given, not its value: an optional that holds 0 still counts as
    // given.
    const bool customNumbers = reading.columns || reading.rows || reading.labelSize ||
                               reading.margins || reading.gaps;
    // A reference into the options, so a layout assigned further down is the one that the
    // --start-at check sees.
    sheet::LabelLayout& layout = options.sheetOptions.layout;
    if (reading.custom) {
        // The numbers not given are those of the layout the window stored
        // (the first grid of a label product), on the page given or its own.
        const sheet::PageSize ownPage =
            layout.page == sheet::PageSize::Letter ? layout.page : sheet::PageSize::A4;
        // Built as a separate value because its arguments still read the old layout, and because
        // it may be refused. With a stored layout of 2 columns and 7 rows, --columns 3 alone gives
        // 3 by 7 with the stored label size, margins and gaps. A stored page other than Letter
        // counts as A4.
        sheet::LabelLayout custom = sheet::customLayout(
            page.value_or(ownPage),
            reading.columns.value_or(layout.columns), reading.rows.value_or(layout.rows),
            reading.labelSize ? reading.labelSize->first : layout.labelWidth,
            reading.labelSize ? reading.labelSize->second : layout.labelHeight,
            reading.margins ? reading.margins->first : layout.marginLeft,
            reading.margins ? reading.margins->second : layout.marginTop,
            reading.gaps ? reading.gaps->first : layout.gapX,
            reading.gaps ? reading.gaps->second : layout.gapY);
        // The window's Custom layout refuses the same layouts.
        if (const QString problem = sheet::layoutProblem(custom); !problem.isEmpty())
            return refuse(QStringLiteral("--layout custom: ") + problem);
        layout = custom;
    } else if (customNumbers) {
        // Without this refusal, numbers given beside a preset or stored layout would be dropped
        // silently.
        return refuse(QStringLiteral("--columns, --rows, --label-size, --margins and --gaps "
                                     "belong to --layout custom"));
    }
    // Three cases: a page without a layout picks a preset, even if the stored layout is already on
    // that page; a page that agrees with the given layout changes nothing; a page that contradicts
    // it is refused.
    if (page && !reading.custom && (!layoutGiven || *page != layout.page)) {
        // A page alone picks its first layout, whatever layout was stored; a
        // layout given is for one page.
        if (layoutGiven)
            return refuse(QStringLiteral("--layout %1 is for %2 pages, not %3")
                              .arg(options.sheetOptions.layout.name,
                                   sheet::pageName(options.sheetOptions.layout.page),
                                   sheet::pageName(*page)));
        // The order of the presets decides, as the first one on the page is taken. The loop
        // variable hides the outer `layout`, so the assignment names the member in full. If no
        // preset has the page, the layout stays as it was.
        for (const sheet::LabelLayout& layout : sheet::presetLayouts()) {
            if (layout.page == *page) {
                options.sheetOptions.layout = layout;
                break;
            }
        }
    }
    sheet::SheetOptions& sheetOptions = options.sheetOptions;
    // Runs after the layout is final. With 14 labels a page, a stored start of 20 becomes 1, while
    // --start-at 20 is refused, since the user asked for it.
    if (sheetOptions.startAt > layout.labelsPerPage()) {
        // A start label stored for a larger layout gives way to the first.
        if (!reading.startAtGiven)
            sheetOptions.startAt = 1;
        else
            return refuse(QStringLiteral("--start-at: the layout %1 has labels 1 to %2, not %3")
                              .arg(layout.name)
                              .arg(layout.labelsPerPage())
                              .arg(sheetOptions.startAt));
    }
    // Sheets follow the images' quiet zone, and their print size where one is given.
    sheetOptions.quietZone = options.run.image.quietZone;
    // Whatever print size the stored sheet options held is dropped first; it is set again only
    // from a width and a resolution together. The two zeros stand for no fixed print size.
    sheetOptions.printWidthMm = 0;
    sheetOptions.printDpi = 0;
    if (!options.run.image.codeMm.isEmpty() && options.run.image.dpi > 0) {
        sheetOptions.printWidthMm = options.run.image.codeMm.toDouble();
        sheetOptions.printDpi = options.run.image.dpi;
    }
    if (options.checkDpiGiven && options.checkPaths.isEmpty())
        return refuse(QStringLiteral("--check-dpi belongs to --check PATH"));
    if (!options.checkPaths.isEmpty() && !options.sheet.isEmpty())
        return refuse(QStringLiteral("--check reads codes already made; it cannot make a --sheet"));
    // The chain settles what the sheet options and the caption mean for each kind of run: for a
    // sheet they shape its pages, for a check they describe the pages to be read, and for an image
    // run the caption goes to the images while the sheet options are refused.
    if (!options.sheet.isEmpty()) {
        if (!options.report.isEmpty())
            return refuse(QStringLiteral("--report belongs to a run that writes images, not to "
                                         "--sheet"));
        if (reading.captionSizeGiven)
            return refuse(QStringLiteral("--caption-size belongs to a run that writes images; "
                                         "a sheet's caption size is chosen in the window"));
        if (reading.caption)
            options.sheetOptions.caption = *reading.caption;
    } else if (!options.checkPaths.isEmpty() &&
               (page || layoutGiven || customNumbers || reading.startAtGiven ||
                reading.copiesGiven)) {
        // The sheet the codes were printed on: each code is held against its label.
        if (reading.cutGuidesGiven)
            return refuse(QStringLiteral("--cut-guides belongs to --sheet FILE.pdf; --check "
                                         "reads the labels whether guides were printed or not"));
        // Set by options given on the command line, not by stored ones, so a plain --check does
        // not compare label by label just because the window holds a layout.
        options.matchLabels = true;
    } else if (page || layoutGiven || customNumbers || reading.startAtGiven ||
               reading.sheetOnlyGiven) {
        // A check with --cut-guides and no other sheet option also ends here, since the branch
        // above looks at --copies but not at the guides.
        return refuse(QStringLiteral("--page, --layout, --start-at, --copies, --cut-guides and "
                                     "a custom layout's numbers belong to --sheet FILE.pdf"));
    } else if (reading.caption) {
        options.run.image.caption = *reading.caption;
    }
    // Only a run that writes images needs the folder; a sheet names its own file and a check makes
    // nothing.
    if (!options.outputGiven && options.sheet.isEmpty() && options.checkPaths.isEmpty()) {
        // A folder may be stored in a file that could not be read.
        if (!options.storeProblems.isEmpty())
            return refuse(QStringLiteral("no output folder: the window's stored choices could "
                                         "not be read (%1), so give --output DIR")
                              .arg(options.storeProblems.first()));
        return refuse(QStringLiteral("no output folder: the window has stored none, so give "
                                     "--output DIR"));
    }
    if (options.table.isEmpty()) {
        // The delimiter and the header are optionals, so a header choice of false counts as given
        // too.
        if (!options.textColumn.isEmpty() || !options.nameColumn.isEmpty() ||
            options.delimiter || options.header)
            return refuse(QStringLiteral("--text-column, --name-column, --delimiter and "
                                         "--header belong to --table FILE"));
        if (!options.textTemplate.isEmpty() || !options.nameTemplate.isEmpty() ||
            !options.content.isEmpty() || !options.fields.isEmpty())
            return refuse(QStringLiteral("--text-template, --name-template, --content and "
                                         "--field belong to --table FILE"));
        // With no file named, the list gets "-", so later code finds standard input as an ordinary
        // entry. This comes after the refusals and only without a table.
        if (options.inputs.isEmpty())
            options.inputs.append(QStringLiteral("-"));
    } else {
        if (!options.inputs.isEmpty())
            return refuse(QStringLiteral("--table FILE reads the items from the table: give no "
                                         "other input file"));
        // Each source counts as 1, and exactly one must be given: --text-column with --content
        // makes 2 and is refused, and none at all makes 0 and is refused too.
        const int textSources = int(!options.textColumn.isEmpty()) +
                                int(!options.textTemplate.isEmpty()) +
                                int(!options.content.isEmpty());
        if (textSources == 0)
            return refuse(QStringLiteral("--table FILE needs --text-column C, --text-template T "
                                         "or --content KIND"));
        if (textSources > 1)
            return refuse(QStringLiteral("give one of --text-column, --text-template and "
                                         "--content"));
        if (!options.nameColumn.isEmpty() && !options.nameTemplate.isEmpty())
            return refuse(QStringLiteral("give --name-column or --name-template, not both"));
        if (!options.fields.isEmpty() && options.content.isEmpty())
            return refuse(QStringLiteral("--field belongs to --content KIND"));
    }
    return options;
}

namespace {

// The text in lines of at most `width` characters, broken between words: the
// first goes on after `start`, the others start with `indent` blanks.
QString wrapped(const QString& text, const QString& start, int indent, int width)
{
    // The first line is charged with the full length of `start`, so a start longer than the indent
    // leaves less room on that line alone.
    QString lines = start;
    qsizetype lineLength = start.size();
    bool lineEmpty = true;
    for (const QString& word : text.split(u' ', Qt::SkipEmptyParts)) {
        // The 1 is the blank before the word. At width 79, a line of 70 takes a word of 8 letters
        // (79) but not one of 9 (80). The first word is never moved down, and a word wider than
        // the room left by the indent stands on its own line uncut.
        if (!lineEmpty && lineLength + 1 + word.size() > width) {
            lines += u'\n' + QString(indent, u' ');
            lineLength = indent;
        } else if (!lineEmpty) {
            lines += u' ';
            ++lineLength;
        }
        lines += word;
        lineLength += word.size();
        lineEmpty = false;
    }
    return lines;
}

} // namespace

QString usageText()
{
    QString text = QStringLiteral(
        "Usage: varnholt-batch [OPTIONS] [FILE...]\n"
        "       varnholt-batch [OPTIONS] --table FILE --text-column C [--name-column C]\n"
        "       varnholt-batch [OPTIONS] --table FILE --text-template T [--name-template T]\n"
        "       varnholt-batch [OPTIONS] --table FILE --content KIND --field NAME=T...\n"
        "       varnholt-batch [OPTIONS] --sheet FILE.pdf [--layout NAME] [FILE...]\n"
        "       varnholt-batch --check PATH [--check PATH...] [--table FILE ...] [FILE...]\n\n"
        "Makes one QR code image per non-empty line of the files (standard input when\n"
        "no file or \"-\" is given), or per table row with a text, exactly as the\n"
        "Varnholt window's Start Creating does: the same file names, collision\n"
        "suffixes, image bytes and read-back check. Each option defaults to what the\n"
        "window last stored.\n\nOptions:\n");
    // "  -h, --help           help", the help broken to 79 columns under itself.
    constexpr int kHelpColumn = 23;
    for (const BatchOption& option : batchOptionTable()) {
        // The alias goes in front afterwards, giving "-h, --help"; a flag shows its name alone.
        QString pair = option.value.isEmpty() ? option.name : option.name + u' ' + option.value;
        if (!option.alias.isEmpty())
            pair = option.alias + QStringLiteral(", ") + pair;
        // A negative field width pads on the right: two blanks, 20 characters and one blank make
        // the 23 of kHelpColumn. A longer pair is not cut but pushes the first line of its help to
        // the right.
        const QString start = QStringLiteral("  %1 ").arg(pair, -(kHelpColumn - 3));
        text += wrapped(option.help, start, kHelpColumn, 79) + u'\n';
    }
    text += QStringLiteral(
        "\nWith --text-template or --content, every row of the table is composed and\n"
        "checked before any image is made: a row whose text is empty, too long for the\n"
        "level, or whose field fails its check is named with the reason, and nothing\n"
        "is made. A field not given is empty. Content kinds (--content) and their\n"
        "fields (--field NAME=T):\n");
    // Kinds and their fields come from the composing code's own list and use the same column
    // arithmetic as the options, so a new kind appears here without an edit.
    for (const compose::ContentKind& kind : compose::contentKinds())
        text += wrapped(kind.fieldNames().join(QStringLiteral(", ")),
                        QStringLiteral("  %1 ").arg(kind.word + u':', -(kHelpColumn - 3)),
                        kHelpColumn, 79) +
                u'\n';
    text += QStringLiteral(
        "\nWith --sheet no image is written: every code goes on label pages of one PDF,\n"
        "checked by reading each code back from the rendered pages when --verify is on.\n"
        "Items that cannot be placed (a text the symbol cannot hold, modules under\n"
        "0.25 mm) are reported and nothing is written. A FILE without an extension\n"
        "gets .pdf; it must not be one of the inputs. Ctrl+C stops the sheet at once and\n"
        "leaves an earlier file of that name as it was. A sheet keeps --quiet-zone\n"
        "modules around each code; with --code-mm W and --dpi D each symbol is W mm\n"
        "wide at most, in whole dots a module, as images are, and otherwise as large\n"
        "as its label allows (or the code side the window stored). --format, --size\n"
        "and --jobs do not change a sheet; its caption size and long captions are\n"
        "chosen in the window. Layouts (--layout), beside the label products of\n"
        "glabels-data that --list-layouts finds:\n");
    // These rows are not wrapped: a long description runs on past column 79.
    for (const sheet::LabelLayout& layout : sheet::presetLayouts())
        text += QStringLiteral("  %1 %2\n").arg(layout.name, -20).arg(layout.description);
    text += QStringLiteral(
        "\nWith --check nothing is made: the codes in the folders, images and PDFs given\n"
        "are read (every code of every image and page, PDF pages drawn at --check-dpi)\n"
        "and held against the items read as for a run. Each item is ok (found once),\n"
        "missing, unreadable, wrong (its file holds another code, or its code is under\n"
        "another item's file name) or doubled; a code no item expects is unexpected.\n"
        "Files in a folder that are no image or PDF are skipped. --report writes one\n"
        "row per item and finding: status, item, text, where, detail, margin (the\n"
        "hardest --stress level its codes still read at; empty with no code read).\n"
        "The exit status is 0 when every item is ok and nothing else was found, 1\n"
        "otherwise.\n"
        "With --layout (or --page, --start-at, --copies, a custom layout's numbers,\n"
        "each over the stored sheet choices) the PDF pages and page images are the\n"
        "sheet's pages: each is read label by label, and each label is held against\n"
        "the item the sheet puts there. A label holding another code is wrong, an\n"
        "empty one missing; places are named by page, row and column.\n");
    text += QStringLiteral(
        "\nA failed item is one line on standard error; the run goes on. Progress shows\n"
        "on standard error when it is a terminal. Ctrl+C stops after the image being\n"
        "saved; no partial file is left.\n\n"
        "Exit status: 0 every item saved (or the sheet written); 1 some items failed,\n"
        "or no sheet was written because an item cannot be placed or read back or\n"
        "there is none; 2 a bad option or value, an unreadable input, an output folder\n"
        "that is missing or not writable, or a sheet that cannot be written; stopped\n"
        "by a signal: that signal's status.\n");
    return text;
}

QString programVersionText()
{
    // The version macro has to expand to a string literal, because it is joined to its neighbours
    // at compile time.
    return QStringLiteral("varnholt-batch " VARNHOLT_VERSION "\n");
}

bool asksForSheet(int argc, char** argv)
{
    // Starts at 1 to pass over the program name. The words are compared without the option table,
    // so a missing value or a bad path is left for parseArguments to refuse.
    for (int i = 1; i < argc; ++i) {
        const QByteArray argument(argv[i]);
        if (argument == "--")
            return false;
        // The equals sign is part of the prefix, so a longer option name that merely begins with
        // the same letters does not match.
        if (argument == "--sheet" || argument.startsWith("--sheet="))
            return true;
    }
    return false;
}

bool needsFonts(int argc, char** argv)
{
    if (asksForSheet(argc, argv))
        return true;
    // Stays empty until a caption is given, which keeps "not given" apart from "given as none".
    // When --caption is repeated, the last one decides.
    std::optional<QByteArray> caption;
    for (int i = 1; i < argc; ++i) {
        const QByteArray argument(argv[i]);
        if (argument == "--")
            break;
        // The index moves past the value so that it is not examined as an option itself. A
        // --caption at the very end has no value and is passed over here.
        if (argument == "--caption" && i + 1 < argc)
            caption = QByteArray(argv[++i]);
        else if (argument.startsWith("--caption="))
            caption = argument.mid(int(qstrlen("--caption=")));
    }
    // A given caption settles the answer without a look at the store, and "None" or "NONE" turns
    // it off as "none" does.
    if (caption)
        return caption->compare("none", Qt::CaseInsensitive) != 0;
    return options::storedImageCaption() != captions::Caption::None;
}

} // namespace cli
