#include "installers/Aif.h"

namespace installers {

namespace {

// A count as EPOC streams write it: one byte (value << 1), two bytes
// (value << 2 | 1) or four bytes (value << 3 | 3).
uint32_t ReadCardinality(const Reader& file, uint64_t& at, const char* what)
{
    const uint8_t first = file.U8(at, what);
    if ((first & 1) == 0) {
        at += 1;
        return first >> 1;
    }
    if ((first & 2) == 0) {
        const uint16_t value = file.U16(at, what);
        at += 2;
        return value >> 2;
    }
    const uint32_t value = file.U32(at, what);
    at += 4;
    return value >> 3;
}

}  // namespace

Aif ReadAif(const Reader& file)
{
    const uint32_t uid1 = file.U32(0, "file header");
    const uint32_t uid2 = file.U32(4, "file header");
    const uint32_t uid3 = file.U32(8, "file header");
    const uint32_t uid4 = file.U32(12, "file header");
    if (uid1 != kDirectFileStoreUid || (uid2 != kAifUid && uid2 != kAifUnicodeUid))
        throw ReadError("not an application information file");
    if (uid4 != UidChecksum(uid1, uid2, uid3))
        throw ReadError("UID checksum does not match");
    Aif aif;
    aif.uid = uid3;

    uint64_t at = file.U32(16, "file header");
    const uint32_t captionCount = ReadCardinality(file, at, "caption list");
    CheckCount(captionCount, kMaxCaptions, "captions");
    file.Need(at, uint64_t{captionCount} * 6, "caption list");
    for (uint32_t i = 0; i < captionCount; ++i, at += 6) {
        uint64_t text = file.U32(at, "caption list");
        Caption caption;
        caption.language = file.U16(at + 4, "caption list");
        const uint32_t header = ReadCardinality(file, text, "caption");
        // The low bit marks 8-bit text; without it the text is UTF-16.
        caption.text.utf16 = (header & 1) == 0;
        const uint64_t bytes = uint64_t{header >> 1} * (caption.text.utf16 ? 2 : 1);
        caption.text.bytes = file.String(text, bytes, "caption");
        aif.captions.push_back(std::move(caption));
    }

    const uint32_t iconCount = ReadCardinality(file, at, "icon list");
    CheckCount(iconCount, kMaxAifIcons, "icons");
    file.Need(at, uint64_t{iconCount} * 6, "icon list");
    PixelBudget budget;
    for (uint32_t i = 0; i < iconCount; ++i, at += 6) {
        const uint32_t offset = file.U32(at, "icon list");
        AifIcon icon;
        icon.bitmap = ReadBitmap(file, offset, budget);
        // The mask follows its bitmap.
        icon.mask = ReadBitmap(file, uint64_t{offset} + icon.bitmap.stored, budget);
        icon.picture = ApplyMask(icon.bitmap.image, icon.mask.image);
        aif.icons.push_back(std::move(icon));
    }
    return aif;
}

const AifIcon* LargestIcon(const Aif& aif)
{
    const AifIcon* best = nullptr;
    auto area = [](const AifIcon& icon) {
        return static_cast<uint64_t>(icon.picture.width) * static_cast<uint64_t>(icon.picture.height);
    };
    for (const AifIcon& icon : aif.icons) {
        if (best == nullptr || (icon.bitmap.colour && !best->bitmap.colour) ||
            (icon.bitmap.colour == best->bitmap.colour && area(icon) > area(*best)))
            best = &icon;
    }
    return best;
}

}  // namespace installers
