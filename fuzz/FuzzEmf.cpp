// Feeds arbitrary bytes to the EMF parser and plays what it accepts.
#include "fuzz/MetafileFuzzing.h"
#include "pictures/Decoders.h"

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    fuzzing::StartPainting(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzzing::DecodeAndPlay(pictures::DecodeEmf, data, size);
    return 0;
}
