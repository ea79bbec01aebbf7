/*
 * Holds what the file services share: packing numbers into requests, naming requests in failure
 * logs and reading a listing to its end. ReadUntilEnd drives the caller's `next` and closes
 * through the same FileService.
 */
#include "installing/link/FileService.h"

#include "base/Cp1251.h"

namespace installing::link {

LinkStatus ReadUntilEnd(FileService& files, uint32_t handle, const std::function<LinkStatus()>& next)
{
    LinkStatus status;
    do
        status = next();
    while (status.ok());
    // On a lost link a CLOSE_HANDLE could not get through, so the first failure is returned at
    // once.
    if (status.LinkLost())
        return status;
    const LinkStatus closed = files.Close(handle);
    // Reaching the end is success, so the result is then that of closing.
    return status.error == DeviceError::EndOfFile ? closed : status;
}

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

LinkStatus AskNamed(NcpdSocket& socket, const std::string& request, const std::vector<uint8_t>& message,
                    std::vector<uint8_t>& answer, std::chrono::milliseconds timeout)
{
    LinkStatus status = socket.Ask(message, answer, timeout);
    if (!status.ok())
        status.log = request + ": " + status.log;
    return status;
}

}  // namespace installing::link
