/*
 * Builds a CSV cell in two steps, formula guard before quoting, so the added apostrophe lands
 * inside the quotes: =1,2 becomes "'=1,2".
 */
#include "util/CsvField.h"

namespace {

bool startsFormula(const QString& value)
{
    static const QString starts = QStringLiteral("=+-@\t\r");
    return !value.isEmpty() && starts.contains(value.front());
}

} // namespace

QString csvField(const QString& value, bool raw)
{
    QString cell = !raw && startsFormula(value) ? u'\'' + value : value;
    if (!cell.contains(u',') && !cell.contains(u'"') && !cell.contains(u'\r') &&
        !cell.contains(u'\n'))
        return cell;
    // Inner quotes are doubled before the outer pair goes on, which must stay single.
    cell.replace(u'"', QStringLiteral("\"\""));
    return u'"' + cell + u'"';
}
