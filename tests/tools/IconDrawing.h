#pragma once

// Small pictures drawn from shapes, for the sample disc's icons: each
// drawing lives on a square of 48 units and is sampled 4 x 4 times a pixel
// at whatever size an icon asks for, so the 24-pixel icon and the 48-pixel
// one show the same thing. Only +, -, * and / on doubles (compiled without
// fused multiply-add), so every run gives the same bytes.

#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

namespace icon_drawing {

struct Colour {
    uint8_t r = 255, g = 255, b = 255;
};

inline constexpr Colour kBlack{0, 0, 0};
inline constexpr Colour kWhite{255, 255, 255};
inline constexpr Colour kGrey{128, 128, 128};

inline constexpr double kUnits = 48;
inline constexpr int kSamples = 4;  // a side: 16 samples a pixel

// A region of the drawing's square.
using Shape = std::function<bool(double x, double y)>;

struct Point {
    double x, y;
};

inline Shape Rect(double x0, double y0, double x1, double y1)
{
    return [=](double x, double y) { return x >= x0 && x < x1 && y >= y0 && y < y1; };
}

inline Shape Ellipse(double cx, double cy, double rx, double ry)
{
    return [=](double x, double y) {
        const double dx = (x - cx) / rx, dy = (y - cy) / ry;
        return dx * dx + dy * dy <= 1.0;
    };
}

inline Shape Circle(double cx, double cy, double r)
{
    return Ellipse(cx, cy, r, r);
}

inline Shape RoundRect(double x0, double y0, double x1, double y1, double r)
{
    return [=](double x, double y) {
        if (x < x0 || x >= x1 || y < y0 || y >= y1)
            return false;
        const double cx = x < x0 + r ? x0 + r : x > x1 - r ? x1 - r : x;
        const double cy = y < y0 + r ? y0 + r : y > y1 - r ? y1 - r : y;
        return (x - cx) * (x - cx) + (y - cy) * (y - cy) <= r * r;
    };
}

// Inside by the even-odd rule.
inline Shape Polygon(std::vector<Point> corners)
{
    return [corners = std::move(corners)](double x, double y) {
        bool inside = false;
        for (size_t i = 0, j = corners.size() - 1; i < corners.size(); j = i++) {
            const Point& a = corners[i];
            const Point& b = corners[j];
            if ((a.y > y) != (b.y > y) && x < (b.x - a.x) * (y - a.y) / (b.y - a.y) + a.x)
                inside = !inside;
        }
        return inside;
    };
}

// The corners moved towards (cx, cy) by `factor` (0.9 keeps nine tenths).
inline std::vector<Point> Shrunk(const std::vector<Point>& corners, double cx, double cy, double factor)
{
    std::vector<Point> out;
    for (const Point& p : corners)
        out.push_back({cx + (p.x - cx) * factor, cy + (p.y - cy) * factor});
    return out;
}

// A line `width` units thick with round ends.
inline Shape Stroke(double x0, double y0, double x1, double y1, double width)
{
    return [=](double x, double y) {
        const double dx = x1 - x0, dy = y1 - y0;
        double t = ((x - x0) * dx + (y - y0) * dy) / (dx * dx + dy * dy);
        t = t < 0 ? 0 : t > 1 ? 1 : t;
        const double ex = x - (x0 + t * dx), ey = y - (y0 + t * dy);
        return ex * ex + ey * ey <= width * width / 4;
    };
}

inline Shape Minus(Shape a, Shape b)
{
    return [=](double x, double y) { return a(x, y) && !b(x, y); };
}

// What a drawing gives at one size: each pixel's colour (the mean of the
// samples a shape covers, white where none does) and how many of its 16
// samples are covered.
struct Raster {
    int side = 0;
    std::vector<Colour> colours;
    std::vector<int> covered;

    static constexpr int kFull = kSamples * kSamples;
};

// Shapes painted in order, each over the ones before.
class Drawing {
public:
    Drawing& Paint(Shape shape, Colour colour)
    {
        layers_.push_back({std::move(shape), colour});
        return *this;
    }

    Raster Render(int side) const
    {
        Raster raster;
        raster.side = side;
        const double unit = kUnits / side;
        for (int py = 0; py < side; ++py) {
            for (int px = 0; px < side; ++px) {
                int r = 0, g = 0, b = 0, count = 0;
                for (int sy = 0; sy < kSamples; ++sy) {
                    for (int sx = 0; sx < kSamples; ++sx) {
                        const double x = (px + (sx + 0.5) / kSamples) * unit;
                        const double y = (py + (sy + 0.5) / kSamples) * unit;
                        for (auto layer = layers_.rbegin(); layer != layers_.rend(); ++layer) {
                            if (layer->first(x, y)) {
                                r += layer->second.r;
                                g += layer->second.g;
                                b += layer->second.b;
                                ++count;
                                break;
                            }
                        }
                    }
                }
                Colour mean = kWhite;
                if (count > 0)
                    mean = {static_cast<uint8_t>((r + count / 2) / count),
                            static_cast<uint8_t>((g + count / 2) / count),
                            static_cast<uint8_t>((b + count / 2) / count)};
                raster.colours.push_back(mean);
                raster.covered.push_back(count);
            }
        }
        return raster;
    }

private:
    std::vector<std::pair<Shape, Colour>> layers_;
};

// Letters of straight strokes, in a box of `size` units whose top left is
// (x, y): enough for tiles of a word game.
inline void PaintLetter(Drawing& drawing, char letter, double x, double y, double size, double width, Colour colour)
{
    auto line = [&](double ax, double ay, double bx, double by) {
        drawing.Paint(Stroke(x + ax * size, y + ay * size, x + bx * size, y + by * size, width), colour);
    };
    switch (letter) {
    case 'T':
        line(0, 0, 1, 0);
        line(0.5, 0, 0.5, 1);
        break;
    case 'E':
        line(0, 0, 0, 1);
        line(0, 0, 0.9, 0);
        line(0, 0.5, 0.7, 0.5);
        line(0, 1, 0.9, 1);
        break;
    case 'N':
        line(0, 1, 0, 0);
        line(0, 0, 1, 1);
        line(1, 1, 1, 0);
        break;
    case 'A':
        line(0, 1, 0.5, 0);
        line(0.5, 0, 1, 1);
        line(0.25, 0.6, 0.75, 0.6);
        break;
    default: break;
    }
}

}  // namespace icon_drawing
