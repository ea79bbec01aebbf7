#include "base/ByteReader.h"

namespace base {

ReadPastEnd::ReadPastEnd(const char* part)
    : ReadError(part == nullptr ? std::string("read past end of data")
                                : std::string(part) + " runs past the end of the file")
{
}

CountBeyondLimit::CountBeyondLimit(uint64_t count, uint64_t limit, const char* what)
    : ReadError("claims " + std::to_string(count) + " " + what + " (at most " + std::to_string(limit) + ")")
{
}

}  // namespace base
