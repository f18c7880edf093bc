#pragma once

#include "table/TableFile.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QDialogButtonBox;
class QLabel;
class QStandardItemModel;
class QTableView;

namespace table {

// Load Table: a preview of the table's first rows, its delimiter and whether
// the first row holds column names (both as detected, changeable), the column
// of texts, and an optional column of file names.
class TableDialog : public QDialog
{
    Q_OBJECT

public:
    // Reads the start of the file; throws TableError when it is no table.
    explicit TableDialog(const QString& path, QWidget* parent = nullptr);

    TableFormat format() const;
    int textColumn() const; // 0-based
    int nameColumn() const; // 0-based; -1: names come from the texts

    // Rows the preview shows at most.
    static constexpr int kPreviewRows = 20;

private:
    // Reads the preview again with the layout chosen now; keeps the chosen
    // columns where they still exist.
    void reload();

    QString m_path;
    QComboBox* m_delimiter = nullptr;
    QCheckBox* m_header = nullptr;
    QLabel* m_note = nullptr; // header names that name several columns
    QTableView* m_preview = nullptr;
    QStandardItemModel* m_rows = nullptr;
    QComboBox* m_textColumn = nullptr;
    QComboBox* m_nameColumn = nullptr;
    QDialogButtonBox* m_buttons = nullptr;
};

} // namespace table
