// Stand-ins for the encoder, one program per behaviour (FAKE_MODE), for
// testing how the window runs the encoder and takes its images:
//   record    appends its arguments to $VARNHOLT_FAKE_DIR/args.log, then writes
//   sleep     sleeps $VARNHOLT_FAKE_SLEEP_MS, then writes
//   gated     waits until $VARNHOLT_FAKE_DIR/go exists, then writes
//   crash     dies by a signal without writing
//   silent    exits with status 3 without writing
//   explain   says why on standard error and exits with status 3 without writing
//   late      exits at once; a detached child writes after $VARNHOLT_FAKE_DELAY_MS
//   scripted  takes its behaviour from the data value: "none", "crash",
//             "late", "sleep-none" (sleeps, writes nothing), else writes
//   images    runs the real encoder ($VARNHOLT_REAL_ENCODER) and spoils its image
//             when the data value says so: "other:..." encodes another text,
//             "blank:..." copies the image $VARNHOLT_FAKE_BLANK (no symbol), "truncated:..." cuts the
//             file in half, "png:..." writes a PNG where a JPEG is asked for
// "Writes" means: the file named by output= gets "image:" and the data value,
// or, when $VARNHOLT_REAL_ENCODER is set, the real encoder's image of it, so
// that the read-back check passes.
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <sys/resource.h>
#include <thread>
#include <unistd.h>
#include <sys/wait.h>
#include <vector>

namespace {

std::string valueOf(const std::vector<std::string>& args, const std::string& key)
{
    for (const std::string& a : args)
        if (a.compare(0, key.size(), key) == 0)
            return a.substr(key.size());
    return {};
}

std::string fakeFile(const char* name)
{
    const char* dir = std::getenv("VARNHOLT_FAKE_DIR");
    return std::string(dir ? dir : ".") + "/" + name;
}

int milliseconds(const char* variable, int fallback)
{
    const char* text = std::getenv(variable);
    return text ? std::atoi(text) : fallback;
}

void sleepMs(int ms)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

int realEncoder(std::vector<std::string> args, const std::string& data,
                const char* extra = nullptr);

int writeImage(const std::vector<std::string>& args)
{
    const char* real = std::getenv("VARNHOLT_REAL_ENCODER");
    if (real && *real)
        return realEncoder(args, valueOf(args, "data="));
    std::ofstream out(valueOf(args, "output="), std::ios::binary);
    out << "image:" << valueOf(args, "data=");
    return out ? 0 : 1;
}

void record(const std::vector<std::string>& args)
{
    std::ofstream log(fakeFile("args.log"), std::ios::binary | std::ios::app);
    log << args.size() << '\n';
    for (const std::string& a : args)
        log << a.size() << '\n' << a << '\n';
}

[[noreturn]] void crash()
{
    const rlimit noCore{0, 0};
    setrlimit(RLIMIT_CORE, &noCore);
    // The default action, also where a sanitizer has put its handler in its place: the
    // process ends by the signal, as a real crash ends it.
    std::signal(SIGSEGV, SIG_DFL);
    std::raise(SIGSEGV);
    std::abort();
}

int writeLate(const std::vector<std::string>& args)
{
    if (fork() == 0) {
        setsid();
        sleepMs(milliseconds("VARNHOLT_FAKE_DELAY_MS", 1500));
        writeImage(args);
        _exit(0);
    }
    return 0;
}

// Runs the real encoder with the arguments, the data value replaced.
int realEncoder(std::vector<std::string> args, const std::string& data, const char* extra)
{
    for (std::string& a : args)
        if (a.compare(0, 5, "data=") == 0)
            a = "data=" + data;
    if (extra)
        args.push_back(extra);
    const char* encoder = std::getenv("VARNHOLT_REAL_ENCODER");
    std::vector<char*> argv{const_cast<char*>(encoder)};
    for (std::string& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    const pid_t child = fork();
    if (child == 0) {
        execv(encoder, argv.data());
        _exit(127);
    }
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 1;
}

// The spoilt images: the real encoder's image, changed as the data value asks.
int spoiltImage(const std::vector<std::string>& args)
{
    const std::string data = valueOf(args, "data=");
    const std::string output = valueOf(args, "output=");
    auto startsWith = [&data](const char* prefix) { return data.rfind(prefix, 0) == 0; };
    if (startsWith("other:"))
        return realEncoder(args, "another text");
    if (startsWith("png:"))
        return realEncoder(args, data, "format=png");
    if (startsWith("blank:")) {
        // A valid image without a symbol, made by the test: $VARNHOLT_FAKE_BLANK.
        std::ifstream in(std::getenv("VARNHOLT_FAKE_BLANK"), std::ios::binary);
        std::ofstream(output, std::ios::binary) << in.rdbuf();
        return 0;
    }
    const int status = realEncoder(args, data);
    if (status == 0 && startsWith("truncated:")) {
        std::ifstream in(output, std::ios::binary);
        std::string image((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        in.close();
        std::ofstream out(output, std::ios::binary | std::ios::trunc);
        out.write(image.data(), std::streamsize(image.size() / 2));
    }
    return status;
}

} // namespace

int main(int argc, char* argv[])
{
    const std::vector<std::string> args(argv + 1, argv + argc);
    std::string mode = FAKE_MODE;
    if (mode == "scripted") {
        const std::string data = valueOf(args, "data=");
        mode = (data == "none" || data == "crash" || data == "late" || data == "sleep-none")
                   ? data
                   : "write";
    }
    if (mode == "images")
        return spoiltImage(args);
    if (mode == "record") {
        record(args);
        return writeImage(args);
    }
    if (mode == "sleep") {
        sleepMs(milliseconds("VARNHOLT_FAKE_SLEEP_MS", 1000));
        return writeImage(args);
    }
    if (mode == "gated") {
        while (access(fakeFile("go").c_str(), F_OK) != 0)
            sleepMs(1);
        return writeImage(args);
    }
    if (mode == "crash")
        crash();
    if (mode == "silent" || mode == "none")
        return 3;
    if (mode == "explain") {
        std::fputs("QRCode: data: too long for version 40 at level M\nsecond line\n", stderr);
        return 3;
    }
    if (mode == "sleep-none") {
        sleepMs(milliseconds("VARNHOLT_FAKE_SLEEP_MS", 1000));
        return 0;
    }
    if (mode == "late")
        return writeLate(args);
    return writeImage(args);
}
