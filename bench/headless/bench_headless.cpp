// Images per second of varnholt-batch, which makes the images in process on several threads,
// side by side with zint's batch mode and with the QRCode program started once per text (as
// the window does), all writing version 7, level M, 4-pixel PNG images of the same texts, the
// same in SVG with the read-back check beside zint's SVG, and the floor under them all: a
// plain loop writing varnholt-batch's own bytes to as many files; and the peak memory of
// varnholt-batch over a million items.
//
//   bench_headless [--items N] [--rounds R] [--zint-no-quiet-zones]
//                  [--batch PATH] [--qrcode PATH] [--zint PATH] [--zbarimg PATH]
//   bench_headless --million [--lines N] [--batch PATH] [--zbarimg PATH]
//
// Each round runs every writer once, in a rotating order, so that drift of the machine's
// speed during the run touches all alike; each writer starts with a fresh empty folder. After
// each run (untimed) the folder must hold exactly one "<text>.png" per text, and a few images
// are read back with zbarimg. Prints the median items per second of each writer and the
// ratios, and exits non-zero if any writer failed or wrote other files than expected.

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <tuple>
#include <unordered_set>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

constexpr std::size_t kMinTextLength = 10;
constexpr std::size_t kMaxTextLength = 80;
constexpr std::size_t kWarmUpItems = 100;
constexpr std::size_t kSpotChecks = 5;
constexpr int kManyJobs = 2;
// A version 7 symbol is 45 modules wide; with a quiet zone of 4 modules on each side and
// 4 pixels per module the image is 212 pixels wide. zint draws no quiet zone around a QR
// symbol unless asked (--quietzones): 180 pixels.
constexpr unsigned kImageWidth = (45 + 8) * 4;
constexpr unsigned kZintBareWidth = 45 * 4;
constexpr double kGoalNoVerify = 10.0;
constexpr double kGoalVerify = 6.0;
constexpr double kGoalSvgVerify = 3.0;
constexpr double kGoalMillionMegabytes = 200.0;

struct Programs
{
    std::string batch = BATCH_PATH;
    std::string qrcode = QRCODE_PATH;
    std::string zint = ZINT_PATH;
    std::string zbarimg = ZBARIMG_PATH;
};

enum class Kind { Batch, Zint, QRCodeLoop, Floor };

struct Writer
{
    const char* name;
    Kind kind;
    bool verify; // varnholt-batch only
    int jobs;    // varnholt-batch only; 0: its default
    std::vector<double> itemsPerSecond;
    long peakKilobytes = 0;
    double fileBytes = 0; // mean size of the files of the last run
    int failures = 0;
    bool caption = false; // varnholt-batch only: each image captioned with its text
    bool colours = false; // varnholt-batch only: brand colours instead of black on white
    // varnholt-batch only: version 14 at level H, as a code with a logo is made, and the logo.
    bool levelH = false;
    bool logo = false;
    const char* format = "png"; // the image format and the files' extension
    int stress = -1;            // varnholt-batch only: --stress N; -1: not given
};

enum { NoVerify1, NoVerify2, Verify1, Verify2, Zint, QRCodeLoop, Caption1, CaptionVerify1,
       Colours1, LevelH1, Logo1, SvgVerify1, SvgVerify2, ZintSvg, FloorPng, FloorSvg, Stress2,
       WriterCount };
// A caption costs at most this much more time per item than the same run without one.
constexpr double kGoalCaptionCost = 1.5;
// A logo of 20 % costs at most this much more time per item than the same code without one.
constexpr double kGoalLogoCost = 1.3;
// The width of a version 14 image at 4 pixels a module with its quiet zone.
constexpr unsigned kLevelHImageWidth = (73 + 8) * 4;

