#include "installing/DevicePath.h"

#include <array>
#include <string_view>

namespace installing {

namespace {

char Upper(char c)
{
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

bool IsDeviceName(const std::string& name)
{
    // DOS, and the handhelds after it, take these for devices whatever
    // extension follows.
    static constexpr std::array<std::string_view, 5> kDevices = {"CON", "PRN", "AUX", "NUL", "CLOCK$"};
    std::string stem;
    for (const char c : name.substr(0, name.find('.')))
        stem += Upper(c);
    while (!stem.empty() && stem.back() == ' ')
        stem.pop_back();
    for (const std::string_view device : kDevices)
        if (stem == device)
            return true;
    return stem.size() == 4 && (stem.starts_with("COM") || stem.starts_with("LPT")) && stem[3] >= '1' && stem[3] <= '9';
}

std::size_t Characters(const std::string& utf8)
{
    std::size_t count = 0;
    for (const char c : utf8)
        count += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    return count;
}

}  // namespace

std::string DevicePath::Text() const
{
    std::string text;
    if (drive != 0)
        text = std::string(1, drive) + ":";
    for (std::size_t i = 0; i < parts.size(); ++i)
        text += (drive != 0 || i > 0 ? "\\" : "") + parts[i];
    return text;
}

std::string NameRefusal(const std::string& name)
{
    if (name.empty())
        return "an empty name";
    if (name == "." || name == "..")
        return "the name \"" + name + "\", which leaves its folder";
    for (const char c : name) {
        if (c == '\0')
            return "a NUL byte";
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F)
            return "a control character";
        if (std::string_view("\\/:*?\"<>|").find(c) != std::string_view::npos)
            return std::string("'") + c + "', which no file name may hold";
    }
    if (IsDeviceName(name))
        return "the device name \"" + name + "\"";
    if (name.size() > kMaxHostNameBytes)
        return "a name longer than " + std::to_string(kMaxHostNameBytes) + " bytes";
    return "";
}

Destination ReadDestination(const std::string& destination, char chosenDrive)
{
    Destination result;
    const auto refuse = [&](std::string why) {
        result.refusal = std::move(why);
        return result;
    };
    if (destination.empty())
        return refuse("no destination");
    if (destination.find('\0') != std::string::npos)
        return refuse("a NUL byte");
    if (Characters(destination) > kMaxDevicePathCharacters)
        return refuse("more than " + std::to_string(kMaxDevicePathCharacters) + " characters");
    const char drive = Upper(destination[0]);
    if (destination.size() < 2 || destination[1] != ':' || !((drive >= 'A' && drive <= 'Z') || drive == '!'))
        return refuse("no drive (a destination starts \"C:\\\" or \"!:\\\")");
    if (destination.size() < 3 || destination[2] != '\\')
        return refuse("no folder from the drive's top (\"" + destination.substr(0, 2) + "\" without \"\\\")");
    result.path.drive = drive == '!' ? chosenDrive : drive;
    std::size_t at = 3;
    while (true) {
        const std::size_t end = destination.find('\\', at);
        const std::string name = destination.substr(at, end == std::string::npos ? std::string::npos : end - at);
        if (name.empty() && end == std::string::npos)
            return refuse("a folder, not a file");
        if (const std::string why = NameRefusal(name); !why.empty())
            return refuse(why);
        result.path.parts.push_back(name);
        if (end == std::string::npos)
            break;
        at = end + 1;
    }
    return result;
}

std::string FoldedName(const std::string& name)
{
    std::string folded = name;
    for (char& c : folded)
        c = c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
    return folded;
}

}  // namespace installing
