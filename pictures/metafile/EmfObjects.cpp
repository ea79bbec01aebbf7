#include "pictures/metafile/EmfRecords.h"

#include <string>
#include <utility>
#include <variant>

// A .emf's object table: the pens, brushes and fonts its records make, keep
// by handle, select and delete, and the stock ones they may select unmade.
namespace pictures::metafile::emf {

namespace {

constexpr uint32_t kStockFlag = 0x80000000;

// Stock objects a record may select without creating them; the fonts among
// them are all drawn with the default font.
enum class Stock : uint32_t {
    WhiteBrush = 0,
    LightGreyBrush = 1,
    GreyBrush = 2,
    DarkGreyBrush = 3,
    BlackBrush = 4,
    NullBrush = 5,
    WhitePen = 6,
    BlackPen = 7,
    NullPen = 8,
    OemFixedFont = 10,
    AnsiFixedFont = 11,
    AnsiVarFont = 12,
    SystemFont = 13,
    DeviceDefaultFont = 14,
    SystemFixedFont = 16,
    DefaultGuiFont = 17,
};

Brush SolidBrush(Colour colour)
{
    Brush brush;
    brush.colour = colour;
    return brush;
}

std::optional<GdiObject> StockObject(uint32_t index)
{
    Pen pen;
    switch (static_cast<Stock>(index & ~kStockFlag)) {
    case Stock::WhiteBrush: return SolidBrush({255, 255, 255});
    case Stock::LightGreyBrush: return SolidBrush({192, 192, 192});
    case Stock::GreyBrush: return SolidBrush({128, 128, 128});
    case Stock::DarkGreyBrush: return SolidBrush({64, 64, 64});
    case Stock::BlackBrush: return SolidBrush({0, 0, 0});
    case Stock::NullBrush: {
        Brush brush;
        brush.style = kBrushNull;
        return brush;
    }
    case Stock::WhitePen: pen.colour = {255, 255, 255}; return pen;
    case Stock::BlackPen: return pen;
    case Stock::NullPen: pen.style = kPenNull; return pen;
    case Stock::OemFixedFont:
    case Stock::AnsiFixedFont:
    case Stock::AnsiVarFont:
    case Stock::SystemFont:
    case Stock::DeviceDefaultFont:
    case Stock::SystemFixedFont:
    case Stock::DefaultGuiFont: return Font{};
    }
    return std::nullopt;
}

}  // namespace

std::optional<GdiObject> RecordParser::ObjectOf(uint32_t handle) const
{
    if (handle & kStockFlag)
        return StockObject(handle);
    if (auto found = objects_.find(handle); found != objects_.end())
        return found->second;
    return std::nullopt;
}

void RecordParser::Select(uint32_t handle)
{
    const std::optional<GdiObject> object = ObjectOf(handle);
    if (!object)
        return;
    if (std::optional<Record> record = Selection(*object))
        out_.push_back(std::move(*record));
}

std::optional<Brush> RecordParser::BrushOf(uint32_t handle) const
{
    const std::optional<GdiObject> object = ObjectOf(handle);
    if (const Brush* brush = object ? std::get_if<Brush>(&*object) : nullptr)
        return *brush;
    return std::nullopt;
}

// Pens, brushes and fonts made, selected and deleted.
bool RecordParser::ParseObjects(uint32_t type, base::ByteCursor& r)
{
    switch (type) {
    case kSelectObject: Select(r.U32()); break;
    case kDeleteObject: objects_.erase(r.U32()); break;
    case kCreatePen: {
        const uint32_t handle = r.U32();
        objects_[handle] = ReadLogPen(r, Numbers::Long);
        break;
    }
    case kExtCreatePen: {
        const uint32_t handle = r.U32();
        r.Skip(16);  // a pattern bitmap for the pen, which we do not use
        Pen pen;
        pen.style = r.U32();
        pen.width = r.I32();
        const uint32_t brushStyle = r.U32();
        pen.colour = FromColorRef(r.U32());
        if (brushStyle == kBrushNull)
            pen.style = (pen.style & ~kPenStyleMask) | kPenNull;
        objects_[handle] = pen;
        break;
    }
    case kCreateBrushIndirect: {
        const uint32_t handle = r.U32();
        objects_[handle] = ReadLogBrush(r, Numbers::Long);
        break;
    }
    case kCreateMonoBrush:
    case kCreateDibPatternBrushPt: {
        const uint32_t handle = r.U32();
        const uint32_t usage = r.U32();
        const DibPlace place = ReadDibPlace(r);
        Brush brush;
        brush.style = kBrushPattern;
        if (usage == 0)
            brush.pattern = Dib(r, place);
        objects_[handle] = brush;
        break;
    }
    case kExtCreateFontIndirectW: {
        const uint32_t handle = r.U32();
        Font font = ReadLogFontFields(r, Numbers::Long);
        std::u16string face = ReadWide(r, 32);
        face.resize(face.find(u'\0') == std::u16string::npos ? face.size() : face.find(u'\0'));
        font.face = metafile::Text{{}, std::move(face), true};
        objects_[handle] = font;
        break;
    }
    default: return false;
    }
    return true;
}

}  // namespace pictures::metafile::emf
