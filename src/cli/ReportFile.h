#pragma once

#include "pipeline/HeadlessRun.h"

#include <QFile>
#include <QString>

namespace cli {

// The --report file: a header row, then one CSV row (RFC 4180) per item as it
// finishes: position, text, file written, status ("saved" or "failed"), reason,
// margin (the hardest print-damage level the image read at; empty when not read).
class ReportFile
{
public:
    // Creates or empties the file ("-": standard output) and writes the
    // header; false with the reason in `problem` when it cannot. Unless `raw`,
    // a cell a spreadsheet would take for a formula is written with a leading '.
    bool open(const QString& path, bool raw, QString* problem);
    bool isOpen() const { return m_file.isOpen(); }
    void add(const batch::ItemReport& report);
    // Writes what is buffered; false with the reason when the file could not be written.
    bool close(QString* problem);

    // One field as CSV: in double quotes (inner ones doubled) when it holds a
    // comma, a quote, a CR or a LF; unless `raw`, with a ' before a first
    // character that starts a formula (=, +, -, @, tab or CR).
    static QString field(const QString& value, bool raw);

private:
    QFile m_file;
    bool m_raw = false;
    bool m_failed = false; // a row could not be written
};

} // namespace cli
