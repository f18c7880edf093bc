/*
 * Carries out one call of the batch command, from its arguments to its exit status.
 * runBatchCommand() settles what needs no items first (usage, version, layout list, output
 * folder), then opens the items once and hands them to the check, the sheet or the image run. The
 * helpers report a failure as a text, which is printed to `err`, and the status tells a faulty
 * setup from items that failed. The inputs are compared with the sheet or report path before that
 * file is opened for writing. `stop` may be set from outside while items are being worked on and
 * ends the work early.
 */
#include "cli/BatchCommand.h"

#include "compose/Composer.h"
#include "compose/Template.h"
#include "pipeline/HeadlessRun.h"
#include "pipeline/ImageCopy.h"
#include "cli/BatchOptions.h"
#include "cli/CheckCommand.h"
#include "cli/CommandOutput.h"
#include "cli/InputItems.h"
#include "cli/ProgressLine.h"
#include "cli/ReportFile.h"
#include "sheet/LabelProducts.h"
#include "sheet/SheetWriter.h"
#include "table/TableFile.h"
#include "util/DisplayText.h"
#include "util/StatementFailure.h"

#include <QFileInfo>
#include <QLocale>

#include <unistd.h>

namespace cli {

namespace {

// Why the output folder cannot take images, or nothing when it can.
QString folderProblem(const QString& folder)
{
    // The tests go from the general to the particular, so that the message names the real cause: a
    // missing folder would fail the later ones as well.
    const QFileInfo info(folder);
    if (!info.exists())
        return QStringLiteral("the output folder %1 does not exist").arg(quoted(folder));
    if (!info.isDir())
        return QStringLiteral("the output folder %1 is not a folder").arg(quoted(folder));
    // A new entry in a folder takes both write and search permission, hence the two flags.
    // access() wants the file system's bytes, which encodeName() makes from the path.
    if (::access(QFile::encodeName(folder).constData(), W_OK | X_OK) != 0)
        return QStringLiteral("the output folder %1 is not writable").arg(quoted(folder));
    // Permission bits do not settle whether a file can be made, so this is asked even when they
    // allow it.
    if (const QString refused = batch::fileCreationProblem(folder); !refused.isEmpty())
        return QStringLiteral("the output folder %1 does not take new files (%2)")
            .arg(quoted(folder), refused);
    return QString();
}

// Why a run must stop because its output folder went away or stopped taking
// files; empty while it still takes them.
QString folderLost(const QString& folder)
{
    // The image run asks this after a failed item, to tell that item's own fault from one that
    // would meet the rest as well. isDir() is false both for a folder that is gone and for a file
    // now in its place.
    if (!QFileInfo(folder).isDir())
        return QStringLiteral("the output folder %1 is gone; the run stopped").arg(quoted(folder));
    if (::access(QFile::encodeName(folder).constData(), W_OK | X_OK) != 0 ||
        !batch::fileCreationProblem(folder).isEmpty())
        return QStringLiteral("the output folder %1 is no longer writable; the run stopped")
            .arg(quoted(folder));
    return QString();
}

// The report's path as the run names files in the output folder, when the
// report lies there, so that no image takes its name; empty otherwise.
QString reportInFolder(const QString& report, const QString& folder)
{
    // Without a report, or with "-" for it, there is no file name to keep free.
    if (report.isEmpty() || report == QLatin1String("-"))
        return QString();
    const QFileInfo file(report);
    // The report need not exist yet, and canonicalFilePath() is empty for a missing file, so its
    // folder is resolved instead. Resolving both sides makes links and relative spellings of one
    // folder equal.
    const QString reportFolder = QFileInfo(file.absolutePath()).canonicalFilePath();
    if (reportFolder.isEmpty() || reportFolder != QFileInfo(folder).canonicalFilePath())
        return QString();
    // Put together from the folder as it was given, not as resolved: folder "out" and report
    // "./out/r.csv" give "out/r.csv".
    return folder + u'/' + file.fileName();
}

// A reason on one line of the terminal.
QString oneLine(QString text)
{
    // The pair goes first; replaced one by one, its two characters would leave two spaces.
    text.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
    text.replace(u'\r', u' ');
    text.replace(u'\n', u' ');
    return text;
}

// True when path is one of the inputs (a text file or the table): a file the
// command would write over the items it reads.
bool isAnInput(const QString& path, const BatchOptions& options)
{
    // Resolved paths make two spellings of one file, or a link to it, match. The result is empty
    // for an empty path or a file that does not exist, and neither can overwrite an input, so
    // callers may pass an option that was not given.
    const QString canonical = QFileInfo(path).canonicalFilePath();
    if (canonical.isEmpty())
        return false;
    QStringList inputs = options.inputs;
    // Without --table this adds an empty string, whose resolved path is empty too and so cannot
    // equal `canonical`.
    inputs.append(options.table);
    for (const QString& in : inputs) {
        if (in != QLatin1String("-") && QFileInfo(in).canonicalFilePath() == canonical)
            return true;
    }
    return false;
}

// Whether the items are composed from several columns rather than taken
// from one.
bool composed(const BatchOptions& options)
{
    // A name template counts even when the text comes from a single column, as the name is then
    // made by the composer.
    return !options.textTemplate.isEmpty() || !options.content.isEmpty() ||
           !options.nameTemplate.isEmpty();
}

// Opens --table for --text-template, --content or --name-template: the
// templates read against the header, the level and every row checked.
bool openComposed(const BatchOptions& options, const table::TableFormat& format,
                  const compose::ColumnNames& columns, int textColumn, int nameColumn,
                  InputItems& input, QString* problem)
{
    compose::ComposeChoice choice;
    choice.commandLine = true;
    // Matters with --name-template alone: neither branch below is taken then, and the choice keeps
    // its default kind of text along with this column.
    choice.textColumn = textColumn;
    if (!options.textTemplate.isEmpty()) {
        choice.text = compose::ComposeChoice::Text::Template;
        choice.textTemplate = compose::commandLineTemplate(options.textTemplate);
    } else if (!options.content.isEmpty()) {
        choice.text = compose::ComposeChoice::Text::Content;
        choice.kind = options.content;
        for (const auto& [field, text] : options.fields)
            choice.fields.append({field, compose::commandLineTemplate(text)});
    }
    // openTable() passes -1 for no name column, so 0, the first column, is a real choice. A column
    // goes before a template.
    if (nameColumn >= 0) {
        choice.name = compose::ComposeChoice::Name::Column;
        choice.nameColumn = nameColumn;
    } else if (!options.nameTemplate.isEmpty()) {
        choice.name = compose::ComposeChoice::Name::Template;
        choice.nameTemplate = compose::commandLineTemplate(options.nameTemplate);
    }
    try {
        compose::Composer composer(choice, columns);
        // Made from the image settings of this run, so that level and fit are judged by what will
        // be encoded.
        const encoder::EncodeRequest request = batch::encoderRequestFor(options.run.image);
        // The level is judged before the rows are, so an unsuitable one is reported once, by the
        // option that caused it.
        if (const QString refused = composer.levelProblem(request.level); !refused.isEmpty()) {
            *problem = QStringLiteral("--content %1: %2").arg(options.content, refused);
            return false;
        }
        composer.checkFit(request);
        return input.openComposed(options.table, format, composer, problem);
    } catch (const table::TableError& error) {
        *problem = error.message();
        return false;
    }
}

// Opens --table: the layout detected where it was not given, the columns
// found by number or header name.
bool openTable(const BatchOptions& options, InputItems& input, QString* problem)
{
    try {
        // Detection comes first and the given options then replace its results one by one, so a
        // given delimiter can go with a detected header.
        table::TableFormat format = table::previewTable(options.table, std::nullopt, 2).detected;
        if (options.delimiter)
            format.delimiter = *options.delimiter;
        if (options.header)
            format.header = *options.header;
        // Read again with the settled format, since another delimiter splits the first row
        // differently and the columns are looked up by these names. An empty table, or one without
        // a header, gives no names.
        const table::TablePreview first = table::previewTable(options.table, format, 1);
        const QStringList header =
            format.header && !first.rows.isEmpty() ? first.rows.first() : QStringList();
        const bool guessed = !options.header.has_value();
        // The first column holds the text when --text-column is not given.
        const int textColumn =
            options.textColumn.isEmpty()
                ? 0
                : table::resolveColumn(options.textColumn, header, problem, guessed);
        // A negative index is a failed lookup, with its reason in *problem. The option's name is
        // put before it, because the text and the name column are looked up the same way.
        if (textColumn < 0) {
            *problem = QStringLiteral("--text-column: ") + *problem;
            return false;
        }
        // Stays -1 when no name column was asked for, and is passed on as such.
        int nameColumn = -1;
        if (!options.nameColumn.isEmpty()) {
            nameColumn = table::resolveColumn(options.nameColumn, header, problem, guessed);
            if (nameColumn < 0) {
                *problem = QStringLiteral("--name-column: ") + *problem;
                return false;
            }
        }
        if (!composed(options))
            return input.openTable(options.table, format, textColumn, nameColumn, problem);
        return openComposed(options, format, {header, guessed}, textColumn, nameColumn, input,
                            problem);
    } catch (const table::TableError& error) {
        *problem = error.message();
        return false;
    }
}

// --list-layouts: the matching layouts and products with their sizes on
// standard output, a template file that could not be read on standard error.
int listLayouts(const BatchOptions& options, std::FILE* err)
{
    const QList<sheet::LabelLayout> found = sheet::matchingLayouts(options.layoutWords);
    for (const QString& warning : sheet::labelProducts().warnings)
        say(err, QStringLiteral("warning: ") + warning);
    QString text;
    // The negative width pads the name on the right to 20 characters, which lines up the
    // descriptions; a longer name is not cut.
    for (const sheet::LabelLayout& layout : found)
        text += QStringLiteral("%1  %2\n").arg(layout.name, -20).arg(layout.description);
    // The output is buffered, so a full disk may show only when it is flushed; hence both calls
    // are tested.
    if (std::fputs(text.toLocal8Bit().constData(), stdout) < 0 || std::fflush(stdout) != 0) {
        say(err, QStringLiteral("cannot write the list: %1").arg(qt_error_string(errno)));
        return SetupError;
    }
    // A hint only: it leaves the exit status as it is.
    if (sheet::labelProducts().products.isEmpty())
        say(err, QStringLiteral("no label products: install glabels-data for those of %1")
                     .arg(sheet::labelTemplateFolder()));
    // The empty list has been written without error by now; the status lets a script tell it from
    // a list with entries.
    if (found.isEmpty()) {
        say(err, QStringLiteral("no layout matches %1").arg(quoted(options.layoutWords)));
        return SomeFailed;
    }
    return AllSaved;
}

// --sheet: every item read, then laid out on label pages as one PDF, checked
// and saved whole, or nothing written.
int runSheet(const BatchOptions& options, InputItems& input, std::FILE* err,
             const std::atomic<bool>& stop)
{
    // The two lists run side by side, texts[i] and names[i] being one item, so they must grow
    // together. The whole input is held in memory before the first page is laid out.
    QStringList texts;
    QStringList names;
    QString text;
    QString name;
    const auto stopped = [&] {
        say(err, QStringLiteral("stopped: the sheet %1 was not written").arg(quoted(options.sheet)));
        return SomeFailed;
    };
    // `stop` is tested before next(), so no further item is read once it is set.
    while (!stop && input.next(text, name)) {
        texts.append(text);
        names.append(name);
    }
    // Asked before the input's problem, so that an interrupted run is reported as stopped.
    if (stop)
        return stopped();
    // next() returns false at a read failure as well as at the end. The items read until then are
    // dropped rather than made into a sheet that lacks the rest.
    if (!input.problem().isEmpty()) {
        say(err, input.problem());
        return SetupError;
    }
    if (texts.isEmpty()) {
        say(err, QStringLiteral("no items: the sheet %1 was not written").arg(quoted(options.sheet)));
        return SomeFailed;
    }
    // Ctrl+C stops the sheet between items and pages, as it stops a run
    // between images.
    sheet::SheetProgress progress(&stop);
    // The exceptions are told apart by status: a stop or a fault of the sheet gives SomeFailed, a
    // file operation that failed gives SetupError.
    try {
        sheet::makeSheet(texts, names, batch::sheetRequestFor(options.run.image),
                         options.sheetOptions, options.run.verify, options.sheet, &progress,
                         batch::requiredStressLevel(options.run.image));
    } catch (const sheet::SheetStopped&) {
        return stopped();
    } catch (const sheet::SheetError& error) {
        say(err, oneLine(error.message()) + QStringLiteral(" Nothing was written."));
        return SomeFailed;
    } catch (const StatementFailure& failure) {
        say(err, QStringLiteral("cannot write the sheet %1: %2")
                     .arg(quoted(options.sheet), oneLine(failure.description())));
        return SetupError;
    }
    if (!options.quiet) {
        // A fixed locale keeps the numbers the same on every system: 1234 items are printed as
        // 1,234.
        const QLocale english(QLocale::English);
        const qsizetype pages = sheet::sheetPageCount(texts.size(), options.sheetOptions);
        // One arg() call with all the texts fills the markers in a single pass, so a % followed by
        // a digit in the layout's or the file's name stays as it is.
        say(err, QStringLiteral("%1 %2 on %3 %4 of %5: %6")
                     .arg(english.toString(texts.size()),
                          texts.size() == 1 ? QStringLiteral("item") : QStringLiteral("items"),
                          english.toString(pages),
                          pages == 1 ? QStringLiteral("page") : QStringLiteral("pages"),
                          options.sheetOptions.layout.name, options.sheet));
    }
    return AllSaved;
}

} // namespace

int runBatchCommand(const QStringList& arguments, std::FILE* err, bool errIsTerminal,
                    const std::atomic<bool>& stop)
{
    QString problem;
    const std::optional<BatchOptions> parsed = parseArguments(arguments, storedDefaults(), &problem);
    if (!parsed) {
        say(err, problem + QStringLiteral(" (see varnholt-batch --help)"));
        return SetupError;
    }
    const BatchOptions& options = *parsed;
    // Answered before the folder and the inputs are looked at, so the usage can be read without
    // either being in order.
    if (options.help || options.programVersion) {
        // A text that did not reach its reader is a failure, as on a full disk.
        const QString text = options.help ? usageText() : programVersionText();
        if (std::fputs(text.toLocal8Bit().constData(), stdout) < 0 || std::fflush(stdout) != 0) {
            say(err, QStringLiteral("cannot write the %1: %2")
                         .arg(options.help ? QStringLiteral("usage") : QStringLiteral("version"),
                              qt_error_string(errno)));
            return SetupError;
        }
        return AllSaved;
    }
    if (options.listLayouts)
        return listLayouts(options, err);
    for (const QString& warning : options.warnings)
        say(err, QStringLiteral("warning: ") + warning);
    // A product named reads the templates; a file left out is said once.
    if (!options.sheet.isEmpty() && !options.sheetOptions.layout.labels.isEmpty())
        for (const QString& warning : sheet::labelProducts().warnings)
            say(err, QStringLiteral("warning: ") + warning);
    if (!options.storeProblems.isEmpty())
        say(err, QStringLiteral("the window's stored choices could not all be read (%1); "
                                "defaults are used")
                     .arg(options.storeProblems.first()));
    const bool checking = !options.checkPaths.isEmpty();
    // The folder is tested only for an image run; a sheet has its own path, and a check takes
    // neither route below.
    problem = options.sheet.isEmpty() && !checking ? folderProblem(options.run.folder) : QString();
    if (!problem.isEmpty()) {
        say(err, problem);
        return SetupError;
    }
    InputItems input;
    // Opening comes before the output files are touched, so a faulty input leaves an existing
    // sheet or report as it was.
    const bool opened = options.table.isEmpty() ? input.open(options.inputs, &problem)
                                                : openTable(options, input, &problem);
    if (!opened) {
        // A table's failing rows, one line each.
        for (const QString& line : problem.split(u'\n'))
            say(err, line);
        return SetupError;
    }
    if (checking)
        return runCheck(options, input, err, errIsTerminal, stop);
    // The sheet replaces its file and the report is emptied when it opens:
    // neither may be one of the inputs.
    if (isAnInput(options.sheet, options)) {
        say(err, QStringLiteral("the sheet %1 is also an input; choose another file")
                     .arg(quoted(options.sheet)));
        return SetupError;
    }
    if (!options.sheet.isEmpty())
        return runSheet(options, input, err, stop);
    // This comes after the sheet has had its turn, as runSheet() writes no report.
    if (isAnInput(options.report, options)) {
        say(err, QStringLiteral("the report %1 is also an input; choose another file")
                     .arg(quoted(options.report)));
        return SetupError;
    }
    ReportFile report;
    // Opened before the first item, so a report that cannot be written ends the run before an
    // image is made.
    if (!options.report.isEmpty() && !report.open(options.report, options.reportRaw, &problem)) {
        say(err, QStringLiteral("cannot write the report %1: %2").arg(quoted(options.report), problem));
        return SetupError;
    }
    // A copy, because the next two settings depend on the report and are not among the parsed
    // options.
    batch::HeadlessSettings settings = options.run;
    settings.reserved = reportInFolder(options.report, options.run.folder);
    // Margins are asked for only when there is a report open to take the results.
    settings.margins = report.isOpen();

    const qsizetype total = input.count();
    ProgressLine progress(err, errIsTerminal && !options.quiet, total);
    qsizetype done = 0;
    qsizetype failed = 0;
    QString stopReason;
    batch::HeadlessRun run(settings);
    // The run draws items through the first function and hands each result to the second, which
    // ends the run by returning false. Both work on locals by reference, and the totals are read
    // after run() has returned.
    run.run([&input](QString& text, QString& name) { return input.next(text, name); },
            [&](const batch::ItemReport& item) {
                // Counts saved and failed items alike, so the number saved is done - failed.
                ++done;
                // Entered before the early return below, so that the item which ends the run is in
                // the report too.
                if (report.isOpen())
                    report.add(item);
                if (!item.saved()) {
                    ++failed;
                    progress.printLine(QStringLiteral("%1: item %2: %3")
                                           .arg(QLatin1String(kProgram))
                                           .arg(item.position)
                                           .arg(oneLine(item.reason)));
                    // Every later item would fail the same way.
                    stopReason = folderLost(options.run.folder);
                    // An empty reason means the fault was the item's own, and the run goes on with
                    // the next.
                    if (!stopReason.isEmpty())
                        return false;
                }
                progress.update(done);
                return true;
            },
            stop);
    // The progress line is cleared before the closing messages, which would otherwise be mixed
    // with it.
    progress.clear();

    int status = failed > 0 ? SomeFailed : AllSaved;
    // Asked after the run, since a read failure midway looks to the run like the end of the items.
    const QString readProblem = input.problem();
    // At most one reason is printed, a lost folder first; an item has failed by then, so the
    // status is SomeFailed already. A read failure gives SetupError even when images were saved,
    // and is passed over when `stop` was set.
    if (!stopReason.isEmpty()) {
        say(err, stopReason);
    } else if (!readProblem.isEmpty() && !stop) {
        say(err, readProblem);
        status = SetupError;
    }
    // Closed before the summary and the return, so that a failure to finish the report still
    // reaches the exit status.
    if (!report.close(&problem)) {
        say(err, QStringLiteral("cannot write the report %1: %2").arg(quoted(options.report), problem));
        // max() raises the status of a run without failures but keeps one that is already higher.
        status = std::max(status, int(SomeFailed));
    }
    // --quiet drops the summary of a run that went to its end, but an interrupted one still says
    // how far it came.
    if (!options.quiet || stop) {
        const QLocale english(QLocale::English);
        const QString counts = QStringLiteral("%1 saved, %2 failed")
                                   .arg(english.toString(done - failed), english.toString(failed));
        // Fewer results than items means the run ended early, by `stop`, a lost folder or a read
        // failure. With 10 items, 4 done and 1 of them failed, it prints "stopped after 4 of 10
        // items: 3 saved, 1 failed".
        if (done < total)
            say(err, QStringLiteral("stopped after %1 of %2 items: %3")
                         .arg(english.toString(done), english.toString(total), counts));
        else
            say(err, QStringLiteral("%1 %2: %3")
                         .arg(english.toString(total),
                              total == 1 ? QStringLiteral("item") : QStringLiteral("items"),
                              counts));
    }
    return status;
}

} // namespace cli
