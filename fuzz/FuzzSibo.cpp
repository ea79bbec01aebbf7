// Feeds arbitrary bytes to the SIBO readers: a picture when the bytes start
// as one, else a program with its icon, and then as a program's file.
#include <vector>

#include "fuzz/FuzzInstallerCheck.h"
#include "installers/ProgramDetails.h"
#include "installers/Sibo.h"

using namespace installers;

namespace {

void CheckPic(const Pic& pic)
{
    for (const PicPlane& plane : pic.planes)
        fuzzing::Check(plane.bits.size() == static_cast<size_t>(plane.width) * static_cast<size_t>(plane.height));
    fuzzing::CheckImage(PicToImage(pic));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const base::ByteReader file(data, size);
    try {
        if (LooksLikePic(file)) {
            CheckPic(ReadPic(file));
        } else {
            const SiboProgram program = ReadSiboProgram(file);
            if (program.icon)
                CheckPic(*program.icon);
        }
    } catch (const base::ReadError&) {
        // Refused with its reason: the expected way out.
    }
    const ProgramDetails details = ReadProgramDetails(std::vector<uint8_t>(data, data + size));
    fuzzing::CheckImage(details.icon);
    return 0;
}
