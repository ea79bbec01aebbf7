#pragma once

#include <cstdint>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "Bytes.h"
#include "DeviceFiles.h"

namespace simdevice {

// What the remote-command service tells of the machine.
struct MachineInfo {
    bool epoc = true;
    uint32_t language = 1;  // the machine's own language, in EPOC's numbering
    std::string owner = "Simulated handheld";
};

// One line per request a service answered, so that a test can see what
// the desktop's tools asked of the device; nothing when no file is given.
class Journal {
public:
    explicit Journal(const std::string& path)
    {
        if (!path.empty())
            out_.open(path, std::ios::app);
    }
    void Line(const std::string& text)
    {
        if (out_.is_open())
            out_ << text << '\n' << std::flush;
    }

private:
    std::ofstream out_;
};

// A server on the device, reached through one NCP channel: each request
// that comes whole gets its answer (or none).
class Service {
public:
    virtual ~Service() = default;
    virtual std::optional<Bytes> Handle(const Bytes& request) = 0;
};

std::unique_ptr<Service> MakeRfsv32(DeviceFiles& files, Journal& journal);
std::unique_ptr<Service> MakeRfsv16(DeviceFiles& files, Journal& journal);
std::unique_ptr<Service> MakeRpcs(const MachineInfo& machine, Journal& journal);
// The LINK server, with which the desktop registers the name of a server
// it wants to reach; `known` tells which names are served here.
std::unique_ptr<Service> MakeLinkServer(std::function<bool(const std::string&)> known, Journal& journal);

// A device path for the journal: UTF-8, as the host folders name it.
std::string Shown(const std::string& devicePath);

}  // namespace simdevice
