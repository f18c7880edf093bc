#include "atomic_file.h"

#include "failure.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace encoder {

namespace {

std::string folderOf(const std::string& path)
{
    const std::size_t slash = path.find_last_of('/');
    if (slash == std::string::npos)
        return ".";
    if (slash == 0)
        return "/";
    return path.substr(0, slash);
}

Failure cannotWrite(const std::string& what, int error)
{
    return Failure(ExitStatus::CannotWrite, "output: " + what + ": " + std::strerror(error));
}

// Holds off the usual termination signals while a temporary file exists, so that a stop
// request takes effect only after the file has been renamed into place or removed.
class TerminationDeferral
{
public:
    TerminationDeferral()
    {
        sigset_t deferred;
        sigemptyset(&deferred);
        for (const int signal : {SIGHUP, SIGINT, SIGQUIT, SIGTERM})
            sigaddset(&deferred, signal);
        sigprocmask(SIG_BLOCK, &deferred, &previous_);
    }
    ~TerminationDeferral() { sigprocmask(SIG_SETMASK, &previous_, nullptr); }
    TerminationDeferral(const TerminationDeferral&) = delete;
    TerminationDeferral& operator=(const TerminationDeferral&) = delete;

private:
    sigset_t previous_;
};

// A uniquely named file in the target's folder, removed again unless it was renamed.
class TemporaryFile
{
public:
    explicit TemporaryFile(const std::string& folder) : path_(folder + "/.QRCode-XXXXXX")
    {
        fd_ = mkostemp(path_.data(), O_CLOEXEC);
        if (fd_ < 0)
            throw cannotWrite("cannot create a file in folder " + quoted(folder), errno);
    }
    ~TemporaryFile()
    {
        if (fd_ >= 0)
            ::close(fd_);
        if (!renamed_)
            ::unlink(path_.c_str());
    }
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;

    void write(const unsigned char* data, std::size_t size)
    {
        while (size > 0) {
            const ssize_t written = ::write(fd_, data, size);
            if (written < 0) {
                if (errno == EINTR)
                    continue;
                throw cannotWrite("cannot write " + quoted(path_), errno);
            }
            data += written;
            size -= static_cast<std::size_t>(written);
        }
    }

    // mkostemp makes the file private (0600); give it the permissions of any new file.
    void setDefaultPermissions()
    {
        const mode_t mask = ::umask(0);
        ::umask(mask);
        if (::fchmod(fd_, 0666 & ~mask) != 0)
            throw cannotWrite("cannot set the permissions of " + quoted(path_), errno);
    }

    void renameTo(const std::string& target)
    {
        const int fd = fd_;
        fd_ = -1;
        if (::close(fd) != 0)
            throw cannotWrite("cannot finish writing " + quoted(path_), errno);
        if (::rename(path_.c_str(), target.c_str()) != 0)
            throw cannotWrite("cannot replace " + quoted(target), errno);
        renamed_ = true;
    }

private:
    std::string path_;
    int fd_ = -1;
    bool renamed_ = false;
};

const char* kindOfFile(mode_t mode)
{
    if (S_ISFIFO(mode))
        return "a FIFO";
    if (S_ISCHR(mode))
        return "a character device";
    if (S_ISBLK(mode))
        return "a block device";
    if (S_ISSOCK(mode))
        return "a socket";
    return "a special file";
}

// Whatever already is at the target must be a regular file, or a symbolic link to one (the
// rename replaces the link, not the file it points to). Renaming over a FIFO, a device or a
// socket would take it away from whoever uses it. Nothing there, or a dangling link, is fine.
void checkExistingTarget(const std::string& path)
{
    struct stat info;
    if (::stat(path.c_str(), &info) != 0 || S_ISREG(info.st_mode))
        return;
    if (S_ISDIR(info.st_mode))
        throw Failure(ExitStatus::CannotWrite,
                      "output: " + quoted(path) + " is a folder, not a file name");
    throw Failure(ExitStatus::CannotWrite, "output: " + quoted(path) +
                                               " is not a regular file but " +
                                               kindOfFile(info.st_mode) + "; it is left alone");
}

} // namespace

void checkOutputPath(const std::string& path)
{
    const std::string folder = folderOf(path);
    struct stat info;
    if (::stat(folder.c_str(), &info) != 0)
        throw cannotWrite("cannot use folder " + quoted(folder), errno);
    if (!S_ISDIR(info.st_mode))
        throw Failure(ExitStatus::CannotWrite, "output: " + quoted(folder) + " is not a folder");
    checkExistingTarget(path);
}

void writeFileAtomically(const std::string& path, const unsigned char* data, std::size_t size)
{
    const TerminationDeferral deferral;
    TemporaryFile file(folderOf(path));
    file.write(data, size);
    file.setDefaultPermissions();
    // Checked again right before the rename: something may have appeared there meanwhile.
    checkExistingTarget(path);
    file.renameTo(path);
}

} // namespace encoder