// Unique texts of 10 to 80 characters from a fixed seed, so every run does the same work.
// Every writer keeps each of their characters in the file name (no "/", "=", "%" ...), and the
// first and last are letters or digits, so each writer names an image "<text>.png" and no
// name starts with "-" or ".".
std::vector<std::string> makeTexts(std::size_t count)
{
    static const char alphabet[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ"
                                   "0123456789 -_.+,~";
    constexpr std::size_t kLettersAndDigits = 62;
    std::uint32_t state = 20240901;
    const auto next = [&state] {
        state = state * 1664525u + 1013904223u;
        return state >> 8;
    };
    std::vector<std::string> texts;
    texts.reserve(count);
    std::unordered_set<std::string> seen;
    while (texts.size() < count) {
        const std::size_t length = kMinTextLength + next() % (kMaxTextLength - kMinTextLength + 1);
        std::string text(length, ' ');
        for (std::size_t c = 0; c < length; ++c) {
            const bool end = c == 0 || c + 1 == length;
            text[c] = alphabet[next() % (end ? kLettersAndDigits : sizeof alphabet - 1)];
        }
        if (seen.insert(text).second)
            texts.push_back(std::move(text));
    }
    return texts;
}

void writeLines(const std::string& path, const std::vector<std::string>& texts, std::size_t count)
{
    std::ofstream file(path, std::ios::binary);
    for (std::size_t i = 0; i < count && i < texts.size(); ++i)
        file << texts[i] << '\n';
    if (!file.flush()) {
        std::fprintf(stderr, "bench_headless: cannot write %s\n", path.c_str());
        std::exit(2);
    }
}

std::string makeFolder(const std::string& parent, const char* prefix)
{
    std::string pattern = parent + "/" + prefix + ".XXXXXX";
    if (!mkdtemp(pattern.data())) {
        std::fprintf(stderr, "bench_headless: cannot make a folder in %s: %s\n", parent.c_str(),
                     std::strerror(errno));
        std::exit(2);
    }
    return pattern;
}

// The children's environment: ours, with VARNHOLT_SETTINGS_DIR pointing at `settingsFolder`
// (when given) so that no choice stored by the window counts.
std::vector<std::string> childEnvironment(const std::string& settingsFolder)
{
    std::vector<std::string> variables;
    for (char** v = environ; *v; ++v) {
        if (std::strncmp(*v, "VARNHOLT_SETTINGS_DIR=", 22) != 0)
            variables.emplace_back(*v);
    }
    if (!settingsFolder.empty())
        variables.push_back("VARNHOLT_SETTINGS_DIR=" + settingsFolder);
    return variables;
}

std::vector<char*> pointers(const std::vector<std::string>& strings)
{
    std::vector<char*> result;
    for (const std::string& s : strings)
        result.push_back(const_cast<char*>(s.c_str()));
    result.push_back(nullptr);
    return result;
}

struct Redirect
{
    int output = -1;           // standard output to this descriptor; -1: /dev/null
    bool quietErrors = false;  // standard error to /dev/null
    std::string workFolder;    // empty: ours
};

pid_t startProgram(const std::vector<std::string>& arguments, char* const* environment,
                   const Redirect& redirect = {})
{
    const std::vector<char*> argv = pointers(arguments);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (redirect.output >= 0)
        posix_spawn_file_actions_adddup2(&actions, redirect.output, STDOUT_FILENO);
    else
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    if (redirect.quietErrors)
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    if (!redirect.workFolder.empty())
        posix_spawn_file_actions_addchdir_np(&actions, redirect.workFolder.c_str());
    pid_t pid = 0;
    const int error = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environment);
    posix_spawn_file_actions_destroy(&actions);
    if (error != 0) {
        std::fprintf(stderr, "bench_headless: cannot start %s: %s\n", argv[0],
                     std::strerror(error));
        std::exit(2);
    }
    return pid;
}

// Waits for the child; returns its exit status (128 + signal when killed) and raises
// `peakKilobytes` to the child's peak resident memory.
int waitFor(pid_t pid, long* peakKilobytes = nullptr)
{
    int waitStatus = 0;
    rusage usage{};
    while (wait4(pid, &waitStatus, 0, &usage) < 0) {
        if (errno != EINTR) {
            std::perror("bench_headless: wait4");
            std::exit(2);
        }
    }
    if (peakKilobytes)
        *peakKilobytes = std::max(*peakKilobytes, usage.ru_maxrss);
    return WIFEXITED(waitStatus) ? WEXITSTATUS(waitStatus) : 128 + WTERMSIG(waitStatus);
}

double secondsSince(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// What zbarimg reads in the image, without the line end; empty when it reads nothing.
std::string readBack(const std::string& zbarimg, const std::string& image)
{
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0) {
        std::perror("bench_headless: pipe");
        std::exit(2);
    }
    Redirect redirect;
    redirect.output = pipeEnds[1];
    redirect.quietErrors = true; // it complains of a missing system bus
    const pid_t pid = startProgram({zbarimg, "--raw", "-q", image}, environ, redirect);
    close(pipeEnds[1]);
    std::string text;
    char buffer[512];
    for (;;) {
        const ssize_t n = read(pipeEnds[0], buffer, sizeof buffer);
        if (n > 0)
            text.append(buffer, static_cast<std::size_t>(n));
        else if (n == 0 || errno != EINTR)
            break;
    }
    close(pipeEnds[0]);
    waitFor(pid);
    if (!text.empty() && text.back() == '\n')
        text.pop_back();
    return text;
}

