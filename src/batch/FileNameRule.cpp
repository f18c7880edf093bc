/*
 * Turns item texts into file names and keeps different texts from sharing one path. fileNameFor
 * drops unwanted characters, and targetFor then looks for a path that is unclaimed or already
 * belongs to the same text. targetFor reserves nothing, so claim must record a path before the
 * next different text asks for one.
 */
#include "batch/FileNameRule.h"

#include <QDir>

#include <algorithm>

namespace batch {

namespace {

bool isRemoved(char16_t c)
{
    if (c < 0x20 || c == 0x7F)
        return true;
    for (const char16_t removed : kRemovedFromFileName) {
        if (c == removed && removed != u'\0')
            return true;
    }
    return false;
}

} // namespace

QString fileNameFor(const QString& itemText, qsizetype position)
{
    // One pass, and no copy at all for a text that keeps every character.
    QString name;
    const qsizetype first = std::find_if(itemText.cbegin(), itemText.cend(),
                                         [](QChar c) { return isRemoved(c.unicode()); }) -
                            itemText.cbegin();
    if (first == itemText.size()) {
        name = itemText;
    } else {
        // At least the character at first goes, so the size less one is enough.
        name.reserve(itemText.size() - 1);
        name.append(QStringView(itemText).left(first));
        for (qsizetype i = first + 1; i < itemText.size(); ++i) {
            if (!isRemoved(itemText[i].unicode()))
                name.append(itemText[i]);
        }
    }
    // Reached by an empty text and by one that lost every character; position 7 gives "QRCode7".
    if (name.isEmpty())
        name = QStringLiteral("QRCode") + QString::number(position);
    return name;
}

QString targetPathFor(const QString& folder, const QString& fileName, const QString& extension)
{
    return folder + u'/' + fileName + extension;
}

QString RunFileNames::targetFor(const QString& folder, const QString& fileName,
                                const QString& itemText, const QString& extension) const
{
    QString target = targetPathFor(folder, fileName, extension);
    // If another text owns "a.jpg", "a (2).jpg" is tried next. The number is filled in before
    // joining, so a "%1" in the file name stays as it is.
    for (qsizetype n = 2;; ++n) {
        const auto owner = m_textOfPath.constFind(QDir::cleanPath(target));
        if (owner == m_textOfPath.constEnd() || *owner == itemText)
            return target;
        target = targetPathFor(folder, fileName + QStringLiteral(" (%1)").arg(n), extension);
    }
}

void RunFileNames::claim(const QString& targetPath, const QString& itemText)
{
    m_textOfPath.insert(QDir::cleanPath(targetPath), itemText);
}

} // namespace batch
