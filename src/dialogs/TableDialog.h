#pragma once

#include "compose/Composer.h"
#include "table/TableFile.h"

#include <QDialog>
#include <QList>

class QCheckBox;
class QComboBox;
class QDialogButtonBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QStackedWidget;
class QStandardItemModel;
class QTableView;
class QTimer;
class QTreeWidget;

namespace table {

// Load Table: a preview of the table's first rows, its delimiter and whether
// the first row holds column names (both as detected, changeable), the column
// of texts, and an optional column of file names. The texts may instead come
// from a template or a content kind's form (a column or a template per
// field), and the names from a template; the items of the first rows are
// shown as they will be made, or why a row fails.
class TableDialog : public QDialog
{
    Q_OBJECT

public:
    // Reads the start of the file; throws TableError when it is no table.
    explicit TableDialog(const QString& path, QWidget* parent = nullptr);

    TableFormat format() const;
    int textColumn() const; // 0-based
    int nameColumn() const; // 0-based; -1: names come from the texts
    // Whether the items are composed (a template or content kind for the
    // texts, or a template for the names), and how.
    bool composed() const;
    compose::ComposeChoice choice() const;
    // The column names the templates were read against.
    compose::ColumnNames columnNames() const;

    // Rows the preview shows at most.
    static constexpr int kPreviewRows = 20;

private:
    // Reads the preview again with the layout chosen now; keeps the chosen
    // columns where they still exist.
    void reload();
    // The items of the preview's rows as the choices now make them.
    void showComposed();

    QList<QStringList> m_previewRows; // as read, the header row first when there is one
    QComboBox* m_textFrom = nullptr;
    QPlainTextEdit* m_textTemplate = nullptr;
    QComboBox* m_kind = nullptr;
    QStackedWidget* m_forms = nullptr;
    QList<QList<QComboBox*>> m_fields; // per kind, per field: a column or a template
    QComboBox* m_nameFrom = nullptr;
    QLineEdit* m_nameTemplate = nullptr;
    QTreeWidget* m_composedView = nullptr;
    QLabel* m_composeProblem = nullptr;
    QTimer* m_composeLater = nullptr;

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
