#include "dialogs/TableDialog.h"

#include "util/DisplayText.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QFormLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTableView>
#include <QVBoxLayout>

namespace table {

namespace {

constexpr Delimiter kDelimiters[] = {Delimiter::Comma, Delimiter::Semicolon, Delimiter::Tab};

QString delimiterName(Delimiter delimiter)
{
    switch (delimiter) {
    case Delimiter::Semicolon:
        return QStringLiteral("Semicolon (;)");
    case Delimiter::Tab:
        return QStringLiteral("Tab");
    case Delimiter::Comma:
        break;
    }
    return QStringLiteral("Comma (,)");
}

// A cell as the preview shows it: on one line, and not too long.
QString shownCell(QString cell)
{
    cell.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
    cell.replace(u'\n', u' ');
    cell.replace(u'\r', u' ');
    return shortenedForDisplay(cell);
}

} // namespace

TableDialog::TableDialog(const QString& path, QWidget* parent) : QDialog(parent), m_path(path)
{
    setObjectName(QStringLiteral("TableDialog"));
    setWindowTitle(QStringLiteral("Load Table"));
    const TablePreview first = previewTable(path, std::nullopt, kPreviewRows);

    auto* layout = new QVBoxLayout(this);
    auto* file = new QLabel(QFileInfo(path).fileName(), this);
    file->setTextFormat(Qt::PlainText);
    layout->addWidget(file);

    auto* form = new QFormLayout;
    m_delimiter = new QComboBox(this);
    m_delimiter->setObjectName(QStringLiteral("delimiterBox"));
    for (const Delimiter delimiter : kDelimiters) {
        m_delimiter->addItem(delimiterName(delimiter), int(delimiter));
        if (delimiter == first.detected.delimiter)
            m_delimiter->setCurrentIndex(m_delimiter->count() - 1);
    }
    form->addRow(QStringLiteral("Delimiter:"), m_delimiter);
    m_header = new QCheckBox(QStringLiteral("First row holds column names"), this);
    m_header->setObjectName(QStringLiteral("headerBox"));
    m_header->setChecked(first.detected.header);
    form->addRow(QString(), m_header);
    layout->addLayout(form);
    m_note = new QLabel(this);
    m_note->setObjectName(QStringLiteral("headerNote"));
    m_note->setTextFormat(Qt::PlainText);
    m_note->setWordWrap(true);
    layout->addWidget(m_note);

    m_rows = new QStandardItemModel(this);
    m_preview = new QTableView(this);
    m_preview->setObjectName(QStringLiteral("previewView"));
    m_preview->setModel(m_rows);
    m_preview->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_preview->setSelectionMode(QAbstractItemView::NoSelection);
    m_preview->verticalHeader()->setVisible(false);
    m_preview->setWordWrap(false);
    m_preview->setMinimumSize(560, 220);
    layout->addWidget(m_preview);

    auto* columns = new QFormLayout;
    m_textColumn = new QComboBox(this);
    m_textColumn->setObjectName(QStringLiteral("textColumnBox"));
    columns->addRow(QStringLiteral("Text column:"), m_textColumn);
    m_nameColumn = new QComboBox(this);
    m_nameColumn->setObjectName(QStringLiteral("nameColumnBox"));
    columns->addRow(QStringLiteral("File name column:"), m_nameColumn);
    layout->addLayout(columns);

    m_buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    layout->addWidget(m_buttons);
    connect(m_buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(m_buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    reload();
    connect(m_delimiter, &QComboBox::currentIndexChanged, this, &TableDialog::reload);
    connect(m_header, &QCheckBox::toggled, this, &TableDialog::reload);
}

TableFormat TableDialog::format() const
{
    TableFormat chosen;
    chosen.delimiter = Delimiter(m_delimiter->currentData().toInt());
    chosen.header = m_header->isChecked();
    return chosen;
}

int TableDialog::textColumn() const
{
    return m_textColumn->currentIndex();
}

int TableDialog::nameColumn() const
{
    // The first choice is "none".
    return m_nameColumn->currentIndex() - 1;
}

void TableDialog::reload()
{
    const TableFormat chosen = format();
    TablePreview preview;
    try {
        preview = previewTable(m_path, chosen, kPreviewRows + (chosen.header ? 1 : 0));
    } catch (const TableError& error) {
        preview = TablePreview{};
        preview.rows = {{error.message()}};
        preview.columns = 1;
    }
    const QStringList header =
        chosen.header && !preview.rows.isEmpty() ? preview.rows.first() : QStringList();

    // Names alike pick no column on the command line; here columns go by
    // number, so the note only says which numbers share a name.
    const QString alike = alikeColumnNames(header);
    m_note->setText(alike.isEmpty() ? QString()
                                    : alike + QStringLiteral(": choose these columns by "
                                                             "their numbers below."));
    m_note->setVisible(!alike.isEmpty());

    m_rows->clear();
    m_rows->setColumnCount(preview.columns);
    QStringList captions;
    for (int c = 0; c < preview.columns; ++c) {
        const QString name = c < header.size() ? shownCell(header[c]) : QString();
        captions.append(name.isEmpty() ? QStringLiteral("Column %1").arg(c + 1)
                                       : QStringLiteral("%1: %2").arg(c + 1).arg(name));
    }
    m_rows->setHorizontalHeaderLabels(captions);
    for (qsizetype r = chosen.header ? 1 : 0; r < preview.rows.size(); ++r) {
        QList<QStandardItem*> cells;
        for (int c = 0; c < preview.columns; ++c)
            cells.append(new QStandardItem(
                c < preview.rows[r].size() ? shownCell(preview.rows[r][c]) : QString()));
        m_rows->appendRow(cells);
    }

    const int text = m_textColumn->currentIndex();
    const int name = m_nameColumn->currentIndex();
    m_textColumn->clear();
    m_nameColumn->clear();
    m_nameColumn->addItem(QStringLiteral("none (names from the texts)"));
    m_textColumn->addItems(captions);
    m_nameColumn->addItems(captions);
    m_textColumn->setCurrentIndex(text >= 0 && text < preview.columns ? text : 0);
    m_nameColumn->setCurrentIndex(name > 0 && name <= preview.columns ? name : 0);
    m_buttons->button(QDialogButtonBox::Ok)->setEnabled(preview.columns > 0);
}

} // namespace table
