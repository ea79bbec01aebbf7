#include "pictures/metafile/WmfRecords.h"

#include <algorithm>
#include <string>
#include <utility>
#include <variant>

// A .wmf's object table: the pens, brushes, fonts and regions its records
// make, each in the first free place, select by place and delete.
namespace pictures::metafile::wmf {

namespace {

// A region object: a header, its bounds, then bands of rows each holding
// pairs of left and right edges.
Region ReadRegion(base::ByteCursor& r)
{
    r.Skip(2 + 2 + 4 + 2);  // next in chain, object type, object count, size
    const uint16_t scans = r.U16();
    r.Skip(2 + 8);  // largest scan, bounds
    Region region;
    for (uint16_t i = 0; i < scans; ++i) {
        const uint16_t edges = r.U16();
        const int32_t top = r.I16();
        const int32_t bottom = r.I16();
        if (edges / 2 > r.Remaining() / 4)
            throw base::ReadPastEnd();
        for (uint16_t k = 0; k < edges / 2; ++k) {
            const int32_t left = r.I16();
            const int32_t right = r.I16();
            region.boxes.push_back(Box{left, top, right, bottom});
        }
        r.U16();  // the count again
    }
    return region;
}

}  // namespace

void RecordParser::Create(GdiObject object)
{
    for (std::optional<GdiObject>& slot : objects_) {
        if (!slot) {
            slot = std::move(object);
            return;
        }
    }
    objects_.emplace_back(std::move(object));
}

void RecordParser::Select(size_t index)
{
    if (index < objects_.size() && objects_[index]) {
        if (std::optional<Record> record = Selection(*objects_[index]))
            out_.push_back(std::move(*record));
    }
}

const GdiObject* RecordParser::Object(size_t index) const
{
    return index < objects_.size() && objects_[index] ? &*objects_[index] : nullptr;
}

const Region* RecordParser::RegionAt(size_t index) const
{
    const GdiObject* object = Object(index);
    return object ? std::get_if<Region>(object) : nullptr;
}

const Brush* RecordParser::BrushAt(size_t index) const
{
    const GdiObject* object = Object(index);
    return object ? std::get_if<Brush>(object) : nullptr;
}

void RecordParser::Delete(size_t index)
{
    if (index < objects_.size())
        objects_[index].reset();
}

// Pens, brushes, fonts and regions made, selected and deleted.
bool RecordParser::ParseObjects(uint16_t function, base::ByteCursor& r)
{
    switch (function) {
    case kSelectObject: Select(r.U16()); break;
    case kDeleteObject: Delete(r.U16()); break;
    case kCreatePenIndirect: Create(ReadLogPen(r, Numbers::Short)); break;
    case kCreateBrushIndirect: Create(ReadLogBrush(r, Numbers::Short)); break;
    case kCreateFontIndirect: {
        Font font = ReadLogFontFields(r, Numbers::Short);
        const size_t faceSize = std::min<size_t>(32, r.Remaining());
        const uint8_t* face = r.Bytes(faceSize);
        size_t length = 0;
        while (length < faceSize && face[length] != 0)
            ++length;
        font.face = Text{std::string(face, face + length), {}, false};
        Create(font);
        break;
    }
    case kDibCreatePatternBrush: {
        Brush brush;
        brush.style = kBrushPattern;
        r.U16();           // style
        if (r.U16() == 0)  // the colours are in the bitmap
            brush.pattern = DibInRest(r);
        Create(brush);
        break;
    }
    case kCreatePatternBrush: {
        Brush brush;
        brush.style = kBrushPattern;  // a device-dependent bitmap we do not read
        Create(brush);
        break;
    }
    case kCreatePalette: Create(std::monostate{}); break;
    case kCreateRegion: {
        // A damaged region still takes its place in the table.
        GdiObject object;
        try {
            object = ReadRegion(r);
        } catch (const base::ReadPastEnd&) {
        }
        Create(std::move(object));
        break;
    }
    default: return false;
    }
    return true;
}

}  // namespace pictures::metafile::wmf
