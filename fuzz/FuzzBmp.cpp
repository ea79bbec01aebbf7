// Feeds arbitrary bytes to the BMP decoder.
#include "fuzz/FuzzPictureCheck.h"
#include "pictures/Decoders.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    try {
        auto picture = pictures::DecodeBmp(fuzzing::Bytes(data, size));
        fuzzing::CheckPixels(*picture);
    } catch (const pictures::PictureError&) {
        // Refused with the kind's own message: the expected way out.
    }
    return 0;
}
