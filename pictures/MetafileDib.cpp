#include "pictures/MetafileDib.h"

#include <new>
#include <utility>

#include "pictures/ByteReader.h"
#include "pictures/Dib.h"

namespace pictures::mf {

namespace {

// The pixels are in `bits` from its start, or, when `bits` is null, right
// after the colour table in `info`. A damaged or empty bitmap gives null.
std::shared_ptr<const Image> Decode(const ByteReader& info, const ByteReader* bits, MetafileBudget& budget) {
    try {
        const DibFormat format = ReadDibFormat(info, 0, false, 0);
        budget.SpendPixels(static_cast<uint64_t>(format.width) * static_cast<uint64_t>(format.height));
        Image image = bits ? DecodeDibPixels(format, *bits, 0) : DecodeDibPixels(format, info, format.end);
        if (image.width == 0 || image.height == 0) return nullptr;
        return std::make_shared<const Image>(std::move(image));
    } catch (const InvalidDib&) {
    } catch (const ReadPastEnd&) {
    } catch (const std::bad_alloc&) {
    }
    return nullptr;
}

}  // namespace

std::shared_ptr<const Image> DecodeDib(const uint8_t* info, size_t infoSize, const uint8_t* bits,
                                       size_t bitsSize, MetafileBudget& budget) {
    if (info == nullptr || bits == nullptr) return nullptr;
    const ByteReader pixels(bits, bitsSize);
    return Decode(ByteReader(info, infoSize), &pixels, budget);
}

std::shared_ptr<const Image> DecodePackedDib(const uint8_t* data, size_t size, MetafileBudget& budget) {
    if (data == nullptr) return nullptr;
    return Decode(ByteReader(data, size), nullptr, budget);
}

}  // namespace pictures::mf
