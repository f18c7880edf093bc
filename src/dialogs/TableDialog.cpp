/*
 * Lets the user say how a table file is split and where its texts and file names come from, and
 * shows what those choices give for the file's first rows. The constructor detects the format,
 * makes the controls and calls reload(), which reads the preview rows again in the chosen format
 * and refills the column lists. reload() keeps those rows in m_previewRows, from which
 * showComposed() makes sample items and sets the OK button. Edits to templates and fields reach
 * showComposed() through a short timer, while a new delimiter or header choice goes to reload().
 * Combo box positions double as enum values and list indexes, so the order in which entries are
 * added matters.
 */
#include "dialogs/TableDialog.h"

#include "compose/ComposedTable.h"
#include "compose/Content.h"
#include "util/DisplayText.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QFormLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QStackedWidget>
#include <QStandardItemModel>
#include <QTableView>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace table {

namespace {

// The order of the entries in the Delimiter box. Comma comes first, so it stays selected if
// detection reports none of these.
constexpr Delimiter kDelimiters[] = {Delimiter::Comma, Delimiter::Semicolon, Delimiter::Tab};

// Comma leaves the switch for the last return, so a value outside the three cases still gets a
// name.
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
    // The pair goes first, so a Windows line end becomes one space: "a\r\nb" gives "a b", where
    // replacing the single characters first would give two spaces.
    cell.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
    cell.replace(u'\n', u' ');
    cell.replace(u'\r', u' ');
    return shortenedForDisplay(cell);
}

// The choices of "Text from" and "File name from", in their boxes' order.
enum TextFrom { FromColumn, FromTemplate, FromContent };
enum NameFrom { NoName, NameColumn, NameTemplate };

// The place of a column in a template: its name where the name can stand
// there alone, else its number.
QString columnPlace(const QStringList& header, int column)
{
    // value() gives an empty string for a column past the end of the header, or when there is no
    // header, and the column then goes by its number.
    const QString name = header.value(column).trimmed();
    // Braces and the bar have a meaning of their own in a template, as in {Source|url}, and a
    // shared name would not pick one column. With the header Tag, Size, Size, column 0 becomes
    // {Tag}, while column 1 becomes {2}, counted from 1.
    const bool byName = !name.isEmpty() && !name.contains(u'{') && !name.contains(u'}') &&
                        !name.contains(u'|') && columnsNamed(header, name).size() == 1;
    return u'{' + (byName ? name : QString::number(column + 1)) + u'}';
}

} // namespace

