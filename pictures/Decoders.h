#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "Picture.h"

// The decoders behind LoadPicture, one per picture kind. Each takes the whole
// file and throws PictureError with the kind's own message on damaged data.
namespace pictures {

std::unique_ptr<Picture> DecodeBmp(const std::vector<uint8_t>& file);  // BmpDecoder.cpp
std::unique_ptr<Picture> DecodeIco(const std::vector<uint8_t>& file);  // IcoDecoder.cpp
std::unique_ptr<Picture> DecodeWmf(const std::vector<uint8_t>& file);  // WmfDecoder.cpp
std::unique_ptr<Picture> DecodeEmf(const std::vector<uint8_t>& file);  // EmfDecoder.cpp
// Reads the header now; the pixels are decoded on the first Pixels() call.
std::unique_ptr<Picture> DecodeJpeg(std::vector<uint8_t> file);  // JpegDecoder.cpp
// "JPEG error #%d" for a file too big to be read into memory at all.
PictureError JpegFileTooBig();  // JpegDecoder.cpp

}  // namespace pictures
