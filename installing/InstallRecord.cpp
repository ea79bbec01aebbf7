// The handheld's record of an installer it installed, as the plan makes it
// (InstallPlan.h): the file C:\System\Install\<name>.sis that its own
// uninstall reads.
#include <string_view>

#include "base/ByteReader.h"
#include "base/HexText.h"
#include "installers/Checksums.h"
#include "installing/InstallPlan.h"

namespace installing {

namespace {

void Set16(std::vector<uint8_t>& bytes, std::size_t at, uint32_t value)
{
    bytes[at] = static_cast<uint8_t>(value);
    bytes[at + 1] = static_cast<uint8_t>(value >> 8);
}

}  // namespace

std::vector<uint8_t> InstallRecordBytes(const uint8_t* bytes, const installers::Installer& installer,
                                        std::size_t languageIndex, char drive)
{
    constexpr std::size_t kLanguageAt = 24;
    constexpr std::size_t kFilesInstalledAt = 26;
    constexpr std::size_t kDriveAt = 28;
    const std::size_t end = static_cast<std::size_t>(installer.recordEnd);
    std::vector<uint8_t> record(bytes, bytes + end);
    Set16(record, kLanguageAt, static_cast<uint32_t>(languageIndex));
    // Every record of the file list was gone through.
    const base::ByteReader header(record);
    Set16(record, kFilesInstalledAt, header.U16(20));
    Set16(record, kDriveAt, static_cast<uint8_t>(drive));
    for (const installers::FileRecord& file : installer.files) {
        const std::string& text = file.destination.bytes;
        if (!text.empty() && text[0] == '!' && file.destinationAt < end)
            record[file.destinationAt] = static_cast<uint8_t>(drive);
    }
    // As the reader checks it: all but the checksum, and in release 6 not
    // the signature block.
    uint64_t summed = end;
    if (installer.release6 && end >= 72) {
        const uint32_t signature = header.U32(68);
        if (signature != 0 && signature < summed)
            summed = signature;
    }
    uint16_t crc = installers::Crc16(record.data(), 16);
    crc = installers::Crc16(record.data() + 18, static_cast<std::size_t>(summed - 18), crc);
    Set16(record, 16, crc);
    return record;
}

DevicePath InstallRecordPath(const std::string& name, uint32_t uid)
{
    std::string cleaned;
    for (const char c : name)
        cleaned += static_cast<unsigned char>(c) < 0x20 || std::string_view("\\/:*?\"<>|").find(c) != std::string::npos
                       ? '_'
                       : c;
    std::string file = cleaned + ".sis";
    if (cleaned.empty() || !NameRefusal(file).empty())
        file = base::HexDigitsUpper(uid, 8) + ".sis";
    DevicePath path{kInstallRecordDrive, kInstallRecordFolder};
    path.parts.push_back(file);
    return path;
}

}  // namespace installing
