#include "catalogue/ShellError.h"

ShellError CannotOpenFile(const std::string& path)
{
    return ShellError("Cannot open file " + path);
}

ShellError ListIndexOutOfBounds(long long index)
{
    return ShellError("List index out of bounds (" + std::to_string(index) + ")");
}
