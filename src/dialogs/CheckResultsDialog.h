#pragma once

#include "check/CodeCheck.h"

#include <QDialog>

class QTableWidget;

namespace check {

// What File ▸ Check Codes… found: the counts, and a table of every item or
// finding that is not ok (status, item, text, where, detail). Double-clicking
// a row opens its image or PDF; Save Report… writes the whole report as CSV.
class CheckResultsDialog : public QDialog
{
    Q_OBJECT
public:
    CheckResultsDialog(CheckResult result, const QString& reportFolder, QWidget* parent = nullptr);

private:
    void openRow(int row);
    void saveReport();

    CheckResult m_result;
    std::vector<CheckRow> m_problems;
    QString m_reportFolder;
    QTableWidget* m_table = nullptr;
};

} // namespace check
