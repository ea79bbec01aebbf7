#pragma once

#include <cstdint>
#include <optional>
#include <variant>

#include "pictures/Metafile.h"

// What the two metafile parsers share: colours and the objects a record can
// create and later select.
namespace pictures::mf {

// COLORREF is 0x00BBGGRR.
inline Colour FromColorRef(uint32_t ref) {
    return Colour{static_cast<uint8_t>(ref), static_cast<uint8_t>(ref >> 8), static_cast<uint8_t>(ref >> 16)};
}

// monostate: an object we do not draw with (palette, region); it still takes
// its place in the object table.
using GdiObject = std::variant<std::monostate, Pen, Brush, Font>;

// The record that selects `object`, if selecting it changes the drawing.
inline std::optional<Record> Selection(const GdiObject& object) {
    if (const Pen* pen = std::get_if<Pen>(&object)) return SelectPen{*pen};
    if (const Brush* brush = std::get_if<Brush>(&object)) return SelectBrush{*brush};
    if (const Font* font = std::get_if<Font>(&object)) return SelectFont{*font};
    return std::nullopt;
}

// a * b / c rounded to the nearest, halves away from zero (c != 0).
inline int64_t MulDivRound(int64_t a, int64_t b, int64_t c) {
    const int64_t product = a * b;
    const bool negative = (product < 0) != (c < 0);
    const int64_t magnitude = ((product < 0 ? -product : product) + (c < 0 ? -c : c) / 2) / (c < 0 ? -c : c);
    return negative ? -magnitude : magnitude;
}

inline Brush SolidBrush(Colour colour) {
    Brush brush;
    brush.colour = colour;
    return brush;
}

}  // namespace pictures::mf