TableDialog::TableDialog(const QString& path, QWidget* parent) : QDialog(parent), m_path(path)
{
    setObjectName(QStringLiteral("TableDialog"));
    setWindowTitle(QStringLiteral("Load Table"));
    // With no format given, the preview also reports the detected delimiter and header, which set
    // the controls below. A TableError is not caught here, unlike in reload(): it leaves the
    // constructor, and openTable() shows it as a warning without opening the dialog.
    const TablePreview first = previewTable(path, std::nullopt, kPreviewRows);

    auto* layout = new QVBoxLayout(this);
    auto* file = new QLabel(QFileInfo(path).fileName(), this);
    // File names and table contents are shown as they are; without this, a label could take a name
    // with tags in it for rich text.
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
    m_textFrom = new QComboBox(this);
    m_textFrom->setObjectName(QStringLiteral("textFromBox"));
    m_textFrom->addItems({QStringLiteral("Column"), QStringLiteral("Template"),
                          QStringLiteral("Content")});
    columns->addRow(QStringLiteral("Text from:"), m_textFrom);
    m_textColumn = new QComboBox(this);
    m_textColumn->setObjectName(QStringLiteral("textColumnBox"));
    columns->addRow(QStringLiteral("Text column:"), m_textColumn);
    m_textTemplate = new QPlainTextEdit(this);
    m_textTemplate->setObjectName(QStringLiteral("textTemplateEdit"));
    m_textTemplate->setPlaceholderText(
        QStringLiteral("https://example.com/t/{Tag}?utm_source={Source|url}"));
    m_textTemplate->setFixedHeight(m_textTemplate->fontMetrics().lineSpacing() * 3 + 12);
    columns->addRow(QStringLiteral("Text template:"), m_textTemplate);
    m_kind = new QComboBox(this);
    m_kind->setObjectName(QStringLiteral("contentKindBox"));
    m_forms = new QStackedWidget(this);
    // The kind box, the stacked pages and m_fields are filled in the same order, that of
    // contentKinds(). One index therefore serves for all of them, here and in choice(), so an
    // entry added to just one of them would pair a kind with the wrong fields.
    for (const compose::ContentKind& kind : compose::contentKinds()) {
        m_kind->addItem(kind.title, kind.word);
        auto* page = new QWidget(m_forms);
        auto* form = new QFormLayout(page);
        form->setContentsMargins(0, 0, 0, 0);
        QList<QComboBox*> fields;
        for (const compose::ContentField& field : kind.fields) {
            auto* box = new QComboBox(page);
            box->setObjectName(QStringLiteral("field_%1_%2").arg(kind.word, field.name));
            box->setEditable(true);
            box->setToolTip(field.help);
            box->lineEdit()->setPlaceholderText(field.help);
            form->addRow(field.name + u':', box);
            fields.append(box);
        }
        m_forms->addWidget(page);
        m_fields.append(fields);
    }
    columns->addRow(QStringLiteral("Content:"), m_kind);
    columns->addRow(QString(), m_forms);
    m_nameFrom = new QComboBox(this);
    m_nameFrom->setObjectName(QStringLiteral("nameFromBox"));
    m_nameFrom->addItems({QStringLiteral("None (names from the texts)"), QStringLiteral("Column"),
                          QStringLiteral("Template")});
    columns->addRow(QStringLiteral("File name from:"), m_nameFrom);
    m_nameColumn = new QComboBox(this);
    m_nameColumn->setObjectName(QStringLiteral("nameColumnBox"));
    columns->addRow(QStringLiteral("File name column:"), m_nameColumn);
    m_nameTemplate = new QLineEdit(this);
    m_nameTemplate->setObjectName(QStringLiteral("nameTemplateEdit"));
    m_nameTemplate->setPlaceholderText(QStringLiteral("{Tag}-{row}"));
    columns->addRow(QStringLiteral("File name template:"), m_nameTemplate);
    layout->addLayout(columns);

    m_composeProblem = new QLabel(this);
    m_composeProblem->setObjectName(QStringLiteral("composeProblem"));
    m_composeProblem->setTextFormat(Qt::PlainText);
    m_composeProblem->setWordWrap(true);
    layout->addWidget(m_composeProblem);
    m_composedView = new QTreeWidget(this);
    m_composedView->setObjectName(QStringLiteral("composedView"));
    m_composedView->setHeaderLabels(
        {QStringLiteral("Row"), QStringLiteral("Text"), QStringLiteral("File name")});
    m_composedView->setRootIsDecorated(false);
    m_composedView->setMinimumHeight(120);
    layout->addWidget(m_composedView);
    // The items are made again a moment after the last change, from the
    // preview's rows only, so typing never waits on the table.
    m_composeLater = new QTimer(this);
    m_composeLater->setSingleShot(true);
    m_composeLater->setInterval(150);
    connect(m_composeLater, &QTimer::timeout, this, &TableDialog::showComposed);

    // Shows the input rows that belong to the two "from" choices; setRowVisible() hides a row's
    // label together with its field. The indexes compared are positions in the boxes, so the
    // TextFrom and NameFrom enums must keep the order of the entries added above.
    const auto showRows = [this, columns] {
        const int text = m_textFrom->currentIndex();
        columns->setRowVisible(m_textColumn, text == FromColumn);
        columns->setRowVisible(m_textTemplate, text == FromTemplate);
        columns->setRowVisible(m_kind, text == FromContent);
        columns->setRowVisible(m_forms, text == FromContent);
        const int name = m_nameFrom->currentIndex();
        columns->setRowVisible(m_nameColumn, name == NameColumn);
        columns->setRowVisible(m_nameTemplate, name == NameTemplate);
        m_composedView->setVisible(composed());
        m_composeLater->start();
    };
    connect(m_textFrom, &QComboBox::currentIndexChanged, this, showRows);
    connect(m_nameFrom, &QComboBox::currentIndexChanged, this, showRows);
    connect(m_kind, &QComboBox::currentIndexChanged, this, [this](int index) {
        m_forms->setCurrentIndex(index);
        m_composeLater->start();
    });
    // A name column chosen is "File name from: Column", and "none" is None.
    connect(m_nameColumn, &QComboBox::currentIndexChanged, this, [this](int index) {
        // This handler and the next keep the two name boxes in step, and each changes the other
        // box only when they disagree, so they do not call each other endlessly. Setting column 2
        // while the source is None switches the source to Column; the other handler then finds a
        // column already chosen and leaves it. A Template source is left alone by both tests.
        if (index > 0 && m_nameFrom->currentIndex() == NoName)
            m_nameFrom->setCurrentIndex(NameColumn);
        else if (index == 0 && m_nameFrom->currentIndex() == NameColumn)
            m_nameFrom->setCurrentIndex(NoName);
        m_composeLater->start();
    });
    connect(m_nameFrom, &QComboBox::currentIndexChanged, this, [this](int index) {
        // Going back to None also clears the column, because choice() and nameColumn() look at the
        // column box and would otherwise still report a column. Choosing Column with none picked
        // takes the first one, provided the list holds more than its "none" entry.
        if (index == NoName)
            m_nameColumn->setCurrentIndex(0);
        else if (index == NameColumn && m_nameColumn->currentIndex() == 0 &&
                 m_nameColumn->count() > 1)
            m_nameColumn->setCurrentIndex(1);
    });
    // start() on a running timer begins its interval again, so a burst of changes leads to one
    // refresh, 150 ms after the last of them.
    connect(m_textTemplate, &QPlainTextEdit::textChanged, m_composeLater,
            qOverload<>(&QTimer::start));
    connect(m_nameTemplate, &QLineEdit::textChanged, m_composeLater, qOverload<>(&QTimer::start));
    connect(m_textColumn, &QComboBox::currentIndexChanged, m_composeLater,
            qOverload<>(&QTimer::start));
    for (const QList<QComboBox*>& fields : std::as_const(m_fields))
        for (QComboBox* box : fields)
            connect(box, &QComboBox::currentTextChanged, m_composeLater,
                    qOverload<>(&QTimer::start));

    m_buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    layout->addWidget(m_buttons);
    connect(m_buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(m_buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    // reload() must come first, since it fills the column lists and m_previewRows that the other
    // two calls work with. showRows() starts the timer, and showComposed() stops it again and does
    // the work at once, so the dialog opens with its items and OK button already up to date.
    reload();
    showRows();
    showComposed();
    connect(m_delimiter, &QComboBox::currentIndexChanged, this, &TableDialog::reload);
    connect(m_header, &QCheckBox::toggled, this, &TableDialog::reload);
}

// Decides which way the table is loaded: when false, openTable() reads the chosen columns
// directly, and when true it goes through a Composer. A file name template is enough to make it
// true, even if the text is a plain column.
bool TableDialog::composed() const
{
    return m_textFrom->currentIndex() != FromColumn || m_nameFrom->currentIndex() == NameTemplate;
}

// Gathers the controls into the form a Composer takes, for both the preview and the final load.
// Only the inputs of the selected source are copied, so a template typed earlier and then hidden
// has no effect; the text column is set in every case.
compose::ComposeChoice TableDialog::choice() const
{
    compose::ComposeChoice choice;
    choice.textColumn = textColumn();
    switch (m_textFrom->currentIndex()) {
    case FromTemplate:
        choice.text = compose::ComposeChoice::Text::Template;
        choice.textTemplate = m_textTemplate->toPlainText();
        break;
    case FromContent: {
        choice.text = compose::ComposeChoice::Text::Content;
        const int kind = m_kind->currentIndex();
        choice.kind = m_kind->currentData().toString();
        const compose::ContentKind& info = compose::contentKinds()[std::size_t(kind)];
        for (qsizetype i = 0; i < m_fields[kind].size(); ++i) {
            const QString text = m_fields[kind][i]->currentText();
            // Fields left empty are omitted from the list rather than passed on as empty values.
            if (!text.isEmpty())
                choice.fields.append({info.fields[std::size_t(i)].name, text});
        }
        break;
    }
    default:
        break;
    }
    if (m_nameFrom->currentIndex() == NameTemplate) {
        choice.name = compose::ComposeChoice::Name::Template;
        choice.nameTemplate = m_nameTemplate->text();
    } else if (nameColumn() >= 0) {
        // Reached for None as well as Column; None gives -1 here, since the handlers in the
        // constructor keep the column box at "none" for it, and the name choice then keeps its
        // default.
        choice.name = compose::ComposeChoice::Name::Column;
        choice.nameColumn = nameColumn();
    }
    return choice;
}

compose::ColumnNames TableDialog::columnNames() const
{
    compose::ColumnNames names;
    // m_previewRows still includes the header as its first row. It is empty when the file could
    // not be read in this format, and the names then stay empty too.
    if (format().header && !m_previewRows.isEmpty())
        names.header = m_previewRows.first();
    return names;
}

void TableDialog::showComposed()
{
    // Drops a refresh that is still waiting, as this call already covers it.
    m_composeLater->stop();
    m_composedView->clear();
    QString problem;
    if (composed()) {
        try {
            const compose::Composer composer(choice(), columnNames());
            for (const compose::PreviewItem& item :
                 compose::composePreview(m_previewRows, format().header, composer)) {
                auto* row = new QTreeWidgetItem(m_composedView);
                row->setText(0, QString::number(item.row));
                // A problem with a single row is shown in that row and leaves OK enabled; a
                // TableError from the choice as a whole goes to the label below and disables it.
                row->setText(1, item.problem.isEmpty() ? shownCell(item.text)
                                                       : QStringLiteral("✗ ") + item.problem);
                row->setText(2, shownCell(item.name));
            }
        } catch (const TableError& error) {
            problem = error.message();
        }
    }
    m_composeProblem->setText(problem);
    m_composeProblem->setVisible(!problem.isEmpty());
    // The final decision on OK: it needs readable rows and no overall problem. When nothing is
    // composed, problem stays empty and the rows alone decide.
    m_buttons->button(QDialogButtonBox::Ok)
        ->setEnabled(!m_previewRows.isEmpty() && problem.isEmpty());
}

TableFormat TableDialog::format() const
{
    TableFormat chosen;
    chosen.delimiter = Delimiter(m_delimiter->currentData().toInt());
    chosen.header = m_header->isChecked();
    return chosen;
}

// Counted from 0, and -1 while the list is empty.
int TableDialog::textColumn() const
{
    return m_textColumn->currentIndex();
}

// Counted from 0, negative for no name column: entry 3 of the box is column 2, and entry 0 gives
// -1.
int TableDialog::nameColumn() const
{
    // The first choice is "none".
    return m_nameColumn->currentIndex() - 1;
}

// Reads the first rows again in the chosen format and rebuilds what depends on the columns: the
// preview, both column lists and the entries of the content fields. Choices and typed text are
// carried over where they still fit.
void TableDialog::reload()
{
    const TableFormat chosen = format();
    TablePreview preview;
    bool readable = true;
    try {
        // The header takes up one row, so one more is read to show the same number of data rows
        // either way.
        preview = previewTable(m_path, chosen, kPreviewRows + (chosen.header ? 1 : 0));
    } catch (const TableError& error) {
        readable = false;
        // A failed read is shown in place of the table, as a single column holding the message:
        // its caption if a header is chosen, otherwise its only cell. m_previewRows stays empty in
        // that case, which is how showComposed() knows to disable OK.
        preview = TablePreview{};
        preview.rows = {{error.message()}};
        preview.columns = 1;
    }
    const QStringList header =
        chosen.header && !preview.rows.isEmpty() ? preview.rows.first() : QStringList();
    m_previewRows = readable ? preview.rows : QList<QStringList>();

    // Names alike pick no column on the command line; here columns go by
    // number, so the note only says which numbers share a name.
    const QString alike = alikeColumnNames(header);
    m_note->setText(alike.isEmpty() ? QString()
                                    : alike + QStringLiteral(": choose these columns by "
                                                             "their numbers below."));
    m_note->setVisible(!alike.isEmpty());

    // clear() also removes the header labels, so the captions have to be set again after it.
    m_rows->clear();
    m_rows->setColumnCount(preview.columns);
    QStringList captions;
    for (int c = 0; c < preview.columns; ++c) {
        const QString name = c < header.size() ? shownCell(header[c]) : QString();
        // The second column reads "2: Tag" if its name is Tag, and "Column 2" if it has none.
        captions.append(name.isEmpty() ? QStringLiteral("Column %1").arg(c + 1)
                                       : QStringLiteral("%1: %2").arg(c + 1).arg(name));
    }
    m_rows->setHorizontalHeaderLabels(captions);
    // Skips the header row, already used for the captions. Rows shorter than the widest one are
    // filled up with empty cells.
    for (qsizetype r = chosen.header ? 1 : 0; r < preview.rows.size(); ++r) {
        QList<QStandardItem*> cells;
        for (int c = 0; c < preview.columns; ++c)
            cells.append(new QStandardItem(
                c < preview.rows[r].size() ? shownCell(preview.rows[r][c]) : QString()));
        m_rows->appendRow(cells);
    }

    // Taken before the lists are cleared, because clearing resets both indexes to -1.
    const int text = m_textColumn->currentIndex();
    const int name = m_nameColumn->currentIndex();
    m_textColumn->clear();
    m_nameColumn->clear();
    // Adding the first entry selects it, and the constructor's handler then turns a "File name
    // from" of Column into None. Restoring the index below turns it back, so the source ends up as
    // None only if the chosen column no longer exists.
    m_nameColumn->addItem(QStringLiteral("none (names from the texts)"));
    m_textColumn->addItems(captions);
    m_nameColumn->addItems(captions);
    // The two limits differ by one because the name list starts with "none": with 4 columns, valid
    // entries are 0 to 3 for the text and 1 to 4 for the name. Anything else falls back to the
    // first entry.
    m_textColumn->setCurrentIndex(text >= 0 && text < preview.columns ? text : 0);
    m_nameColumn->setCurrentIndex(name > 0 && name <= preview.columns ? name : 0);
    // Provisional, since showComposed() sets the button again at the end. The column that holds an
    // error message passes this test too, and it is the empty m_previewRows that disables OK then.
    m_buttons->button(QDialogButtonBox::Ok)->setEnabled(preview.columns > 0);
    // Each field takes a column (listed) or a template (typed).
    for (const QList<QComboBox*>& fields : std::as_const(m_fields)) {
        for (QComboBox* box : fields) {
            // What was typed is put back after the entries are replaced, even if it names a column
            // the new header lacks. Signals are blocked meanwhile, so rebuilding the fields does
            // not start the timer.
            const QString typed = box->currentText();
            const QSignalBlocker quiet(box);
            box->clear();
            // An empty entry comes first so that a field can be set back to unused.
            box->addItem(QString());
            for (int c = 0; c < preview.columns; ++c)
                box->addItem(columnPlace(header, c));
            box->setCurrentText(typed);
        }
    }
    if (m_composeLater)
        showComposed();
}

} // namespace table
