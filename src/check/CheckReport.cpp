/*
 * Writes a check's rows as UTF-8 CSV, passing the free-text columns through csvField.
 */
#include "check/CheckReport.h"

#include "util/CsvField.h"

namespace check {

QByteArray checkReportCsv(const CheckResult& result, bool raw)
{
    QString csv = QStringLiteral("status,item,text,where,detail,margin\r\n");
    for (const CheckRow& row : result.rows) {
        // An item of 0 or less leaves its cell empty, as items count from 1. A margin of 0 is a
        // real value and is written; only a negative one leaves the cell empty.
        csv += statusWord(row.status) + u',' +
               (row.item > 0 ? QString::number(row.item) : QString()) + u',' +
               csvField(row.text, raw) + u',' + csvField(row.where, raw) + u',' +
               csvField(row.detail, raw) + u',' +
               (row.margin >= 0 ? QString::number(row.margin) : QString()) +
               QStringLiteral("\r\n");
    }
    return csv.toUtf8();
}

} // namespace check
