#pragma once

// Stand-ins for the desktop programs the shell runs (xdg-open, and xdg-mime
// after an xdg-open that exits 0), written into a folder of the test's own
// that it puts first on PATH, so that they answer as the test's case means.
// A test that brings none meets the test desktop's (with-test-desktop.sh),
// which open nothing and know nothing, as on a machine without xdg-utils; a
// test whose PATH holds its folder alone has no xdg-mime at all.

#include <filesystem>
#include <fstream>
#include <string>

namespace test_support {

// The type the stand-in xdg-mime gives every file and folder.
inline constexpr const char* kStandInFileType = "application/vnd.symbian.install";

// `bin`/`name`: a shell script running `body`.
inline void WriteScript(const std::filesystem::path& bin, const std::string& name, const std::string& body)
{
    std::ofstream script(bin / name);
    script << "#!/bin/sh\n" << body << "\n";
    script.close();
    std::filesystem::permissions(bin / name, std::filesystem::perms::owner_all);
}

// An xdg-mime that takes every file to be of kStandInFileType and names
// `application` as registered for it, or none when `application` is empty.
// With a `record`, each call's arguments are added to it as one line.
inline void WriteXdgMime(const std::filesystem::path& bin, const std::string& application,
                         const std::filesystem::path& record = {})
{
    const std::string type = kStandInFileType;
    WriteScript(bin, "xdg-mime",
                (record.empty() ? "" : "printf '%s\\n' \"$*\" >> '" + record.string() + "'\n") +
                    "case \"$1 $2\" in\n"
                    "'query filetype') echo '" +
                    type +
                    "' ;;\n"
                    "'query default') [ \"$3\" = '" +
                    type + "' ] || exit 1\n" + (application.empty() ? "" : "    echo '" + application + "'\n") +
                    "    ;;\n"
                    "*) exit 1 ;;\n"
                    "esac\n"
                    "exit 0");
}

}  // namespace test_support
