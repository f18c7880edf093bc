#pragma once

#include "batch/HeadlessRun.h"

#include <QFile>
#include <QString>

namespace cli {

// The --report file: a header row, then one CSV row (RFC 4180) per item as it
// finishes: position, text, file written, status ("saved" or "failed"), reason.
class ReportFile
{
public:
    // Creates or empties the file and writes the header; false with the
    // system's reason in `problem` when it cannot.
    bool open(const QString& path, QString* problem);
    bool isOpen() const { return m_file.isOpen(); }
    void add(const batch::ItemReport& report);
    // Writes what is buffered; false with the reason when the file could not be written.
    bool close(QString* problem);

    // One field as CSV: in double quotes (inner ones doubled) when it holds a
    // comma, a quote, a CR or a LF.
    static QString field(const QString& value);

private:
    QFile m_file;
};

} // namespace cli
