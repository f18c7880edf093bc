#include "cli/BatchOptions.h"

#include "pipeline/ItemImage.h"
#include "pipeline/OutputPath.h"
#include "pipeline/NumericTest.h"
#include "pipeline/OutputOptions.h"
#include "settings/SettingsStore.h"
#include "settings/WindowKeys.h"
#include "sheet/SheetSettings.h"
#include "sheet/SheetWriter.h"
#include "util/StatementFailure.h"

#include "encoder/failure.h"
#include "encoder/modes.h"
#include "encoder/values.h"

#include <QThread>

#include <functional>
#include <iterator>
#include <utility>

namespace cli {

namespace {

constexpr int kMaxJobs = 1024;

// The options that take a value, with what --help says of them.
struct ValueOption
{
    const char* name;
    const char* value;
    const char* help;
    const char* expected; // what a refused value should have been
};
constexpr ValueOption kValueOptions[] = {
    {"--mode", "MODE", "byte, alphanumeric, numeric, or auto (the encoder mixes modes)",
     "byte, alphanumeric, numeric or auto"},
    {"--version", "V", "smallest symbol version, 1 to 40", ""},
    {"--level", "L", "error correction level: L, M, Q or H", ""},
    {"--size", "S", "module size in pixels", ""},
    {"--format", "FORMAT", "jpeg, png or svg", "jpeg, png or svg"},
    {"--dpi", "N", "resolution stated in each image, 1 to 10000; 0 states none",
     "a whole number from 0 to 10000"},
    {"--output", "DIR", "the folder the images go to", "a folder"},
    {"--jobs", "N", "images made at the same time (default: the number of processors)",
     "a whole number from 1 to 1024"},
    {"--report", "FILE.csv",
     "write one row per item: position, text, file, status, reason (- for standard output)",
     "a file name"},
    {"--table", "FILE", "read the items from a CSV or TSV table instead of text files",
     "a file name"},
    {"--text-column", "C", "the table's column of texts: a number from 1 or a header name",
     "a column"},
    {"--name-column", "C", "the table's column of file names (default: names from the texts)",
     "a column"},
    {"--delimiter", "D", "the table's field separator: , ; or tab (default: detected)",
     ", ; or tab"},
    {"--sheet", "FILE.pdf", "lay all codes out on label pages as one PDF instead of images",
     "a file name"},
    {"--page", "PAGE", "the sheet's page: a4 or letter", "a4 or letter"},
    {"--layout", "NAME", "the sheet's label layout (see below)", "a layout named below"},
    {"--caption", "WHAT", "under each code on the sheet: none, text or name (its file name)",
     "none, text or name"},
};

// The encoder's names for the values it checks, and the options that set them.
constexpr std::pair<const char*, const char*> kEncoderKeys[] = {
    {"encoding", "--mode"}, {"version", "--version"}, {"correctionlevel", "--level"},
    {"size", "--size"},     {"dpi", "--dpi"},
};
struct FlagOption
{
    const char* name;
    const char* help;
};
constexpr FlagOption kFlagOptions[] = {
    {"--verify", "read every image back before it is saved"},
    {"--no-verify", "save images without reading them back"},
    {"--header", "the table's first row holds column names (default: detected)"},
    {"--no-header", "the table's first row is an item like the others"},
    {"--report-raw", "write the report's cells exactly, without the ' that keeps spreadsheets "
                     "from taking a cell for a formula"},
    {"--quiet", "no progress line and no summary; failed items are still reported"},
    {"--help", "show this text"},
};

// Reads a stored value; a store that cannot be read is noted once and
// counts as holding nothing.
QString stored(const QString& key, const QString& fallback, QStringList& problems)
{
    try {
        return readOwnSetting(key, fallback);
    } catch (const StatementFailure& failure) {
        if (problems.isEmpty())
            problems.append(failure.description());
        return fallback;
    }
}

std::optional<int> wholeNumber(const QString& value, int low, int high)
{
    bool ok = false;
    const int number = value.toInt(&ok);
    for (const QChar c : value) {
        if (c < u'0' || c > u'9')
            return std::nullopt;
    }
    if (!ok || number < low || number > high)
        return std::nullopt;
    return number;
}

// True when the encoder's rule takes the value.
template <typename Parse>
bool acceptedBy(Parse parse, const QString& value)
{
    try {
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
    QStringList& problems = defaults.storeProblems;
    batch::ImageOptions& image = defaults.run.image;
    const auto storedControl = [&](const StoredControl& control) {
        return stored(control.name(), control.fallback(), problems);
    };
    image.encodingWord =
        batch::encodingWordFor(storedControl(kDatatypeSetting), QStringLiteral("Byte"));
    // A stored level or version the encoder refuses counts as the default.
    const QString level = storedControl(kLevelSetting);
    if (acceptedBy(encoder::parseLevel, level))
        image.correctionLevel = level;
    const QString version = storedControl(kVersionSetting);
    if (acceptedBy(encoder::parseVersion, version))
        image.version = version;
    // The window's numeric test turns a size that is no number into the default.
    const QString size = storedControl(kModuleSizeSetting);
    if (options::isNumeric(size))
        image.moduleSize = size;
    image.format = options::storedImageFormat();
    image.dpi = options::storedResolution();
    defaults.run.verify = options::storedReadBackCheck();
    const QString folder = storedControl(kOutputFolderSetting);
    defaults.outputGiven = !folder.isEmpty();
    defaults.run.folder = batch::expandedFolder(folder);
    defaults.run.jobs = std::max(1, QThread::idealThreadCount());
    defaults.sheetOptions = sheet::storedSheetOptions();
    return defaults;
}

std::optional<BatchOptions> parseArguments(const QStringList& arguments,
                                           const BatchOptions& defaults, QString* problem)
{
    BatchOptions options = defaults;
    batch::ImageOptions& image = options.run.image;
    std::optional<sheet::PageSize> page;
    bool layoutGiven = false;
    bool captionGiven = false;
    auto refuse = [problem](const QString& text) {
        *problem = text;
        return std::nullopt;
    };

    // Each option that takes a value, and what it does with it; false refuses it.
    const std::function<bool(const QString&)> setters[] = {
        [&](const QString& v) { // --mode
            for (const encoder::ModeInfo& mode : encoder::encodingModes()) {
                if (v == QLatin1String(mode.option)) {
                    image.encodingWord = QLatin1String(mode.word);
                    return true;
                }
            }
            return false;
        },
        [&](const QString& v) { // --version
            image.version = v;
            return true; // checked by the encoder's rule
        },
        [&](const QString& v) { // --level
            image.correctionLevel = v;
            return true;
        },
        [&](const QString& v) { // --size
            image.moduleSize = v;
            return true;
        },
        [&](const QString& v) { // --format
            try {
                image.format = encoder::parseFormat(v.toStdString());
                return true;
            } catch (const encoder::Failure&) {
                return false;
            }
        },
        [&](const QString& v) { // --dpi
            const std::optional<int> dpi = wholeNumber(v, 0, options::kMaxResolution);
            if (dpi)
                image.dpi = *dpi;
            return dpi.has_value();
        },
        [&](const QString& v) { // --output
            if (v.isEmpty())
                return false;
            options.run.folder = batch::expandedFolder(v);
            options.outputGiven = true;
            return true;
        },
        [&](const QString& v) { // --jobs
            const std::optional<int> jobs = wholeNumber(v, 1, kMaxJobs);
            if (jobs)
                options.run.jobs = *jobs;
            return jobs.has_value();
        },
        [&](const QString& v) { // --report
            options.report = v;
            return !v.isEmpty();
        },
        [&](const QString& v) { // --table
            options.table = v;
            return !v.isEmpty();
        },
        [&](const QString& v) { // --text-column
            options.textColumn = v;
            return !v.isEmpty();
        },
        [&](const QString& v) { // --name-column
            options.nameColumn = v;
            return !v.isEmpty();
        },
        [&](const QString& v) { // --delimiter
            const std::pair<const char*, table::Delimiter> names[] = {
                {",", table::Delimiter::Comma},
                {";", table::Delimiter::Semicolon},
                {"tab", table::Delimiter::Tab}};
            for (const auto& [name, delimiter] : names) {
                if (v == QLatin1String(name)) {
                    options.delimiter = delimiter;
                    return true;
                }
            }
            return false;
        },
        [&](const QString& v) { // --sheet
            options.sheet = v.isEmpty() ? v : sheet::sheetFileName(v);
            return !v.isEmpty();
        },
        [&](const QString& v) { // --page
            return sheet::pageFromName(v, &page.emplace());
        },
        [&](const QString& v) { // --layout
            layoutGiven = true;
            return sheet::presetLayout(v, &options.sheetOptions.layout);
        },
        [&](const QString& v) { // --caption
            captionGiven = true;
            return sheet::captionFromName(v, &options.sheetOptions.caption);
        },
    };
    static_assert(sizeof(setters) / sizeof(setters[0]) == std::size(kValueOptions));

    bool onlyFiles = false;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString& argument = arguments[i];
        if (onlyFiles || argument == QLatin1String("-") || !argument.startsWith(u'-')) {
            options.inputs.append(argument);
            continue;
        }
        if (argument == QLatin1String("--")) {
            onlyFiles = true;
            continue;
        }
        if (argument == QLatin1String("--help") || argument == QLatin1String("-h")) {
            options.help = true;
            return options;
        }
        if (argument == QLatin1String("--verify") || argument == QLatin1String("--no-verify")) {
            options.run.verify = argument == QLatin1String("--verify");
            continue;
        }
        if (argument == QLatin1String("--quiet")) {
            options.quiet = true;
            continue;
        }
        if (argument == QLatin1String("--report-raw")) {
            options.reportRaw = true;
            continue;
        }
        if (argument == QLatin1String("--header") || argument == QLatin1String("--no-header")) {
            options.header = argument == QLatin1String("--header");
            continue;
        }
        // --name VALUE or --name=VALUE
        const qsizetype equals = argument.indexOf(u'=');
        const QString name = equals < 0 ? argument : argument.left(equals);
        int which = 0;
        while (which < int(std::size(kValueOptions)) &&
               name != QLatin1String(kValueOptions[which].name))
            ++which;
        if (which == int(std::size(kValueOptions)))
            return refuse(QStringLiteral("unknown option %1").arg(quoted(argument)));
        QString value;
        if (equals >= 0) {
            value = argument.mid(equals + 1);
        } else if (i + 1 < arguments.size()) {
            value = arguments[++i];
        } else {
            return refuse(QStringLiteral("%1 needs a value (%2)")
                              .arg(name, QLatin1String(kValueOptions[which].value)));
        }
        if (!setters[which](value))
            return refuse(QStringLiteral("%1: %2 is not %3")
                              .arg(name, quoted(value),
                                   QLatin1String(kValueOptions[which].expected)));
    }
    // The version, level and size are judged by the encoder's own rules.
    try {
        batch::encoderRequestFor(image);
    } catch (const encoder::Failure& failure) {
        // The refusal names the option that set the value, not the encoder's key.
        for (const auto& [key, option] : kEncoderKeys) {
            if (failure.key() == key)
                return refuse(QLatin1String(option) + QStringLiteral(": ") +
                              QString::fromStdString(failure.problem()));
        }
        return refuse(QString::fromStdString(failure.what()));
    }
    if (page && *page != options.sheetOptions.layout.page) {
        // A page alone picks its first layout; a layout given is for one page.
        if (layoutGiven)
            return refuse(QStringLiteral("--layout %1 is for %2 pages, not %3")
                              .arg(options.sheetOptions.layout.name,
                                   sheet::pageName(options.sheetOptions.layout.page),
                                   sheet::pageName(*page)));
        for (const sheet::LabelLayout& layout : sheet::presetLayouts()) {
            if (layout.page == *page) {
                options.sheetOptions.layout = layout;
                break;
            }
        }
    }
    if (!options.sheet.isEmpty()) {
        if (!options.report.isEmpty())
            return refuse(QStringLiteral("--report belongs to a run that writes images, not to "
                                         "--sheet"));
    } else if (page || layoutGiven || captionGiven) {
        return refuse(QStringLiteral("--page, --layout and --caption belong to --sheet FILE.pdf"));
    }
    if (!options.outputGiven && options.sheet.isEmpty())
        return refuse(QStringLiteral("no output folder: the window has stored none, so give "
                                     "--output DIR"));
    if (options.table.isEmpty()) {
        if (!options.textColumn.isEmpty() || !options.nameColumn.isEmpty() ||
            options.delimiter || options.header)
            return refuse(QStringLiteral("--text-column, --name-column, --delimiter and "
                                         "--header belong to --table FILE"));
        if (options.inputs.isEmpty())
            options.inputs.append(QStringLiteral("-"));
    } else {
        if (!options.inputs.isEmpty())
            return refuse(QStringLiteral("--table FILE reads the items from the table: give no "
                                         "other input file"));
        if (options.textColumn.isEmpty())
            return refuse(QStringLiteral("--table FILE needs --text-column C"));
    }
    return options;
}

QString usageText()
{
    QString text = QStringLiteral(
        "Usage: varnholt-batch [OPTIONS] [FILE...]\n"
        "       varnholt-batch [OPTIONS] --table FILE --text-column C [--name-column C]\n"
        "       varnholt-batch [OPTIONS] --sheet FILE.pdf [--layout NAME] [FILE...]\n\n"
        "Makes one QR code image per non-empty line of the files (standard input when\n"
        "no file or \"-\" is given), or per table row with a text, exactly as the\n"
        "Varnholt window's Start Creating does: the same file names, collision\n"
        "suffixes, image bytes and read-back check. Each option defaults to what the\n"
        "window last stored.\n\nOptions:\n");
    for (const ValueOption& option : kValueOptions) {
        const QString pair = QLatin1String(option.name) + u' ' + QLatin1String(option.value);
        text += QStringLiteral("  %1 %2\n").arg(pair, -20).arg(QLatin1String(option.help));
    }
    for (const FlagOption& option : kFlagOptions)
        text += QStringLiteral("  %1 %2\n")
                    .arg(QLatin1String(option.name), -20)
                    .arg(QLatin1String(option.help));
    text += QStringLiteral(
        "\nWith --sheet no image is written: every code goes on label pages of one PDF,\n"
        "checked by reading each code back from the rendered pages when --verify is on.\n"
        "Items that cannot be placed (a text the symbol cannot hold, modules under\n"
        "0.25 mm) are reported and nothing is written. A FILE without an extension\n"
        "gets .pdf; it must not be one of the inputs. Ctrl+C stops the sheet at once and\n"
        "leaves an earlier file of that name as it was. Layouts (--layout):\n");
    for (const sheet::LabelLayout& layout : sheet::presetLayouts())
        text += QStringLiteral("  %1 %2\n").arg(layout.name, -20).arg(layout.description);
    text += QStringLiteral(
        "\nA failed item is one line on standard error; the run goes on. Progress shows\n"
        "on standard error when it is a terminal. Ctrl+C stops after the image being\n"
        "saved; no partial file is left.\n\n"
        "Exit status: 0 every item saved, 1 some items failed, 2 a bad option or value,\n"
        "an unreadable input, or an output folder that is missing or not writable;\n"
        "stopped by a signal: that signal's status.\n");
    return text;
}

bool asksForSheet(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i) {
        const QByteArray argument(argv[i]);
        if (argument == "--")
            return false;
        if (argument == "--sheet" || argument.startsWith("--sheet="))
            return true;
    }
    return false;
}

} // namespace cli
