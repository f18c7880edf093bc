/*
 * Shows the outcome of a finished check: the summary line, then either a table of the rows that
 * are not ok or a sentence saying there are none. The constructor takes over the result and copies
 * the problem rows into a list of their own, in the order the table shows them. A double-click
 * finds its row in that list by index, while saving works from the complete result, ok rows
 * included. Nothing is checked again here.
 */
#include "dialogs/CheckResultsDialog.h"

#include "check/CheckReport.h"
#include "pipeline/ImageCopy.h"
#include "platform/Platform.h"
#include "util/ApplicationInfo.h"
#include "util/DisplayText.h"
#include "util/StatementFailure.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace check {

CheckResultsDialog::CheckResultsDialog(CheckResult result, const QString& reportFolder,
                                       QWidget* parent)
    : QDialog(parent), m_result(std::move(result)), m_reportFolder(reportFolder)
{
    setWindowTitle(tr("Check Codes: Result"));
    // Table row i and m_problems[i] must stay the same finding, since openRow looks up the file by
    // row number. Turning on sorting in the table would break that match.
    for (const CheckRow& row : m_result.rows) {
        if (row.status != Status::Ok)
            m_problems.push_back(row);
    }
    auto* layout = new QVBoxLayout(this);
    auto* summary = new QLabel(m_result.summary() + u'.', this);
    summary->setObjectName(QStringLiteral("checkSummary"));
    summary->setWordWrap(true);
    layout->addWidget(summary);
    if (m_result.stopped) {
        auto* stopped = new QLabel(tr("The check was stopped: files not read yet count as missing."), this);
        stopped->setWordWrap(true);
        layout->addWidget(stopped);
    }

    m_table = new QTableWidget(int(m_problems.size()), 5, this);
    m_table->setObjectName(QStringLiteral("checkProblems"));
    m_table->setHorizontalHeaderLabels(
        {tr("Status"), tr("Item"), tr("Text"), tr("Where"), tr("Detail")});
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->verticalHeader()->hide();
    m_table->horizontalHeader()->setStretchLastSection(true);
    for (int i = 0; i < int(m_problems.size()); ++i) {
        const CheckRow& row = m_problems[std::size_t(i)];
        // An item number of 0 or less leaves the cell blank.
        const QStringList cells = {statusWord(row.status),
                                   row.item > 0 ? QString::number(row.item) : QString(),
                                   shortenedForDisplay(row.text), row.where, row.detail};
        for (int column = 0; column < cells.size(); ++column) {
            auto* cell = new QTableWidgetItem(cells[column]);
            // The text column holds a shortened form, so its tooltip comes from the row itself;
            // the other cells already hold their full text.
            cell->setToolTip(column == 2 ? row.text : cells[column]);
            m_table->setItem(i, column, cell);
        }
    }
    m_table->resizeColumnsToContents();
    // Paths are long: the places are cut in the middle so that the detail
    // stays in sight; each cell's tooltip holds its whole text.
    m_table->setTextElideMode(Qt::ElideMiddle);
    constexpr int kWhereColumn = 3;
    constexpr int kWidestWhere = 280;
    // Only narrows: a column sized to 500 pixels is cut to 280, one of 120 keeps its width. It has
    // to follow resizeColumnsToContents, which would undo it.
    if (m_table->columnWidth(kWhereColumn) > kWidestWhere)
        m_table->setColumnWidth(kWhereColumn, kWidestWhere);
    // With no problems the empty table is hidden but still exists, so the connection below needs
    // no check.
    m_table->setVisible(!m_problems.empty());
    layout->addWidget(m_table, 1);
    if (m_problems.empty()) {
        auto* fine = new QLabel(tr("Every item was found once, and nothing else was found."), this);
        fine->setObjectName(QStringLiteral("checkAllOk"));
        layout->addWidget(fine);
    }

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    QPushButton* save = buttons->addButton(tr("&Save Report…"), QDialogButtonBox::ActionRole);
    save->setObjectName(QStringLiteral("checkSaveReport"));
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(save, &QPushButton::clicked, this, &CheckResultsDialog::saveReport);
    connect(m_table, &QTableWidget::cellDoubleClicked, this,
            [this](int row, int) { openRow(row); });
    resize(760, 420);
}

// Rows without a file do nothing. A viewer that cannot be found gives a plain message, while a
// thrown failure is shown as a warning with its own description.
void CheckResultsDialog::openRow(int row)
{
    if (row < 0 || row >= int(m_problems.size()))
        return;
    const QString file = m_problems[std::size_t(row)].file;
    if (file.isEmpty())
        return;
    try {
        if (!platform().tryOpenDocument(file))
            platform().showMessage(this, applicationTitle(),
                                   tr("No program is set up to open %1.").arg(QDir::toNativeSeparators(file)));
    } catch (const StatementFailure& failure) {
        platform().showWarning(this, applicationTitle(), failure.description());
    }
}

void CheckResultsDialog::saveReport()
{
    // The folder serves only to suggest a name: with "/out" the dialog starts at "/out/check.csv".
    // An empty answer means nothing was chosen, and nothing is written.
    const QString target = platform().saveFileName(
        this, tr("Save Check Report"), tr("CSV files (*.csv);;All Files (*)"),
        QDir(m_reportFolder).filePath(QStringLiteral("check.csv")));
    if (target.isEmpty())
        return;
    try {
        batch::saveReplacing(checkReportCsv(m_result, false), target);
    } catch (const StatementFailure& failure) {
        // A failed save leaves this dialog open with its result intact, so saving can be tried
        // again elsewhere.
        platform().showWarning(this, applicationTitle(),
                               tr("The report was not saved: %1").arg(failure.description()));
    }
}

} // namespace check
