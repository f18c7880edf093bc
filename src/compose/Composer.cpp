/*
 * Turns one choice of how items are made into the text and file name of each table row. The
 * constructor settles the choice once: it parses the templates, looks up the content kind and
 * gathers the columns they read, throwing when the choice is bad. compose() then runs per row on
 * that fixed state, either through the kind's builder or through the text template, and returns
 * why a row fails as a sentence. checkFit() sets the size limit that compose() applies, so it has
 * to be called before the rows it should cover.
 */
#include "compose/Composer.h"

#include "table/TableFile.h"

#include "encoder/capacity.h"
#include "encoder/modes.h"
#include "encoder/symbol.h"

#include <QLocale>

#include <algorithm>

namespace compose {

namespace {

using table::TableError;

QString english(qsizetype n)
{
    return QLocale(QLocale::English).toString(n);
}

} // namespace

Composer::Composer(const ComposeChoice& choice, const ColumnNames& columns) : m_choice(choice)
{
    switch (choice.text) {
    case ComposeChoice::Text::Column:
        m_text = Template::cell(choice.textColumn);
        break;
    case ComposeChoice::Text::Template:
        m_text = Template::parse(choice.textTemplate, columns,
                                 choice.commandLine ? QStringLiteral("--text-template")
                                                    : QStringLiteral("the text template"));
        break;
    case ComposeChoice::Text::Content: {
        m_kind = findContentKind(choice.kind);
        if (!m_kind)
            throw TableError(QStringLiteral("there is no content kind \"%1\"; the kinds are %2")
                                 .arg(choice.kind, contentKindWords()));
        // One slot per field of the kind, in the kind's order, because the builder reads its
        // values by position. Fields the user did not name keep an empty template.
        m_fields.resize(qsizetype(m_kind->fields.size()));
        // Tracks the names seen apart from m_fields, so a repeated field is caught even if its
        // first template was empty.
        QList<bool> given(m_fields.size(), false);
        for (const auto& [field, text] : choice.fields) {
            const int index = m_kind->fieldIndex(field);
            if (index < 0)
                throw TableError(
                    QStringLiteral("%1 has no field \"%2\"; its fields are %3")
                        .arg(m_kind->word, field, m_kind->fieldNames().join(QStringLiteral(", "))));
            if (given[index])
                throw TableError(QStringLiteral("the field \"%1\" is given twice").arg(field));
            given[index] = true;
            m_fields[index] = Template::parse(
                text, columns,
                (choice.commandLine ? QStringLiteral("--field %1") : QStringLiteral("the field %1"))
                    .arg(field));
        }
        m_fieldDefaults = m_kind->defaults;
        break;
    }
    }
    if (choice.name == ComposeChoice::Name::Column)
        m_name = Template::cell(choice.nameColumn);
    else if (choice.name == ComposeChoice::Name::Template)
        m_name = Template::parse(choice.nameTemplate, columns,
                                 choice.commandLine ? QStringLiteral("--name-template")
                                                    : QStringLiteral("the file name template"));

    // Columns 4, 1 and 4 read by three templates end as m_columns {1, 4} and m_width 5. Taking the
    // last entry as the highest works only after the sort.
    QList<Template> all = m_fields;
    all.append(m_text);
    all.append(m_name);
    for (const Template& t : std::as_const(all))
        for (const int column : t.columns())
            if (!m_columns.contains(column))
                m_columns.append(column);
    std::sort(m_columns.begin(), m_columns.end());
    m_width = m_columns.isEmpty() ? 0 : m_columns.last() + 1;
}

QString Composer::compose(const QStringList& cells, qsizetype row, QString& text,
                          QString& name) const
{
    // The name is set before the text is checked, so it is filled in even when the row fails.
    name = m_name.expand(cells, row);
    if (m_kind) {
        QStringList values;
        values.reserve(m_fields.size());
        // A default replaces a template that was not given, not a cell that is empty in this row.
        // value(i) yields an empty string past the end of a shorter default list.
        for (qsizetype i = 0; i < m_fields.size(); ++i)
            values.append(m_fields[i].isEmpty() ? m_fieldDefaults.value(i)
                                                : m_fields[i].expand(cells, row));
        Built built = m_kind->build(values);
        if (!built.ok()) {
            text.clear();
            return built.field.isEmpty() ? built.reason
                                         : built.field + QStringLiteral(": ") + built.reason;
        }
        text = std::move(built.text);
    } else {
        text = m_text.expand(cells, row);
    }
    if (text.isEmpty())
        return QStringLiteral("the text is empty");
    // A UTF-16 unit takes at most 3 bytes of UTF-8: a short text needs no count.
    if (m_fit && text.size() * 3 > m_capacity) {
        // The exact check needs the UTF-8 bytes: 1000 units may take from 1000 to 3000 bytes. On
        // failure text keeps the overlong value; only a builder's refusal clears it.
        const QByteArray bytes = text.toUtf8();
        const std::string data = bytes.toStdString();
        if (!encoder::textFits(*m_fit, data)) {
            const encoder::Mode mode = m_fit->mode;
            const bool bytesCount = mode == encoder::Mode::Byte || mode == encoder::Mode::Automatic;
            // A text marked as UTF-8 gives the marker's bits of the symbol.
            const int capacity = encoder::textCapacity(
                mode, m_fit->level, encoder::takesEciHeader(*m_fit, data));
            return QStringLiteral("the text is %1 %2; at level %3 a code holds at most %4 "
                                  "(version 40, %5 mode)")
                .arg(english(bytesCount ? bytes.size() : text.size()),
                     bytesCount ? QStringLiteral("bytes") : QStringLiteral("characters"),
                     QLatin1String(encoder::levelName(m_fit->level)), english(capacity),
                     QLatin1String(encoder::modeInfo(mode).name));
        }
    }
    return QString();
}

QString Composer::levelProblem(encoder::Level level) const
{
    // Plain columns and templates have no minimum level. The comparison relies on Level's values
    // rising with the strength of the correction.
    if (!m_kind || int(level) >= int(m_kind->minimumLevel))
        return QString();
    return QStringLiteral("%1 codes need error correction level %2 or higher; the level is %3")
        .arg(m_kind->word, QLatin1String(encoder::levelName(m_kind->minimumLevel)),
             QLatin1String(encoder::levelName(level)));
}

void Composer::checkFit(const std::optional<encoder::EncodeRequest>& request)
{
    // An empty request switches the check off: compose() looks at m_fit first, so the old
    // m_capacity left behind is not used.
    m_fit = request;
    if (request)
        // The least a text may take, a marked one's: the short-text shortcut is then safe.
        m_capacity = encoder::textCapacity(request->mode, request->level,
                                           request->eci != encoder::Eci::None);
}

} // namespace compose
