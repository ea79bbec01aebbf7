#include <algorithm>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>

#include "base/ByteReader.h"
#include "pictures/metafile/MetafileParsing.h"
#include "pictures/metafile/WmfRecords.h"

namespace pictures::metafile {

namespace {

constexpr uint32_t kPlaceableKey = 0x9AC6CDD7;
constexpr size_t kPlaceableSize = 22;
constexpr size_t kHeaderSize = 18;

// The box around the shapes, text positions and bitmaps the records draw, in
// logical units.
std::optional<Box> DrawnBounds(const std::vector<Record>& records)
{
    std::optional<Box> bounds;
    const auto addPoint = [&bounds](Point p) {
        if (!bounds) {
            bounds = Box{p.x, p.y, p.x, p.y};
            return;
        }
        bounds->left = std::min(bounds->left, p.x);
        bounds->top = std::min(bounds->top, p.y);
        bounds->right = std::max(bounds->right, p.x);
        bounds->bottom = std::max(bounds->bottom, p.y);
    };
    const auto addBox = [&addPoint](const Box& box) {
        addPoint(Point{box.left, box.top});
        addPoint(Point{box.right, box.bottom});
    };
    for (const Record& record : records) {
        std::visit(
            [&](const auto& r) {
                using T = std::decay_t<decltype(r)>;
                if constexpr (std::is_same_v<T, Bitmap>) {
                    addBox(r.dest);
                } else if constexpr (std::is_same_v<T, TextOut> || std::is_same_v<T, SetPixel> ||
                                     std::is_same_v<T, LineTo>) {
                    addPoint(r.point);
                } else if constexpr (std::is_same_v<T, PolyPolygon>) {
                    for (const std::vector<Point>& polygon : r.polygons)
                        std::for_each(polygon.begin(), polygon.end(), addPoint);
                } else if constexpr (std::is_same_v<T, Polygon> || std::is_same_v<T, Polyline>) {
                    std::for_each(r.points.begin(), r.points.end(), addPoint);
                } else if constexpr (std::is_same_v<T, Rectangle> || std::is_same_v<T, Ellipse> ||
                                     std::is_same_v<T, RoundRect> || std::is_same_v<T, ArcShape> ||
                                     std::is_same_v<T, PatBlt>) {
                    addBox(r.box);
                } else if constexpr (std::is_same_v<T, FillRegion> || std::is_same_v<T, FrameRegion> ||
                                     std::is_same_v<T, PaintRegion> || std::is_same_v<T, InvertRegion>) {
                    std::for_each(r.region.boxes.begin(), r.region.boxes.end(), addBox);
                }
            },
            record);
    }
    return bounds;
}

struct Placeable {
    Box box;
    int inch = 0;
};

std::optional<Placeable> ReadPlaceable(const std::vector<uint8_t>& file)
{
    if (file.size() < 4)
        return std::nullopt;
    base::ByteCursor r(file.data(), file.size());
    if (r.U32() != kPlaceableKey)
        return std::nullopt;
    if (file.size() < kPlaceableSize)
        InvalidMetafile();
    // The checksum is the XOR of the ten words before it.
    uint16_t sum = 0;
    base::ByteCursor words(file.data(), kPlaceableSize);
    for (int i = 0; i < 10; ++i)
        sum ^= words.U16();
    Placeable placeable;
    r.U16();  // handle
    placeable.box.left = r.I16();
    placeable.box.top = r.I16();
    placeable.box.right = r.I16();
    placeable.box.bottom = r.I16();
    placeable.inch = r.U16();
    r.U32();  // reserved
    // Some writers leave the checksum zero.
    const uint16_t checksum = r.U16();
    if ((checksum != sum && checksum != 0) || placeable.inch == 0)
        InvalidMetafile();
    return placeable;
}

}  // namespace

Metafile ParseWmf(const std::vector<uint8_t>& file)
{
    Metafile metafile;
    const std::optional<Placeable> placeable = ReadPlaceable(file);
    const size_t start = placeable ? kPlaceableSize : 0;
    if (file.size() - start < kHeaderSize)
        InvalidMetafile();
    base::ByteCursor header(file.data() + start, file.size() - start);
    const uint16_t type = header.U16();
    const uint16_t headerWords = header.U16();
    if ((type != 1 && type != 2) || headerWords != kHeaderSize / 2)
        InvalidMetafile();

    MetafileBudget budget;
    wmf::RecordParser parser(metafile.records, budget);
    size_t offset = start + kHeaderSize;
    while (file.size() - offset >= 6) {
        base::ByteCursor record(file.data() + offset, file.size() - offset);
        const uint32_t words = record.U32();
        const uint16_t function = record.U16();
        if (words < 3 || words > (file.size() - offset) / 2)
            InvalidMetafile();
        if (function == wmf::kEof)
            break;
        base::ByteCursor params(file.data() + offset + 6, size_t{words} * 2 - 6);
        ParseRecord(metafile.records, budget, [&] { parser.Parse(function, params, words); });
        offset += size_t{words} * 2;
    }

    if (placeable) {
        const Box& box = placeable->box;
        metafile.frame = {double(box.left), double(box.top), double(box.right), double(box.bottom)};
        // Through hundredths of a millimetre, rounding at each step.
        const auto toScreen = [&](int32_t units) {
            const int64_t hundredthMm = MulDivRound(units, kHundredthMmPerInch, placeable->inch);
            return static_cast<int>(MulDivRound(hundredthMm, kScreenDpi, kHundredthMmPerInch));
        };
        metafile.width = toScreen(box.right - box.left);
        metafile.height = toScreen(box.bottom - box.top);
        if (!WithinPictureLimits(Magnitude(metafile.width), Magnitude(metafile.height)))
            InvalidMetafile();
        return metafile;
    }

    // Without a placeable header the window the file sets is the picture, one
    // logical unit to a pixel.
    std::optional<Point> origin;
    std::optional<Point> extent;
    for (const Record& record : metafile.records) {
        if (const auto* org = std::get_if<SetWindowOrg>(&record); org && !origin)
            origin = org->origin;
        if (const auto* ext = std::get_if<SetWindowExt>(&record); ext && !extent)
            extent = ext->extent;
    }
    if (!extent) {
        // No window at all: the picture is what the records draw.
        const std::optional<Box> drawn = DrawnBounds(metafile.records);
        if (!drawn)
            InvalidMetafile();
        origin = Point{drawn->left, drawn->top};
        extent = Point{drawn->right - drawn->left, drawn->bottom - drawn->top};
    }
    const Point at = origin.value_or(Point{});
    metafile.frame = {double(at.x), double(at.y), double(at.x + extent->x), double(at.y + extent->y)};
    if (!WithinPictureLimits(Magnitude(extent->x), Magnitude(extent->y)))
        InvalidMetafile();
    metafile.width = static_cast<int>(Magnitude(extent->x));
    metafile.height = static_cast<int>(Magnitude(extent->y));
    return metafile;
}

}  // namespace pictures::metafile
