#include "base/ShellError.h"

#include "base/Cp1251.h"

namespace base {

CannotOpenFile::CannotOpenFile(const std::string& discPath) : CannotOpenFile(Utf8{}, Cp1251ToUtf8(discPath)) {}

CannotOpenFile CannotOpenFile::NamedInUtf8(const std::string& path)
{
    return CannotOpenFile(Utf8{}, path);
}

CannotOpenFile::CannotOpenFile(Utf8, const std::string& path) : ShellError("Cannot open file " + path) {}

ShellError ListIndexOutOfBounds(long long index)
{
    return ShellError("List index out of bounds (" + std::to_string(index) + ")");
}

}  // namespace base
