#include "installers/Aif.h"

#include "installers/Checksums.h"

namespace installers {

namespace {

// A count as EPOC streams write it: one byte (value << 1), two bytes
// (value << 2 | 1) or four bytes (value << 3 | 3).
uint32_t ReadCardinality(base::ByteCursor& at)
{
    const uint32_t first = at.U8();
    if ((first & 1) == 0)
        return first >> 1;
    const uint32_t low = first | uint32_t{at.U8()} << 8;
    if ((first & 2) == 0)
        return low >> 2;
    return (low | uint32_t{at.U16()} << 16) >> 3;
}

}  // namespace

Aif ReadAif(const base::ByteReader& file)
{
    base::ByteCursor header(file.Named("file header"));
    const uint32_t uid1 = header.U32();
    const uint32_t uid2 = header.U32();
    const uint32_t uid3 = header.U32();
    const uint32_t uid4 = header.U32();
    if (uid1 != kDirectFileStoreUid || (uid2 != kAifUid && uid2 != kAifUnicodeUid))
        throw base::ReadError("not an application information file");
    if (uid4 != UidChecksum(uid1, uid2, uid3))
        throw base::ReadError("UID checksum does not match");
    Aif aif;
    aif.uid = uid3;

    // The captions' list (each a text's place and its language), then the
    // icons' list (each an icon's place and two bytes not read here).
    base::ByteCursor lists(file.Named("caption list"), header.U32());
    const uint32_t captionCount = ReadCardinality(lists);
    base::CheckCount(captionCount, kMaxCaptions, "captions");
    base::ByteCursor captions(lists.Take(uint64_t{captionCount} * 6));
    for (uint32_t i = 0; i < captionCount; ++i) {
        base::ByteCursor text(file.Named("caption"), captions.U32());
        Caption caption;
        caption.language = captions.U16();
        const uint32_t textHeader = ReadCardinality(text);
        // The low bit marks 8-bit text; without it the text is UTF-16.
        caption.text.utf16 = (textHeader & 1) == 0;
        caption.text.bytes = text.String(uint64_t{textHeader >> 1} * (caption.text.utf16 ? 2 : 1));
        aif.captions.push_back(std::move(caption));
    }

    base::ByteCursor iconList = lists.Named("icon list");
    const uint32_t iconCount = ReadCardinality(iconList);
    base::CheckCount(iconCount, kMaxAifIcons, "icons");
    base::ByteCursor icons(iconList.Take(uint64_t{iconCount} * 6));
    PixelBudget budget;
    for (uint32_t i = 0; i < iconCount; ++i) {
        const uint32_t offset = icons.U32();
        icons.Skip(2);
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
