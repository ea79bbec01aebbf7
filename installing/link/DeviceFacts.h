#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "installing/link/Failures.h"

// What the handheld tells of itself over the link: its drives, a folder's
// entries, the machine.
namespace installing::link {

enum class Media { NotPresent, Unknown, Floppy, Disk, CdRom, Ram, Flash, Rom, Remote };

struct DriveInfo {
    char letter = 0;
    Media media = Media::Unknown;
    bool writeProtected = false;
    bool romDrive = false;  // the drive itself is read-only memory
    bool internal = false;
    bool removable = false;
    uint64_t size = 0;
    uint64_t free = 0;
    std::string volume;  // the device's bytes

    // Whether files can be written there at all.
    bool Writable() const { return !writeProtected && !romDrive && media != Media::Rom && media != Media::NotPresent; }
};

struct DeviceEntry {
    std::string name;  // the device's bytes
    bool folder = false;
    bool readOnly = false;
    uint64_t size = 0;
    uint32_t uids[3] = {0, 0, 0};  // EPOC: the file's own UIDs, where the device gives them
};

struct MachineInfo {
    DeviceKind kind = DeviceKind::Epoc;
    uint32_t type = 0;                 // the remote-command service's machine type (32 Series 5, 5 Series 3a)
    std::string typeName;              // "Series 5", "Series 3a"
    std::string name;                  // EPOC's machine name ("SERIES5mx"); empty where the machine gives none
    std::optional<uint16_t> language;  // its own language, in EPOC's numbering (16 Russian)
    std::string rom;                   // "1.05 (254)"; empty where the machine gives none
};

enum class WriteMode {
    CreateNew,  // refused with DeviceError::Exists when the file is there
    Replace,    // a file there is replaced
};

}  // namespace installing::link
