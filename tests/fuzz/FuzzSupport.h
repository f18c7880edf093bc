// What the fuzz targets share: their start-up, a property check that stops the run, and a
// reader that makes the fuzzer's bytes into choices, numbers and texts.
#pragma once

#include "table/TextFileImport.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

// The read block of the file readers under fuzzing: small, so that inputs of a few hundred
// bytes already cross block ends, which 1 MiB blocks reach only with inputs too slow to run.
constexpr std::ptrdiff_t kFuzzReadBlock = 64;

// The start-up of a target that uses Qt's files and texts (LLVMFuzzerInitialize): the
// application object they need, and the small read block for the file readers.
inline void startFuzzTarget(int* argc, char*** argv)
{
    static QCoreApplication app(*argc, *argv);
    items::setReadBlockSize(kFuzzReadBlock);
}

// The private folder for the files a target writes, in memory (/dev/shm) where there is
// one, so that the many small files cost no disk work. Made at the first call.
inline QTemporaryDir& fuzzFolder()
{
    static QTemporaryDir dir(QFile::exists(QStringLiteral("/dev/shm"))
                                 ? QStringLiteral("/dev/shm/varnholt-fuzz-XXXXXX")
                                 : QString());
    return dir;
}

// Ends the run with a message when a property does not hold, so that libFuzzer keeps the
// input and the replay test fails on it.
#define FUZZ_CHECK(condition, ...)                                                               \
    do {                                                                                         \
        if (!(condition)) {                                                                      \
            std::fprintf(stderr, "%s:%d: property failed: %s\n", __FILE__, __LINE__, #condition); \
            std::fprintf(stderr, __VA_ARGS__);                                                   \
            std::fputc('\n', stderr);                                                            \
            std::abort();                                                                        \
        }                                                                                        \
    } while (false)

// Takes the fuzzer's bytes from the front. Once they are used up every number is 0 and
// every text empty, so any input is a complete case.
class FuzzBytes
{
public:
    FuzzBytes(const std::uint8_t* data, std::size_t size) : m_data(data), m_size(size) {}

    bool empty() const { return m_at == m_size; }
    std::size_t left() const { return m_size - m_at; }

    std::uint8_t byte() { return m_at < m_size ? m_data[m_at++] : 0; }
    // A number from 0 to below, below at least 1.
    unsigned below(unsigned below)
    {
        unsigned value = byte();
        if (below > 256)
            value = value << 8 | byte();
        return value % below;
    }
    bool flag() { return byte() & 1; }

    // The bytes up to the next one equal to stop (which is taken too) or the end.
    QByteArray until(std::uint8_t stop)
    {
        const std::size_t start = m_at;
        while (m_at < m_size && m_data[m_at] != stop)
            ++m_at;
        QByteArray bytes(reinterpret_cast<const char*>(m_data + start), qsizetype(m_at - start));
        if (m_at < m_size)
            ++m_at;
        return bytes;
    }
    // All the bytes not taken yet.
    QByteArray rest()
    {
        QByteArray bytes(reinterpret_cast<const char*>(m_data + m_at), qsizetype(m_size - m_at));
        m_at = m_size;
        return bytes;
    }

    // A text of UTF-16 units up to the next unit equal to stop or the end: any unit, lone
    // surrogates included.
    QString units(char16_t stop)
    {
        QString text;
        while (left() >= 2) {
            const char16_t unit = char16_t(m_data[m_at] | m_data[m_at + 1] << 8);
            m_at += 2;
            if (unit == stop)
                break;
            text.append(QChar(unit));
        }
        if (left() == 1)
            ++m_at;
        return text;
    }

private:
    const std::uint8_t* m_data;
    std::size_t m_size;
    std::size_t m_at = 0;
};
