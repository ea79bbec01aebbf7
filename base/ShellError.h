#pragma once

#include <stdexcept>
#include <string>

// The errors the shell raises for the user to read, in its own words.
namespace base {

// An error of one of the shell's services. Its message is 8-bit text
// (Windows-1251 where it quotes a disc path) and is shown to the user as it is.
class ShellError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// "Cannot open file %s": a file the shell names (`path`, as it names it) is
// missing, or cannot be read whole within its limit. Every reader that
// meets such a file raises this one, and a caller that treats it apart
// catches it by its type.
class CannotOpenFile : public ShellError {
public:
    explicit CannotOpenFile(const std::string& path);
};

// "List index out of bounds (%d)".
ShellError ListIndexOutOfBounds(long long index);

}  // namespace base
