#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/ByteReader.h"
#include "pictures/Picture.h"

// The Series 3 family's (SIBO's) own files: pictures (.pic), OPL
// applications (.opa, often named .app) and native application images.
namespace installers {

// One 1-bit bitmap of a picture file; a set bit is black.
struct PicPlane {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> bits;  // one a pixel, rows top first

    bool At(int x, int y) const { return bits[static_cast<size_t>(y) * width + x] != 0; }
};

struct Pic {
    std::vector<PicPlane> planes;
};

inline constexpr uint64_t kMaxPicPlanes = 256;
inline constexpr uint64_t kMaxPicSide = 4096;

// True when the bytes start as a picture file does.
bool LooksLikePic(const base::ByteReader& file);

// Throws base::ReadError.
Pic ReadPic(const base::ByteReader& file);

// The picture as the handheld draws it: a black plane with the grey plane
// after it (the same size) gives four grey levels, else the first plane
// is black on white. Opaque; empty for a file without planes.
pictures::Image PicToImage(const Pic& pic);

enum class SiboKind {
    OplApplication,     // "OPLObjectFile**" with application information
    OplModule,          // "OPLObjectFile**" without it
    NativeApplication,  // "ImageFileType**"
};

struct SiboProgram {
    SiboKind kind = SiboKind::OplModule;
    std::string name;        // 8-bit, as written; "" when the file names none
    std::string sourceName;  // the translated module's file on the handheld (OPL only)
    std::optional<Pic> icon;
};

// True when the bytes start with either SIBO program header.
bool LooksLikeSiboProgram(const base::ByteReader& file);

// Throws base::ReadError.
SiboProgram ReadSiboProgram(const base::ByteReader& file);

}  // namespace installers
