// Feeds arbitrary bytes to the application information file reader.
#include "fuzz/FuzzInstallerCheck.h"
#include "installers/Aif.h"

using namespace installers;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    try {
        const Aif aif = ReadAif(base::ByteReader(data, size));
        for (const Caption& caption : aif.captions)
            ToUtf8(caption.text, caption.language);
        for (const AifIcon& icon : aif.icons) {
            fuzzing::CheckImage(icon.bitmap.image);
            fuzzing::CheckImage(icon.mask.image);
            fuzzing::Check(icon.picture.width == icon.bitmap.image.width);
            fuzzing::CheckImage(icon.picture);
        }
        fuzzing::Check(aif.icons.empty() == (LargestIcon(aif) == nullptr));
    } catch (const base::ReadError&) {
        // Refused with its reason: the expected way out.
    }
    return 0;
}
