// The remote-command service: a request is a command byte and its
// arguments; an answer is a status byte (SIBO's error numbers on both
// machines) and its data. Only what tells of the machine is asked here.
#include <cstdio>

#include "base/ByteReader.h"
#include "installing/link/FileService.h"

namespace installing::link {

namespace {

constexpr uint8_t kGetMachineType = 0x09;
constexpr uint8_t kGetMachineInfo = 0x64;
constexpr std::size_t kMachineInfoSize = 256;

std::string TypeName(uint32_t type)
{
    switch (type) {
    case 1: return "PC";
    case 2: return "MC";
    case 3: return "HC";
    case 4: return "Series 3";
    case 5: return "Series 3a";
    case 6: return "Workabout";
    case 7: return "Siena";
    case 8: return "Series 3c";
    case 32: return "Series 5";
    case 33: return "WinC";
    default: return "";
    }
}

LinkStatus Ask(NcpdSocket& socket, uint8_t command, std::chrono::milliseconds timeout, std::vector<uint8_t>& data,
               const std::string& request)
{
    std::vector<uint8_t> answer;
    LinkStatus status = AskNamed(socket, request, {command}, answer, timeout);
    if (!status.ok())
        return status;
    if (answer.empty()) {
        socket.Close();
        return GarbledAnswer(request, "an empty answer");
    }
    data.assign(answer.begin() + 1, answer.end());
    return DeviceAnswer(DeviceKind::Sibo, static_cast<int8_t>(answer[0]), request);
}

}  // namespace

LinkStatus AskMachine(NcpdSocket& socket, DeviceKind kind, std::chrono::milliseconds timeout, MachineInfo& info)
{
    info = MachineInfo();
    info.kind = kind;
    std::vector<uint8_t> data;
    LinkStatus status = Ask(socket, kGetMachineType, timeout, data, "GET_MACHINETYPE");
    if (!status.ok())
        return status;
    if (data.size() < 2)
        return GarbledAnswer("GET_MACHINETYPE", "no machine type");
    info.type = static_cast<uint32_t>(data[0] | data[1] << 8);
    info.typeName = TypeName(info.type);
    if (kind == DeviceKind::Sibo)
        return status;  // SIBO's machines tell nothing more of themselves
    // Some EPOC machines do not answer this one: the type is all there is.
    status = Ask(socket, kGetMachineInfo, timeout, data, "GET_MACHINE_INFO");
    if (status.failure == Failure::Device)
        return Ok();
    if (!status.ok())
        return status;
    if (data.size() != kMachineInfoSize)
        return GarbledAnswer("GET_MACHINE_INFO", std::to_string(data.size()) + " bytes, not 256");
    const base::ByteReader in(data);
    for (std::size_t i = 16; i < 32 && data[i] != 0; ++i)
        info.name += static_cast<char>(data[i]);
    char rom[32];
    std::snprintf(rom, sizeof rom, "%u.%02u (%u)", in.U8(4), in.U8(5), in.U16(6));
    info.rom = rom;
    const uint32_t language = in.U32(164);
    if (language > 0 && language < 0x10000)
        info.language = static_cast<uint16_t>(language);
    return status;
}

}  // namespace installing::link
