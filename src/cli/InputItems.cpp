#include "cli/InputItems.h"

#include "encoder/request.h"

#include "compose/ComposedTable.h"
#include "table/TextFileImport.h"
#include "table/TableFile.h"
#include "util/StatementFailure.h"

#include <QDir>
#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace cli {

namespace {

// Blocks read ahead of the run at most.
constexpr std::size_t kBlocksAhead = 2;

// A stream (standard input, or a pipe named on the command line) copied into
// a file without a name in the temporary folder, so that it can be read twice
// like any file (its encoding is known only at its end) and nothing is left
// behind however the program ends. `source` is closed unless it is standard input.
int spoolStream(int source, const QString& label, QString* problem)
{
    struct Closer
    {
        int fd;
        ~Closer()
        {
            if (fd != STDIN_FILENO)
                ::close(fd);
        }
    } closer{source};

    const QByteArray folder = QFile::encodeName(QDir::tempPath());
    int fd = ::open(folder.constData(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    if (fd < 0) {
        // A file system without unnamed files: a named one, gone at once.
        QByteArray name = folder + "/varnholt-batch-XXXXXX";
        fd = ::mkostemp(name.data(), O_CLOEXEC);
        if (fd >= 0)
            ::unlink(name.constData());
    }
    if (fd < 0) {
        *problem = QStringLiteral("cannot keep %1: %2").arg(label, qt_error_string(errno));
        return -1;
    }
    char buffer[1 << 16];
    for (;;) {
        const ssize_t got = ::read(source, buffer, sizeof buffer);
        if (got == 0)
            break;
        if (got < 0 && errno == EINTR) {
            // Only a stop signal interrupts a read (its handler does not restart it).
            *problem = QStringLiteral("stopped while reading %1").arg(label);
            ::close(fd);
            return -1;
        }
        ssize_t written = 0;
        while (got > 0 && written < got) {
            const ssize_t n = ::write(fd, buffer + written, size_t(got - written));
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                break;
            written += n;
        }
        if (got < 0 || written < got) {
            *problem = QStringLiteral("cannot %1 %2: %3")
                           .arg(got < 0 ? QStringLiteral("read") : QStringLiteral("keep"), label,
                                qt_error_string(errno));
            ::close(fd);
            return -1;
        }
    }
    return fd;
}

// True when the path names a pipe: a named one, /dev/stdin on a pipe, or a
// shell's <(command).
bool isPipe(const QString& path)
{
    struct stat info {};
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 && S_ISFIFO(info.st_mode);
}

// Opens a pipe named on the command line and keeps what it gives, as for
// standard input; -1 with the reason when it cannot.
int spoolPipe(const QString& path, QString* problem)
{
    const QString label = u'"' + path + u'"';
    // Waits for a writer; only a stop signal interrupts the wait.
    const int source = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (source < 0) {
        *problem = errno == EINTR ? QStringLiteral("stopped while opening %1").arg(label)
                                  : QStringLiteral("Cannot open %1: %2").arg(label, qt_error_string(errno));
        return -1;
    }
    return spoolStream(source, label, problem);
}

} // namespace

InputItems::InputItems() = default;

InputItems::~InputItems()
{
    {
        const std::lock_guard<std::mutex> held(m_lock);
        m_closing = true;
    }
    m_changed.notify_all();
    if (m_reader.joinable())
        m_reader.join();
}

bool InputItems::open(const QStringList& paths, QString* problem)
{
    try {
        for (const QString& path : paths) {
            if (path == QLatin1String("-")) {
                const int fd = spoolStream(STDIN_FILENO, QStringLiteral("standard input"), problem);
                if (fd < 0)
                    return false;
                m_files.push_back(std::make_unique<items::TextFileLines>(
                    fd, QStringLiteral("standard input"), encoder::kMaxTextBytes));
            } else if (isPipe(path)) {
                const int fd = spoolPipe(path, problem);
                if (fd < 0)
                    return false;
                m_files.push_back(
                    std::make_unique<items::TextFileLines>(fd, path, encoder::kMaxTextBytes));
            } else {
                m_files.push_back(
                    std::make_unique<items::TextFileLines>(path, encoder::kMaxTextBytes));
            }
            m_count += m_files.back()->count();
        }
    } catch (const StatementFailure& failure) {
        *problem = failure.description();
        return false;
    }
    start();
    return true;
}

bool InputItems::openTable(const QString& path, const table::TableFormat& format,
                           int textColumn, int nameColumn, QString* problem)
{
    try {
        m_table = std::make_unique<table::TableItems>(path, format, textColumn, nameColumn,
                                                      encoder::kMaxTextBytes);
    } catch (const table::TableError& error) {
        *problem = error.message();
        return false;
    }
    m_count = m_table->count();
    start();
    return true;
}

bool InputItems::openComposed(const QString& path, const table::TableFormat& format,
                              const compose::Composer& composer, QString* problem)
{
    try {
        m_composed = std::make_unique<compose::ComposedItems>(path, format, composer);
    } catch (const table::TableError& error) {
        *problem = error.message();
        return false;
    }
    m_count = m_composed->count();
    start();
    return true;
}

void InputItems::start()
{
    m_reader = std::thread([this] { readAll(); });
}

void InputItems::hand(Block&& block)
{
    std::unique_lock<std::mutex> held(m_lock);
    m_changed.wait(held, [this] { return m_closing || m_blocks.size() < kBlocksAhead; });
    if (m_closing)
        throw StatementFailure(QString()); // the run has ended: stop reading
    m_blocks.push_back(std::move(block));
    m_changed.notify_all();
}

void InputItems::readAll()
{
    QString problem;
    try {
        for (const auto& file : m_files)
            file->read([this](QStringList&& texts) { hand(Block{std::move(texts), {}}); });
        const auto handOn = [this](QStringList&& texts, QStringList&& names) {
            hand(Block{std::move(texts), std::move(names)});
        };
        if (m_table)
            m_table->read(handOn);
        if (m_composed)
            m_composed->read(handOn);
    } catch (const StatementFailure& failure) {
        problem = failure.description();
    } catch (const table::TableError& error) {
        problem = error.message();
    }
    const std::lock_guard<std::mutex> held(m_lock);
    m_ended = true;
    m_problem = problem;
    m_changed.notify_all();
}

bool InputItems::next(QString& text, QString& name)
{
    while (m_nextInBlock >= m_current.texts.size()) {
        std::unique_lock<std::mutex> held(m_lock);
        m_changed.wait(held, [this] { return m_ended || !m_blocks.empty(); });
        if (m_blocks.empty())
            return false;
        m_current = std::move(m_blocks.front());
        m_blocks.pop_front();
        m_nextInBlock = 0;
        m_changed.notify_all();
    }
    name = m_nextInBlock < m_current.names.size() ? std::move(m_current.names[m_nextInBlock])
                                                  : QString();
    text = std::move(m_current.texts[m_nextInBlock++]);
    return true;
}

QString InputItems::problem() const
{
    const std::lock_guard<std::mutex> held(m_lock);
    return m_problem;
}

} // namespace cli
