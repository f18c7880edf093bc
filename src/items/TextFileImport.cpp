#include "items/TextFileImport.h"

#include "util/ApplicationInfo.h"
#include "app/Form1.h"
#include "report/ProcedureError.h"
#include "util/StatementFailure.h"
#include "items/ItemListModel.h"
#include "platform/Platform.h"
#include "util/FileHelpers.h"

#include <QByteArray>
#include <QFile>
#include <QStringDecoder>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace items {

namespace {

// The most room a long line is given in one step.
constexpr qsizetype kLongLineJump = qsizetype(256) << 20;

QString quoted(const QString& path)
{
    return u'"' + path + u'"';
}

// Closes a descriptor unless it has been handed on.
class DescriptorGuard
{
public:
    explicit DescriptorGuard(int fd) : m_fd(fd) {}
    ~DescriptorGuard()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    DescriptorGuard(const DescriptorGuard&) = delete;
    DescriptorGuard& operator=(const DescriptorGuard&) = delete;
    int release() { return std::exchange(m_fd, -1); }

private:
    int m_fd;
};

// Opens a regular file for reading. Anything else is refused before the first
// read: a folder has no lines, a FIFO without a writer would block the window
// for good, and a device may never end. The open itself does not wait, so a
// FIFO is recognised instead of waited on.
void openRegularFile(QFile& file, const QString& path)
{
    const QByteArray name = QFile::encodeName(path);
    const int fd = ::open(name.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        throw StatementFailure(
            QStringLiteral("Cannot open %1: %2").arg(quoted(path), qt_error_string(errno)));
    DescriptorGuard guard(fd);
    struct stat info = {};
    if (::fstat(fd, &info) != 0)
        throw StatementFailure(
            QStringLiteral("Cannot open %1: %2").arg(quoted(path), qt_error_string(errno)));
    if (S_ISDIR(info.st_mode))
        throw StatementFailure(
            QStringLiteral("Cannot read %1: it is a folder, not a file").arg(quoted(path)));
    if (!S_ISREG(info.st_mode))
        throw StatementFailure(QStringLiteral("Cannot read %1: it is not a regular file "
                                              "(a pipe, socket or device)")
                                   .arg(quoted(path)));
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags == -1 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) == -1)
        throw StatementFailure(
            QStringLiteral("Cannot open %1: %2").arg(quoted(path), qt_error_string(errno)));
    if (!file.open(fd, QIODevice::ReadOnly | QIODevice::Unbuffered, QFileDevice::AutoCloseHandle))
        throw StatementFailure(
            QStringLiteral("Cannot open %1: %2").arg(quoted(path), file.errorString()));
    guard.release();
}

// Position just after the last CR or LF byte in data[from, size), or -1.
qsizetype endOfLastLine(const QByteArray& data, qsizetype from)
{
    for (qsizetype i = data.size(); i > from; --i) {
        const char c = data.at(i - 1);
        if (c == '\r' || c == '\n')
            return i;
    }
    return -1;
}

} // namespace

void splitLines(QString text, QStringList& pieces)
{
    const QChar* const begin = text.constData();
    const qsizetype size = text.size();
    // The first piece is copied out only once a second one turns up; a text
    // of one piece gives up its own storage instead.
    qsizetype firstStart = -1;
    qsizetype firstEnd = -1;
    bool several = false;
    auto piece = [&](qsizetype start, qsizetype end) {
        if (firstStart < 0) {
            firstStart = start;
            firstEnd = end;
            return;
        }
        if (!several) {
            pieces.append(QString(begin + firstStart, firstEnd - firstStart));
            several = true;
        }
        pieces.append(QString(begin + start, end - start));
    };
    qsizetype start = 0;
    for (qsizetype i = 0; i < size; ++i) {
        const QChar c = begin[i];
        if (c != u'\r' && c != u'\n')
            continue;
        if (i != start)
            piece(start, i);
        start = i + 1;
    }
    if (start != size)
        piece(start, size);
    if (firstStart >= 0 && !several) {
        text.truncate(firstEnd);
        text.remove(0, firstStart);
        pieces.append(std::move(text));
    }
}

