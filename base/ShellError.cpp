#include "base/ShellError.h"

namespace base {

CannotOpenFile::CannotOpenFile(const std::string& path) : ShellError("Cannot open file " + path) {}

ShellError ListIndexOutOfBounds(long long index)
{
    return ShellError("List index out of bounds (" + std::to_string(index) + ")");
}

}  // namespace base
