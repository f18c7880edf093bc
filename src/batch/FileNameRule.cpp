#include "batch/FileNameRule.h"

#include <QDir>

namespace batch {

QString fileNameFor(const QString& itemText, qsizetype position)
{
    QString name = itemText;
    for (const char16_t c : kRemovedFromFileName) {
        if (c != u'\0')
            name.remove(QChar(c));
    }
    if (name.isEmpty())
        name = QStringLiteral("QRCode") + QString::number(position);
    return name;
}

QString targetPathFor(const QString& folder, const QString& fileName)
{
    return folder + u'/' + fileName + QStringLiteral(".jpg");
}

QString RunFileNames::targetFor(const QString& folder, const QString& fileName,
                                const QString& itemText) const
{
    QString target = targetPathFor(folder, fileName);
    for (qsizetype n = 2;; ++n) {
        const auto owner = m_textOfPath.constFind(QDir::cleanPath(target));
        if (owner == m_textOfPath.constEnd() || *owner == itemText)
            return target;
        target = targetPathFor(folder, fileName + QStringLiteral(" (%1)").arg(n));
    }
}

void RunFileNames::claim(const QString& targetPath, const QString& itemText)
{
    m_textOfPath.insert(QDir::cleanPath(targetPath), itemText);
}

} // namespace batch