void AddLinesFromFile(QWidget* owner, ItemListModel& list, const QString& path)
{
    if (!FileExists(path)) {
        platform().showMessage(owner, applicationTitle(), QStringLiteral("File not found"));
        return;
    }
    QFile file;
    openRegularFile(file, path);

    // The system's encoding for text, UTF-8 (Qt takes the locale on Unix to be
    // UTF-8). Invalid bytes become U+FFFD; a byte-order mark stays part of the
    // text like any other character. Only whole lines are decoded at a time:
    // CR and LF bytes never occur inside a multi-byte sequence, so this equals
    // decoding the whole file at once.
    QStringDecoder decoder(QStringConverter::Utf8, QStringConverter::Flag::ConvertInitialBom |
                                                       QStringConverter::Flag::Stateless);
    auto appendLines = [&list](QString text) {
        QStringList pieces;
        splitLines(std::move(text), pieces);
        list.append(std::move(pieces));
    };

    // buffer holds the unfinished last line of what was read so far, then the
    // next block. Everything up to the last line end goes to the list at once.
    QByteArray buffer;
    buffer.reserve(2 * kReadBlockSize);
    for (;;) {
        const qsizetype kept = buffer.size();
        if (buffer.capacity() < kept + kReadBlockSize) {
            // A line longer than a block: make room for the rest of the file at
            // once instead of growing and copying step by step; for a very
            // large rest, at least double the room.
            const qint64 unread = std::max<qint64>(0, file.size() - file.pos());
            buffer.reserve(kept +
                           std::max({kReadBlockSize, kept, std::min(unread + 1, kLongLineJump)}));
        }
        buffer.resize(kept + kReadBlockSize);
        const qint64 got = file.read(buffer.data() + kept, kReadBlockSize);
        if (got < 0) {
            throw StatementFailure(
                QStringLiteral("Cannot read %1: %2").arg(quoted(path), file.errorString()));
        }
        buffer.resize(kept + got);
        if (got == 0)
            break;
        const qsizetype lineEnd = endOfLastLine(buffer, kept);
        if (lineEnd < 0)
            continue;
        appendLines(decoder.decode(QByteArrayView(buffer.constData(), lineEnd)));
        const qsizetype rest = buffer.size() - lineEnd;
        std::memmove(buffer.data(), buffer.constData() + lineEnd, rest);
        buffer.resize(rest);
        if (buffer.capacity() > 4 * kReadBlockSize) {
            // Give back the room a long line took.
            buffer.squeeze();
            buffer.reserve(2 * kReadBlockSize);
        }
    }
    // The last line needs no line end.
    if (!buffer.isEmpty()) {
        QString last = decoder.decode(buffer);
        buffer = QByteArray(); // one very long line: its bytes go before it is split
        appendLines(std::move(last));
    }
}

void PushButton3_Click(Form1& form)
{
    GuardedHandler guard(&form, QStringLiteral("PushButton3_Click"));
    // 104 to 110: the dialog's title and filters; it starts with no file name
    // and allows several files.
    QStringList chosen;
    guard.run(112, [&] {
        chosen = platform().openFileNames(
            &form, QStringLiteral("Add File(s) - Hold Ctrl to select multiple items"),
            QStringLiteral("Text Files (*.txt);;All Files (*.*)"));
    });
    if (chosen.isEmpty()) // 114: cancelled
        return;
    // The dialog gives full paths in its own order: one path is read as given,
    // several are read one after the other.
    if (chosen.size() == 1) {
        guard.run(122, [&] { AddLinesFromFile(&form, *form.items, chosen.first()); });
        return;
    }
    for (const QString& path : std::as_const(chosen)) {
        if (form.unloaded())
            return;
        guard.run(140, [&] { AddLinesFromFile(&form, *form.items, path); });
    }
}

} // namespace items
