// Feeds arbitrary bytes to the installer reader, then reads the installer's
// application information file and shows its names as the card would; and
// the same bytes as a program's file, which never throws: what it needs,
// or what it is when it is no handheld's (an archive's programs read too).
#include <vector>

#include "fuzz/FuzzInstallerCheck.h"
#include "installers/Installer.h"
#include "installers/ProgramDetails.h"

using namespace installers;

namespace {

void CheckInstaller(const Installer& installer)
{
    fuzzing::Check(!installer.languages.empty());
    fuzzing::Check(installer.names.size() == installer.languages.size());
    for (size_t i = 0; i < installer.names.size(); ++i)
        ToUtf8(installer.names[i], installer.languages[i]);
    VersionText(installer);
    fuzzing::Check(!installer.aif || *installer.aif < installer.files.size());
    for (const FileRecord& file : installer.files) {
        fuzzing::Check(file.data.size() == (file.perLanguage ? installer.languages.size() : 1));
        for (const Installer& embedded : file.embedded)
            CheckInstaller(embedded);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const base::ByteReader file(data, size);
    try {
        const Installer installer = ReadInstaller(file);
        CheckInstaller(installer);
        const Aif aif = ReadInstallerAif(file, installer);
        for (const AifIcon& icon : aif.icons)
            fuzzing::CheckImage(icon.picture);
    } catch (const base::ReadError&) {
        // Refused with its reason: the expected way out.
    }
    const ProgramDetails details = ReadProgramDetails(std::vector<uint8_t>(data, data + size));
    fuzzing::Check(details.size == size);
    fuzzing::CheckImage(details.icon);
    if (const ProgramName* name = PreferredName(details))
        fuzzing::Check(!NameLocale(*name).empty());
    // What it needs comes whole or not at all, and only for a handheld's file;
    // an archive's programs are handhelds' files, within the bounds, none an
    // archive opened again.
    fuzzing::Check(details.machines.has_value() == details.release.has_value());
    fuzzing::Check(!details.machines || !details.machines->rules.empty());
    fuzzing::Check(!details.release || IsHandheldKind(details.kind));
    fuzzing::Check(!details.foreign || !IsHandheldKind(details.kind));
    fuzzing::Check(details.archive.programs.size() <= kMaxArchivePrograms);
    for (const ArchivedProgram& archived : details.archive.programs) {
        fuzzing::Check(IsHandheldKind(archived.details.kind));
        fuzzing::Check(archived.details.archive.programs.empty());
        fuzzing::CheckImage(archived.details.icon);
    }
    return 0;
}
