#include <map>
#include <optional>
#include <string>
#include <utility>

#include "base/ByteReader.h"
#include "pictures/metafile/MetafileParsing.h"
#include "pictures/metafile/EmfRecords.h"

namespace pictures::metafile {

namespace {

constexpr size_t kMinHeaderSize = 88;

}  // namespace

Metafile ParseEmf(const std::vector<uint8_t>& file)
{
    if (!LooksLikeEmf(file) || file.size() < kMinHeaderSize)
        InvalidMetafile();
    base::ByteCursor header(file.data(), file.size());
    header.U32();  // type
    const uint32_t headerSize = header.U32();
    header.Skip(16);  // bounds in device pixels
    const Box frame = emf::ReadBox(header);
    header.Skip(4 + 4);  // signature, version
    const uint32_t totalSize = header.U32();
    header.Skip(4 + 2 + 2 + 4 + 4 + 4);  // record and handle counts, description, palette
    const Point devicePixels = emf::ReadPoint(header);
    const Point deviceMm = emf::ReadPoint(header);
    if (headerSize < kMinHeaderSize || headerSize > totalSize || totalSize > file.size() || devicePixels.x <= 0 ||
        devicePixels.y <= 0 || deviceMm.x <= 0 || deviceMm.y <= 0) {
        InvalidMetafile();
    }

    Metafile metafile;
    metafile.enhanced = true;
    metafile.devicePixelsPerMmX = double(devicePixels.x) / deviceMm.x;
    metafile.devicePixelsPerMmY = double(devicePixels.y) / deviceMm.y;
    // The frame is in hundredths of a millimetre; records draw in the device's pixels.
    metafile.frame = {frame.left * metafile.devicePixelsPerMmX / 100, frame.top * metafile.devicePixelsPerMmY / 100,
                      frame.right * metafile.devicePixelsPerMmX / 100,
                      frame.bottom * metafile.devicePixelsPerMmY / 100};
    const int64_t width = MulDivRound(int64_t{frame.right} - frame.left, kScreenDpi, kHundredthMmPerInch);
    const int64_t height = MulDivRound(int64_t{frame.bottom} - frame.top, kScreenDpi, kHundredthMmPerInch);
    if (!WithinPictureLimits(Magnitude(width), Magnitude(height)))
        InvalidMetafile();
    metafile.width = static_cast<int>(width);
    metafile.height = static_cast<int>(height);

    MetafileBudget budget;
    emf::RecordParser parser(metafile.records, budget);
    size_t offset = headerSize;
    while (totalSize - offset >= 8) {
        base::ByteCursor record(file.data() + offset, totalSize - offset);
        const uint32_t type = record.U32();
        const uint32_t size = record.U32();
        if (size < 8 || size > totalSize - offset)
            InvalidMetafile();
        if (type == emf::kEof)
            break;
        base::ByteCursor body(file.data() + offset, size);
        ParseRecord(metafile.records, budget, [&] { parser.Parse(type, body); });
        offset += size;
    }
    return metafile;
}

}  // namespace pictures::metafile
