/*
 * Turns the item list into the bytes of a text or CSV file and runs the command that saves it.
 * saveList takes the target from a dialog, lets the name's ending pick the format, refuses a text
 * file that would break items apart, and only then builds the bytes and writes them. The helpers
 * before it touch neither window nor disk, apart from warn, so the format rules can be used
 * without a dialog.
 */
#include "items/ListFile.h"

#include "items/ItemListModel.h"
#include "items/ListFeedback.h"
#include "pipeline/ImageCopy.h"
#include "platform/Platform.h"
#include "report/ProcedureError.h"
#include "settings/FileHistory.h"
#include "util/ApplicationInfo.h"
#include "util/StatementFailure.h"
#include "view/StatusLine.h"
#include "view/WindowControls.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>

namespace items {

namespace {

QString csvField(const QString& value)
{
    // A value with none of these four characters goes out as it is, the empty string included, so
    // a missing file name becomes an empty field.
    if (!value.contains(u',') && !value.contains(u'"') && !value.contains(u'\r') &&
        !value.contains(u'\n'))
        return value;
    QString quoted = value;
    // Inner quotes are doubled before the outer pair goes on; the other way round the outer pair
    // would be doubled too. The text a"b becomes "a""b".
    quoted.replace(u'"', QStringLiteral("\"\""));
    return u'"' + quoted + u'"';
}

void warn(QWidget* owner, const QString& text)
{
    platform().showWarning(owner, applicationTitle(), text);
}

} // namespace

ListFormat listFormatFor(const QString& path)
{
    // Only what follows the last dot counts: "list.CSV" gives CSV, while "list.csv.txt" and a name
    // without a dot give plain text.
    return QFileInfo(path).suffix().compare(QLatin1String("csv"), Qt::CaseInsensitive) == 0
               ? ListFormat::Csv
               : ListFormat::Text;
}

QByteArray listFileBytes(const QStringList& texts, const QStringList& names, ListFormat format)
{
    QString text;
    if (format == ListFormat::Text) {
        for (const QString& item : texts)
            text += item + u'\n';
        return text.toUtf8();
    }
    text = QChar(0xFEFF) + QStringLiteral("Text To Put In QR Code,") +
           ItemListModel::nameCaption() + QStringLiteral("\r\n");
    // names may be shorter than texts or empty: value(i) yields an empty string past the end,
    // where names[i] would be out of range. The text "a,b" without a name gives the row "a,b",
    // with its closing comma and CR LF.
    for (qsizetype i = 0; i < texts.size(); ++i)
        text += csvField(texts[i]) + u',' + csvField(names.value(i)) + QStringLiteral("\r\n");
    return text.toUtf8();
}

qsizetype textsWithLineBreaks(const QStringList& texts)
{
    // Counts texts, not breaks: one text with three line ends adds 1.
    return std::count_if(texts.cbegin(), texts.cend(), [](const QString& text) {
        return text.contains(u'\n') || text.contains(u'\r');
    });
}

void saveList(WindowControls& form)
{
    QWidget* owner = form.widget();
    GuardedHandler guard(owner, QStringLiteral("saveList"));
    const ItemListModel& list = *form.items;
    if (list.count() == 0) {
        guard.run(100, [&] {
            platform().showMessage(owner, applicationTitle(),
                                   QStringLiteral("There is nothing to save: the list has no "
                                                  "items."));
        });
        return;
    }
    QString folder = lastFolder(DialogFolder::List);
    if (folder.isEmpty())
        folder = QDir::homePath();
    QString target;
    guard.run(110, [&] {
        target = platform().saveFileName(
            owner, QStringLiteral("Save List"),
            QStringLiteral("Text Files, one item per line (*.txt);;"
                           "CSV Files, text and file name (*.csv);;All Files (*)"),
            QDir(folder).filePath(QStringLiteral("QR code items.txt")));
    });
    if (target.isEmpty())
        return;
    // The folder is remembered once a target is chosen, even if the save is then refused or fails.
    rememberFolderOf(DialogFolder::List, target);

    const ListFormat format = listFormatFor(target);
    const QStringList& texts = list.texts();
    if (format == ListFormat::Text) {
        // Checked before anything is written, so a refusal leaves an existing target as it was.
        if (const qsizetype broken = textsWithLineBreaks(texts); broken > 0) {
            guard.run(120, [&] {
                warn(owner,
                     QStringLiteral("%1 of the list %2 line breaks, which a text file of one "
                                    "item per line cannot keep. Save the list as a CSV "
                                    "file (.csv) to keep them.\r\nThe list was not saved.")
                         .arg(itemCount(broken),
                              broken == 1 ? QStringLiteral("holds") : QStringLiteral("hold")));
            });
            return;
        }
    }
    // nameAt counts from 1 and names from 0, so nameAt(1) lands in names[0], beside texts[0].
    QStringList names;
    if (format == ListFormat::Csv && list.hasNames())
        for (qsizetype i = 1; i <= list.count(); ++i)
            names.append(list.nameAt(i));
    try {
        batch::saveReplacing(listFileBytes(texts, names, format), target);
    } catch (const StatementFailure& failure) {
        guard.run(130, [&] {
            warn(owner, QStringLiteral("The list was not saved: %1").arg(failure.description()));
        });
        // Leaving here keeps the "Saved" line below from following a failed write.
        return;
    }
    // Both values go into one arg call, so a "%1" or "%2" within the file name is not taken for a
    // place marker.
    QString said = QStringLiteral("Saved %1 to %2.")
                       .arg(itemCount(list.count()), QFileInfo(target).fileName());
    if (format == ListFormat::Text && list.hasNames())
        said += QStringLiteral(" File names are kept only in a CSV file.");
    showStatus(owner, said);
}

} // namespace items