// The width of a PNG image from its header; 0 when the file is no PNG.
unsigned pngWidth(const std::string& path)
{
    unsigned char header[24] = {};
    std::ifstream file(path, std::ios::binary);
    file.read(reinterpret_cast<char*>(header), sizeof header);
    static const unsigned char signature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    if (!file || std::memcmp(header, signature, sizeof signature) != 0 ||
        std::memcmp(header + 12, "IHDR", 4) != 0)
        return 0;
    return (unsigned(header[16]) << 24) | (unsigned(header[17]) << 16) |
           (unsigned(header[18]) << 8) | unsigned(header[19]);
}

std::size_t entriesIn(const std::string& folder)
{
    DIR* dir = opendir(folder.c_str());
    if (!dir)
        return 0;
    std::size_t count = 0;
    while (const dirent* entry = readdir(dir)) {
        if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0)
            ++count;
    }
    closedir(dir);
    return count;
}

// Checks that the folder holds exactly one "<text>.png" for each of the first `count` texts
// and that a few of them are `width` pixels wide and read back as their text. Says what is
// wrong on standard error; false when anything is. The mean file size goes to `meanBytes`.
bool checkImages(const char* writer, const std::string& folder,
                 const std::vector<std::string>& texts, std::size_t count, unsigned width,
                 const std::string& zbarimg, double* meanBytes, const std::string& format = "png")
{
    const std::string extension = "." + format;
    bool ok = true;
    const std::size_t entries = entriesIn(folder);
    if (entries != count) {
        std::fprintf(stderr, "bench_headless: %s wrote %zu files for %zu texts\n", writer,
                     entries, count);
        ok = false;
    }
    std::size_t missing = 0;
    double bytes = 0;
    for (std::size_t i = 0; i < count; ++i) {
        struct stat info;
        if (stat((folder + "/" + texts[i] + extension).c_str(), &info) != 0) {
            if (++missing == 1)
                std::fprintf(stderr, "bench_headless: %s wrote no \"%s%s\"\n", writer,
                             texts[i].c_str(), extension.c_str());
        } else {
            bytes += static_cast<double>(info.st_size);
        }
    }
    if (missing > 0) {
        std::fprintf(stderr, "bench_headless: %s: %zu of %zu images missing\n", writer, missing,
                     count);
        ok = false;
    }
    *meanBytes = count > missing ? bytes / static_cast<double>(count - missing) : 0;
    // zbarimg reads PNG only: SVG files are counted and named, not read.
    for (std::size_t k = 0; format == "png" && k < kSpotChecks; ++k) {
        const std::size_t i = k * (count - 1) / (kSpotChecks - 1);
        const std::string image = folder + "/" + texts[i] + ".png";
        const unsigned w = pngWidth(image);
        if (w != width) {
            std::fprintf(stderr, "bench_headless: %s: \"%s\" is %u pixels wide, not %u\n",
                         writer, image.c_str(), w, width);
            ok = false;
        }
        const std::string read = readBack(zbarimg, image);
        if (read != texts[i]) {
            std::fprintf(stderr, "bench_headless: %s: \"%s\" reads back as \"%s\"\n", writer,
                         image.c_str(), read.c_str());
            ok = false;
        }
    }
    return ok;
}

// Removes a writer's folder and lets the system write back what is still pending, so that
// the next writer starts on an equal footing.
void removeFolder(const std::string& folder)
{
    std::error_code error;
    std::filesystem::remove_all(folder, error);
    if (error)
        std::fprintf(stderr, "bench_headless: cannot remove %s: %s\n", folder.c_str(),
                     error.message().c_str());
    sync();
}

