#pragma once

#include "encoder/logo.h"

#include <QDateTime>
#include <QString>

#include <memory>
#include <mutex>

// The logo a run draws in the centre of every code, read once before the run.
namespace logos {

// A logo file's limits: its size on disk, and its pixels a side (an SVG
// logo's own size).
inline constexpr qint64 kMaxFileBytes = 20 * 1024 * 1024;
inline constexpr int kMaxPixels = 10000;

// The logo's picture, or why there is none.
struct LoadedLogo
{
    std::shared_ptr<const encoder::LogoPicture> picture;
    QString problem; // one sentence naming the file; empty when the picture was read
};

// Reads a PNG, JPEG or SVG file (told by its bytes, not its name) into the
// picture the encoder draws: at most encoder::kMaxLogoPictureSide pixels a
// side, its aspect ratio and transparency kept. Refused, with one message: a
// file that is missing or cannot be read, is larger than kMaxFileBytes, is no
// such image or cannot be decoded, is wider or taller than kMaxPixels, or (an
// SVG) refers to anything outside itself (an href or url() that is not
// "#..." or "data:", an external entity, a style sheet).
LoadedLogo loadLogoFile(const QString& path);

// The logo of a view that is made again and again (the preview): read by
// loadLogoFile once, and again only when another file is asked or the file
// changed (its size or time of change). Safe to use from several threads.
class LogoCache
{
public:
    LoadedLogo load(const QString& path);

private:
    std::mutex m_lock;
    QString m_path;
    qint64 m_size = -1;
    QDateTime m_changed;
    LoadedLogo m_loaded;
};

} // namespace logos
