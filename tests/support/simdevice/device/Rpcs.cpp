// The remote-command service, and the LINK server through which the
// desktop finds it. A remote-command request is one command byte and its
// data; the answer is a status byte in SIBO's error numbers (the desktop's
// library reads it so on both machines) and the answer's data.
#include <chrono>
#include <string>

#include "Services.h"

namespace simdevice {

namespace {

enum Command : uint8_t {
    QueryNcp = 0x00,
    ExecProg = 0x01,
    QueryDrive = 0x02,
    StopProg = 0x03,
    QueryProg = 0x04,
    FormatOpen = 0x05,
    FormatRead = 0x06,
    GetUniqueId = 0x07,
    GetOwnerInfo = 0x08,
    GetMachineType = 0x09,
    GetCmdLine = 0x0a,
    FUser = 0x0b,
    GetMachineInfo = 0x64,
    CloseHandle = 0x65,
    SetTime = 0x6b,
    QuitServer = 0xff,
};

constexpr uint8_t kOk = 0;
constexpr uint8_t kNotSupported = static_cast<uint8_t>(-4);
constexpr uint8_t kNoSuchThing = static_cast<uint8_t>(-33);

// Machine types as the service numbers them.
constexpr uint16_t kSeries5 = 32;
constexpr uint16_t kSeries3a = 5;

constexpr int64_t kEpocEpochToUnix = 0x00dcddb30f2f8000LL;

class Rpcs : public Service {
public:
    Rpcs(const MachineInfo& machine, Journal& journal) : machine_(machine), journal_(journal) {}

    std::optional<Bytes> Handle(const Bytes& request) override
    {
        Reader in(request);
        const uint8_t command = in.U8();
        if (!in.ok())
            return std::nullopt;
        Bytes out;
        std::string about;
        const uint8_t status = Run(command, in, out, about);
        journal_.Line("rpcs " + std::to_string(command) + (about.empty() ? "" : " " + about) + " -> " +
                      std::to_string(static_cast<int8_t>(status)));
        if (command == QueryDrive) {
            out.push_back(status);  // this one answer has its status last
            return out;
        }
        out.insert(out.begin(), status);
        if (status != kOk)
            out.resize(1);
        return out;
    }

private:
    uint8_t Run(uint8_t command, Reader& in, Bytes& out, std::string& about)
    {
        switch (command) {
        case QueryNcp:
            Put8(out, machine_.epoc ? 6 : 3);
            Put8(out, 0);
            return kOk;
        case ExecProg: {
            std::string program = in.Chars(128);
            program = program.substr(0, program.find('\0'));
            const uint8_t length = in.U8();
            std::string args = in.Chars(length);
            args = args.substr(0, args.find('\0'));
            about = Shown(program) + " " + Shown(args);
            return kOk;
        }
        case QueryDrive: in.U8(); return kOk;  // nothing runs on the simulated machine
        case StopProg:
        case QueryProg:
        case GetCmdLine: about = Shown(in.CString()); return kNoSuchThing;
        case FormatOpen:
        case FormatRead: return kNotSupported;
        case GetUniqueId: {
            const std::string device = in.CString();
            about = device;
            if (machine_.epoc)
                return kNotSupported;
            Put32(out, 0x51b0d00du);
            return kOk;
        }
        case GetOwnerInfo:
            for (char c : machine_.owner)
                Put8(out, c == '\n' ? 6 : static_cast<uint8_t>(c));
            return kOk;
        case GetMachineType: Put16(out, machine_.epoc ? kSeries5 : kSeries3a); return kOk;
        case FUser:
            about = Shown(in.CString());
            Put8(out, 0);
            return kOk;
        case GetMachineInfo: {
            if (!machine_.epoc)
                return kNotSupported;
            Bytes info(256, 0);
            auto put32 = [&](size_t at, uint64_t v) {
                for (int i = 0; i < 4; ++i)
                    info[at + static_cast<size_t>(i)] = static_cast<uint8_t>(v >> (8 * i));
            };
            put32(0, kSeries5);
            info[4] = 1;  // ROM version 1.05, build 254
            info[5] = 5;
            info[6] = 254;
            const std::string name = "SERIES5mx";
            std::copy(name.begin(), name.end(), info.begin() + 16);
            put32(32, 640);
            put32(36, 240);
            put32(40, 0x53494d44);  // the machine's unique id
            const auto now = std::chrono::duration_cast<std::chrono::microseconds>(
                                 std::chrono::system_clock::now().time_since_epoch())
                                 .count() +
                             kEpocEpochToUnix;
            for (size_t at : {48u, 72u}) {  // the time, and when the main battery went in
                put32(at, static_cast<uint64_t>(now));
                put32(at + 4, static_cast<uint64_t>(now) >> 32);
            }
            put32(56, 7);   // country code
            put32(80, 3);   // main battery good
            put32(108, 3);  // backup battery good
            put32(120, 1);  // on external power
            put32(136, 16u << 20);
            put32(140, 12u << 20);
            put32(144, 8u << 20);
            put32(148, 8u << 20);
            put32(164, machine_.language);
            out = info;
            return kOk;
        }
        case CloseHandle: in.U16(); return kOk;
        case SetTime: in.Rest(); return kOk;
        case QuitServer: return kOk;
        default: about = std::to_string(command); return kNotSupported;
        }
    }

    MachineInfo machine_;
    Journal& journal_;
};

class LinkServer : public Service {
public:
    LinkServer(std::function<bool(const std::string&)> known, Journal& journal)
        : known_(std::move(known)), journal_(journal)
    {
    }

    std::optional<Bytes> Handle(const Bytes& request) override
    {
        Reader in(request);
        if (in.U8() != 0)
            return std::nullopt;
        const uint16_t serial = in.U16();
        std::string name = in.CString();
        if (!in.ok())
            return std::nullopt;
        const bool served = known_(name);
        journal_.Line("link REGISTER " + name + " -> " + (served ? "0" : "-33"));
        Bytes out;
        Put8(out, 1);
        Put16(out, serial);
        Put16(out, served ? 0 : static_cast<uint16_t>(-33));
        Put16(out, 0);
        PutCString(out, name);
        return out;
    }

private:
    std::function<bool(const std::string&)> known_;
    Journal& journal_;
};

}  // namespace

std::unique_ptr<Service> MakeRpcs(const MachineInfo& machine, Journal& journal)
{
    return std::make_unique<Rpcs>(machine, journal);
}

std::unique_ptr<Service> MakeLinkServer(std::function<bool(const std::string&)> known, Journal& journal)
{
    return std::make_unique<LinkServer>(std::move(known), journal);
}

}  // namespace simdevice
