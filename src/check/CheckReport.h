#pragma once

#include "check/CodeCheck.h"

#include <QString>

namespace check {

// The check's report as CSV (RFC 4180, CR LF line ends): a header row, then
// one row per item and per finding no item owns: status, item, text, where,
// detail, margin (CheckRow::margin; empty when none). Unless `raw`, a cell a spreadsheet would take for a formula gets a
// leading '.
QByteArray checkReportCsv(const CheckResult& result, bool raw);

} // namespace check
