#include "cli/ReportFile.h"

#include <QDir>

namespace cli {

namespace {

constexpr char kHeader[] = "position,text,file,status,reason\r\n";

} // namespace

QString ReportFile::field(const QString& value)
{
    if (!value.contains(u',') && !value.contains(u'"') && !value.contains(u'\r') &&
        !value.contains(u'\n'))
        return value;
    QString quoted = value;
    quoted.replace(u'"', QStringLiteral("\"\""));
    return u'"' + quoted + u'"';
}

bool ReportFile::open(const QString& path, QString* problem)
{
    m_file.setFileName(path);
    if (!m_file.open(QIODevice::WriteOnly | QIODevice::Truncate) || m_file.write(kHeader) < 0) {
        *problem = m_file.errorString();
        return false;
    }
    return true;
}

void ReportFile::add(const batch::ItemReport& report)
{
    const QString row = QString::number(report.position) + u',' + field(report.text) + u',' +
                        field(QDir::cleanPath(report.target)) + u',' +
                        (report.saved() ? QStringLiteral("saved") : QStringLiteral("failed")) +
                        u',' + field(report.reason) + QStringLiteral("\r\n");
    m_file.write(row.toUtf8());
}

bool ReportFile::close(QString* problem)
{
    if (!m_file.isOpen())
        return true;
    const bool written = m_file.flush() && m_file.error() == QFileDevice::NoError;
    if (!written)
        *problem = m_file.errorString();
    m_file.close();
    return written;
}

} // namespace cli
