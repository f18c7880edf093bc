/*
 * Writes the report as CSV, row by row. open() readies the target and puts the header in, add()
 * appends one item, and close() gives the verdict. A row that cannot be written only sets
 * m_failed, so the caller learns of it from close().
 */
#include "cli/ReportFile.h"

#include "util/CsvField.h"
#include "util/WriteTarget.h"

#include <QDir>
#include <QFileInfo>

#include <cstdio>

namespace cli {

namespace {

constexpr char kHeader[] = "position,text,file,status,reason,margin\r\n";

} // namespace

QString ReportFile::field(const QString& value, bool raw)
{
    return csvField(value, raw);
}

bool ReportFile::open(const QString& path, bool raw, QString* problem)
{
    m_raw = raw;
    m_failed = false;
    bool opened = false;
    if (path == QLatin1String("-")) {
        opened = m_file.open(stdout, QIODevice::WriteOnly);
    } else {
        // The target is checked before a link there is removed, so a refused path is left as it
        // was.
        if (const QString refused = writeTargetProblem(path); !refused.isEmpty()) {
            *problem = refused;
            return false;
        }
        // A link at the name is replaced by the report, never written through.
        if (QFileInfo(path).isSymLink())
            QFile::remove(path);
        m_file.setFileName(path);
        opened = m_file.open(QIODevice::WriteOnly | QIODevice::Truncate);
    }
    if (!opened || m_file.write(kHeader) < 0) {
        *problem = m_file.errorString();
        return false;
    }
    return true;
}

void ReportFile::add(const batch::ItemReport& report)
{
    // A negative margin becomes an empty cell; the row still has six fields.
    const QString row = QString::number(report.position) + u',' + field(report.text, m_raw) + u',' +
                        field(QDir::cleanPath(report.target), m_raw) + u',' +
                        (report.saved() ? QStringLiteral("saved") : QStringLiteral("failed")) +
                        u',' + field(report.reason, m_raw) + u',' +
                        (report.margin < 0 ? QString() : QString::number(report.margin)) +
                        QStringLiteral("\r\n");
    if (m_file.write(row.toUtf8()) < 0)
        m_failed = true;
}

bool ReportFile::close(QString* problem)
{
    if (!m_file.isOpen())
        return true;
    // Rows may still sit in QFile's buffer, so a full disk can first show up at this flush.
    const bool written = !m_failed && m_file.flush() && m_file.error() == QFileDevice::NoError;
    if (!written)
        *problem = m_file.errorString();
    // errorString() is taken before this because closing can reset it.
    m_file.close();
    return written;
}

} // namespace cli
