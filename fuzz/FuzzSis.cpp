// Feeds arbitrary bytes to the installer reader, then reads the installer's
// application information file and shows its names as the card would; and
// the same bytes as a program's file, which never throws.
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
    return 0;
}
