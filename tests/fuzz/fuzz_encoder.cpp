// The QRCode program, run in process on any argument vector: arguments are the input's
// NUL-separated pieces (an output= value is turned into a path in a private folder). The
// properties: a refusal is one line "QRCode: ..." on standard error, a non-zero status and no
// file at all in the folder; a success is status 0, nothing on standard error, and exactly one
// file, the image at the output path, which ZXing reads back as the data, its escapes undone;
// --help is the usage, status 0 and no file.
#include "FuzzSupport.h"

#include "encoder/arguments.h"
#include "encoder/failure.h"
#include "encoder/program.h"
#include "verify/ReadBack.h"

#include <QDir>
#include <QFile>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace {

// Larger images are not made: they take seconds each, so the fuzzer would find little else.
// The width rule itself is arithmetic on the arguments and is checked for every input.
constexpr long long kMostPixelsMade = 1500LL * 1500;

struct StreamCloser
{
    void operator()(std::FILE* stream) const { std::fclose(stream); }
};

// A stream whose text is kept in memory.
class CapturedStream
{
public:
    CapturedStream() : m_stream(open_memstream(&m_text, &m_size)) {}
    ~CapturedStream()
    {
        m_stream.reset();
        std::free(m_text);
    }
    std::FILE* stream() const { return m_stream.get(); }
    std::string text()
    {
        std::fflush(m_stream.get());
        return std::string(m_text, m_size);
    }

private:
    char* m_text = nullptr;
    std::size_t m_size = 0;
    std::unique_ptr<std::FILE, StreamCloser> m_stream;
};

// An output= value made into a place in the private folder: empty stays empty (a refusal),
// "." names the folder itself, a value starting with "missing/" a file in a folder that does
// not exist, and anything else the file "out".
std::string outputPath(const std::string& value)
{
    const std::string base = QFile::encodeName(fuzzFolder().path()).toStdString();
    if (value.empty())
        return value;
    if (value == ".")
        return base;
    if (value.rfind("missing/", 0) == 0)
        return base + "/missing/out";
    return base + "/out";
}

// The data value with its escapes undone, as the usage describes them.
std::string decodedData(const std::string& value, bool percent)
{
    std::string text;
    for (std::size_t i = 0; i < value.size(); ++i) {
        if (value.compare(i, 3, "%3D") == 0) {
            text += '=';
            i += 2;
        } else if (percent && value.compare(i, 3, "%25") == 0) {
            text += '%';
            i += 2;
        } else {
            text += value[i];
        }
    }
    return text;
}

QStringList filesIn(const QString& path)
{
    return QDir(path).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot |
                                QDir::System);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    startFuzzTarget(argc, argv);
    FUZZ_CHECK(fuzzFolder().isValid(), "no temporary folder");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FuzzBytes in(data, size);
    std::vector<std::string> arguments{"QRCode"};
    while (!in.empty() && arguments.size() < 16) {
        const QByteArray piece = in.until(0);
        arguments.push_back(piece.toStdString());
    }
    std::string dataValue;
    bool percent = false;
    bool help = false;
    std::string format = "jpeg";
    for (std::string& argument : arguments) {
        if (argument.rfind("output=", 0) == 0)
            argument = "output=" + outputPath(argument.substr(7));
        if (argument.rfind("data=", 0) == 0)
            dataValue = argument.substr(5);
        if (argument == "escape=percent")
            percent = true;
        if (argument.rfind("format=", 0) == 0)
            format = argument.substr(7);
        help = help || (&argument != &arguments.front() && (argument == "--help" || argument == "-h"));
    }
    std::vector<const char*> argv;
    for (const std::string& argument : arguments)
        argv.push_back(argument.c_str());
    argv.push_back(nullptr);
    const int argc = int(arguments.size());

    // A request for a very large image is only parsed.
    try {
        const encoder::Command command = encoder::parseCommandLine(argc, argv.data());
        const long long width = (17 + 4 * 40 + 8) * (long long)command.request.moduleSize;
        if (!command.help && width * width > kMostPixelsMade)
            return -1;
    } catch (const encoder::Failure&) {
    }

    CapturedStream out;
    CapturedStream err;
    const int status = encoder::runProgram(argc, argv.data(), out.stream(), err.stream());
    const std::string message = err.text();
    const QStringList left = filesIn(fuzzFolder().path());
    const QString image = fuzzFolder().path() + QStringLiteral("/out");
    const auto clear = [&] {
        for (const QString& name : left)
            QFile::remove(fuzzFolder().path() + u'/' + name);
    };

    if (status != 0) {
        clear();
        FUZZ_CHECK(message.rfind("QRCode: ", 0) == 0 && message.size() > 9 &&
                       message.find('\n') == message.size() - 1,
                   "a refusal (status %d) is not one line on standard error: %s", status,
                   message.c_str());
        FUZZ_CHECK(left.isEmpty(), "a refusal left %s", qPrintable(left.join(u' ')));
        return 0;
    }
    FUZZ_CHECK(message.empty(), "status 0 with a message: %s", message.c_str());
    if (help) {
        clear();
        FUZZ_CHECK(out.text().rfind("Usage: QRCode", 0) == 0, "--help printed no usage");
        FUZZ_CHECK(left.isEmpty(), "--help left a file");
        return 0;
    }
    FUZZ_CHECK(left == QStringList{QStringLiteral("out")}, "a success left %s",
               qPrintable(left.join(u' ')));
    QFile file(image);
    FUZZ_CHECK(file.open(QIODevice::ReadOnly), "the image cannot be read");
    const QByteArray bytes = file.readAll();
    file.close();
    clear();
    const verify::ImageFormat kind = format == "png"   ? verify::ImageFormat::Png
                                     : format == "svg" ? verify::ImageFormat::Svg
                                                       : verify::ImageFormat::Jpeg;
    const std::string expected = decodedData(dataValue, percent);
    const verify::ReadBack read =
        verify::readBackBytes(bytes, kind, QByteArray::fromStdString(expected));
    FUZZ_CHECK(read.outcome == verify::ReadBack::Outcome::Match,
               "the %s image does not read back as its data (outcome %d, read %s, problem %s)",
               format.c_str(), int(read.outcome), read.found.toPercentEncoding().constData(),
               qPrintable(read.problem));
    return 0;
}
