/*
 * Keeps running totals of a metafile's records, points and bitmap pixels, and throws through
 * InvalidMetafile when one passes its limit. The totals are never reset, so they span all calls on
 * one object.
 */
#include "pictures/MetafileBudget.h"

#include <variant>

namespace pictures::mf {

namespace {

template <class Shapes>
uint64_t PointsIn(const Shapes& shapes) {
    uint64_t count = 0;
    for (const auto& shape : shapes) count += shape.size();
    return count;
}

uint64_t PointsOf(const Record& record) {
    return std::visit(
        [](const auto& r) -> uint64_t {
            // Chosen by the members a record has: a PolyPolygon of 3 and 4 points counts 7, a
            // LineTo counts 0.
            if constexpr (requires { r.points.size(); })
                return r.points.size();
            else if constexpr (requires { r.lines; })
                return PointsIn(r.lines);
            else if constexpr (requires { r.polygons; })
                return PointsIn(r.polygons);
            else
                return 0;
        },
        record);
}

}  // namespace

void MetafileBudget::SpendRecord(const std::vector<Record>& records, size_t from) {
    if (++records_ > kMaxRecords) InvalidMetafile();
    // Starting at `from` keeps the points of earlier records from being added again.
    for (size_t i = from; i < records.size(); ++i) points_ += PointsOf(records[i]);
    if (points_ > kMaxPoints) InvalidMetafile();
}

void MetafileBudget::SpendPixels(uint64_t pixels) {
    pixels_ += pixels;
    if (pixels_ > kMaxBitmapPixels) InvalidMetafile();
}

}  // namespace pictures::mf
