// Feeds arbitrary bytes to the JPEG loader and then decodes the pixels, as
// the first drawing of the picture does.
#include "fuzz/FuzzPictureCheck.h"
#include "pictures/Decoders.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    try {
        auto picture = pictures::DecodeJpeg(fuzzing::Bytes(data, size));
        try {
            fuzzing::CheckPixels(*picture);
        } catch (const pictures::PictureError&) {
            // A failed decode must keep failing the same way, not crash.
            try {
                picture->Pixels();
            } catch (const pictures::PictureError&) {
            }
        }
    } catch (const pictures::PictureError&) {
    }
    return 0;
}
