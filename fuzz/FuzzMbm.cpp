// Feeds arbitrary bytes to the multi-bitmap reader, and masks each bitmap
// with the next as an icon's mask.
#include "fuzz/FuzzInstallerCheck.h"
#include "installers/Bitmaps.h"

using namespace installers;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    try {
        const std::vector<Bitmap> bitmaps = ReadMultiBitmap(base::ByteReader(data, size));
        for (size_t i = 0; i < bitmaps.size(); ++i) {
            fuzzing::CheckImage(bitmaps[i].image);
            if (i + 1 < bitmaps.size())
                fuzzing::CheckImage(ApplyMask(bitmaps[i].image, bitmaps[i + 1].image));
        }
    } catch (const base::ReadError&) {
        // Refused with its reason: the expected way out.
    }
    return 0;
}
