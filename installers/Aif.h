#pragma once

#include <cstdint>
#include <vector>

#include "base/ByteReader.h"
#include "installers/Bitmaps.h"
#include "installers/Languages.h"
#include "pictures/Picture.h"

// Application information files (.aif): an EPOC application's caption in
// each of its languages and its icons, each with a mask.
namespace installers {

inline constexpr uint32_t kAifUid = 0x1000006A;         // 8-bit captions
inline constexpr uint32_t kAifUnicodeUid = 0x10003A38;  // UTF-16 captions

struct Caption {
    uint16_t language = 0;
    Text text;
};

struct AifIcon {
    Bitmap bitmap;
    Bitmap mask;
    pictures::Image picture;  // the bitmap with the mask's alpha
};

struct Aif {
    uint32_t uid = 0;  // the application's
    std::vector<Caption> captions;
    std::vector<AifIcon> icons;
};

inline constexpr uint64_t kMaxCaptions = 512;
inline constexpr uint64_t kMaxAifIcons = 256;

// Throws base::ReadError.
Aif ReadAif(const base::ByteReader& file);

// The icon the card shows: the largest colour one, else the largest; null
// when there is none.
const AifIcon* LargestIcon(const Aif& aif);

}  // namespace installers
