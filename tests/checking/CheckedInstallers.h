#pragma once

// Small real installers for the checker's and the export's discs, written by
// the tests' own writer (support/InstallerFiles.h), as strings for TempDisc.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "support/InstallerFiles.h"

namespace checked_installers {

inline std::string AsString(const installer_files::Bytes& bytes)
{
    return std::string(bytes.begin(), bytes.end());
}

// An EPOC32 installer of one program file; `names` one a language.
inline installer_files::InstallerPlan EpocPlan(uint32_t uid, std::vector<std::string> names,
                                               std::vector<uint16_t> languages = {0x01})
{
    installer_files::InstallerPlan plan;
    plan.uid = uid;
    plan.languages = std::move(languages);
    plan.names = std::move(names);
    plan.files = {{0, 0, "prog.app", "!:\\System\\Apps\\Prog\\Prog.app", {installer_files::Bytes(40, 0x5A)}}};
    return plan;
}

inline std::string EpocSis(uint32_t uid, const std::string& name)
{
    return AsString(installer_files::InstallerBytes(EpocPlan(uid, {name})));
}

// An installer the SIBO machines take (installer version 0x10: EPOC16).
inline std::string Epoc16Sis(uint32_t uid, const std::string& name)
{
    installer_files::InstallerPlan plan = EpocPlan(uid, {name});
    plan.installerVersion = 0x10;
    return AsString(installer_files::InstallerBytes(plan));
}

// An OPL application named `name` (8-bit, at most eight letters before its
// extension), or a plain module when `name` is empty.
inline std::string OplApp(const std::string& name)
{
    return AsString(installer_files::OplApplication("LOC::M:\\APP\\PROG.OPL", name.empty() ? "" : name + ".app", {}));
}

inline std::string NativeSiboApp()
{
    return std::string("ImageFileType**\0", 16) + std::string(48, '\0');
}

}  // namespace checked_installers
