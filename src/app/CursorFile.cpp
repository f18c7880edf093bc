/*
 * Reads a cursor file in two passes: first its header, for the type check and the hotspot, then
 * the whole file through Qt's image reader, which supplies the picture. Failure in either pass
 * throws StatementFailure.
 */
#include "app/CursorFile.h"

#include "util/StatementFailure.h"

#include <QFile>
#include <QImageReader>
#include <QPixmap>
#include <QtEndian>

namespace {

// ICONDIR (6 bytes) followed by the first ICONDIRENTRY (16 bytes). In a cursor
// file the entry's "planes" and "bit count" fields hold the hotspot.
constexpr int kHeaderSize = 6 + 16;
constexpr quint16 kCursorType = 2;

} // namespace

QCursor loadCursorFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw StatementFailure(file.errorString());
    const QByteArray header = file.read(kHeaderSize);
    file.close();
    const auto* bytes = reinterpret_cast<const uchar*>(header.constData());
    // The length test comes first, so the reads after it stay inside the buffer.
    if (header.size() < kHeaderSize || qFromLittleEndian<quint16>(bytes) != 0
        || qFromLittleEndian<quint16>(bytes + 2) != kCursorType
        || qFromLittleEndian<quint16>(bytes + 4) == 0)
        throw StatementFailure(QStringLiteral("Invalid picture"));
    const int hotX = qFromLittleEndian<quint16>(bytes + 6 + 4);
    const int hotY = qFromLittleEndian<quint16>(bytes + 6 + 6);

    QImageReader reader(path, "ico");
    const QImage image = reader.read();
    if (image.isNull())
        throw StatementFailure(QStringLiteral("Invalid picture"));
    // Keeps the hotspot within the picture: 40 in a 32-pixel-wide image becomes 31.
    return QCursor(QPixmap::fromImage(image), qMin(hotX, image.width() - 1),
                   qMin(hotY, image.height() - 1));
}
