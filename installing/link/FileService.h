#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "installing/link/DeviceFacts.h"
#include "installing/link/LinkStatus.h"
#include "installing/link/NcpdSocket.h"

// The device's file service over one ncpd connection, one request at a
// time: EPOC's (32-bit, serial-numbered requests) and SIBO's (16-bit,
// length-prefixed). DeviceLink is the face; these are its two dialects.
namespace installing::link {

enum class OpenFor { Reading, Creating, Replacing };

class FileService {
public:
    virtual ~FileService() = default;

    // The most file bytes one request carries.
    virtual std::size_t PieceSize() const = 0;

    // One request any device answers at once, changing nothing, within `within`.
    virtual LinkStatus Ping(std::chrono::milliseconds within) = 0;

    virtual LinkStatus DriveLetters(std::vector<char>& letters) = 0;
    virtual LinkStatus DriveDetails(char letter, DriveInfo& info) = 0;
    virtual LinkStatus MakeFolder(const std::string& path) = 0;
    virtual LinkStatus Open(const std::string& path, OpenFor how, uint32_t& handle) = 0;
    virtual LinkStatus Write(uint32_t handle, const uint8_t* data, std::size_t size) = 0;
    virtual LinkStatus Read(uint32_t handle, std::size_t size, std::vector<uint8_t>& bytes) = 0;
    virtual LinkStatus Close(uint32_t handle) = 0;
    virtual LinkStatus Delete(const std::string& path) = 0;
    virtual LinkStatus RemoveFolder(const std::string& path) = 0;
    virtual LinkStatus Entry(const std::string& path, DeviceEntry& entry) = 0;
    virtual LinkStatus List(const std::string& folder, std::vector<DeviceEntry>& entries) = 0;
    virtual LinkStatus Rename(const std::string& from, const std::string& to, bool replace) = 0;
};

std::unique_ptr<FileService> MakeEpocFiles(NcpdSocket& socket, std::chrono::milliseconds timeout);
std::unique_ptr<FileService> MakeSiboFiles(NcpdSocket& socket, std::chrono::milliseconds timeout);

// The remote-command service's account of the machine, over its own connection.
LinkStatus AskMachine(NcpdSocket& socket, DeviceKind kind, std::chrono::milliseconds timeout, MachineInfo& info);

// Asks `next` for the records of an open listing until the service says it
// is at their end, then closes `handle`; any other failure is the answer
// (the handle closed where the link still stands).
LinkStatus ReadUntilEnd(FileService& files, uint32_t handle, const std::function<LinkStatus()>& next);

// Little-endian pieces of a request.
void Put16(std::vector<uint8_t>& bytes, uint32_t value);
void Put32(std::vector<uint8_t>& bytes, uint32_t value);
// A path for the log: the device's Windows-1251 as UTF-8.
std::string Shown(const std::string& devicePath);
// An answer that does not read as the service's: Failure::NotNcpd.
LinkStatus GarbledAnswer(const std::string& request, const std::string& why);

// One message out and its answer back (NcpdSocket::Ask), a failure's log
// naming `request` as the other failures do.
LinkStatus AskNamed(NcpdSocket& socket, const std::string& request, const std::vector<uint8_t>& message,
                    std::vector<uint8_t>& answer, std::chrono::milliseconds timeout);

}  // namespace installing::link
