#pragma once

#include "encoder/formats.h"

#include <QString>

#include "pipeline/DigestTable.h"

namespace batch {

// The characters taken out of an item text to make its file name, in order.
inline constexpr char16_t kRemovedFromFileName[] = u"/\\:*?\"<>|=#'";

// The item text without the removed characters and without control
// characters (U+0000 to U+001F and DEL: a NUL would cut the name short where
// the system takes it); "QRCode" and the position when nothing is left.
QString fileNameFor(const QString& itemText, qsizetype position);

// The file name of an item: made from the file name it carries (from a
// table) when it has one, else from its text, by the same rule.
QString fileNameFor(const QString& itemText, const QString& itemName, qsizetype position);

// The extension of the default image format (the first of the encoder's formats).
inline const QString kDefaultExtension =
    QString::fromLatin1(encoder::imageFormats().front().extension);

// The image path for a file name in an output folder. The folder text is
// used as typed; one that ends with a separator gives a doubled one.
QString targetPathFor(const QString& folder, const QString& fileName,
                      const QString& extension = kDefaultExtension);

// Keeps one run's images apart. Two different texts whose file names are the
// same would otherwise overwrite each other; the later one gets " (2)",
// " (3)" ... added. The same text again keeps its own name, and files from
// earlier runs are replaced as before. One thread at a time uses an object.
class RunFileNames
{
public:
    // The path under which this item's image is saved.
    QString targetFor(const QString& folder, const QString& fileName, const QString& itemText,
                      const QString& extension = kDefaultExtension) const;
    // Notes that an image for the item text was saved at the path.
    void claim(const QString& targetPath, const QString& itemText);
    // Keeps every image of the run away from the path (the run's own report).
    void reserve(const QString& path);

private:
    // A path and a text are kept as 64-bit digests, about 20 bytes an item in
    // all, so that a run of ten million items holds some 200 MB here. Two
    // paths taken for one cost an item a needless suffix at worst; a text
    // taken for another also needs their paths alike.
    static quint64 digestOf(const QString& text);
    // The digests of the path and text an item was last named by: its claim, right
    // after, takes them from here instead of hashing both again.
    quint64 pathDigest(const QString& cleanedPath) const;
    quint64 textDigest(const QString& text) const;
    DigestTable m_textOfPath; // cleaned target path -> item text
    mutable QString m_lastPath;
    mutable quint64 m_lastPathDigest = 0;
    mutable QString m_lastText;
    mutable quint64 m_lastTextDigest = 0;
};

} // namespace batch
