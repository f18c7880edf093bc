#pragma once

#include "compose/Content.h"
#include "compose/Template.h"

#include "encoder/request.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include <optional>

namespace compose {

// How the items of a table are made, as the user gave it: the text from a
// column, a template or a content kind's fields; the file name from none,
// a column or a template. Columns are 0-based here, resolved already.
struct ComposeChoice
{
    enum class Text { Column, Template, Content };
    Text text = Text::Column;
    int textColumn = 0;
    QString textTemplate;
    QString kind;                          // a content kind's word
    QList<QPair<QString, QString>> fields; // field name, template
    enum class Name { None, Column, Template };
    Name name = Name::None;
    int nameColumn = -1;
    QString nameTemplate;
    // Refusals name the command line's options (--text-template, --field
    // NAME) instead of the dialog's words.
    bool commandLine = false;
};

// The items' texts and names made from a table's rows by one choice, and the
// checks of each row's text before anything is made.
class Composer
{
public:
    // Reads the templates against the table's column names. Throws
    // table::TableError naming the template or field and the place at fault,
    // an unknown kind or field.
    Composer(const ComposeChoice& choice, const ColumnNames& columns);

    // The columns read (0-based), each once.
    const QList<int>& columns() const { return m_columns; }
    // One past the highest column read.
    int width() const { return m_width; }
    // Whether a row whose text cell is empty gives no item, as a text column
    // alone does (otherwise such a row fails: it makes an empty text).
    bool skipsEmptyText() const { return m_choice.text == ComposeChoice::Text::Column; }
    int textColumn() const { return m_choice.textColumn; }

    // The text and name of a row: cells[c] is column c's cell; row is its
    // number in the file. Returns the reason the row fails, empty when it
    // does not ("the text is empty", "password: ...").
    QString compose(const QStringList& cells, qsizetype row, QString& text, QString& name) const;

    // Why no code of this choice may be made at the level, or nothing (an
    // EPC code needs level M or higher).
    QString levelProblem(encoder::Level level) const;

    // Texts longer than capacity bytes fail ("the text is N bytes; ..."),
    // judged for the request's mode and level; without a request, none.
    void checkFit(const std::optional<encoder::EncodeRequest>& request);

private:
    ComposeChoice m_choice;
    const ContentKind* m_kind = nullptr;
    Template m_text;
    QList<Template> m_fields; // per field of the kind; empty template: not given
    QStringList m_fieldDefaults;
    Template m_name;
    QList<int> m_columns;
    int m_width = 0;
    std::optional<encoder::EncodeRequest> m_fit;
    int m_capacity = 0;
};

} // namespace compose
