#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "pictures/Picture.h"

// The decoders behind LoadPicture, one per picture kind. Each takes the whole
// file and throws PictureError with the kind's own message on damaged data.
namespace pictures {

std::unique_ptr<Picture> DecodeBmp(const std::vector<uint8_t>& file);  // BmpDecoder.cpp
std::unique_ptr<Picture> DecodeIco(const std::vector<uint8_t>& file);  // IcoDecoder.cpp
// A .wmf or an .emf, told apart by its header.
std::unique_ptr<Picture> DecodeMetafile(const std::vector<uint8_t>& file);  // MetafileParsing.cpp
// Reads the header now; the pixels are decoded on the first Pixels() call.
std::unique_ptr<Picture> DecodeJpeg(std::vector<uint8_t> file);  // JpegDecoder.cpp
// The JPEG error of a file too big to be read into memory at all: libjpeg's
// own code for running out of memory.
PictureError JpegFileTooBig();  // JpegDecoder.cpp

}  // namespace pictures
