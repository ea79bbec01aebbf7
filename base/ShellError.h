#pragma once

#include <stdexcept>
#include <string>

// The errors the shell raises for the user to read, in its own words. Their
// messages are UTF-8 text: a string from the disc (Windows-1251 bytes) is
// converted where it enters one, in the constructors that take it.
namespace base {

// An error of one of the shell's services, shown to the user as it is.
class ShellError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// "Cannot open file %s": a file the shell names is missing, or cannot be
// read whole within its limit. Every reader that meets such a file raises
// this one, and a caller that treats it apart catches it by its type.
class CannotOpenFile : public ShellError {
public:
    // `discPath` as the shell names the file: the disc's bytes (Windows-1251).
    explicit CannotOpenFile(const std::string& discPath);
    // A file named in UTF-8 already: as a user typed it, as a host folder
    // lists it, or one of the program's own.
    static CannotOpenFile NamedInUtf8(const std::string& path);

private:
    struct Utf8 {};
    CannotOpenFile(Utf8, const std::string& path);
};

// "List index out of bounds (%d)".
ShellError ListIndexOutOfBounds(long long index);

}  // namespace base
