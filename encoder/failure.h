// Failure: the one way the encoder reports a refusal or an error.
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>

namespace encoder {

// Exit statuses, one per class of failure.
enum class ExitStatus : int {
    Ok = 0,
    Internal = 1,     // out of memory or a library failure
    BadArgument = 2,  // the command line is malformed or a value is refused
    CannotEncode = 3, // the text fits no symbol, or the image would be too wide
    CannotWrite = 4,  // the output file could not be written
};

// Thrown with a message of the form "argument: what is wrong"; main() prints it as one
// line on standard error and exits with the status.
class Failure : public std::runtime_error
{
public:
    Failure(ExitStatus status, const std::string& message)
        : std::runtime_error(message), status_(status)
    {
    }
    // A refused value: the message is "key: problem", and both parts are kept, so that a
    // caller can name the value in its own words.
    Failure(ExitStatus status, const std::string& key, const std::string& problem)
        : std::runtime_error(key + ": " + problem), status_(status), key_(key), problem_(problem)
    {
    }
    ExitStatus status() const { return status_; }
    // The argument whose value was refused ("version", "size" ...); empty for other failures.
    const std::string& key() const { return key_; }
    // What is wrong with the value, without the key.
    const std::string& problem() const { return problem_; }

private:
    ExitStatus status_;
    std::string key_;
    std::string problem_;
};

// A value as it is shown inside a message: in double quotes, control characters escaped so
// the message stays on one line, long values cut short.
std::string quoted(std::string_view value);

} // namespace encoder
