#pragma once

#include <QString>

// One field of a CSV row (RFC 4180): in double quotes (inner ones doubled) when
// it holds a comma, a quote, a CR or a LF; unless `raw`, with a ' before a first
// character that would start a spreadsheet formula (=, +, -, @, tab or CR).
QString csvField(const QString& value, bool raw);