std::vector<std::string> batchCommand(const std::string& program, bool verify, int jobs,
                                      bool caption, const std::string& folder,
                                      const std::string& textsFile, bool colours = false,
                                      const std::string& format = "png", bool levelH = false,
                                      const std::string& logo = {}, int stress = -1)
{
    std::vector<std::string> command = {program, verify ? "--verify" : "--no-verify"};
    if (stress >= 0) {
        command.push_back("--stress");
        command.push_back(std::to_string(stress));
    }
    // 8 points at 96 dpi: 11-pixel text, one or two lines under a 212-pixel image.
    for (const char* argument : {"--caption", caption ? "text" : "none", "--caption-size", "8"})
        command.emplace_back(argument);
    if (colours) {
        // Navy on a cream background: a palette PNG instead of a gray one.
        for (const char* argument : {"--foreground", "#003366", "--background", "#fff5e1"})
            command.emplace_back(argument);
    }
    if (jobs > 0) {
        command.push_back("--jobs");
        command.push_back(std::to_string(jobs));
    }
    if (!logo.empty()) {
        for (const std::string& argument : {std::string("--logo"), logo,
                                            std::string("--logo-size"), std::string("20")})
            command.push_back(argument);
    }
    command.push_back("--format");
    command.push_back(format);
    for (const char* argument : {"--version", levelH ? "14" : "7", "--level", levelH ? "H" : "M",
                                 "--size", "4", "--mode", "byte", "--quiet", "--output"})
        command.emplace_back(argument);
    command.push_back(folder);
    command.push_back(textsFile);
    return command;
}

struct Setup
{
    Programs programs;
    std::vector<std::string> texts;
    std::string scratch;
    bool zintQuietZones = true;
    std::string logoFile; // an SVG logo
    // varnholt-batch's bytes of each text's image, which the floor writes.
    std::vector<std::string> pngBytes;
    std::vector<std::string> svgBytes;
};

// The floor under every writer: the given bytes written to one new file per text, each
// opened, written and closed, nothing else.
bool writeFloor(const std::vector<std::string>& bytes, const std::vector<std::string>& texts,
                std::size_t count, const std::string& folder, const std::string& extension)
{
    for (std::size_t i = 0; i < count; ++i) {
        const std::string path = folder + "/" + texts[i] + extension;
        const int file = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (file < 0)
            return false;
        const bool written = write(file, bytes[i].data(), bytes[i].size()) ==
                             static_cast<ssize_t>(bytes[i].size());
        if (close(file) != 0 || !written)
            return false;
    }
    return true;
}

