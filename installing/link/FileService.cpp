#include "installing/link/FileService.h"

#include "base/Cp1251.h"

namespace installing::link {

void Put16(std::vector<uint8_t>& bytes, uint32_t value)
{
    bytes.push_back(static_cast<uint8_t>(value));
    bytes.push_back(static_cast<uint8_t>(value >> 8));
}

void Put32(std::vector<uint8_t>& bytes, uint32_t value)
{
    Put16(bytes, value & 0xffff);
    Put16(bytes, value >> 16);
}

std::string Shown(const std::string& devicePath)
{
    return base::Cp1251ToUtf8(devicePath);
}

LinkStatus GarbledAnswer(const std::string& request, const std::string& why)
{
    return LinkFailure(Failure::NotNcpd, request + ": " + why);
}

}  // namespace installing::link
