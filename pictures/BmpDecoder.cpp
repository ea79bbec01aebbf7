#include <new>

#include "base/ByteReader.h"
#include "pictures/Decoders.h"
#include "pictures/Dib.h"
#include "pictures/RasterPicture.h"

namespace pictures {

namespace {
constexpr uint64_t kFileHeaderSize = 14;
}

std::unique_ptr<Picture> DecodeBmp(const std::vector<uint8_t>& file)
{
    if (file.empty())
        return std::make_unique<RasterPicture>(Image{});
    if (file.size() < kFileHeaderSize)
        throw FileTooShort();
    try {
        const base::ByteReader data(file);
        if (file[0] != 'B' || file[1] != 'M')
            throw InvalidDib();
        // The file's own size field is often wrong and is not needed.
        const uint32_t bitsAt = data.U32(10);
        const DibFormat format = ReadDibFormat(data, kFileHeaderSize, false, bitsAt);
        return std::make_unique<RasterPicture>(DecodeDibPixels(format, data, bitsAt, RleSkipped::FirstColour));
    } catch (const InvalidDib&) {
    } catch (const base::ReadPastEnd&) {
    } catch (const std::bad_alloc&) {
    }
    throw InvalidPicture(PictureKind::Bitmap);
}

}  // namespace pictures
