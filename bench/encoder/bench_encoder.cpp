// Whole-process time of the QRCode encoder writing JPEG, PNG and SVG files, measured side by
// side with /bin/true (the cost of starting any program) and the qrencode command writing PNG
// files of the same texts.
//
//   bench_encoder [--calls N] [--qrcode PATH] [--qrencode PATH]
//
// Each round starts the five programs once, in a rotating order, so that drift of the
// machine's speed during the run touches all alike. Prints the median time per call of each
// program, the ratios of each QRCode format to /bin/true, to the JPEG calls and (JPEG) to
// qrencode, and the sizes of the files written.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kWarmUpCalls = 20;
constexpr std::size_t kMinTextLength = 10;
constexpr std::size_t kMaxTextLength = 80;

struct Program
{
    const char* name;
    const char* format; // QRCode's format= value; null for the other programs
    const char* prefix; // of the output files, none for /bin/true
    const char* suffix;
    std::vector<double> millis;
    std::vector<double> fileBytes;
    int failures = 0;
    int lastStatus = 0;
};

enum { True, JpegCall, PngCall, SvgCall, Qrencode, ProgramCount };

// Texts of 10 to 80 characters from a fixed seed, so every run times the same work. They
// hold no "=", so the encoder and qrencode receive exactly the same text.
std::vector<std::string> makeTexts(int count)
{
    static const char alphabet[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ"
                                   "0123456789 -_.:/?&#+";
    std::uint32_t state = 20240901;
    const auto next = [&state] {
        state = state * 1664525u + 1013904223u;
        return state >> 8;
    };
    std::vector<std::string> texts;
    for (int i = 0; i < count; ++i) {
        const std::size_t length = kMinTextLength + next() % (kMaxTextLength - kMinTextLength + 1);
        std::string text;
        for (std::size_t c = 0; c < length; ++c)
            text += alphabet[next() % (sizeof alphabet - 1)];
        texts.push_back(text);
    }
    return texts;
}

// Starts the program with the arguments, stdout to /dev/null, waits for it and returns the
// elapsed milliseconds; the exit status goes to `status`.
double timeCall(const std::vector<std::string>& arguments, int& status)
{
    std::vector<char*> argv;
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);

    const Clock::time_point start = Clock::now();
    pid_t pid = 0;
    const int error = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    int waitStatus = 0;
    if (error == 0)
        waitpid(pid, &waitStatus, 0);
    const Clock::time_point end = Clock::now();
    posix_spawn_file_actions_destroy(&actions);

    if (error != 0) {
        std::fprintf(stderr, "bench_encoder: cannot start %s: %s\n", argv[0], std::strerror(error));
        std::exit(2);
    }
    status = WIFEXITED(waitStatus) ? WEXITSTATUS(waitStatus) : 128 + WTERMSIG(waitStatus);
    return std::chrono::duration<double, std::milli>(end - start).count();
}

double percentile(std::vector<double> values, double fraction)
{
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    const double position = fraction * static_cast<double>(n - 1);
    const auto below = static_cast<std::size_t>(position);
    const std::size_t above = std::min(below + 1, n - 1);
    return values[below] + (values[above] - values[below]) * (position - below);
}

void usage()
{
    std::fputs("usage: bench_encoder [--calls N] [--qrcode PATH] [--qrencode PATH]\n", stderr);
    std::exit(2);
}

} // namespace

