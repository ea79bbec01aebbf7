// Files that are no handheld's, told for what they are by their content: a
// program for the PC, an archive (its handhelds' programs read as files of
// their own), a document; and what is none of these.

#include <archive.h>
#include <archive_entry.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "installers/ProgramDetails.h"
#include "support/DiscImages.h"
#include "support/InstallerFiles.h"
#include "support/OtherFiles.h"

using namespace installers;
using installer_files::Bytes;

namespace {

Bytes Of(const std::string& text)
{
    return Bytes(text.begin(), text.end());
}

std::string AsString(const Bytes& bytes)
{
    return std::string(bytes.begin(), bytes.end());
}

std::string Installer(uint32_t uid, const std::string& name)
{
    installer_files::InstallerPlan plan;
    plan.uid = uid;
    plan.names = {name};
    plan.files = {{0, 0, "p.app", "!:\\System\\Apps\\P\\P.app", {Bytes(40, 0x5A)}}};
    return AsString(installer_files::InstallerBytes(plan));
}

// A ZIP of the entries, each stored as it is.
Bytes Zip(const std::vector<std::pair<std::string, std::string>>& entries)
{
    std::vector<disc_images::RawZipEntry> raw;
    for (const auto& [name, bytes] : entries)
        raw.push_back({name, 0, 0, bytes, bytes});
    return Of(disc_images::RawZip(raw));
}

// A tar packed by gzip, written by libarchive.
Bytes TarGz(const std::vector<std::pair<std::string, std::string>>& entries)
{
    std::vector<char> buffer(1 << 20);
    size_t used = 0;
    archive* a = archive_write_new();
    archive_write_set_format_pax_restricted(a);
    archive_write_add_filter_gzip(a);
    archive_write_open_memory(a, buffer.data(), buffer.size(), &used);
    for (const auto& [name, bytes] : entries) {
        archive_entry* entry = archive_entry_new();
        archive_entry_set_pathname(entry, name.c_str());
        archive_entry_set_filetype(entry, AE_IFREG);
        archive_entry_set_perm(entry, 0644);
        archive_entry_set_size(entry, static_cast<la_int64_t>(bytes.size()));
        archive_write_header(a, entry);
        archive_write_data(a, bytes.data(), bytes.size());
        archive_entry_free(entry);
    }
    archive_write_close(a);
    archive_write_free(a);
    return Bytes(buffer.begin(), buffer.begin() + static_cast<std::ptrdiff_t>(used));
}

// A compound file whose first directory sector (the second 512-byte sector)
// starts with a root entry of the class given.
Bytes CompoundFile(const std::array<uint8_t, 16>& rootClass)
{
    Bytes out = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
    out.resize(0x1E, 0);
    installer_files::Put16(out, 9);  // 512-byte sectors
    out.resize(0x30, 0);
    installer_files::Put32(out, 0);  // the directory's first sector
    out.resize(512 + 0x50, 0);
    out.insert(out.end(), rootClass.begin(), rootClass.end());
    out.resize(1024, 0);
    return out;
}

constexpr std::array<uint8_t, 16> kMsiClass = {0x84, 0x10, 0x0C, 0x00, 0x00, 0x00, 0x00, 0x00,
                                               0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46};
constexpr std::array<uint8_t, 16> kWordClass = {0x06, 0x09, 0x02, 0x00, 0x00, 0x00, 0x00, 0x00,
                                                0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46};

struct KindCase {
    const char* what;
    Bytes file;
    ProgramKind kind;
    std::optional<std::string> format;  // ForeignFormatKey
};

std::vector<KindCase> KindCases()
{
    Bytes dos = Of("MZ");
    dos.resize(200, 0x90);
    Bytes pointedPast = Of("MZ");
    pointedPast.resize(0x40, 0);
    installer_files::Set32(pointedPast, 0x3C, 0x7FFFFFFF);
    Bytes windows16 = Of("MZ");
    windows16.resize(0x3C, 0);
    installer_files::Put32(windows16, 0x80);
    windows16.resize(0x80, 0);
    installer_files::Append(windows16, std::string("NE"));
    windows16.resize(0x100, 0);
    const std::string pdf = AsString(other_files::PdfDocument("Sample disc manual"));
    return {
        {"a Windows program (PE)", other_files::WindowsProgram(), ProgramKind::PcProgram, "windows-program"},
        {"a 16-bit Windows program (NE)", windows16, ProgramKind::PcProgram, "windows-program"},
        {"a DOS program", dos, ProgramKind::PcProgram, "dos-program"},
        {"a DOS header pointing past its end", pointedPast, ProgramKind::PcProgram, "dos-program"},
        {"a Windows installer package", CompoundFile(kMsiClass), ProgramKind::PcProgram, "windows-installer"},
        {"a word processor's compound file", CompoundFile(kWordClass), ProgramKind::Document, "office-document"},
        {"a compound file cut after its magic", Bytes{0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1},
         ProgramKind::Document, "office-document"},
        {"a ZIP archive", Zip({{"readme.txt", "hello"}}), ProgramKind::Archive, "zip"},
        {"an empty ZIP archive", Zip({}), ProgramKind::Archive, "zip"},
        {"a tar packed by gzip", TarGz({{"readme.txt", "hello"}}), ProgramKind::Archive, "archive"},
        {"a PDF document", Of(pdf), ProgramKind::Document, "pdf"},
        {"a PDF document after a line of junk", Of("junk\x01\x02\n" + pdf), ProgramKind::Document, "pdf"},
        {"an HTML page", Of("<!DOCTYPE html>\r\n<html><body>Hi</body></html>"), ProgramKind::Document, "html"},
        {"an HTML page in capitals after blanks", Of("\r\n  <HTML><BODY>Hi"), ProgramKind::Document, "html"},
        {"an XHTML page", Of("\xEF\xBB\xBF<?xml version=\"1.0\"?>\n<html xmlns=\"x\">"), ProgramKind::Document, "html"},
        {"an RTF document", Of("{\\rtf1\\ansi Hi}"), ProgramKind::Document, "rtf"},
        {"a Windows-1251 text", Of("\xD7\xE8\xF2\xE0\xE9 \xEC\xE5\xED\xFF\r\n\tpage\f"), ProgramKind::Document, "text"},
        {"a UTF-16 text", Of(std::string("\xFF\xFEH\0i\0", 6)), ProgramKind::Document, "text"},
        {"an XML file that is no page", Of("<?xml version=\"1.0\"?><list/>"), ProgramKind::Document, "text"},
        {"binary bytes", Of(std::string("\x01\x02\x03\0\x04", 5)), ProgramKind::Unknown, std::nullopt},
        {"one NUL", Bytes{0}, ProgramKind::Unknown, std::nullopt},
        {"nothing", Bytes{}, ProgramKind::Unknown, std::nullopt},
        {"an installer stays an installer", Of(Installer(0x10007001, "P")), ProgramKind::EpocInstaller, std::nullopt},
    };
}

TEST(ForeignFileTest, EachKindByItsContent)
{
    for (const KindCase& c : KindCases()) {
        SCOPED_TRACE(c.what);
        const base::ByteReader file(c.file);
        EXPECT_STREQ(ProgramKindKey(ProgramKindOf(file)), ProgramKindKey(c.kind));
        const std::optional<ForeignFormat> format = ForeignFormatOf(file);
        EXPECT_EQ(format ? std::optional<std::string>(ForeignFormatKey(*format)) : std::nullopt,
                  IsHandheldKind(c.kind) ? std::nullopt : c.format);
        const ProgramDetails details = ReadProgramDetails(c.file);
        EXPECT_EQ(details.kind, c.kind);
        EXPECT_TRUE(details.error.empty()) << details.error;
        // What it is counts as a fact; nothing else of a program is read.
        EXPECT_EQ(details.HasFacts(), c.kind != ProgramKind::Unknown);
        if (!IsHandheldKind(c.kind)) {
            EXPECT_TRUE(details.names.empty());
            EXPECT_FALSE(details.release);
            EXPECT_FALSE(details.machines);
        }
    }
}

// The card of a zipped program is its installer's, the search finds its
// names: each installer in it is read as a file of its own.
TEST(ForeignFileTest, AnArchivesProgramsAreReadAsFilesOfTheirOwn)
{
    const Bytes zip = Zip({{"docs/readme.txt", "Read me"},
                           {"tiles.sis", Installer(0x10007001, "Mahjong Tiles")},
                           {"extra/tiles2.sis", Installer(0x10007002, "Mahjong Extra")},
                           {"chess.app", AsString(installer_files::OplApplication("M:\\C.OPL", "Chess.CHS", {}))},
                           {"note.sis", "a placeholder named as an installer"},
                           {"inner.zip", AsString(Zip({{"deep.sis", Installer(0x10007003, "Deep")}}))}});
    const ProgramDetails details = ReadProgramDetails(zip);
    ASSERT_TRUE(details.error.empty()) << details.error;
    EXPECT_EQ(details.kind, ProgramKind::Archive);
    EXPECT_EQ(details.archive.format, "zip");
    EXPECT_EQ(details.archive.entries, 6u);
    // The placeholder is no program; the archive inside is never opened.
    ASSERT_EQ(details.archive.programs.size(), 3u);
    EXPECT_EQ(details.archive.programs[0].path, "tiles.sis");
    EXPECT_EQ(details.archive.programs[0].details.uid, 0x10007001u);
    EXPECT_EQ(details.archive.programs[1].path, "extra/tiles2.sis");
    EXPECT_EQ(details.archive.programs[1].details.names.at(0).utf8, "Mahjong Extra");
    EXPECT_EQ(details.archive.programs[2].details.kind, ProgramKind::SiboOpl);
    EXPECT_TRUE(details.problems.empty()) << ProblemsText(details.problems);

    // The program a list's name names, letter case aside; else the first.
    EXPECT_EQ(ArchivedProgramFor(details, "MAHJONG EXTRA"), &details.archive.programs[1]);
    EXPECT_EQ(ArchivedProgramFor(details, "Something else"), &details.archive.programs[0]);
    EXPECT_EQ(ArchivedProgramFor(ReadProgramDetails(Zip({})), "x"), nullptr);

    // Other formats libarchive reads alike.
    const ProgramDetails tar = ReadProgramDetails(TarGz({{"tiles.sis", Installer(0x10007001, "Mahjong Tiles")}}));
    EXPECT_EQ(tar.archive.format, "tar");
    ASSERT_EQ(tar.archive.programs.size(), 1u);
    EXPECT_EQ(tar.archive.programs[0].details.uid, 0x10007001u);
}

TEST(ForeignFileTest, AnArchivesDamageIsToldAndItsLimitsKept)
{
    // An installer in it whose checksum fails: the archive's damage, by its path.
    std::string broken = Installer(0x10007001, "Tiles");
    broken[16] = static_cast<char>(broken[16] ^ 0xFF);
    const ProgramDetails damaged = ReadProgramDetails(Zip({{"tiles.sis", broken}}));
    ASSERT_EQ(damaged.problems.size(), 1u);
    EXPECT_EQ(damaged.problems[0].rfind("in the archive, tiles.sis: checksum ", 0), 0u) << damaged.problems[0];

    // Cut inside its first entry's header: it cannot be read at all; inside
    // the entry's bytes: the entry cannot, and the archive is damaged.
    const Bytes whole = Zip({{"tiles.sis", Installer(0x10007001, "Tiles")}});
    const ProgramDetails cut = ReadProgramDetails(Bytes(whole.begin(), whole.begin() + 20));
    EXPECT_EQ(cut.kind, ProgramKind::Archive);
    EXPECT_FALSE(cut.error.empty()) << ProblemsText(cut.problems);
    EXPECT_FALSE(cut.HasFacts());
    const ProgramDetails cutLater = ReadProgramDetails(Bytes(whole.begin(), whole.begin() + 60));
    EXPECT_TRUE(cutLater.error.empty()) << cutLater.error;
    EXPECT_TRUE(cutLater.archive.programs.empty());
    ASSERT_FALSE(cutLater.problems.empty());
    EXPECT_EQ(cutLater.problems[0], "tiles.sis cannot be read from the archive");

    // More programs than an archive's reading takes: the first ones, and why.
    std::vector<std::pair<std::string, std::string>> many;
    for (uint64_t i = 0; i <= kMaxArchivePrograms; ++i)
        many.emplace_back("p" + std::to_string(i) + ".sis", Installer(0x10008000 + static_cast<uint32_t>(i), "P"));
    const ProgramDetails crowded = ReadProgramDetails(Zip(many));
    EXPECT_EQ(crowded.archive.programs.size(), kMaxArchivePrograms);
    EXPECT_EQ(crowded.archive.entries, kMaxArchivePrograms + 1);
    ASSERT_EQ(crowded.problems.size(), 1u);
    EXPECT_NE(crowded.problems[0].find("past the limits"), std::string::npos) << crowded.problems[0];
}

}  // namespace
