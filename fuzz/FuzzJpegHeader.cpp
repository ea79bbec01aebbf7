// Feeds arbitrary bytes to the JPEG loader, which reads only the header.
#include "fuzz/FuzzPictureCheck.h"
#include "pictures/Decoders.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    try {
        auto picture = pictures::DecodeJpeg(fuzzing::Bytes(data, size));
        if (picture->Width() < 0 || picture->Height() < 0)
            std::abort();
    } catch (const pictures::PictureError&) {
    }
    return 0;
}