// The bytes varnholt-batch writes for each of the first `count` texts in the format, made
// once, untimed, for the floor.
std::vector<std::string> batchBytes(const Setup& setup, const std::string& textsFile,
                                    std::size_t count, const std::string& format)
{
    const std::string folder = makeFolder(setup.scratch, "bytes");
    const std::string settings = makeFolder(setup.scratch, "settings");
    const std::vector<std::string> environmentStrings = childEnvironment(settings);
    const std::vector<char*> environment = pointers(environmentStrings);
    const int status = waitFor(startProgram(
        batchCommand(setup.programs.batch, false, 0, false, folder, textsFile, false, format),
        environment.data()));
    std::vector<std::string> bytes;
    for (std::size_t i = 0; status == 0 && i < count; ++i) {
        std::ifstream file(folder + "/" + setup.texts[i] + "." + format, std::ios::binary);
        bytes.emplace_back(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
        if (bytes.back().empty())
            break;
    }
    if (bytes.size() != count) {
        std::fprintf(stderr, "bench_headless: varnholt-batch made no %s image of every text\n",
                     format.c_str());
        std::exit(2);
    }
    std::error_code error;
    std::filesystem::remove_all(folder, error);
    std::filesystem::remove_all(settings, error);
    return bytes;
}

// Runs the writer over the first `count` texts (in `textsFile`) into a fresh empty folder and
// returns the seconds it took. When `check`, the folder is checked afterwards, untimed.
double runWriter(Writer& writer, const Setup& setup, const std::string& textsFile,
                 std::size_t count, bool check)
{
    const std::string folder = makeFolder(setup.scratch, "out");
    const std::string settings = makeFolder(setup.scratch, "settings");
    const std::vector<std::string> environmentStrings = childEnvironment(settings);
    const std::vector<char*> environment = pointers(environmentStrings);
    int failedCalls = 0;
    int lastStatus = 0;
    double seconds = 0;

    if (writer.kind == Kind::QRCodeLoop) {
        std::vector<std::vector<std::string>> calls;
        calls.reserve(count);
        for (std::size_t i = 0; i < count; ++i)
            calls.push_back({setup.programs.qrcode, "type=encode", "data=" + setup.texts[i],
                             "encoding=Byte", "version=7", "correctionlevel=M", "size=4",
                             "output=" + folder + "/" + setup.texts[i] + ".png", "format=png"});
        const Clock::time_point start = Clock::now();
        for (const std::vector<std::string>& call : calls) {
            const int status = waitFor(startProgram(call, environment.data()),
                                       &writer.peakKilobytes);
            if (status != 0) {
                ++failedCalls;
                lastStatus = status;
            }
        }
        seconds = secondsSince(start);
    } else if (writer.kind == Kind::Floor) {
        const bool svg = std::strcmp(writer.format, "svg") == 0;
        const Clock::time_point start = Clock::now();
        failedCalls = !writeFloor(svg ? setup.svgBytes : setup.pngBytes, setup.texts, count,
                                  folder, svg ? ".svg" : ".png");
        seconds = secondsSince(start);
    } else {
        std::vector<std::string> command;
        Redirect redirect;
        if (writer.kind == Kind::Zint) {
            command = {setup.programs.zint, "--barcode=58", "--vers=7", "--secure=2",
                       "--scale=2"};
            if (setup.zintQuietZones)
                command.emplace_back("--quietzones");
            command.push_back(std::string("--filetype=") + writer.format);
            for (const char* argument : {"--mirror", "--batch", "-i"})
                command.emplace_back(argument);
            command.push_back(textsFile);
            redirect.workFolder = folder; // --mirror writes into the working folder
        } else {
            command = batchCommand(setup.programs.batch, writer.verify, writer.jobs,
                                   writer.caption, folder, textsFile, writer.colours,
                                   writer.format, writer.levelH,
                                   writer.logo ? setup.logoFile : std::string(), writer.stress);
        }
        const Clock::time_point start = Clock::now();
        lastStatus = waitFor(startProgram(command, environment.data(), redirect),
                             &writer.peakKilobytes);
        seconds = secondsSince(start);
        failedCalls = lastStatus != 0;
    }

    bool ok = true;
    if (failedCalls > 0) {
        std::fprintf(stderr, "bench_headless: %s failed %d times (last exit status %d)\n",
                     writer.name, failedCalls, lastStatus);
        ok = false;
    }
    if (check) {
        const unsigned width = writer.kind == Kind::Zint && !setup.zintQuietZones ? kZintBareWidth
                               : writer.levelH                                   ? kLevelHImageWidth
                                                                                 : kImageWidth;
        ok = checkImages(writer.name, folder, setup.texts, count, width, setup.programs.zbarimg,
                         &writer.fileBytes, writer.format) &&
             ok;
    }
    if (!ok)
        ++writer.failures;
    removeFolder(settings);
    removeFolder(folder);
    return seconds;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

std::string loadAverage()
{
    std::ifstream file("/proc/loadavg");
    std::string one, five, fifteen;
    file >> one >> five >> fifteen;
    return one + " " + five + " " + fifteen;
}

double ownPeakMegabytes()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

// varnholt-batch without the read-back check over `lines` texts: its time and peak memory.
int runMillion(Setup& setup, std::size_t lines)
{
    // The system counts a started program's peak memory from its parent's peak at the start
    // (the program begins as a copy of it), so this process must stay small until then: a
    // child of its own makes and writes the texts, and they are made again for the check.
    const std::string textsFile = setup.scratch + "/texts.txt";
    const Clock::time_point made = Clock::now();
    std::fflush(stdout);
    const pid_t writer = fork();
    if (writer == 0) {
        writeLines(textsFile, makeTexts(lines), lines);
        _exit(0);
    }
    if (writer < 0 || waitFor(writer) != 0) {
        std::fprintf(stderr, "bench_headless: cannot write the texts\n");
        return 2;
    }
    struct stat info;
    stat(textsFile.c_str(), &info);
    std::printf("%zu texts of %zu to %zu characters, %.1f MB, made in %.1f s\n", lines,
                kMinTextLength, kMaxTextLength, static_cast<double>(info.st_size) / 1e6,
                secondsSince(made));
    std::printf("load average before: %s\n", loadAverage().c_str());
    std::fflush(stdout);

    Writer batch = {"varnholt-batch --no-verify", Kind::Batch, false, 0, {}};
    const double floorMegabytes = ownPeakMegabytes();
    const std::string folder = makeFolder(setup.scratch, "out");
    const std::string settings = makeFolder(setup.scratch, "settings");
    const std::vector<std::string> environmentStrings = childEnvironment(settings);
    const std::vector<char*> environment = pointers(environmentStrings);
    const Clock::time_point start = Clock::now();
    const int status = waitFor(
        startProgram(batchCommand(setup.programs.batch, false, 0, false, folder, textsFile),
                     environment.data()),
        &batch.peakKilobytes);
    const double seconds = secondsSince(start);
    std::printf("load average after:  %s\n\n", loadAverage().c_str());
    setup.texts = makeTexts(lines);

    bool ok = status == 0;
    if (!ok)
        std::fprintf(stderr, "bench_headless: varnholt-batch ended with status %d\n", status);
    ok = checkImages(batch.name, folder, setup.texts, lines, kImageWidth, setup.programs.zbarimg,
                     &batch.fileBytes) &&
         ok;
    const double megabytes = static_cast<double>(batch.peakKilobytes) / 1024.0;
    std::printf("varnholt-batch --no-verify (jobs: its default), %zu items:\n", lines);
    std::printf("  %.1f s, %.0f items/s, mean file %.0f bytes\n", seconds,
                static_cast<double>(lines) / seconds, batch.fileBytes);
    std::printf("  peak resident memory %.1f MB  (goal: at most %.0f MB, %s)\n", megabytes,
                kGoalMillionMegabytes, megabytes <= kGoalMillionMegabytes ? "met" : "NOT met");
    std::printf("  (counted from this benchmark's own peak at the start, %.1f MB)\n",
                floorMegabytes);
    std::fflush(stdout);
    removeFolder(settings);
    removeFolder(folder);
    return ok ? 0 : 1;
}

void usage()
{
    std::fputs("usage: bench_headless [--items N] [--rounds R] [--zint-no-quiet-zones]\n"
               "                      [--batch PATH] [--qrcode PATH] [--zint PATH] "
               "[--zbarimg PATH]\n"
               "       bench_headless --million [--lines N] [--batch PATH] [--zbarimg PATH]\n",
               stderr);
    std::exit(2);
}

// The ratio of the two writers' median items/s, and the range of the ratios within a round
// (both writers ran in the same round, so under much the same load).
void printRatio(const char* label, const Writer& a, const Writer& b, double goal)
{
    const double ratio = median(a.itemsPerSecond) / median(b.itemsPerSecond);
    double low = ratio, high = ratio;
    for (std::size_t r = 0; r < a.itemsPerSecond.size(); ++r) {
        low = std::min(low, a.itemsPerSecond[r] / b.itemsPerSecond[r]);
        high = std::max(high, a.itemsPerSecond[r] / b.itemsPerSecond[r]);
    }
    std::printf("  %-20s %6.2f  (rounds %.2f-%.2f)", label, ratio, low, high);
    if (goal > 0)
        std::printf("  (goal: at least %.1f, %s)", goal, ratio >= goal ? "met" : "NOT met");
    std::printf("\n");
}

} // namespace

int main(int argc, char** argv)
{
    long items = 10000;
    int rounds = 3;
    long lines = 1000000;
    bool million = false;
    Setup setup;
    for (int i = 1; i < argc; ++i) {
        const std::string option = argv[i];
        if (option == "--million") {
            million = true;
            continue;
        }
        if (option == "--zint-no-quiet-zones") {
            setup.zintQuietZones = false;
            continue;
        }
        if (i + 1 >= argc)
            usage();
        const char* value = argv[++i];
        if (option == "--items")
            items = std::atol(value);
        else if (option == "--rounds")
            rounds = std::atoi(value);
        else if (option == "--lines")
            lines = std::atol(value);
        else if (option == "--batch")
            setup.programs.batch = value;
        else if (option == "--qrcode")
            setup.programs.qrcode = value;
        else if (option == "--zint")
            setup.programs.zint = value;
        else if (option == "--zbarimg")
            setup.programs.zbarimg = value;
        else
            usage();
    }
    if (items < 2 || rounds < 1 || lines < 2)
        usage();

    const char* temporary = std::getenv("TMPDIR");
    setup.scratch = makeFolder(temporary && *temporary ? temporary : "/tmp", "bench_headless");
    if (million) {
        const int status = runMillion(setup, static_cast<std::size_t>(lines));
        removeFolder(setup.scratch);
        return status;
    }

    const auto count = static_cast<std::size_t>(items);
    setup.texts = makeTexts(count);
    const std::string textsFile = setup.scratch + "/texts.txt";
    const std::string warmUpFile = setup.scratch + "/warm-up.txt";
    writeLines(textsFile, setup.texts, count);
    writeLines(warmUpFile, setup.texts, kWarmUpItems);

    Writer writers[WriterCount] = {
        {"batch, no verify, 1 job", Kind::Batch, false, 1, {}},
        {"batch, no verify, 2 jobs", Kind::Batch, false, kManyJobs, {}},
        {"batch, verify, 1 job", Kind::Batch, true, 1, {}},
        {"batch, verify, 2 jobs", Kind::Batch, true, kManyJobs, {}},
        {"zint --batch", Kind::Zint, false, 0, {}},
        {"QRCode loop", Kind::QRCodeLoop, false, 0, {}},
        {"batch, caption, 1 job", Kind::Batch, false, 1, {}},
        {"batch, caption, verify, 1", Kind::Batch, true, 1, {}},
        {"batch, verify, 1, colours", Kind::Batch, true, 1, {}},
        {"batch, verify, 1, H v14", Kind::Batch, true, 1, {}},
        {"batch, verify, 1, H logo", Kind::Batch, true, 1, {}},
        {"batch svg, verify, 1 job", Kind::Batch, true, 1, {}},
        {"batch svg, verify, 2 jobs", Kind::Batch, true, kManyJobs, {}},
        {"zint --batch, svg", Kind::Zint, false, 0, {}},
        {"floor: png bytes, a loop", Kind::Floor, false, 0, {}},
        {"floor: svg bytes, a loop", Kind::Floor, false, 0, {}},
        {"batch, verify, 1, stress 2", Kind::Batch, true, 1, {}},
    };
    writers[LevelH1].levelH = true;
    writers[Logo1].levelH = true;
    writers[Logo1].logo = true;
    setup.logoFile = setup.scratch + "/logo.svg";
    std::ofstream(setup.logoFile)
        << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"100\" height=\"100\">"
           "<circle cx=\"50\" cy=\"50\" r=\"48\" fill=\"#c8102e\"/>"
           "<rect x=\"30\" y=\"30\" width=\"40\" height=\"40\" fill=\"#fff\"/></svg>\n";
    for (const int svg : {SvgVerify1, SvgVerify2, ZintSvg, FloorSvg})
        writers[svg].format = "svg";
    // Untimed: the bytes the floor writes.
    setup.pngBytes = batchBytes(setup, textsFile, count, "png");
    setup.svgBytes = batchBytes(setup, textsFile, count, "svg");
    writers[Caption1].caption = true;
    writers[CaptionVerify1].caption = true;
    writers[Colours1].colours = true;
    // The colours' and the logo's own cost: styled codes would also be read at stress level 1
    // by default.
    writers[Colours1].stress = 0;
    writers[Logo1].stress = 0;
    writers[Stress2].stress = 2;

    std::printf("%zu texts of %zu to %zu characters; version 7, level M, 4-pixel modules, PNG; "
                "%d rounds\n",
                count, kMinTextLength, kMaxTextLength, rounds);
    std::printf("zint: %s quiet zone\n", setup.zintQuietZones ? "with (--quietzones)" : "without");
    std::printf("load average before: %s\n\n", loadAverage().c_str());
    std::fflush(stdout);

    // Untimed: the programs and their libraries into the page cache.
    for (Writer& writer : writers)
        runWriter(writer, setup, warmUpFile, std::min(count, kWarmUpItems), false);

    for (int round = 0; round < rounds; ++round) {
        for (int step = 0; step < WriterCount; ++step) {
            Writer& writer = writers[(round + step) % WriterCount];
            const double seconds = runWriter(writer, setup, textsFile, count, true);
            writer.itemsPerSecond.push_back(static_cast<double>(count) / seconds);
        }
        std::printf("round %d:", round + 1);
        for (const Writer& writer : writers)
            std::printf("  %s %.0f/s;", writer.name, writer.itemsPerSecond.back());
        std::printf("  load %s\n", loadAverage().c_str());
        std::fflush(stdout);
    }

    std::printf("\n%-26s %10s %10s %10s %9s %9s %9s\n", "writer", "items/s", "min", "max",
                "ms/item", "peak MB", "bytes");
    double rate[WriterCount];
    for (int w = 0; w < WriterCount; ++w) {
        const Writer& writer = writers[w];
        rate[w] = median(writer.itemsPerSecond);
        std::printf("%-26s %10.0f %10.0f %10.0f %9.3f %9.1f %9.0f\n", writer.name, rate[w],
                    *std::min_element(writer.itemsPerSecond.begin(),
                                      writer.itemsPerSecond.end()),
                    *std::max_element(writer.itemsPerSecond.begin(),
                                      writer.itemsPerSecond.end()),
                    1000.0 / rate[w], static_cast<double>(writer.peakKilobytes) / 1024.0,
                    writer.fileBytes);
    }
    std::printf("(medians over the rounds; peak: the largest resident memory of one process, which\n"
                " the system counts from this benchmark's own peak at its start, %.1f MB)\n",
                ownPeakMegabytes());

    std::printf("\nvarnholt-batch / zint (items/s):\n");
    printRatio("no verify, 1 job", writers[NoVerify1], writers[Zint], kGoalNoVerify);
    printRatio("no verify, 2 jobs", writers[NoVerify2], writers[Zint], kGoalNoVerify);
    printRatio("verify, 1 job", writers[Verify1], writers[Zint], kGoalVerify);
    printRatio("verify, 2 jobs", writers[Verify2], writers[Zint], kGoalVerify);
    printRatio("svg verify, 1 job", writers[SvgVerify1], writers[ZintSvg], kGoalSvgVerify);
    printRatio("svg verify, 2 jobs", writers[SvgVerify2], writers[ZintSvg], kGoalSvgVerify);
    std::printf("floor / writer (items/s; 1: as fast as writing the bytes alone):\n");
    for (const int w : {NoVerify1, NoVerify2, Verify1, Verify2, Zint})
        printRatio(writers[w].name, writers[FloorPng], writers[w], 0);
    for (const int w : {SvgVerify1, SvgVerify2, ZintSvg})
        printRatio(writers[w].name, writers[FloorSvg], writers[w], 0);
    std::printf("varnholt-batch / QRCode loop:\n");
    printRatio("no verify, 1 job", writers[NoVerify1], writers[QRCodeLoop], 0);
    printRatio("no verify, 2 jobs", writers[NoVerify2], writers[QRCodeLoop], 0);
    printRatio("verify, 1 job", writers[Verify1], writers[QRCodeLoop], 0);
    printRatio("verify, 2 jobs", writers[Verify2], writers[QRCodeLoop], 0);
    std::printf("time per item with a caption / without (the same run otherwise):\n");
    for (const auto& [label, captioned, plain] :
         {std::tuple<const char*, int, int>{"no verify, 1 job", Caption1, NoVerify1},
          std::tuple<const char*, int, int>{"verify, 1 job", CaptionVerify1, Verify1}}) {
        const double cost = rate[plain] / rate[captioned];
        std::printf("  %-20s %6.2f  (goal: at most %.1f, %s)\n", label, cost, kGoalCaptionCost,
                    cost <= kGoalCaptionCost ? "met" : "NOT met");
    }
    std::printf("2 jobs / 1 job:\n");
    printRatio("no verify", writers[NoVerify2], writers[NoVerify1], 0);
    printRatio("verify", writers[Verify2], writers[Verify1], 0);
    std::printf("colours / black on white (verify, 1 job):\n");
    printRatio("colours", writers[Colours1], writers[Verify1], 0);
    std::printf("time per item with a 20 %% logo / without (level H, version 14, verify, 1 job):\n");
    {
        const double cost = rate[LevelH1] / rate[Logo1];
        std::printf("  %-20s %6.2f  (goal: at most %.1f, %s)\n", "logo", cost, kGoalLogoCost,
                    cost <= kGoalLogoCost ? "met" : "NOT met");
    }
    std::printf("print damage check, --stress 2 / the clean check (verify, 1 job, black on "
                "white):\n");
    printRatio("stress 2", writers[Stress2], writers[Verify1], 0);
    std::printf("  cost of the stress levels: %.3f ms per item\n",
                1000.0 / rate[Stress2] - 1000.0 / rate[Verify1]);
    std::printf("\nload average after: %s\n", loadAverage().c_str());

    removeFolder(setup.scratch);
    bool failed = false;
    for (const Writer& writer : writers) {
        if (writer.failures > 0) {
            std::fprintf(stderr, "bench_headless: %s: %d of %d runs failed or wrote wrong files\n",
                         writer.name, writer.failures, rounds);
            failed = true;
        }
    }
    return failed ? 1 : 0;
}
