/*
 * Builds the table of command-line options and finds a row in it by name. Each row joins an
 * option's name and help texts with a function that reads one value, writes it into the
 * OptionsBeingRead it is handed and returns false to refuse the value. The row functions keep no
 * state of their own, so a repeated option replaces what it stored before, except --check and
 * --field, which append. Rules that depend on several options cannot be settled here, since the
 * arguments come in any order; for these the rows leave raw texts, optionals and "given" flags to
 * be judged once all are read.
 */
#include "cli/BatchOptionTable.h"

#include "compose/Content.h"
#include "pipeline/ItemImage.h"
#include "pipeline/OutputOptions.h"
#include "pipeline/OutputPath.h"
#include "settings/WindowKeys.h"
#include "sheet/LabelProducts.h"
#include "sheet/SheetLayout.h"
#include "sheet/SheetWriter.h"
#include "verify/Stress.h"

#include "encoder/colour.h"
#include "encoder/failure.h"
#include "encoder/formats.h"
#include "encoder/logo.h"
#include "encoder/modes.h"
#include "encoder/request.h"
#include "encoder/values.h"

#include <QRegularExpression>
#include <QStringList>

#include <cmath>

#include <utility>

namespace cli {

namespace {

// The --jobs row uses this both for its refusal text and for its check, so a change here keeps the
// two in step.
constexpr int kMaxJobs = 1024;
// PDF pages drawn for a check: from a coarse scan to a fine one.
constexpr int kMinCheckDpi = 72;
constexpr int kMaxCheckDpi = 1200;

// Reads a whole number written in plain decimal digits, with both bounds included. For the range 1
// to 100, "007" gives 7 and "100" gives 100, while "0", "+5", " 5" and "5.0" give nothing.
std::optional<int> wholeNumber(const QString& value, int low, int high)
{
    bool ok = false;
    const int number = value.toInt(&ok);
    // toInt by itself also takes a sign and surrounding blanks, so each character must be a digit
    // as well. A minus sign is refused here too, before the range is looked at.
    for (const QChar c : value) {
        if (c < u'0' || c > u'9')
            return std::nullopt;
    }
    // An empty value passes the loop above, having no character to refuse, and is caught by ok; so
    // is a number too large for an int. The range is compared only for a number that was really
    // read.
    if (!ok || number < low || number > high)
        return std::nullopt;
    return number;
}

// "a, b, c<last>d": the words as a list in a sentence.
QString wordList(const QStringList& words, QLatin1String last)
{
    // One word stands alone and an empty list gives an empty text; this also keeps words.last()
    // below from being called on an empty list.
    if (words.size() < 2)
        return words.join(QString());
    // The caller's last joiner brings its own blanks and comma: a, b and c with ", or " give "a,
    // b, or c", and with " or " they give "a, b or c".
    return words.mid(0, words.size() - 1).join(QStringLiteral(", ")) + last + words.last();
}

// The --mode words, in the encoder's order (automatic last).
QStringList modeWords()
{
    // The words come from the encoder's own list, which the --mode row also searches when it reads
    // a value, so a mode added there appears in the help and is accepted without a change here.
    QStringList words;
    for (const encoder::ModeInfo& mode : encoder::encodingModes())
        words.append(QLatin1String(mode.option));
    return words;
}

// Two sizes in millimetres, "63.5x38.1" (or with "×"), neither below 0.
std::optional<std::pair<double, double>> millimetrePair(const QString& value)
{
    // Exactly two parts are needed: "63.5x38.1" splits into 63.5 and 38.1, while "63.5" gives one
    // part and "1x2x3" gives three, and both are refused.
    const QStringList sizes = value.split(QRegularExpression(QStringLiteral("[xX×]")));
    if (sizes.size() != 2)
        return std::nullopt;
    bool firstOk = false;
    bool secondOk = false;
    // Blanks around each part are dropped, so "63.5 x 38.1" reads like "63.5x38.1". The number is
    // read with a decimal point whatever the system's language is.
    const double first = sizes[0].trimmed().toDouble(&firstOk);
    const double second = sizes[1].trimmed().toDouble(&secondOk);
    if (!firstOk || !secondOk || !std::isfinite(first) || !std::isfinite(second) || first < 0 ||
        second < 0 || first > 10000 || second > 10000)
        return std::nullopt;
    return std::pair(first, second);
}

// States in words what wholeNumber checks. A row must pass both the same bounds, or its refusal
// text would name a range that it does not apply.
QString wholeNumberFrom(int low, int high)
{
    return QStringLiteral("a whole number from %1 to %2").arg(low).arg(high);
}

// The end of a help line whose option starts from the window's stored choice.
QString storedDefault(const QString& builtIn)
{
    // The text begins with a blank because it is appended directly to a help sentence: "module
    // size in pixels" is followed by " (default: ...".
    return QStringLiteral(" (default: %1, or what the window stored)").arg(builtIn);
}

// The --mode word of the window's datatype before anything is stored.
QString defaultModeWord()
{
    // The window's setting holds a mode's label while the command takes its option word, so the
    // fallback is translated through the mode that has both. Modes without a label are passed
    // over, and an empty word results when no label matches.
    for (const encoder::ModeInfo& mode : encoder::encodingModes()) {
        if (mode.label && kDatatypeSetting.fallback() == QLatin1String(mode.label))
            return QLatin1String(mode.option);
    }
    return QString();
}

// Shared by the two colour rows, so that both describe a colour in the same way; --background adds
// its extra word to it.
QString colourExpected()
{
    return QStringLiteral("#rrggbb, #rgb or a CSS colour name");
}

// True when the encoder's rule takes the value, which set stores.
template <typename Set> bool acceptsValue(const QString& value, Set set)
{
    // The temporary std::string lives until set returns, so set may take it as a string_view but
    // must not keep that view. Only encoder::Failure counts as a refusal; any other exception
    // passes on to the caller.
    try {
        set(value.toStdString());
        return true;
    } catch (const encoder::Failure&) {
        return false;
    }
}

// Makes the rows in the order they are listed. They are filled by position: name, value word,
// help, expected value, reading function, and for some rows an alias and a final flag, so their
// order must match the members of BatchOption. The row functions capture nothing from here, which
// lets them outlive this call's local variables.
std::vector<BatchOption> makeTable()
{
    // Held once because the --format row needs it twice, in its help and in the text for a refused
    // value.
    const QString formats = QString::fromStdString(encoder::formatWords());
    // This object and the next are only asked for their initial values, so the help quotes the
    // defaults that the structures really start with instead of repeating numbers.
    const batch::ImageOptions image; // the built-in image options
    const sheet::SheetOptions sheetDefaults;
    // The encoder's rules judge the version, level and size once every
    // argument is read, so these rows take any value.
    return {
        {QStringLiteral("--mode"), QStringLiteral("MODE"),
         wordList(modeWords(), QLatin1String(", or ")) +
             QStringLiteral(" to let the encoder mix modes") + storedDefault(defaultModeWord()),
         wordList(modeWords(), QLatin1String(" or ")),
         [](OptionsBeingRead& reading, const QString& v) {
             // Words are compared exactly, including their case. A value that matches no mode
             // leaves encodingWord as it was.
             for (const encoder::ModeInfo& mode : encoder::encodingModes()) {
                 if (v == QLatin1String(mode.option)) {
                     // What is stored is the mode's word and not the option word just compared;
                     // the two are separate members of ModeInfo.
                     reading.options.run.image.encodingWord = QLatin1String(mode.word);
                     return true;
                 }
             }
             return false;
         }},
        {QStringLiteral("--version"), QStringLiteral("V"),
         QStringLiteral("smallest symbol version, %1 to %2")
                 .arg(encoder::kMinVersion)
                 .arg(encoder::kMaxVersion) +
             storedDefault(kVersionSetting.fallback()),
         QString(),
         [](OptionsBeingRead& reading, const QString& v) {
             // Kept as text, even when it is empty or no number, because this function does not
             // judge it.
             reading.options.run.image.version = v;
             return true;
         }},
        {QStringLiteral("--level"), QStringLiteral("L"),
         QStringLiteral("error correction level: L, M, Q or H") +
             storedDefault(kLevelSetting.fallback()),
         QString(),
         [](OptionsBeingRead& reading, const QString& v) {
             reading.options.run.image.correctionLevel = v;
             return true;
         }},
        {QStringLiteral("--size"), QStringLiteral("S"),
         QStringLiteral("module size in pixels") + storedDefault(kModuleSizeSetting.fallback()),
         QString(),
         [](OptionsBeingRead& reading, const QString& v) {
             reading.options.run.image.moduleSize = v;
             // Noted apart from the value, so that a size given on the command line can still be
             // told from a default when both have the same text.
             reading.sizeGiven = true;
             return true;
         }},
        {QStringLiteral("--format"), QStringLiteral("FORMAT"),
         formats + storedDefault(QString::fromLatin1(encoder::formatInfo(image.format).word)),
         formats,
         [](OptionsBeingRead& reading, const QString& v) {
             // parseFormat throws before the assignment takes place, so a refused word leaves the
             // earlier format in force.
             try {
                 reading.options.run.image.format = encoder::parseFormat(v.toStdString());
                 return true;
             } catch (const encoder::Failure&) {
                 return false;
             }
         }},
        {QStringLiteral("--dpi"), QStringLiteral("N"),
         QStringLiteral("resolution stated in each image, 1 to %1; 0 states none")
                 .arg(encoder::kMaxDpi) +
             storedDefault(QString::number(image.dpi)),
         wholeNumberFrom(0, encoder::kMaxDpi),
         [](OptionsBeingRead& reading, const QString& v) {
             // The 0 is a real value here, meaning that no resolution is stated, so the optional
             // and not the number must tell whether reading succeeded.
             const std::optional<int> dpi = wholeNumber(v, 0, encoder::kMaxDpi);
             if (dpi)
                 reading.options.run.image.dpi = *dpi;
             return dpi.has_value();
         }},
        {QStringLiteral("--code-mm"), QStringLiteral("W"),
         QStringLiteral("size each code by its print size: the symbol (without its quiet zone) "
                        "at most W mm wide at --dpi D, in whole dots per module, instead of "
                        "--size; none sizes by --size") +
             storedDefault(QStringLiteral("none")),
         QStringLiteral("a width in millimetres above 0, or none"),
         [](OptionsBeingRead& reading, const QString& v) {
             // The encoder judges the width once every argument is read.
             reading.options.run.image.codeMm = v == QLatin1String("none") ? QString() : v;
             // Set for "none" as well: asking for no print size is still a choice, and the empty
             // codeMm it stores would not show that the option was used.
             reading.codeMmGiven = true;
             // An empty argument would otherwise be stored just like "none", so it is refused and
             // the user has to write the word.
             return !v.isEmpty();
         }},
        {QStringLiteral("--quiet-zone"), QStringLiteral("N"),
         QStringLiteral("light modules around each code, %1 to %2; many readers need %3")
                 .arg(0)
                 .arg(encoder::kMaxQuietZone)
                 .arg(encoder::kQuietZoneModules) +
             storedDefault(QString::number(encoder::kQuietZoneModules)),
         wholeNumberFrom(0, encoder::kMaxQuietZone),
         [](OptionsBeingRead& reading, const QString& v) {
             // The range starts at 0, so codes without any quiet zone can be asked for; the help
             // names the number of modules that many readers need.
             const std::optional<int> modules = wholeNumber(v, 0, encoder::kMaxQuietZone);
             if (modules)
                 reading.options.run.image.quietZone = *modules;
             return modules.has_value();
         }},
        {QStringLiteral("--foreground"), QStringLiteral("COLOUR"),
         QStringLiteral("the colour of the dark modules: #rrggbb, #rgb or a CSS colour name; "
                        "colours under 40 % symbol contrast are refused") +
             storedDefault(QStringLiteral("black")),
         colourExpected(),
         [](OptionsBeingRead& reading, const QString& v) {
             // The inner function takes the reading by reference, which is sound because
             // acceptsValue calls it before returning and does not store it.
             return acceptsValue(v, [&reading](std::string_view value) {
                 reading.options.run.image.colours.foreground =
                     encoder::parseColour("foreground", value);
             });
         }},
        {QStringLiteral("--background"), QStringLiteral("COLOUR"),
         QStringLiteral("the colour around them, or transparent (PNG and SVG)") +
             storedDefault(QStringLiteral("white")),
         colourExpected() + QStringLiteral(", or transparent"),
         [](OptionsBeingRead& reading, const QString& v) {
             return acceptsValue(v, [&reading](std::string_view value) {
                 // Unlike parseColour, this gets the whole colours object to write into, as a
                 // background may also be "transparent" and not just a colour.
                 encoder::parseBackground(value, reading.options.run.image.colours);
             });
         }},
        {QStringLiteral("--eci"), QStringLiteral("WHICH"),
         QStringLiteral("utf8: mark texts that are not plain ASCII as UTF-8 with an ECI "
                        "header, which readers that honour ECI decode by; none: no marker") +
             storedDefault(QStringLiteral("none")),
         QStringLiteral("none or utf8"),
         [](OptionsBeingRead& reading, const QString& v) {
             return acceptsValue(v, [&reading](std::string_view value) {
                 reading.options.run.image.eci = encoder::parseEci(value);
             });
         }},
        {QStringLiteral("--logo"), QStringLiteral("FILE"),
         QStringLiteral("a PNG, JPEG or SVG picture drawn in the centre of every code, on a "
                        "light area of whole modules; none: no logo") +
             storedDefault(QStringLiteral("none")),
         QStringLiteral("a PNG, JPEG or SVG file, or none"),
         [](OptionsBeingRead& reading, const QString& v) {
             // Only the exact word "none" clears the logo. A file of that name can still be given
             // as "./none", which is a different text.
             reading.options.run.image.logoFile = v == QLatin1String("none") ? QString() : v;
             return !v.isEmpty();
         }},
        {QStringLiteral("--logo-size"), QStringLiteral("P"),
         QStringLiteral("the logo's width (its larger side) in percent of the symbol's width, "
                        "%1 to %2")
                 .arg(encoder::kMinLogoPercent)
                 .arg(encoder::kMaxLogoPercent) +
             storedDefault(QString::number(encoder::kDefaultLogoPercent)),
         wholeNumberFrom(encoder::kMinLogoPercent, encoder::kMaxLogoPercent),
         [](OptionsBeingRead& reading, const QString& v) {
             // The limits applied are those of logoPercentFrom, while the row's texts quote the
             // encoder's constants; the two must agree for the refusal text to be true.
             const std::optional<int> percent = options::logoPercentFrom(v);
             if (percent)
                 reading.options.run.image.logoPercent = *percent;
             return percent.has_value();
         }},
        {QStringLiteral("--output"), QStringLiteral("DIR"),
         QStringLiteral("the folder the images go to (default: the folder the window stored; "
                        "needed when it stored none)"),
         QStringLiteral("a folder"),
         [](OptionsBeingRead& reading, const QString& v) {
             // Tested before anything is stored, so an empty folder name neither reaches
             // expandedFolder nor sets outputGiven.
             if (v.isEmpty())
                 return false;
             reading.options.run.folder = batch::expandedFolder(v);
             // Tells a folder from the command line apart from one that was already in run.folder.
             reading.options.outputGiven = true;
             return true;
         }},
        {QStringLiteral("--jobs"), QStringLiteral("N"),
         QStringLiteral("images made at the same time (default: the number of processors)"),
         wholeNumberFrom(1, kMaxJobs),
         [](OptionsBeingRead& reading, const QString& v) {
             // The lower bound is 1, since a run with no job could make no image. Without this
             // option the jobs field keeps its initial value.
             const std::optional<int> jobs = wholeNumber(v, 1, kMaxJobs);
             if (jobs)
                 reading.options.run.jobs = *jobs;
             return jobs.has_value();
         }},
        {QStringLiteral("--report"), QStringLiteral("FILE.csv"),
         QStringLiteral("write one row per item: position, text, file, status, reason, margin "
                        "(- for standard output; default: no report)"),
         QStringLiteral("a file name"),
         [](OptionsBeingRead& reading, const QString& v) {
             // A single "-" is stored like any other name here, so whoever opens the report has to
             // recognise it as standard output.
             reading.options.report = v;
             return !v.isEmpty();
         }},
        {QStringLiteral("--check"), QStringLiteral("PATH"),
         QStringLiteral("instead of a run, hold the codes in PATH (a folder of images, an "
                        "image or a PDF; repeatable) against the items and report each one"),
         QStringLiteral("a file or folder name"),
         [](OptionsBeingRead& reading, const QString& v) {
             // Each use adds a path, which makes the option repeatable and keeps the paths in the
             // order given.
             reading.options.checkPaths.append(v);
             return !v.isEmpty();
         }},
        {QStringLiteral("--check-dpi"), QStringLiteral("N"),
         QStringLiteral("the resolution --check draws PDF pages at (default: 300)"),
         wholeNumberFrom(kMinCheckDpi, kMaxCheckDpi),
         [](OptionsBeingRead& reading, const QString& v) {
             const std::optional<int> dpi = wholeNumber(v, kMinCheckDpi, kMaxCheckDpi);
             if (dpi)
                 reading.options.checkDpi = *dpi;
             // Set whether or not the number is valid, as it records that the option was used; the
             // returned value alone reports a bad number.
             reading.options.checkDpiGiven = true;
             return dpi.has_value();
         }},
        {QStringLiteral("--table"), QStringLiteral("FILE"),
         QStringLiteral("read the items from a CSV or TSV table instead of text files"),
         QStringLiteral("a file name"),
         [](OptionsBeingRead& reading, const QString& v) {
             reading.options.table = v;
             return !v.isEmpty();
         }},
        {QStringLiteral("--text-column"), QStringLiteral("C"),
         QStringLiteral("the table's column of texts: a number from 1 or a header name"),
         QStringLiteral("a column"),
         [](OptionsBeingRead& reading, const QString& v) {
             // Stays a text because it may be a number or a header name, and a name can only be
             // looked up once the table's columns are known.
             reading.options.textColumn = v;
             return !v.isEmpty();
         }},
        {QStringLiteral("--name-column"), QStringLiteral("C"),
         QStringLiteral("the table's column of file names (default: names from the texts)"),
         QStringLiteral("a column"),
         [](OptionsBeingRead& reading, const QString& v) {
             reading.options.nameColumn = v;
             return !v.isEmpty();
         }},
        {QStringLiteral("--text-template"), QStringLiteral("T"),
         QStringLiteral("instead of --text-column: each row's text made from its cells, "
                        "{Column}, {Column|url} (percent-encoded), {row}, {{ and }}; \\n "
                        "is a line break"),
         QStringLiteral("a template"),
         [](OptionsBeingRead& reading, const QString& v) {
             // The template is stored as typed, with its braces and "\n" still unread; only an
             // empty one is refused here.
             reading.options.textTemplate = v;
             return !v.isEmpty();
         }},
        {QStringLiteral("--name-template"), QStringLiteral("T"),
         QStringLiteral("instead of --name-column: each row's file name made from its cells"),
         QStringLiteral("a template"),
         [](OptionsBeingRead& reading, const QString& v) {
             reading.options.nameTemplate = v;
             return !v.isEmpty();
         }},
        {QStringLiteral("--content"), QStringLiteral("KIND"),
         QStringLiteral("instead of --text-column: each row's text built as KIND from its "
                        "--field values, escaped and checked (kinds and fields below)"),
         compose::contentKindWords().replace(QStringLiteral(", gs1"), QStringLiteral(" or gs1")),
         [](OptionsBeingRead& reading, const QString& v) {
             // The word itself is kept, and the lookup that follows only proves that such a kind
             // exists. Its result is not stored.
             reading.options.content = v;
             return compose::findContentKind(v) != nullptr;
         }},
        {QStringLiteral("--field"), QStringLiteral("NAME=T"),
         QStringLiteral("a field of --content: its value from the template T (repeat for each "
                        "field)"),
         QStringLiteral("NAME=TEMPLATE"),
         [](OptionsBeingRead& reading, const QString& v) {
             // The first equals sign divides name from template, so a template may contain more of
             // them: "url=a?b=c" gives the field "url" with the template "a?b=c".
             const qsizetype equals = v.indexOf(u'=');
             // This covers two cases: -1 when there is no equals sign and 0 when the name before
             // it is empty. "NAME=" passes and gives that field an empty template.
             if (equals <= 0)
                 return false;
             // Fields gather in the order given, and a name used twice is stored twice.
             reading.options.fields.append({v.left(equals), v.mid(equals + 1)});
             return true;
         }},
        {QStringLiteral("--delimiter"), QStringLiteral("D"),
         QStringLiteral("the table's field separator: , ; or tab (default: detected)"),
         QStringLiteral(", ; or tab"),
         [](OptionsBeingRead& reading, const QString& v) {
             // The tab is written as a word because a real tab character is awkward to type in a
             // shell; the character itself is not in the list and is refused.
             const std::pair<const char*, table::Delimiter> names[] = {
                 {",", table::Delimiter::Comma},
                 {";", table::Delimiter::Semicolon},
                 {"tab", table::Delimiter::Tab}};
             for (const auto& [name, delimiter] : names) {
                 if (v == QLatin1String(name)) {
                     // Stored only on a match. Without the option the field keeps its initial
                     // state, which the help describes as detection.
                     reading.options.delimiter = delimiter;
                     return true;
                 }
             }
             return false;
         }},
        {QStringLiteral("--sheet"), QStringLiteral("FILE.pdf"),
         QStringLiteral("lay all codes out on label pages as one PDF instead of images"),
         QStringLiteral("a file name"),
         [](OptionsBeingRead& reading, const QString& v) {
             // An empty name skips sheetFileName, so that call gets only names with at least one
             // character and the next line can refuse the empty one.
             reading.options.sheet = v.isEmpty() ? v : sheet::sheetFileName(v);
             return !v.isEmpty();
         }},
        {QStringLiteral("--page"), QStringLiteral("PAGE"),
         QStringLiteral("the sheet's page: a4 or letter; alone, it picks the page's first "
                        "layout (default: the layout's page)"),
         QStringLiteral("a4 or letter"),
         [](OptionsBeingRead& reading, const QString& v) {
             // emplace first puts a fresh page into the optional and pageFromName then fills it
             // through the pointer, so the optional holds a value from here on even if the name is
             // refused.
             return sheet::pageFromName(v, &reading.page.emplace());
         }},
        {QStringLiteral("--layout"), QStringLiteral("NAME"),
         QStringLiteral("the sheet's label layout: one named below, a label product by brand "
                        "and part (\"Avery L7160\", any case; see --list-layouts), or custom "
                        "with the numbers of --columns, --rows, --label-size, --margins and "
                        "--gaps") +
             storedDefault(sheetDefaults.layout.name),
         QStringLiteral("a layout named below, a label product (see --list-layouts) or custom"),
         [](OptionsBeingRead& reading, const QString& v) {
             // Kept beside page because --page alone picks that page's first layout, so later code
             // has to know whether a layout was named as well.
             reading.layoutGiven = true;
             // Worked out anew at each use, so the last one decides: after "--layout custom", a
             // second --layout with a label product turns custom off again.
             reading.custom = v.compare(sheet::kCustomLayout, Qt::CaseInsensitive) == 0;
             // For a custom layout findLayout is not called and sheetOptions.layout stays as it
             // is; its numbers come from other options, which may still follow.
             return reading.custom || sheet::findLayout(v, &reading.options.sheetOptions.layout);
         }},
        {QStringLiteral("--columns"), QStringLiteral("N"),
         QStringLiteral("labels across a custom layout's page, 1 to 100"),
         wholeNumberFrom(1, 100),
         [](OptionsBeingRead& reading, const QString& v) {
             // Assigned directly, unlike the rows that store only a good number: a refused value
             // empties the optional, so it never holds a number outside the range.
             reading.columns = wholeNumber(v, 1, 100);
             return reading.columns.has_value();
         }},
        {QStringLiteral("--rows"), QStringLiteral("N"),
         QStringLiteral("labels down a custom layout's page, 1 to 100"), wholeNumberFrom(1, 100),
         [](OptionsBeingRead& reading, const QString& v) {
             reading.rows = wholeNumber(v, 1, 100);
             return reading.rows.has_value();
         }},
        {QStringLiteral("--label-size"), QStringLiteral("WxH"),
         QStringLiteral("a custom layout's label width and height in mm, such as 63.5x38.1"),
         QStringLiteral("a width and height in mm, such as 63.5x38.1"),
         [](OptionsBeingRead& reading, const QString& v) {
             // A width or height of 0 gets through, since the pair reader is shared with margins
             // and gaps, where 0 makes sense. This row checks only the form and range of the
             // numbers.
             reading.labelSize = millimetrePair(v);
             return reading.labelSize.has_value();
         }},
        {QStringLiteral("--margins"), QStringLiteral("LEFTxTOP"),
         QStringLiteral("a custom layout's margins in mm, from the page's left and top edges "
                        "to the first label"),
         QStringLiteral("a left and top margin in mm, such as 7.25x15.15"),
         [](OptionsBeingRead& reading, const QString& v) {
             reading.margins = millimetrePair(v);
             return reading.margins.has_value();
         }},
        {QStringLiteral("--gaps"), QStringLiteral("XxY"),
         QStringLiteral("a custom layout's gaps between labels in mm, across and down"),
         QStringLiteral("a gap across and down in mm, such as 2.5x0"),
         [](OptionsBeingRead& reading, const QString& v) {
             // Zero gaps are a given value and differ from an empty optional, which means that no
             // valid gaps were read.
             reading.gaps = millimetrePair(v);
             return reading.gaps.has_value();
         }},
        {QStringLiteral("--start-at"), QStringLiteral("N"),
         QStringLiteral("the label of the first page the first code goes on, counted row by "
                        "row from 1 at the top left, for a sheet already partly used") +
             storedDefault(QString::number(sheetDefaults.startAt)),
         QStringLiteral("a label number from 1"),
         [](OptionsBeingRead& reading, const QString& v) {
             // The layout's label count is known once every argument is read.
             const std::optional<int> label = wholeNumber(v, 1, 100 * 100);
             // The limit of 100 * 100 is the largest custom layout, 100 columns by 100 rows. It is
             // only an outer bound: 22 passes here even if the layout chosen has 21 labels. With 3
             // labels in a row, 8 is the second label of the third row.
             if (label)
                 reading.options.sheetOptions.startAt = *label;
             // Needed because the default and a given number can be equal, and only this flag
             // shows that the option was used.
             reading.startAtGiven = true;
             return label.has_value();
         }},
        {QStringLiteral("--copies"), QStringLiteral("N"),
         QStringLiteral("each code this many times in a row, 1 to %1").arg(sheet::kMaxCopies) +
             storedDefault(QString::number(sheetDefaults.copies)),
         wholeNumberFrom(1, sheet::kMaxCopies),
         [](OptionsBeingRead& reading, const QString& v) {
             const std::optional<int> copies = wholeNumber(v, 1, sheet::kMaxCopies);
             if (copies)
                 reading.options.sheetOptions.copies = *copies;
             // Shared with --cut-guides: either option sets it, so a single test covers both. The
             // flag after it tells which one was used.
             reading.sheetOnlyGiven = true;
             reading.copiesGiven = true;
             return copies.has_value();
         }},
        {QStringLiteral("--caption"), QStringLiteral("WHAT"),
         QStringLiteral("the text under each code, inside each image or on the labels of "
                        "--sheet: none, text or name (its file name); a sheet starts from %1")
                 .arg(sheet::captionName(sheetDefaults.caption)) +
             storedDefault(captions::captionName(image.caption)),
         QStringLiteral("none, text or name"),
         [](OptionsBeingRead& reading, const QString& v) {
             // Held in the reading itself, as a caption may belong inside the images or on a
             // sheet's labels, and --sheet can still come later in the arguments.
             return captions::captionFromName(v, &reading.caption.emplace());
         }},
        {QStringLiteral("--caption-size"), QStringLiteral("PT"),
         QStringLiteral("the caption's size inside each image in points, %1 to %2, at --dpi "
                        "(%3 dpi when none is stated)")
                 .arg(captions::kMinPoints)
                 .arg(captions::kMaxPoints)
                 .arg(captions::kFallbackDpi) +
             storedDefault(QString::number(image.captionPoints)),
         QStringLiteral("a whole number of points from %1 to %2")
             .arg(captions::kMinPoints)
             .arg(captions::kMaxPoints),
         [](OptionsBeingRead& reading, const QString& v) {
             const std::optional<int> points = options::captionPointsFrom(v);
             if (points)
                 reading.options.run.image.captionPoints = *points;
             reading.captionSizeGiven = true;
             // The comparison with the trimmed text refuses blanks around the number, so " 8"
             // fails whatever captionPointsFrom makes of it.
             return points.has_value() && v == v.trimmed();
         }},
        {QStringLiteral("--list-layouts"), QStringLiteral("[WORD]"),
         QStringLiteral("list the layouts and label products whose name or description holds "
                        "WORD (all without it), with their sizes, and exit"),
         QString(),
         [](OptionsBeingRead& reading, const QString& v) {
             reading.options.listLayouts = true;
             // The word is optional, and an empty one stands for listing everything, so no value
             // is refused here.
             reading.options.layoutWords = v;
             return true;
         },
         QString(), true},
        {QStringLiteral("--cut-guides"), QString(),
         QStringLiteral("print dashed cut guides around the sheet's labels") +
             QStringLiteral(" (default: what the window stored; none when it stored nothing)"),
         QString(),
         [](OptionsBeingRead& reading, const QString&) {
             // The option can only switch the guides on. cutGuidesGiven keeps that apart from a
             // stored choice, which could also be on.
             reading.options.sheetOptions.cutGuides = true;
             reading.sheetOnlyGiven = true;
             reading.cutGuidesGiven = true;
             return true;
         }},
        {QStringLiteral("--verify"), QString(),
         QStringLiteral("read every image (or every code of a sheet) back before it is saved") +
             storedDefault(QStringLiteral("on")),
         QString(),
         [](OptionsBeingRead& reading, const QString&) {
             // --verify and --no-verify write the same field, so the later of the two on the
             // command line wins.
             reading.options.run.verify = true;
             return true;
         }},
        {QStringLiteral("--stress"), QStringLiteral("N"),
         QStringLiteral("read every code under simulated print damage at level N (0: the clean "
                        "check only; 1: blurred, contrast halved; 2: blurred more and "
                        "speckled) before it is saved; by default styled codes (colours other "
                        "than black on white) must read at level 1") +
             storedDefault(QStringLiteral("default")),
         QStringLiteral("a level from 0 to %1, or default").arg(verify::kMaxStressLevel),
         [](OptionsBeingRead& reading, const QString& v) {
             // The word "default" has no branch of its own here; stressLevelFrom judges it
             // together with the numbers and supplies the level to store.
             const std::optional<int> level = options::stressLevelFrom(v);
             if (level)
                 reading.options.run.image.stress = *level;
             return level.has_value();
         }},
        {QStringLiteral("--no-verify"), QString(),
         QStringLiteral("save images without reading them back"), QString(),
         [](OptionsBeingRead& reading, const QString&) {
             reading.options.run.verify = false;
             return true;
         }},
        {QStringLiteral("--header"), QString(),
         QStringLiteral("the table's first row holds column names (default: detected)"), QString(),
         [](OptionsBeingRead& reading, const QString&) {
             // Together with --no-header this gives three states: true, false, and untouched when
             // neither is used, where the help promises detection. The later of the two options
             // wins.
             reading.options.header = true;
             return true;
         }},
        {QStringLiteral("--no-header"), QString(),
         QStringLiteral("the table's first row is an item like the others"), QString(),
         [](OptionsBeingRead& reading, const QString&) {
             reading.options.header = false;
             return true;
         }},
        {QStringLiteral("--report-raw"), QString(),
         QStringLiteral("write the report's cells exactly, without the ' that keeps "
                        "spreadsheets from taking a cell for a formula"),
         QString(),
         [](OptionsBeingRead& reading, const QString&) {
             reading.options.reportRaw = true;
             return true;
         }},
        {QStringLiteral("--quiet"), QString(),
         QStringLiteral("no progress line and no summary; failed items are still reported"),
         QString(),
         [](OptionsBeingRead& reading, const QString&) {
             reading.options.quiet = true;
             return true;
         }},
        {QStringLiteral("--help"), QString(), QStringLiteral("show this text and exit"), QString(),
         [](OptionsBeingRead& reading, const QString&) {
             // Only a note is made; nothing is printed from within the table, so acting on it is
             // up to the code that reads the finished options.
             reading.options.help = true;
             return true;
         },
         QStringLiteral("-h"), true},
        // --version is the symbol's version, so the program's own has another
        // name (as qrencode keeps -v and -V apart).
        {QStringLiteral("--program-version"), QString(),
         QStringLiteral("show the program's own version and exit"), QString(),
         [](OptionsBeingRead& reading, const QString&) {
             reading.options.programVersion = true;
             return true;
         },
         QStringLiteral("-V"), true},
    };
}

} // namespace

// Hands out the one table of the program. The reference, and pointers to its rows, stay valid
// until the program ends because the vector is constant and never rebuilt.
const std::vector<BatchOption>& batchOptionTable()
{
    // Built at the first call and not at program start, so the settings and encoder lists that
    // makeTable reads from other source files need not be initialised before this one. The
    // language makes this first call safe between threads.
    static const std::vector<BatchOption> table = makeTable();
    return table;
}

// Finds the row for an argument by its full name or its alias. Case matters, so "-V" is found and
// "-v" is not, and shortened names such as "--form" do not match.
const BatchOption* findBatchOption(const QString& name)
{
    for (const BatchOption& option : batchOptionTable()) {
        // Most rows have an empty alias. Without the isEmpty test, an empty argument would match
        // the first of them and be taken for that option.
        if (name == option.name || (!option.alias.isEmpty() && name == option.alias))
            return &option;
    }
    // Null means that no option has this name, so a caller must test the pointer before using the
    // row.
    return nullptr;
}

} // namespace cli
