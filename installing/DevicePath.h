#pragma once

#include <cstddef>
#include <string>
#include <vector>

// A file's place on the handheld, and the rules a name from an installer
// must keep to before anything is written for it: the same rules for a drive
// folder on this machine and for the device itself.
namespace installing {

// EPOC's longest file name with its drive and folders, in characters.
inline constexpr std::size_t kMaxDevicePathCharacters = 256;
// The longest name this machine's file systems take, in bytes.
inline constexpr std::size_t kMaxHostNameBytes = 255;

struct DevicePath {
    // 'A' to 'Z'; 0 for a file copied as the disc holds it, with no drive.
    char drive = 0;
    // UTF-8 names of the folders down to the file, the file's last.
    std::vector<std::string> parts;

    // "C:\System\Apps\Foo\Foo.app"; without a drive "Foo\Foo.opo".
    std::string Text() const;
    bool operator==(const DevicePath&) const = default;
};

// Why `name` cannot be one folder's or file's name, or "" when it can:
// empty, "." or "..", a control character or NUL, a character no handheld
// name holds (\ / : * ? " < > |), a device name (CON, PRN, AUX, NUL,
// COM1-COM9, LPT1-LPT9, CLOCK$, with any extension), longer than
// kMaxHostNameBytes.
std::string NameRefusal(const std::string& name);

struct Destination {
    DevicePath path;
    std::string refusal;  // why it cannot be written; empty when it can
};

// An installer's destination (UTF-8, as written: "!:\System\Apps\Foo\Foo.app"):
// a drive letter or "!" (which takes `chosenDrive`), ":\", then names by
// NameRefusal, kMaxDevicePathCharacters at most in all.
Destination ReadDestination(const std::string& destination, char chosenDrive);

// The letter case the handheld's file names ignore: ASCII letters folded.
std::string FoldedName(const std::string& name);

}  // namespace installing
