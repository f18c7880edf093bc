/*
 * Turns item texts into image paths and keeps the paths of one run apart. A file name is made
 * first, then targetFor() tries paths until one is unowned or already belongs to the same text. It
 * records nothing itself, so claim() has to follow before the next item is named.
 */
#include "pipeline/FileNameRule.h"

#include <QCryptographicHash>
#include <QDir>

#include <algorithm>
#include <cstring>

namespace batch {

namespace {

bool isRemoved(char16_t c)
{
    if (c < 0x20 || c == 0x7F)
        return true;
    for (const char16_t removed : kRemovedFromFileName) {
        // The array comes from a string literal and so ends in a NUL, which is no entry of the
        // list.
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
        // At least the character at first goes, so one less is enough. For "a/b" first is 1: "a"
        // is copied whole and the loop starts at "b".
        name.reserve(itemText.size() - 1);
        name.append(QStringView(itemText).left(first));
        for (qsizetype i = first + 1; i < itemText.size(); ++i) {
            if (!isRemoved(itemText[i].unicode()))
                name.append(itemText[i]);
        }
    }
    if (name.isEmpty())
        name = QStringLiteral("QRCode") + QString::number(position);
    return name;
}

QString fileNameFor(const QString& itemText, const QString& itemName, qsizetype position)
{
    return fileNameFor(itemName.isEmpty() ? itemText : itemName, position);
}

QString targetPathFor(const QString& folder, const QString& fileName, const QString& extension)
{
    return folder + u'/' + fileName + extension;
}

quint64 RunFileNames::digestOf(const QString& text)
{
    // SHA-256 cut to 64 bits: no two texts of a list are taken for the same
    // one by chance, and making two that are takes some four billion tries.
    const QByteArray hash = QCryptographicHash::hash(
        QByteArrayView(reinterpret_cast<const char*>(text.constData()), text.size() * 2),
        QCryptographicHash::Sha256);
    quint64 digest = 0;
    std::memcpy(&digest, hash.constData(), sizeof digest);
    return digest;
}

quint64 RunFileNames::pathDigest(const QString& cleanedPath) const
{
    if (m_lastPath.isNull() || cleanedPath != m_lastPath) {
        m_lastPath = cleanedPath;
        m_lastPathDigest = digestOf(cleanedPath);
    }
    return m_lastPathDigest;
}

quint64 RunFileNames::textDigest(const QString& text) const
{
    // A null QString equals an empty one, so without isNull() an empty text would match the unset
    // cache and get digest 0, the value reserve() stores.
    if (m_lastText.isNull() || text != m_lastText) {
        m_lastText = text;
        m_lastTextDigest = digestOf(text);
    }
    return m_lastTextDigest;
}

QString RunFileNames::targetFor(const QString& folder, const QString& fileName,
                                const QString& itemText, const QString& extension) const
{
    QString target = targetPathFor(folder, fileName, extension);
    if (m_textOfPath.isEmpty())
        return target;
    const quint64 text = textDigest(itemText);
    // The plain name is tested first; n numbers the next candidate. Each is built from fileName,
    // so suffixes don't pile up: "a", "a (2)", "a (3)".
    for (qsizetype n = 2;; ++n) {
        const std::optional<quint64> owner = m_textOfPath.find(pathDigest(QDir::cleanPath(target)));
        if (!owner || *owner == text)
            return target;
        target = targetPathFor(folder, fileName + QStringLiteral(" (%1)").arg(n), extension);
    }
}

void RunFileNames::claim(const QString& targetPath, const QString& itemText)
{
    // The path is cleaned as in targetFor(), or later look-ups would miss the entry.
    m_textOfPath.insertOrAssign(pathDigest(QDir::cleanPath(targetPath)), textDigest(itemText));
}

void RunFileNames::reserve(const QString& path)
{
    // No text's digest is zero: every item is kept away from the path.
    m_textOfPath.insertOrAssign(digestOf(QDir::cleanPath(path)), 0);
}

} // namespace batch