int main(int argc, char** argv)
{
    int calls = 1000;
    std::string qrcodePath = QRCODE_PATH;
    std::string qrencodePath = QRENCODE_PATH;
    for (int i = 1; i < argc; ++i) {
        const std::string option = argv[i];
        if (i + 1 >= argc)
            usage();
        if (option == "--calls")
            calls = std::atoi(argv[++i]);
        else if (option == "--qrcode")
            qrcodePath = argv[++i];
        else if (option == "--qrencode")
            qrencodePath = argv[++i];
        else
            usage();
    }
    if (calls < 1)
        usage();

    char folderTemplate[] = "/tmp/bench_encoder.XXXXXX";
    const char* folder = mkdtemp(folderTemplate);
    if (!folder) {
        std::perror("bench_encoder: cannot make a temporary folder");
        return 2;
    }
    // Every call writes a new file, as in the application, which deletes the encoder's output
    // before each call: replacing a file costs some file systems a flush.
    const auto outputPath = [folder](const char* prefix, int call, const char* suffix) {
        return std::string(folder) + "/" + prefix + std::to_string(call) + suffix;
    };

    const std::vector<std::string> texts = makeTexts(calls);
    Program programs[ProgramCount] = {
        {"/bin/true", nullptr, nullptr, nullptr, {}, {}},
        {"QRCode jpeg", "jpeg", "j", ".jpg", {}, {}},
        {"QRCode png", "png", "p", ".png", {}, {}},
        {"QRCode svg", "svg", "s", ".svg", {}, {}},
        {"qrencode", nullptr, "e", ".png", {}, {}},
    };
    // Call numbers from `calls` up are the untimed warm-up calls.
    const auto commandFor = [&](int program, int call) {
        const std::string& text = texts[call % texts.size()];
        const Program& p = programs[program];
        if (program == True)
            return std::vector<std::string>{"/bin/true"};
        const std::string output = outputPath(p.prefix, call, p.suffix);
        if (program == Qrencode)
            return std::vector<std::string>{qrencodePath, "-8",   "-v", "7", "-l", "M",
                                            "-s",         "4",    "-m", "4", "-t", "PNG",
                                            "-o",         output, "--", text};
        std::vector<std::string> command = {qrcodePath,      "type=encode",     "data=" + text,
                                            "encoding=Byte", "version=7",       "correctionlevel=M",
                                            "size=4",        "output=" + output};
        // The JPEG call is the one the application makes today: no format= at all.
        if (program != JpegCall)
            command.push_back(std::string("format=") + p.format);
        return command;
    };

    int status = 0;
    for (int call = calls; call < calls + kWarmUpCalls; ++call) {
        for (int program = 0; program < ProgramCount; ++program)
            timeCall(commandFor(program, call), status);
    }
    for (int call = 0; call < calls; ++call) {
        for (int step = 0; step < ProgramCount; ++step) {
            const int program = (call + step) % ProgramCount;
            Program& p = programs[program];
            p.millis.push_back(timeCall(commandFor(program, call), status));
            if (status != 0) {
                ++p.failures;
                p.lastStatus = status;
            }
        }
    }
    for (Program& p : programs) {
        if (!p.prefix)
            continue;
        for (int call = 0; call < calls + kWarmUpCalls; ++call) {
            const std::string path = outputPath(p.prefix, call, p.suffix);
            struct stat info;
            if (call < calls && stat(path.c_str(), &info) == 0)
                p.fileBytes.push_back(static_cast<double>(info.st_size));
            unlink(path.c_str());
        }
    }
    rmdir(folder);

    std::printf("%d calls each; QRCode and qrencode: version 7, level M, module size 4, "
                "texts of %zu to %zu characters\n\n",
                calls, kMinTextLength, kMaxTextLength);
    std::printf("%-12s %10s %10s %10s %11s %11s %11s\n", "program", "median ms", "p10 ms", "p90 ms",
                "min bytes", "median", "max bytes");
    for (const Program& p : programs) {
        std::printf("%-12s %10.3f %10.3f %10.3f", p.name, percentile(p.millis, 0.5),
                    percentile(p.millis, 0.1), percentile(p.millis, 0.9));
        if (!p.fileBytes.empty())
            std::printf(" %11.0f %11.0f %11.0f", percentile(p.fileBytes, 0),
                        percentile(p.fileBytes, 0.5), percentile(p.fileBytes, 1));
        std::printf("\n");
    }
    const double trueMedian = percentile(programs[True].millis, 0.5);
    const double jpegMedian = percentile(programs[JpegCall].millis, 0.5);
    const double qrencodeMedian = percentile(programs[Qrencode].millis, 0.5);
    std::printf("\n%-12s %8s %8s\n", "ratio", "/ true", "/ jpeg");
    for (const int program : {JpegCall, PngCall, SvgCall}) {
        const double median = percentile(programs[program].millis, 0.5);
        std::printf("%-12s %8.2f %8.2f\n", programs[program].name, median / trueMedian,
                    median / jpegMedian);
    }
    std::printf("\nGoals: QRCode jpeg / true at most 1.30; png and svg / jpeg at most 1.00.\n");
    std::printf("QRCode jpeg / qrencode: %.2f  (goal: below 1.00)\n", jpegMedian / qrencodeMedian);

    bool failed = false;
    for (const Program& p : programs) {
        if (p.failures > 0) {
            std::fprintf(stderr, "bench_encoder: %s failed %d times (last exit status %d)\n",
                         p.name, p.failures, p.lastStatus);
            failed = true;
        }
    }
    return failed ? 1 : 0;
}
