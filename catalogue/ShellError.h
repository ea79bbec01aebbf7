#pragma once

#include <stdexcept>
#include <string>

namespace catalogue {

// An error raised by one of the shell's services. Its message is 8-bit text
// (Windows-1251 where it quotes a disc path) and is shown to the user as it is.
class ShellError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// "Cannot open file %s", with the path as the shell built it.
ShellError CannotOpenFile(const std::string& path);

// "List index out of bounds (%d)".
ShellError ListIndexOutOfBounds(long long index);

}  // namespace catalogue
