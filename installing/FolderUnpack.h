#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "installing/InstallPlan.h"

// A plan laid out in a folder of this machine as the handheld would lay it
// out: each drive a folder named by its letter ("DIR/C/System/Apps/Foo/Foo.app"),
// an old program's folder as the disc holds it. Nothing is written outside
// the folder: every name below it is opened without following a link, and
// the whole plan is checked against what the folder holds before the first
// byte is written.
namespace installing {

struct UnpackOptions {
    // A file already there with other bytes is refused unless this is set;
    // one with the same bytes is left as it is either way.
    bool replaceDifferent = false;
    // EPOC's install records (C:\System\Install\...), which an emulator's
    // drive needs for its uninstall; not the installer's own files.
    bool installRecords = true;
};

enum class Unpacked {
    Written,       // a new file
    Replaced,      // over a file with other bytes, as asked
    AlreadyThere,  // the same bytes were there already
    NotWritten,    // made by the program itself (FILENULL), or a record left out
};

struct UnpackedFile {
    const PlannedFile* file = nullptr;  // in the plan given
    std::filesystem::path host;         // where it is (or would be)
    Unpacked outcome = Unpacked::NotWritten;
};

struct UnpackResult {
    // Why nothing, or not everything, was written (UTF-8); empty on success.
    // What this unpacking wrote before a failure is removed again.
    std::string error;
    std::vector<UnpackedFile> files;  // in the plan's order

    bool Ok() const { return error.empty(); }
};

// Unpacks into `dir`, made (with its parents) when missing. Refused before
// writing anything: a link or a file of another kind on a file's way, a
// folder where a file goes, a file with other bytes (unless replacing),
// `dir` itself not a folder. Names the folder holds in another letter case
// are taken as they are spelt there.
UnpackResult UnpackIntoFolder(const InstallPlan& plan, const std::filesystem::path& dir, const UnpackOptions& options);

}  // namespace installing
