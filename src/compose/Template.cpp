/*
 * Turns a text with places in braces into a list of parts and fills it from table rows. Parsing
 * settles each place once, as a column index or as the row number, so expanding a row is a plain
 * walk over the parts that needs neither the header nor the original text. Mistakes in a template
 * therefore surface while it is parsed, as a thrown TableError, before a row is read.
 * Percent-encoding is shared with the product link.
 */
#include "compose/Template.h"

#include "table/TableFile.h"

#include <utility>

namespace compose {

namespace {

using table::TableError;

// The column a place names: a header name exactly, then ignoring case and
// spaces around it, then a number; -1 with the reason.
int findColumn(const QString& name, const ColumnNames& columns, QString* problem)
{
    // A name the header holds twice skips both shortcuts and goes to resolveColumn. The looser
    // comparison is used only when there is no exact match, and then only if it finds a single
    // column.
    const QStringList& header = columns.header;
    if (header.count(name) == 1)
        return int(header.indexOf(name));
    if (!header.contains(name)) {
        const QList<int> alike = table::columnsNamed(header, name);
        if (alike.size() == 1)
            return alike.first();
    }
    return table::resolveColumn(name, header, problem, columns.firstRowGuessed);
}

// A problem as resolveColumn words it, made part of a sentence.
QString asClause(QString problem)
{
    // The reason follows "{...}: " in a longer message, so "No such column." becomes "no such
    // column".
    if (problem.endsWith(u'.'))
        problem.chop(1);
    if (!problem.isEmpty())
        problem[0] = problem[0].toLower();
    return problem;
}

} // namespace

Template Template::parse(const QString& text, const ColumnNames& columns, const QString& what)
{
    Template result;
    QString literal;
    // Throws, so the code after a call to it does not run. Positions are counted from 0 inside the
    // parser and from 1 in the message.
    const auto refuse = [&](qsizetype at, const QString& why) {
        throw TableError(QStringLiteral("%1, character %2: %3").arg(what).arg(at + 1).arg(why));
    };
    // Emptying the literal as it is stored lets the next one start fresh. Two places side by side
    // leave no empty part between them.
    const auto flush = [&] {
        if (!literal.isEmpty())
            result.m_parts.append(Part{Kind::Literal, std::exchange(literal, QString()), -1});
    };
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        // A brace that closes a place does not arrive here, because the loop jumps past it; one
        // met here is either doubled or stray. "{{{A}}}" reads as a brace, the cell of A and a
        // brace.
        if (c == u'}') {
            if (i + 1 < text.size() && text[i + 1] == u'}') {
                literal += u'}';
                ++i;
                continue;
            }
            refuse(i, QStringLiteral("a \"}\" closes no brace; write }} for a brace in the text"));
        }
        if (c != u'{') {
            literal += c;
            continue;
        }
        if (i + 1 < text.size() && text[i + 1] == u'{') {
            literal += u'{';
            ++i;
            continue;
        }
        // A place ends at the first closing brace and may not contain an opening one, so a column
        // with a brace in its name has to be given by number.
        const qsizetype close = text.indexOf(u'}', i + 1);
        const qsizetype nextOpen = text.indexOf(u'{', i + 1);
        if (close < 0 || (nextOpen >= 0 && nextOpen < close))
            refuse(i, QStringLiteral("the brace is not closed; write {{ for a brace in the text"));
        const QString inside = text.mid(i + 1, close - i - 1);
        // Splitting at the last bar lets a column name contain one: "{A|B|url}" is the column
        // "A|B", encoded. "{A|B}" is refused, since B is taken for a filter.
        const qsizetype bar = inside.lastIndexOf(u'|');
        const QString name = bar < 0 ? inside : inside.left(bar);
        Kind kind = Kind::Cell;
        if (bar >= 0) {
            const QString filter = inside.mid(bar + 1).trimmed();
            if (filter != QLatin1String("url"))
                refuse(i + 1 + bar + 1, QStringLiteral("there is no filter \"%1\"; the only "
                                                       "filter is url")
                                            .arg(filter));
            kind = Kind::UrlCell;
        }
        QString problem;
        int column = -1;
        // A column of that name, also when its case or outer spaces differ, takes precedence over
        // the row number.
        const bool rowNamed = !table::columnsNamed(columns.header, name).isEmpty();
        if (name.trimmed() == QLatin1String("row") && !rowNamed) {
            kind = Kind::Row;
        } else {
            column = findColumn(name, columns, &problem);
            if (column < 0)
                refuse(i, QStringLiteral("{%1}: %2").arg(inside, asClause(problem)));
        }
        // The text collected so far must be stored before the place, because expand writes the
        // parts in list order.
        flush();
        result.m_parts.append(Part{kind, QString(), column});
        i = close;
    }
    flush();
    return result;
}

// The index is taken as it is and must not be negative, since expand checks only the upper end.
Template Template::cell(int column)
{
    Template result;
    result.m_parts.append(Part{Kind::Cell, QString(), column});
    return result;
}

QString Template::expand(const QStringList& cells, qsizetype row) const
{
    QString text;
    for (const Part& part : m_parts) {
        switch (part.kind) {
        case Kind::Literal:
            text += part.literal;
            break;
        case Kind::Cell:
            // A row may have fewer cells than the header has names; a missing cell adds nothing.
            if (part.column < cells.size())
                text += cells[part.column];
            break;
        case Kind::UrlCell:
            if (part.column < cells.size())
                text += percentEncoded(cells[part.column]);
            break;
        case Kind::Row:
            text += QString::number(row);
            break;
        }
    }
    return text;
}

QList<int> Template::columns() const
{
    // Literal and row parts carry -1 and are passed over. The order is that of first use, not of
    // the table: "{B}{A}{B}" on columns A and B gives 1, 0.
    QList<int> used;
    for (const Part& part : m_parts)
        if (part.column >= 0 && !used.contains(part.column))
            used.append(part.column);
    return used;
}

QString percentEncoded(const QString& text)
{
    // The encoded bytes are plain ASCII, so reading them as Latin-1 loses nothing; "é" becomes
    // "%C3%A9".
    return QString::fromLatin1(text.toUtf8().toPercentEncoding());
}

QString commandLineTemplate(const QString& text)
{
    QString result;
    result.reserve(text.size());
    // Each pair is consumed in one pass from the left, so a doubled backslash followed by n yields
    // a backslash and an n. Replacing the two pairs one after the other could turn that into a
    // line break.
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == u'\\' && i + 1 < text.size() && text[i + 1] == u'n') {
            result += u'\n';
            ++i;
        } else if (text[i] == u'\\' && i + 1 < text.size() && text[i + 1] == u'\\') {
            result += u'\\';
            ++i;
        } else {
            result += text[i];
        }
    }
    return result;
}

} // namespace compose
