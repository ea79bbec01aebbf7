#include "catalogue/ShellError.h"

namespace catalogue {

ShellError CannotOpenFile(const std::string& path)
{
    return ShellError("Cannot open file " + path);
}

ShellError ListIndexOutOfBounds(long long index)
{
    return ShellError("List index out of bounds (" + std::to_string(index) + ")");
}

}  // namespace catalogue
