/*
 * Holds codes already made against the items a run would have produced and reports the
 * differences. The sources are listed and the report path is checked against them first, then all
 * items are collected, and only then are the codes read. Findings go to the error stream and, if
 * asked for, into a CSV report. The exit status follows the result, but a setup error or a report
 * that cannot be written takes precedence.
 */
#include "cli/CheckCommand.h"
#include "cli/CommandOutput.h"

#include "check/CheckReport.h"
#include "check/CodeCheck.h"
#include "cli/BatchCommand.h"
#include "cli/ProgressLine.h"
#include "util/DisplayText.h"
#include "pipeline/ImageCopy.h"
#include "util/StatementFailure.h"

#include <QFile>
#include <QFileInfo>

#include <optional>

namespace cli {

namespace {

// True when the report would land on a file the check reads or takes items from.
bool reportIsRead(const QString& report, const BatchOptions& options, const check::Sources& sources)
{
    // Canonical paths resolve links and relative parts, so two spellings of one file compare
    // equal. The path is empty for a file that does not exist yet, and such a file cannot be an
    // input.
    const QString canonical = QFileInfo(report).canonicalFilePath();
    if (canonical.isEmpty())
        return false;
    QStringList read = options.inputs;
    // The table's path may be empty; its canonical path is then empty as well and cannot equal the
    // one tested.
    read.append(options.table);
    for (const check::SourceFile& file : sources.files)
        read.append(file.path);
    for (const QString& path : read) {
        if (path != QLatin1String("-") && QFileInfo(path).canonicalFilePath() == canonical)
            return true;
    }
    return false;
}

bool writeReport(const QString& path, const QByteArray& csv, QString* problem)
{
    if (path == QLatin1String("-")) {
        // Both steps are needed: the write may only fill the stream's buffer, and a full disk or
        // closed pipe can show up first at the flush.
        if (std::fwrite(csv.constData(), 1, std::size_t(csv.size()), stdout) != std::size_t(csv.size()) ||
            std::fflush(stdout) != 0) {
            *problem = qt_error_string(errno);
            return false;
        }
        return true;
    }
    try {
        batch::saveReplacing(csv, path);
    } catch (const StatementFailure& failure) {
        *problem = failure.description();
        return false;
    }
    return true;
}

} // namespace

int runCheck(const BatchOptions& options, InputItems& input, std::FILE* err, bool errIsTerminal,
             const std::atomic<bool>& stop)
{
    check::Sources sources;
    QString problem;
    if (!check::listSources(options.checkPaths, &sources, &problem)) {
        say(err, QStringLiteral("--check: ") + problem);
        return SetupError;
    }
    if (!options.report.isEmpty() && reportIsRead(options.report, options, sources)) {
        say(err, QStringLiteral("the report %1 is also an input; choose another file")
                     .arg(quoted(options.report)));
        return SetupError;
    }
    check::Expected expected;
    QString text;
    QString name;
    // The loop also ends on a stop or a reading problem, so both are asked about afterwards,
    // before the items are trusted to be complete.
    while (!stop && input.next(text, name)) {
        expected.texts.append(text);
        expected.names.append(name);
    }
    if (!input.problem().isEmpty()) {
        say(err, input.problem());
        return SetupError;
    }
    if (stop)
        return SomeFailed;
    if (expected.texts.isEmpty()) {
        say(err, QStringLiteral("no items to check against: the input holds none"));
        return SetupError;
    }
    for (const QString& skipped : sources.skipped)
        say(err, QStringLiteral("skipped ") + skipped);

    check::CheckSettings settings;
    settings.dpi = options.checkDpi;
    settings.jobs = options.run.jobs;
    // Only the report tells of the codes' margins.
    settings.margins = !options.report.isEmpty();
    // Left unset otherwise, so the codes are compared without regard to label positions.
    if (options.matchLabels)
        settings.labels = options.sheetOptions;
    // The progress counts the pieces read (images, and runs of a PDF's pages),
    // whose number the check knows once it starts.
    std::optional<ProgressLine> progress;
    const check::CheckResult result = check::checkCodes(
        expected, sources, settings, stop, [&](qsizetype done, qsizetype total) {
            // Created at the first call, when the total is known. If no call comes, it stays empty
            // and there is nothing to clear below.
            if (!progress)
                progress.emplace(err, errIsTerminal && !options.quiet, total);
            progress->update(done);
        });
    if (progress)
        progress->clear();

    for (const check::CheckRow& row : result.rows) {
        // Items that are fine appear in the summary's result and the report, not as lines here.
        if (row.status == check::Status::Ok)
            continue;
        const QString who = row.item > 0 ? QStringLiteral("item %1").arg(row.item)
                                         : shortenedForDisplay(row.text);
        QString line = check::statusWord(row.status) + QStringLiteral(": ");
        // An item number above 0 marks a finding about an expected item. A full line reads like
        // "missing: item 3 TEXT (where): detail"; empty parts are left out with their punctuation.
        if (row.item > 0)
            line += who + QStringLiteral(" ") + shortenedForDisplay(row.text);
        else if (!row.text.isEmpty())
            line += shortenedForDisplay(row.text);
        if (!row.where.isEmpty())
            line += QStringLiteral(" (") + row.where + u')';
        if (!row.detail.isEmpty())
            line += QStringLiteral(": ") + row.detail;
        if (!options.quiet)
            say(err, line);
    }
    int status = result.allOk() ? AllSaved : SomeFailed;
    // A failed report replaces even a fully successful status, since the caller would otherwise
    // look for a file that was not written.
    if (!options.report.isEmpty() &&
        !writeReport(options.report, check::checkReportCsv(result, options.reportRaw), &problem)) {
        say(err, QStringLiteral("cannot write the report %1: %2").arg(quoted(options.report), problem));
        status = SetupError;
    }
    // A stopped check is announced even with --quiet, because its summary covers only part of the
    // files.
    if (result.stopped)
        say(err, QStringLiteral("stopped before every file was read: ") + result.summary());
    else if (!options.quiet || status != AllSaved)
        say(err, result.summary());
    return status;
}

} // namespace cli
