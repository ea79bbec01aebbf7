// Writes the sample disc's installers with the tests' own writer
// (support/InstallerFiles.h): for every EPOC program of the disc's lists an
// installer (.sis) in English and Russian with an application information
// file whose icons are drawn here; for every SIBO program an OPL
// application with its name and icon, or a native application image; and
// what the disc carries beside them: a ZIP of two installers, a program for
// Windows and a PDF manual (support/OtherFiles.h). The same bytes on every
// run: no time, no randomness.
//
//     discshell_make_sample_installers DISC-ROOT    (make sample-installers)
//
// writes DISC-ROOT/Coll/... and nothing else. The names are the lists' own
// (scripts/SAMPLE_DISC.md); tests/installers/SampleDiscInstallersTest.cpp
// reads every file back and MakeSampleInstallersTest checks that the disc
// holds what this writes.

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "IconDrawing.h"
#include "base/Cp1251.h"
#include "support/DiscImages.h"
#include "support/InstallerFiles.h"
#include "support/OtherFiles.h"

namespace {

namespace fs = std::filesystem;
using namespace icon_drawing;
using installer_files::BitmapPlan;
using installer_files::Bytes;
using installer_files::Compression;
using installer_files::IconPlan;
using installer_files::PlanePlan;

// The two codes set the order for every per-language list built below: names, captions, notes and
// resource data run English first, Russian second, to match plan.languages in EpocInstaller.
constexpr uint16_t kEnglish = 0x01;
constexpr uint16_t kRussian = 0x10;

// ---- EPOC icons ----

constexpr Colour kRed{255, 0, 0};
constexpr Colour kDarkRed{153, 0, 0};
// The channels in this block are multiples of 51, so Level maps them to the 6-step palette cube
// and to 4-bit channels without rounding: 153 is 3 of 5, and 9 of 15. A colour off that grid would
// shift to the nearest step in the 8-bit icons.
constexpr Colour kOrange{255, 153, 0};
constexpr Colour kYellow{255, 255, 0};
constexpr Colour kGold{255, 204, 0};
constexpr Colour kDarkGold{204, 153, 0};
constexpr Colour kGreen{0, 204, 0};
constexpr Colour kFelt{0, 153, 51};
constexpr Colour kDarkFelt{0, 51, 0};
constexpr Colour kPaleGreen{204, 255, 204};
constexpr Colour kScreenGreen{153, 255, 153};
constexpr Colour kBlue{0, 102, 255};
constexpr Colour kCardBlue{51, 102, 204};
constexpr Colour kNavy{0, 51, 153};
constexpr Colour kMagenta{204, 0, 204};
constexpr Colour kBrown{153, 102, 51};
constexpr Colour kLightGrey{204, 204, 204};
constexpr Colour kMidGrey{153, 153, 153};
constexpr Colour kDarkGrey{102, 102, 102};
constexpr Colour kCharcoal{51, 51, 51};

Drawing Rocket()
{
    Drawing d;
    d.Paint(Polygon({{18, 35}, {30, 35}, {24, 47}}), kOrange);
    d.Paint(Polygon({{21, 35}, {27, 35}, {24, 43}}), kYellow);
    d.Paint(Polygon({{17, 24}, {11, 39}, {20, 35}}), kBlack);
    d.Paint(Polygon({{31, 24}, {37, 39}, {28, 35}}), kBlack);
    d.Paint(Polygon({{17.5, 27}, {13, 37}, {19.5, 34}}), kRed);
    d.Paint(Polygon({{30.5, 27}, {35, 37}, {28.5, 34}}), kRed);
    d.Paint(Minus(Ellipse(24, 20, 9, 17), Rect(0, 37, 48, 48)), kBlack);
    d.Paint(Minus(Ellipse(24, 20, 7.2, 15.2), Rect(0, 35.5, 48, 48)), kWhite);
    // Same radii as the white body, with everything from y = 11 down cut away. What is left is the
    // cap from 4.8 to 11, so the red nose ends exactly on the body's edge.
    d.Paint(Minus(Ellipse(24, 20, 7.2, 15.2), Rect(0, 11, 48, 48)), kRed);
    d.Paint(Circle(24, 20, 4.5), kBlack);
    d.Paint(Circle(24, 20, 3), kBlue);
    return d;
}

Drawing Asteroid()
{
    const std::vector<Point> rock = {{7, 21},  {13, 9},  {26, 5},  {38, 10}, {43, 22},
                                     {40, 35}, {28, 41}, {14, 39}, {5, 31}};
    Drawing d;
    d.Paint(Polygon(rock), kBlack);
    // Each corner moves 12 % of its way to (24, 23), for example (7, 21) to (9.04, 21.24). The
    // black polygon beneath stays visible as a rim, wider where a corner is farther from the
    // centre.
    d.Paint(Polygon(Shrunk(rock, 24, 23, 0.88)), kMidGrey);
    d.Paint(Circle(17, 20, 4.5), kDarkGrey);
    d.Paint(Circle(29, 29, 5.5), kDarkGrey);
    d.Paint(Circle(31, 14, 2.8), kDarkGrey);
    d.Paint(Stroke(27, 46, 41, 28, 4), kBlack);
    d.Paint(Stroke(27, 46, 41, 28, 2.2), kBrown);
    d.Paint(Stroke(34, 21, 46, 33, 4.5), kBlack);
    d.Paint(Stroke(34, 21, 46, 33, 2.5), kLightGrey);
    return d;
}

Drawing Butterfly()
{
    Drawing d;
    for (int side : {-1, 1}) {
        // Mirrors the wings about x = 24: side -1 puts the upper wing at 14 and the lower at 16,
        // side 1 at 34 and 32. The body is painted after the loop because the wings reach the
        // middle line and would cover it.
        const double upper = 24 + side * 10, lower = 24 + side * 8;
        d.Paint(Ellipse(upper, 17, 10.5, 10), kBlack);
        d.Paint(Ellipse(upper, 17, 8.8, 8.3), kMagenta);
        d.Paint(Circle(upper + side * 2, 15, 3), kYellow);
        d.Paint(Ellipse(lower, 32, 8, 7.5), kBlack);
        d.Paint(Ellipse(lower, 32, 6.3, 5.8), kOrange);
        d.Paint(Stroke(24, 11, 24 + side * 6, 3, 1.8), kBlack);
    }
    d.Paint(Stroke(24, 11, 24, 41, 4.5), kBlack);
    return d;
}

Drawing LuckySeven()
{
    Drawing d;
    d.Paint(RoundRect(3, 3, 45, 45, 8), kBlack);
    d.Paint(RoundRect(5.5, 5.5, 42.5, 42.5, 6), kGold);
    d.Paint(Rect(12, 10, 36, 17), kRed);
    d.Paint(Polygon({{29, 16}, {36, 16}, {25, 39}, {17, 39}}), kRed);
    return d;
}

// Adds a heart to the caller's drawing, over whatever is already painted there. (cx, cy) is the
// level of the two lobes, not the middle of the shape: it reaches 1.85 r to each side and 2.5 r
// down. With r = 4.2 at (28.5, 22) it spans x from 20.73 to 36.27 and its tip is at y = 32.5,
// inside the white card.
void Heart(Drawing& d, double cx, double cy, double r, Colour colour)
{
    d.Paint(Circle(cx - r * 0.85, cy, r), colour);
    d.Paint(Circle(cx + r * 0.85, cy, r), colour);
    d.Paint(Polygon({{cx - r * 1.75, cy + r * 0.35}, {cx + r * 1.75, cy + r * 0.35}, {cx, cy + r * 2.5}}), colour);
}

Drawing CardPair()
{
    const std::vector<Point> back = {{6, 13}, {24, 6}, {35, 35}, {17, 42}};
    Drawing d;
    d.Paint(Polygon(back), kBlack);
    d.Paint(Polygon(Shrunk(back, 20.5, 24, 0.87)), kCardBlue);
    // The front card comes after both layers of the tilted one, so it hides the part they share.
    // Its white face is inset by 2 units to leave the black border.
    d.Paint(RoundRect(16, 7, 41, 45, 3.5), kBlack);
    d.Paint(RoundRect(18, 9, 39, 43, 2.5), kWhite);
    Heart(d, 28.5, 22, 4.2, kRed);
    return d;
}

Drawing SpadeOnFelt()
{
    Drawing d;
    d.Paint(RoundRect(2, 2, 46, 46, 9), kDarkFelt);
    d.Paint(RoundRect(4, 4, 44, 44, 7.5), kFelt);
    d.Paint(RoundRect(12, 8, 36, 40, 3.5), kBlack);
    d.Paint(RoundRect(14, 10, 34, 38, 2.5), kWhite);
    d.Paint(Circle(20.6, 25, 4.2), kBlack);
    d.Paint(Circle(27.4, 25, 4.2), kBlack);
    // The base corners lie on the rims of the two circles: at y = 23.5 the left circle reaches x =
    // 16.68. Moving or resizing the circles alone would leave a notch at the sides.
    d.Paint(Polygon({{16.7, 23.5}, {31.3, 23.5}, {24, 13}}), kBlack);
    d.Paint(Polygon({{24, 25}, {20.5, 34}, {27.5, 34}}), kBlack);
    return d;
}

Drawing FaxMachine()
{
    Drawing d;
    d.Paint(Rect(13, 2, 35, 22), kBlack);
    d.Paint(Rect(15, 4, 33, 22), kWhite);
    for (int line = 0; line < 3; ++line)
        d.Paint(Rect(18, 7.5 + line * 4, 30, 9 + line * 4), kDarkGrey);
    // The body covers the lower end of the sheet, which runs on to y = 22, so the paper seems to
    // come out of the machine. The dark slot must follow the body for the same reason.
    d.Paint(RoundRect(4, 18, 44, 43, 4), kBlack);
    d.Paint(RoundRect(6, 20, 42, 41, 3), kMidGrey);
    d.Paint(Rect(11, 21, 37, 24), kBlack);
    // Six keys in two rows of three, 5 units apart: key % 3 is the column, key / 3 the row. Key 5
    // is column 2, row 1, so it covers x from 19 to 22 and y from 33 to 36.
    for (int key = 0; key < 6; ++key)
        d.Paint(Rect(9 + key % 3 * 5, 28 + key / 3 * 5, 12 + key % 3 * 5, 31 + key / 3 * 5), kCharcoal);
    d.Paint(Polygon({{26, 30}, {33, 30}, {33, 26}, {40, 32}, {33, 38}, {33, 34}, {26, 34}}), kGreen);
    return d;
}

Drawing Modem()
{
    Drawing d;
    // Starts at y = 18, inside the body painted next from y = 15, which hides the round lower end.
    d.Paint(Stroke(37, 18, 41, 6, 3), kBlack);
    d.Paint(Rect(37, 2, 45, 7), kBlack);
    d.Paint(RoundRect(3, 15, 45, 37, 4.5), kBlack);
    d.Paint(RoundRect(5.5, 17.5, 42.5, 34.5, 3), kNavy);
    d.Paint(Circle(13, 26, 3), kGreen);
    d.Paint(Circle(21, 26, 3), kYellow);
    d.Paint(Circle(29, 26, 3), kRed);
    d.Paint(Stroke(9, 42, 39, 42, 4), kDarkGrey);
    return d;
}

Drawing MapPin()
{
    Drawing d;
    d.Paint(RoundRect(3, 8, 45, 45, 3), kBlack);
    d.Paint(Rect(5, 10, 43, 43), kPaleGreen);
    d.Paint(Stroke(5, 32, 43, 23, 3.5), kWhite);
    d.Paint(Stroke(15, 10, 23, 43, 3.5), kWhite);
    d.Paint(Circle(30, 15, 9.5), kBlack);
    // The triangle's upper corners, 8.2 units either side of the centre, stay just inside the
    // circle, which is 8.37 wide to each side at this height. The head and the point therefore
    // join without a step; the red pair below repeats this at a smaller size.
    d.Paint(Polygon({{21.8, 19.5}, {38.2, 19.5}, {30, 37}}), kBlack);
    d.Paint(Circle(30, 15, 7.5), kRed);
    d.Paint(Polygon({{23.6, 19}, {36.4, 19}, {30, 33.5}}), kRed);
    d.Paint(Circle(30, 15, 3), kWhite);
    return d;
}

Drawing MetroSign()
{
    Drawing d;
    d.Paint(Circle(24, 24, 22.5), kBlack);
    d.Paint(Circle(24, 24, 21), kRed);
    d.Paint(Circle(24, 24, 16.5), kWhite);
    d.Paint(
        Polygon({{12, 34}, {16, 13}, {24, 26}, {32, 13}, {36, 34}, {31, 34}, {29, 23}, {24, 31}, {19, 23}, {17, 34}}),
        kRed);
    return d;
}

Drawing CoinsAndPercent()
{
    Drawing d;
    for (int coin = 0; coin < 3; ++coin) {
        // Stacks from the bottom up, with the tops at 37, 30 and 23. Each coin is painted after
        // the one under it and hides part of that one's top; counting the other way would turn the
        // overlap round.
        const double y = 37 - coin * 7;
        d.Paint(Ellipse(16, y + 3, 11, 4.8), kBlack);
        d.Paint(Rect(5, y, 27, y + 3), kBlack);
        d.Paint(Ellipse(16, y + 3, 9.4, 3.3), kDarkGold);
        d.Paint(Rect(6.6, y, 25.4, y + 3), kDarkGold);
        d.Paint(Ellipse(16, y, 11, 4.8), kBlack);
        d.Paint(Ellipse(16, y, 9.4, 3.3), kGold);
    }
    d.Paint(Stroke(45, 5, 31, 29, 3), kBlack);
    d.Paint(Circle(33, 9, 4.5), kBlack);
    d.Paint(Circle(33, 9, 2), kWhite);
    d.Paint(Circle(43, 25, 4.5), kBlack);
    d.Paint(Circle(43, 25, 2), kWhite);
    return d;
}

Drawing Ruler()
{
    const std::vector<Point> ruler = {{3, 33}, {33, 3}, {45, 15}, {15, 45}};
    Drawing d;
    d.Paint(Polygon(ruler), kBlack);
    d.Paint(Polygon(Shrunk(ruler, 24, 24, 0.9)), kGold);
    // Ticks run at right angles to the upper left edge, long on even numbers and short on odd
    // ones. Tick 4 has x = 19 and y = 18, so it goes from (20, 19) to (27, 26). Numbers 0 and 8
    // are left out, as they would fall on the corners.
    for (int tick = 1; tick < 8; ++tick) {
        const double x = 4.6 + 28.8 * tick / 8, y = 32.4 - 28.8 * tick / 8;
        const double length = tick % 2 ? 4.5 : 8;
        d.Paint(Stroke(x + 1, y + 1, x + length, y + length, 1.6), kBlack);
    }
    return d;
}

Drawing Calculator()
{
    Drawing d;
    d.Paint(RoundRect(8, 2, 40, 46, 4), kBlack);
    d.Paint(RoundRect(10, 4, 38, 44, 3), kDarkGrey);
    d.Paint(Rect(13, 7, 35, 16), kScreenGreen);
    d.Paint(Rect(26, 10, 33, 13), kCharcoal);
    // Four rows of three keys, 8 units apart across and 6 down. The last key, row 3 and column 2,
    // is the orange one, at x from 29 to 35 and y from 37 to 41.5.
    for (int row = 0; row < 4; ++row)
        for (int col = 0; col < 3; ++col)
            d.Paint(Rect(13 + col * 8, 19 + row * 6, 19 + col * 8, 23.5 + row * 6),
                    row == 3 && col == 2 ? kOrange : kWhite);
    return d;
}

Drawing Notepad()
{
    Drawing d;
    d.Paint(Rect(9, 4, 39, 45), kBlack);
    d.Paint(Rect(11, 8, 37, 43), kYellow);
    for (int line = 0; line < 6; ++line)
        d.Paint(Rect(14, 13 + line * 5, 34, 14.2 + line * 5), kCardBlue);
    // Centred at y = 5.5, so the rings straddle the dark band left above the paper and its upper
    // edge; the paper must be painted before them.
    for (int ring = 0; ring < 4; ++ring)
        d.Paint(Circle(15 + ring * 6, 5.5, 2.2), kDarkGrey);
    d.Paint(Stroke(30, 38, 43, 14, 3.5), kBlack);
    d.Paint(Stroke(30, 38, 42, 16, 1.8), kOrange);
    return d;
}

Drawing Battery()
{
    Drawing d;
    d.Paint(Rect(19, 3, 29, 8), kBlack);
    d.Paint(RoundRect(12, 7, 36, 45, 3), kBlack);
    d.Paint(Rect(14.5, 9.5, 33.5, 42.5), kWhite);
    // Fills from the bottom: the bars start at y = 33, 24.5 and 16, each 7.5 high with a gap of 1.
    // The white above the third one is the part not charged.
    for (int bar = 0; bar < 3; ++bar)
        d.Paint(Rect(16.5, 33 - bar * 8.5, 31.5, 40.5 - bar * 8.5), kGreen);
    return d;
}

Drawing Calendar()
{
    Drawing d;
    d.Paint(RoundRect(4, 7, 44, 44, 3), kBlack);
    d.Paint(Rect(6, 15, 42, 42), kWhite);
    d.Paint(Rect(6, 9, 42, 15), kRed);
    for (int ring : {14, 34})
        d.Paint(Rect(ring - 1.5, 3, ring + 1.5, 11), kDarkGrey);
    // Twelve days in three rows of four: cell % 4 is the column and cell / 4 the row, both 8 units
    // apart. Cell 11 starts at (33, 34). The blue arrow comes later and covers part of the lower
    // right cells.
    for (int cell = 0; cell < 12; ++cell)
        d.Paint(Rect(9 + cell % 4 * 8, 18 + cell / 4 * 8, 14 + cell % 4 * 8, 23 + cell / 4 * 8), kLightGrey);
    d.Paint(Polygon({{25, 30}, {33, 30}, {33, 26}, {40, 33}, {33, 40}, {33, 36}, {25, 36}}), kBlue);
    return d;
}

Drawing PieChart()
{
    Drawing d;
    d.Paint(Circle(24, 24, 20), kBlack);
    d.Paint(Circle(24, 24, 18), kGold);
    d.Paint(Polygon({{24, 24}, {24, 6}, {42, 24}}), kRed);
    // Cutting off the upper half turns the lower half blue; the next layer then paints the left
    // half gold again. Only the lower right quarter stays blue, so these two lines must keep their
    // order.
    d.Paint(Minus(Circle(24, 24, 18), Rect(0, 0, 48, 24)), kCardBlue);
    d.Paint(Minus(Circle(24, 24, 18), Rect(24, 0, 48, 48)), kGold);
    d.Paint(Stroke(24, 24, 24, 6, 1.5), kBlack);
    d.Paint(Stroke(24, 24, 42, 24, 1.5), kBlack);
    return d;
}

Drawing Envelope()
{
    Drawing d;
    d.Paint(Rect(4, 11, 44, 39), kBlack);
    d.Paint(Rect(6, 13, 42, 37), kWhite);
    d.Paint(Stroke(6, 14, 24, 28, 2.2), kBlack);
    d.Paint(Stroke(42, 14, 24, 28, 2.2), kBlack);
    d.Paint(Circle(38, 36, 8), kBlack);
    d.Paint(Circle(38, 36, 6.3), kGreen);
    return d;
}

Drawing MahjongTile()
{
    Drawing d;
    d.Paint(RoundRect(10, 3, 41, 45, 4), kBlack);
    d.Paint(RoundRect(12, 5, 39, 42, 3), kWhite);
    d.Paint(Rect(12, 38, 39, 42), kFelt);
    // Dots at y = 12, 21 and 30, the middle one red.
    for (int dot = 0; dot < 3; ++dot)
        d.Paint(Circle(25.5, 12 + dot * 9, 3.6), dot == 1 ? kRed : kCardBlue);
    return d;
}

// ---- SIBO icons: black, grey and white ----

Drawing Pawn()
{
    Drawing d;
    d.Paint(Rect(3, 3, 45, 45), kBlack);
    d.Paint(Rect(5, 5, 43, 43), kWhite);
    // Grey at 128 survives only in the two-plane build. In the 24 x 24 one-plane build SiboIcon
    // counts it as white, so the board's squares vanish while its frame and the pawn remain.
    d.Paint(Rect(5, 5, 24, 24), kGrey);
    d.Paint(Rect(24, 24, 43, 43), kGrey);
    d.Paint(Circle(24, 14, 6), kBlack);
    d.Paint(Polygon({{19.5, 19}, {28.5, 19}, {32, 35}, {16, 35}}), kBlack);
    d.Paint(RoundRect(12, 34, 36, 41, 2), kBlack);
    return d;
}

Drawing Ledger()
{
    Drawing d;
    d.Paint(Rect(7, 3, 41, 45), kBlack);
    d.Paint(Rect(13, 5, 39, 43), kWhite);
    for (int line = 0; line < 7; ++line)
        d.Paint(Rect(15, 9.5 + line * 4.8, 37, 11 + line * 4.8), kGrey);
    d.Paint(Rect(29, 7, 30.5, 41), kBlack);
    d.Paint(Rect(9, 8, 11, 12), kWhite);
    d.Paint(Rect(9, 36, 11, 40), kWhite);
    return d;
}

Drawing ReversiDiscs()
{
    Drawing d;
    d.Paint(Rect(3, 3, 45, 45), kBlack);
    d.Paint(Rect(5, 5, 43, 43), kGrey);
    d.Paint(Rect(23.2, 5, 24.8, 43), kBlack);
    d.Paint(Rect(5, 23.2, 43, 24.8), kBlack);
    // cell % 2 chooses the column and cell / 2 the row. Cells 1 and 2, upper right and lower left,
    // get a white centre; 0 and 3 stay black, which gives the crossed starting pattern of the
    // game.
    for (int cell = 0; cell < 4; ++cell) {
        const double cx = cell % 2 ? 33.5 : 14.5, cy = cell / 2 ? 33.5 : 14.5;
        d.Paint(Circle(cx, cy, 7.5), kBlack);
        if (cell == 1 || cell == 2)
            d.Paint(Circle(cx, cy, 5.8), kWhite);
    }
    return d;
}

// Drawn in black and white alone, because the one program that uses it is stored with a single
// plane, where grey would be lost.
Drawing BanknoteAndCoin()
{
    Drawing d;
    d.Paint(Rect(2, 8, 38, 32), kBlack);
    d.Paint(Rect(4.5, 10.5, 35.5, 29.5), kWhite);
    d.Paint(Circle(20, 20, 6.5), kBlack);
    d.Paint(Circle(20, 20, 4), kWhite);
    d.Paint(Circle(35, 35, 11), kBlack);
    d.Paint(Circle(35, 35, 8.5), kWhite);
    d.Paint(Stroke(35, 29, 35, 41, 3), kBlack);
    return d;
}

// Paints one lettered tile over what the drawing already holds. The letter's box is half the tile
// and sits a quarter in: a tile of 12 at (2, 2) has its letter in 6 units from (5, 5). The stroke
// stays 2 thick at any tile size. PaintLetter knows T, E, N and A; another letter leaves the tile
// blank.
void Tile(Drawing& d, double x, double y, double size, char letter)
{
    d.Paint(RoundRect(x, y, x + size, y + size, 2), kBlack);
    d.Paint(RoundRect(x + 1.5, y + 1.5, x + size - 1.5, y + size - 1.5, 1.5), kWhite);
    PaintLetter(d, letter, x + size / 4, y + size / 4, size / 2, 2, kBlack);
}

// Three tiles down a diagonal, a chain between them.
Drawing ChainedTiles()
{
    Drawing d;
    // 16 and 32 are the middles of the gaps between tiles, 14 to 18 and 30 to 34. The links reach
    // 4 units either way, under the tiles' corners, so they have to be painted before the tiles.
    for (double at : {16.0, 32.0}) {
        d.Paint(Minus(Ellipse(at, at, 4, 4), Ellipse(at, at, 2.2, 2.2)), kBlack);
        d.Paint(Stroke(at - 4, at - 4, at + 4, at + 4, 2), kGrey);
    }
    Tile(d, 2, 2, 12, 'T');
    Tile(d, 18, 18, 12, 'E');
    Tile(d, 34, 34, 12, 'N');
    return d;
}

Drawing SwappedTiles()
{
    Drawing d;
    Tile(d, 3, 3, 14, 'N');
    Tile(d, 17, 3, 14, 'E');
    Tile(d, 31, 3, 14, 'T');
    Tile(d, 3, 31, 14, 'T');
    Tile(d, 17, 31, 14, 'E');
    Tile(d, 31, 31, 14, 'N');
    // The lines join equal letters across the two rows: N at x = 10 above with N at 38 below, and
    // T the other way. They stay in the free band between y = 17 and y = 31.
    d.Paint(Stroke(10, 19, 38, 29, 2.5), kGrey);
    d.Paint(Stroke(38, 19, 10, 29, 2.5), kGrey);
    return d;
}

Drawing GlobeAndClock()
{
    Drawing d;
    d.Paint(Circle(20, 20, 18), kBlack);
    d.Paint(Circle(20, 20, 16), kGrey);
    // Both ellipses are 16 high but differ by 1.5 in half width, so their difference is a meridian
    // that is widest at the equator and thins out towards the poles.
    d.Paint(Minus(Ellipse(20, 20, 8, 16), Ellipse(20, 20, 6.5, 16)), kBlack);
    d.Paint(Rect(4, 19.2, 36, 20.8), kBlack);
    d.Paint(Circle(35, 35, 12), kBlack);
    d.Paint(Circle(35, 35, 10), kWhite);
    d.Paint(Stroke(35, 35, 35, 28, 2.2), kBlack);
    d.Paint(Stroke(35, 35, 40, 38, 2.2), kBlack);
    return d;
}

Drawing AlarmClock()
{
    Drawing d;
    d.Paint(Circle(11, 10, 6.5), kBlack);
    d.Paint(Circle(37, 10, 6.5), kBlack);
    d.Paint(Stroke(15, 39, 10, 46, 3.5), kBlack);
    d.Paint(Stroke(33, 39, 38, 46, 3.5), kBlack);
    // Bells and feet are already painted and reach inside this circle, which trims them to what
    // sticks out.
    d.Paint(Circle(24, 26, 17), kBlack);
    d.Paint(Circle(24, 26, 14.5), kGrey);
    d.Paint(Circle(24, 26, 12.5), kWhite);
    d.Paint(Stroke(24, 26, 24, 16, 2.6), kBlack);
    d.Paint(Stroke(24, 26, 31, 30, 2.6), kBlack);
    return d;
}

// ---- Icons as the files store them ----

// How one program's icons are stored: the colour depth (8: the palette's
// 6 x 6 x 6 cube, 12: 0xRGB, 16: 5-6-5) and the mask's (1 or 8 bits of
// grey), each plain or run-length packed.
struct IconStyle {
    int colourBits;
    // The packing goes with the depth: in the styles below, packed 8-bit pictures use kRle8,
    // 12-bit ones kRle12 and 16-bit ones kRle16, while a packed mask uses kRle8 at either depth.
    Compression colourPacking;
    int maskBits;
    Compression maskPacking;
};

// Scales a channel from 0..255 to 0..top, rounded to the nearest step. Adding 127 before the
// division does the rounding and is too small to push 255 past top. With top = 5, 102 gives 637 /
// 255 = 2, and 128 gives 767 / 255 = 3.
uint32_t Level(uint8_t channel, uint32_t top)
{
    return (channel * top + 127) / 255;
}

uint32_t PixelValue(Colour c, int bits)
{
    switch (bits) {
    case 8: {
        // The cube's entries stand at 0..107 and, past forty other shades, 148..255.
        const uint32_t cube = Level(c.r, 5) + 6 * Level(c.g, 5) + 36 * Level(c.b, 5);
        // Skips the forty entries in the middle of the palette. kGold is 5 + 6 * 4 = 29 and stays
        // 29; kPaleGreen is 4 + 30 + 144 = 178 and becomes 218; white, the last of the cube, is
        // 215 and becomes 255.
        return cube < 108 ? cube : cube + 40;
    }
    // kOrange (255, 153, 0) gives levels 15, 9 and 0, so 0xF90. At 5-6-5 its levels are 31, 38 and
    // 0, so 0xFCC0. The default case takes every depth other than 8 and 12, so a new depth needs a
    // case of its own.
    case 12: return Level(c.r, 15) << 8 | Level(c.g, 15) << 4 | Level(c.b, 15);
    default: return Level(c.r, 31) << 11 | Level(c.g, 63) << 5 | Level(c.b, 31);
    }
}

// Black in the mask shows the pixel: a 1-bit mask shows what is at least
// half covered, an 8-bit one is as grey as the drawing is thin there.
uint32_t MaskValue(int covered, int bits)
{
    // Eight of the 16 samples are enough to show the pixel; with seven it is hidden.
    if (bits == 1)
        return covered * 2 >= Raster::kFull ? 0 : 1;
    // Rounded to the nearest grey: no sample covered gives 255, eight give 255 - 128 = 127, and
    // all sixteen give 0.
    return 255 - (covered * 255 + Raster::kFull / 2) / Raster::kFull;
}

// Turns a drawing into a picture and its mask of the same size. Both are filled from one raster in
// the same pixel order, so value i of each belongs to the same pixel. The raster averages only
// covered samples, so an edge pixel keeps the shape's full colour and the mask alone makes it
// fade.
IconPlan StoredIcon(const Drawing& drawing, int side, const IconStyle& style)
{
    const Raster raster = drawing.Render(side);
    IconPlan icon;
    icon.picture = BitmapPlan{side, side, style.colourBits, true, style.colourPacking, {}};
    icon.mask = BitmapPlan{side, side, style.maskBits, false, style.maskPacking, {}};
    for (size_t i = 0; i < raster.colours.size(); ++i) {
        icon.picture.values.push_back(PixelValue(raster.colours[i], style.colourBits));
        icon.mask.values.push_back(MaskValue(raster.covered[i], style.maskBits));
    }
    return icon;
}

// A SIBO picture: the black plane, and for a two-plane icon the grey one.
Bytes SiboIcon(const Drawing& drawing, int side, bool withGrey)
{
    const Raster raster = drawing.Render(side);
    PlanePlan black{side, side, {}};
    PlanePlan grey{side, side, {}};
    for (const Colour& c : raster.colours) {
        // The plain mean of the three channels decides the shade. Pixels that no shape covers come
        // from the raster as white, 255, and so set no bit in either plane.
        const int light = (c.r + c.g + c.b) / 3;
        // With a grey plane, below 64 is black, 64 to 191 is grey and the rest white, so no pixel
        // is in both planes. Without one, the limit for black rises to 100, which keeps dark edge
        // pixels that would otherwise have been grey.
        black.bits.push_back(light < (withGrey ? 64 : 100) ? 1 : 0);
        grey.bits.push_back(light >= 64 && light < 192 ? 1 : 0);
    }
    // The grey bits are always worked out but dropped here. In this case a pixel from 64 to 99 has
    // its bit in both lists, so the two must not be stored together.
    if (!withGrey)
        return installer_files::PicFile({black});
    return installer_files::PicFile({black, grey});
}

// ---- The programs ----

struct EpocProgram {
    // Also the entry's name inside the archive, for the programs that main zips.
    const char* file;     // under \Coll\, UTF-8
    const char* folder;   // the application's name on the handheld
    const char* english;  // as the list names it, when it is English
    const char* russian;  // UTF-8 here, Windows-1251 in the file
    // Goes into the installer, the program's own file and the icon file alike. Other programs name
    // it in their requisites, so it has to be unique to the program.
    uint32_t uid;
    uint16_t major, minor;
    bool release6;
    // Null for a library, which has no icon; EpocInstaller returns before it would call it. Every
    // other kind needs a function here.
    Drawing (*icon)();
    // One icon is rendered and stored for each side given, in this order.
    std::vector<int> sides;
    IconStyle style;
    // A text shown while installing, one a language; none when empty.
    const char* noteEnglish;
    // Read only when the English note is not empty. Neither may be null, as the English one is
    // dereferenced to test it.
    const char* noteRussian;
    // What its application file is: a stand-in with an application's UIDs
    // (the older programs'), an EPOC32 image, an OPL application (with an
    // OPL extension); a library installs one EPOC32 library alone.
    enum class Code { StandIn, Native, Opl, OplWithExtension, Library };
    // The members from here on have defaults, so the older programs' entries can stop at the
    // notes. Initialisation goes by position: an entry that sets a later member must also spell
    // out those before it, as agendasync.sis does with its 0 before true.
    Code code = Code::StandIn;
    uint32_t installerVersion = 0;  // 0: release 5's (100), or release 6's (200)
    bool unicode = false;           // release 6: texts in UTF-16, the code built for Unicode
    // Names are English then Russian, in UTF-8; EpocInstaller converts a copy of them to the
    // installer's encoding.
    std::vector<installer_files::RequisitePlan> requisites = {};
};

// The styles spread depths and packings over the sample programs, so that a reader of the disc
// meets them all. Soft ones have an 8-bit mask with graded edges, the others a 1-bit mask that is
// either on or off.
constexpr IconStyle kPalette{8, installer_files::kPlain, 1, installer_files::kPlain};
constexpr IconStyle kPalettePacked{8, installer_files::kRle8, 1, installer_files::kRle8};
constexpr IconStyle kPaletteSoft{8, installer_files::kRle8, 8, installer_files::kRle8};
constexpr IconStyle kRgb12Packed{12, installer_files::kRle12, 1, installer_files::kRle8};
constexpr IconStyle kRgb12Soft{12, installer_files::kRle12, 8, installer_files::kRle8};
constexpr IconStyle kRgb16{16, installer_files::kPlain, 1, installer_files::kPlain};
constexpr IconStyle kRgb16Soft{16, installer_files::kRle16, 8, installer_files::kRle8};

constexpr uint32_t kQuickNotesUid = 0x1000AE21;
// Shared by the library's own entry and by the requisite of chartmaker.sis. Both must name the
// same UID, or the disc would no longer carry the library that program asks for.
constexpr uint32_t kGraphLibraryUid = 0x1000B154;
// The 8-bit OPL runtime a translated module names, and its version.
constexpr uint32_t kOplInterpreter = 0x10000168;
constexpr uint16_t kOplRuntime = 0x200A;

const std::vector<EpocProgram>& EpocPrograms()
{
    // Built on the first call and kept, so the returned reference stays valid. Entries follow the
    // member order of EpocProgram: for spacedash.sis the 1, 2 after the UID are major and minor,
    // false means not release 6, then come the drawing, its sides and the style.
    static const std::vector<EpocProgram> programs = {
        {"spacedash.sis",
         "SpaceDash",
         "Space Dash",
         "Космический рывок",
         0x1000A1F0,
         1,
         2,
         false,
         Rocket,
         {24, 48},
         kPalettePacked,
         "",
         ""},
        {"astminer.sis",
         "AstMiner",
         "asteroid miner",
         "Астероидный шахтёр",
         0x1000A2B4,
         2,
         10,
         false,
         Asteroid,
         {24, 48},
         kRgb12Soft,
         "",
         ""},
        {"babochki.sis",
         "Babochki",
         "Butterflies",
         "Бабочки",
         0x1000A31C,
         1,
         0,
         false,
         Butterfly,
         {24, 48},
         kRgb16Soft,
         "",
         ""},
        {"lucky7.sis",
         "Lucky7",
         "Lucky Sevens",
         "Счастливые семёрки",
         0x1000A457,
         3,
         1,
         false,
         LuckySeven,
         {24, 48},
         kPalette,
         "Lucky Sevens: three of a kind wins.",
         "Счастливые семёрки: три одинаковых выигрывают."},
        {"cardtower.sis",
         "CardTower",
         "Card Tower",
         "Карточная башня",
         0x1000A5C2,
         1,
         15,
         false,
         CardPair,
         {24, 32, 48},
         kPalettePacked,
         "",
         ""},
        {"patience.sis",
         "Patience",
         "patience corner",
         "Уголок пасьянса",
         0x1000A60D,
         1,
         20,
         false,
         SpadeOnFelt,
         {24, 48},
         kRgb12Packed,
         "",
         ""},
        {"faxrelay.sis",
         "FaxRelay",
         "Fax Relay",
         "Пересылка факсов",
         0x1000A78E,
         2,
         3,
         false,
         FaxMachine,
         {24, 48},
         kRgb16,
         "",
         ""},
        {"modemtool.sis",
         "ModemTool",
         "Modem Tool",
         "Настройка модема",
         0x1000A839,
         1,
         7,
         false,
         Modem,
         {24, 48},
         kPaletteSoft,
         "",
         ""},
        {"streetfinder.sis",
         "StreetFinder",
         "Street Finder",
         "Поиск улиц",
         0x1000A9A3,
         4,
         0,
         true,
         MapPin,
         {24, 32, 48},
         kRgb16Soft,
         "",
         ""},
        {"метро.sis",
         "Metro",
         "Metro Map",
         "Карта метро",
         0x1000AA41,
         1,
         10,
         false,
         MetroSign,
         {24, 48},
         kPalettePacked,
         "Metro Map: the lines and their changes.",
         "Карта метро: линии и пересадки."},
        {"loancalc.sis",
         "LoanCalc",
         "Loan Calculator",
         "Кредитный калькулятор",
         0x1000AB68,
         2,
         5,
         false,
         CoinsAndPercent,
         {24, 48},
         kRgb12Soft,
         "",
         ""},
        {"unitcalc.sis",
         "UnitCalc",
         "unit calc",
         "Перевод единиц",
         0x1000AC17,
         1,
         31,
         false,
         Ruler,
         {24, 48},
         kPaletteSoft,
         "",
         ""},
        {"rpndesk.sis",
         "RpnDesk",
         "RPN Desk",
         "Стековый калькулятор",
         0x1000AD95,
         3,
         12,
         true,
         Calculator,
         {24, 48},
         kRgb12Packed,
         "",
         ""},
        // What each needs of the machine it goes to: scripts/SAMPLE_DISC.md.
        {"quicknotes.sis",
         "QuickNotes",
         "Quick Notes",
         "Быстрые заметки",
         kQuickNotesUid,
         1,
         4,
         false,
         Notepad,
         {24, 48},
         kPalettePacked,
         "",
         "",
         EpocProgram::Code::Opl,
         0x44},
        {"powermeter.sis",
         "PowerMeter",
         "Power Meter",
         "Заряд батареи",
         0x1000AF32,
         2,
         1,
         false,
         Battery,
         {24, 48},
         kRgb16Soft,
         "",
         "",
         EpocProgram::Code::Native},
        {"agendasync.sis",
         "AgendaSync",
         "Agenda Sync",
         "Синхронизация ежедневника",
         0x1000B043,
         1,
         0,
         true,
         Calendar,
         {24, 48},
         kRgb16Soft,
         "",
         "",
         EpocProgram::Code::Native,
         0,
         true},
        {"graphlib.sis",
         "GraphLib",
         "Graph Library",
         "Библиотека графиков",
         kGraphLibraryUid,
         1,
         10,
         false,
         nullptr,
         {},
         kPalette,
         "",
         "",
         EpocProgram::Code::Library},
        {"chartmaker.sis",
         "ChartMaker",
         "Chart Maker",
         "Диаграммы",
         0x1000B265,
         1,
         2,
         false,
         PieChart,
         {24, 48},
         kRgb12Soft,
         "",
         "",
         EpocProgram::Code::OplWithExtension,
         0,
         false,
         {{kGraphLibraryUid, 1, 10, 0, {"Graph Library", "Библиотека графиков"}}}},
        {"mailcheck.sis",
         "MailCheck",
         "Mail Check",
         "Проверка почты",
         0x1000B376,
         1,
         0,
         false,
         Envelope,
         {24, 48},
         kPaletteSoft,
         "",
         "",
         EpocProgram::Code::Opl,
         0x44,
         false,
         // No installer of the disc carries it: the checker notes it.
         {{0x1000BFF0, 2, 0, 0, {"TCP/IP Stack", "Стек TCP/IP"}}}},
    };
    return programs;
}

// The installers the disc carries zipped in Coll/tiles.zip, in that order.
const std::vector<EpocProgram>& ZippedPrograms()
{
    // Built by EpocInstaller like the loose ones, but main puts them in the archive and not in
    // Coll itself. Both share one drawing; the second stores it at 24 pixels alone.
    static const std::vector<EpocProgram> programs = {
        {"mahjong.sis",
         "Mahjong",
         "Mahjong Tiles",
         "Маджонг",
         0x1000B487,
         1,
         1,
         false,
         MahjongTile,
         {24, 48},
         kPalettePacked,
         "",
         "",
         EpocProgram::Code::Opl,
         0x44},
        {"mjsets.sis",
         "MjSets",
         "Mahjong Tile Sets",
         "Наборы фишек",
         0x1000B598,
         1,
         0,
         false,
         MahjongTile,
         {24},
         kPalette,
         "",
         "",
         EpocProgram::Code::StandIn,
         0x44},
    };
    return programs;
}

// One value settles both the icon's size and its planes in SiboFile: Opl48 is 48 x 48 with a grey
// plane, Opl24 is 24 x 24 in black alone, and Native has no icon.
enum class SiboBuild { Opl48, Opl24, Native };

struct SiboProgram {
    const char* file;  // under \Coll\, '/' between folders
    const char* name;  // the application's, with its files' extension
    const char* source;
    SiboBuild build;
    // Null for a native image, whose name and source are not read either; an OPL build needs all
    // three.
    Drawing (*icon)();
    const char* shown;  // the list's name, for the native image's text
};

const std::vector<SiboProgram>& SiboPrograms()
{
    static const std::vector<SiboProgram> programs = {
        // Series 3a builds (48 x 48 icons in black and grey) where Series3
        // programs are opened from first; \Coll\chess3.app, which no list
        // reaches, is the older Series 3 build with a 24 x 24 black icon.
        {"Series3/chess3.app", "Chess3.CHS", "M:\\OPL\\CHESS3.OPL", SiboBuild::Opl48, Pawn, "Chess 3"},
        {"chess3.app", "Chess3.CHS", "M:\\OPL\\CHESS3.OPL", SiboBuild::Opl24, Pawn, "Chess 3"},
        {"Series3/budget.app", "Budget.BUD", "M:\\OPL\\BUDGET.OPL", SiboBuild::Opl48, Ledger, "Budget Book"},
        {"Series3/reversi.app", "Reversi.REV", "M:\\OPL\\REVERSI.OPL", SiboBuild::Opl48, ReversiDiscs, "Reversi Duel"},
        {"Series3/gomoku.app", "", "", SiboBuild::Native, nullptr, "go moku"},
        {"currency.app", "Currency.CUR", "M:\\OPL\\CURRENCY.OPL", SiboBuild::Opl24, BanknoteAndCoin, "Currency Pad"},
        {"wordchain.app", "WrdChain.WCH", "M:\\OPL\\WRDCHAIN.OPL", SiboBuild::Opl48, ChainedTiles, "Word Chain"},
        {"anagram.app", "Anagram.ANA", "M:\\OPL\\ANAGRAM.OPL", SiboBuild::Opl48, SwappedTiles, "anagram hunt"},
        {"worldclock.app", "WldClock.WCL", "M:\\OPL\\WLDCLOCK.OPL", SiboBuild::Opl48, GlobeAndClock, "World Clock"},
        {"alarmpad.app", "AlarmPad.ALM", "M:\\OPL\\ALARMPAD.OPL", SiboBuild::Opl48, AlarmClock, "Alarm Pad"},
    };
    return programs;
}

// ---- The files ----

std::string Cp1251(const char* utf8)
{
    return base::Utf8ToCp1251(utf8);
}

// Stands in for the program itself: an EPOC application's UIDs and a line
// saying what it is.
Bytes ApplicationStub(const EpocProgram& p)
{
    Bytes out = installer_files::Uids(0x10000079, 0x1000006C, p.uid);
    installer_files::Append(out, std::string("Sample program of ") + p.english + ". Not a real program.\r\n");
    return out;
}

// Stands in for the program's resource file in one language: the language
// and the caption.
Bytes ResourceStub(uint16_t language, const std::string& caption)
{
    // The caption comes in Windows-1251, one byte a character, and its size in bytes precedes it:
    // 7 for "Бабочки", which would be 14 in UTF-8. The size is written as a single byte, so a
    // caption has to stay below 256.
    Bytes out;
    installer_files::Put16(out, language);
    installer_files::Put8(out, static_cast<uint32_t>(caption.size()));
    installer_files::Append(out, caption);
    return out;
}

// A text as the Unicode release writes it: UTF-16, low byte first.
std::string Utf16(const std::string& utf8)
{
    // The result is raw bytes in a std::string and holds zeros: "A" becomes 41 00. It must be
    // passed on with its size, never as a C string.
    std::string out;
    for (size_t i = 0; i < utf8.size();) {
        const auto byte = static_cast<unsigned char>(utf8[i]);
        // The lead byte tells how many bytes follow: none below 0x80, one below 0xE0, otherwise
        // two. The input must be well-formed UTF-8 with characters up to U+FFFF, which covers the
        // names here; there is no case for four-byte sequences or surrogate pairs.
        const int extra = byte < 0x80 ? 0 : byte < 0xE0 ? 1 : 2;
        uint32_t c = extra == 0 ? byte : extra == 1 ? byte & 0x1F : byte & 0x0F;
        // Each following byte adds its low six bits. For "С", D0 A1, the lead leaves 0x10 and the
        // next byte 0x21, so c is 0x421 and the output is 21 04.
        for (int k = 1; k <= extra; ++k)
            c = c << 6 | (static_cast<unsigned char>(utf8[i + k]) & 0x3F);
        i += 1 + extra;
        out += static_cast<char>(c & 0xFF);
        out += static_cast<char>(c >> 8);
    }
    return out;
}

// The program's own file: a stand-in, or code of the kind it is.
Bytes ApplicationFile(const EpocProgram& p)
{
    using Code = EpocProgram::Code;
    const std::string line = std::string("Sample program of ") + p.english + ". Not a real program.\r\n";
    const Bytes code(line.begin(), line.end());
    switch (p.code) {
    case Code::StandIn: return ApplicationStub(p);
    case Code::Native:
        return installer_files::E32Image(installer_files::kLibrary,
                                         p.unicode ? installer_files::kApp16 : installer_files::kApp8, p.uid, code);
    case Code::Library: return installer_files::E32Image(installer_files::kLibrary, 0x1000008D, p.uid, code);
    // Both OPL kinds get the same application file. The extension is a file of its own, which
    // EpocInstaller adds next to it.
    case Code::Opl:
    case Code::OplWithExtension:
        return installer_files::EpocOplFile(installer_files::kOplApp8, p.uid, kOplInterpreter, kOplRuntime,
                                            std::string("C:\\Opl\\") + p.folder + ".opl");
    }
    // Each kind has returned above; this only gives the function a value after the switch.
    return {};
}

// Turns one table entry into the bytes of an installer: it fills a plan with names, versions,
// requisites and files, then has InstallerBytes write it. Files enter the plan in the order they
// are added here, and the output has to be the same on every run, so the order of the steps is
// part of the result.
Bytes EpocInstaller(const EpocProgram& p)
{
    const std::string english = p.english;
    const std::string russian = Cp1251(p.russian);
    // A Unicode installer's texts are UTF-16; its files keep 8-bit ones.
    const auto text = [&p](const std::string& cp1251OrAscii) {
        // Takes Windows-1251, or ASCII, which is the same bytes there. For a Unicode installer it
        // goes through UTF-8 to UTF-16; otherwise the text passes unchanged. UTF-8 from the table
        // must therefore go through Cp1251 first.
        return p.unicode ? Utf16(base::Cp1251ToUtf8(cp1251OrAscii)) : cp1251OrAscii;
    };
    // Path without its extension, which the file lambda below adds, for example
    // !:\System\Apps\SpaceDash\SpaceDash.
    const std::string apps = std::string("!:\\System\\Apps\\") + p.folder + "\\" + p.folder;
    installer_files::InstallerPlan plan;
    plan.uid = p.uid;
    plan.languages = {kEnglish, kRussian};
    plan.names = {text(english), text(russian)};
    plan.major = p.major;
    plan.minor = p.minor;
    plan.release6 = p.release6;
    plan.unicode = p.unicode;
    // An entry's own number wins over the release: quicknotes.sis gets 0x44, rpndesk.sis as a
    // release 6 program 0xC8, and spacedash.sis 0x64.
    plan.installerVersion = p.installerVersion != 0 ? p.installerVersion : p.release6 ? 0xC8 : 0x64;
    for (const installer_files::RequisitePlan& requisite : p.requisites) {
        // Copied first and converted in the copy, because the table is shared and const and must
        // keep its UTF-8 names for the next call.
        plan.requisites.push_back(requisite);
        for (std::string& name : plan.requisites.back().names)
            name = text(Cp1251(name.c_str()));
    }
    // Adds one installed file to the plan. The extension goes on both the source name and the
    // target path, so "at" comes without one. The data holds either one version for all languages
    // or one for each, in the order of plan.languages.
    const auto file = [&](const std::string& extension, std::vector<Bytes> data, const std::string& at) {
        plan.files.push_back({0, 0, text(std::string(p.folder) + extension), text(at + extension), std::move(data)});
    };
    // A library leaves here with its .dll as its one file. This has to come before p.icon() is
    // called, since its icon is null.
    if (p.code == EpocProgram::Code::Library) {
        file(".dll", {ApplicationFile(p)}, std::string("!:\\System\\Libs\\") + p.folder);
        return installer_files::InstallerBytes(plan);
    }
    if (*p.noteEnglish != '\0') {
        // Added with no data; the loop below fills the entry through files.back(), so no other
        // file may be added in between. Coming first, the note stands ahead of the program's files
        // in the installer.
        plan.files.push_back({1, 0, text("readme.txt"), "", {}});
        for (const std::string& note : {std::string(p.noteEnglish), Cp1251(p.noteRussian)})
            plan.files.back().data.push_back(Bytes(note.begin(), note.end()));
    }
    installer_files::AifPlan aif;
    aif.uid = p.uid;
    // Captions stay in 8-bit text even for a Unicode installer, so they take the plain strings and
    // not the result of text().
    aif.captions = {{kEnglish, english}, {kRussian, russian}};
    // Built once and rendered again for each side, so the sizes of an icon show the same shapes.
    // cardtower.sis gets 24, 32 and 48 from this one drawing.
    const Drawing drawing = p.icon();
    for (int side : p.sides)
        aif.icons.push_back(StoredIcon(drawing, side, p.style));
    file(".app", {ApplicationFile(p)}, apps);
    // The extension carries the program's own UID and goes to \System\Opx\, outside the
    // application's folder.
    if (p.code == EpocProgram::Code::OplWithExtension)
        file(".opx",
             {installer_files::E32Image(installer_files::kLibrary, installer_files::kOpx, p.uid, Bytes{'O', 'P', 'X'})},
             std::string("!:\\System\\Opx\\") + p.folder);
    // Two versions of one file, English then Russian, matching plan.languages; swapping them would
    // give each language the other's caption.
    file(".rsc", {ResourceStub(kEnglish, english), ResourceStub(kRussian, russian)}, apps);
    file(".aif", {installer_files::AifFile(aif)}, apps);
    return installer_files::InstallerBytes(plan);
}

Bytes SiboFile(const SiboProgram& p)
{
    if (p.build == SiboBuild::Native) {
        const std::string code = std::string("Sample program of ") + p.shown + ". Not a real program.\r\n";
        return installer_files::NativeImage(Bytes(code.begin(), code.end()));
    }
    // Ties the size to the grey plane: the same flag picks 48 over 24 and two planes over one.
    const bool large = p.build == SiboBuild::Opl48;
    return installer_files::OplApplication(p.source, p.name, SiboIcon(p.icon(), large ? 48 : 24, large));
}

bool Write(const fs::path& path, const Bytes& bytes)
{
    // Filled but not read: if the folder cannot be made, the file does not open, the write does
    // nothing and the stream check below reports it. Passing it also keeps create_directories from
    // throwing.
    std::error_code error;
    fs::create_directories(path.parent_path(), error);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // Closed before the check, so that a failure while the last buffered bytes are flushed, as on
    // a full disc, is still seen.
    out.close();
    if (!out) {
        std::fprintf(stderr, "cannot write %s\n", path.c_str());
        return false;
    }
    return true;
}

}  // namespace

// Ends with 0 when everything is written, 1 at the first file that cannot be written and 2 for
// wrong arguments. Files written before a failure stay; a new run overwrites them.
int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s DISC-ROOT\n", argv[0]);
        return 2;
    }
    const fs::path coll = fs::path(argv[1]) / "Coll";
    int written = 0;
    for (const EpocProgram& p : EpocPrograms()) {
        if (!Write(coll / p.file, EpocInstaller(p)))
            return 1;
        ++written;
    }
    for (const SiboProgram& p : SiboPrograms()) {
        if (!Write(coll / p.file, SiboFile(p)))
            return 1;
        ++written;
    }
    // What a disc carries beside the handhelds' programs: two installers
    // zipped, a program for Windows, a manual.
    std::vector<disc_images::RawZipEntry> zipped;
    for (const EpocProgram& p : ZippedPrograms()) {
        const Bytes sis = EpocInstaller(p);
        // Built from the range and not from a C string, so the zero bytes in an installer are
        // kept.
        const std::string bytes(sis.begin(), sis.end());
        zipped.push_back({p.file, 0, 0, bytes, bytes});
    }
    const std::string zip = disc_images::RawZip(zipped);
    const std::string manual = "Pocket Shelf: the disc's manual. A sample document.";
    // The || writes the three in turn and stops at the first that fails.
    if (!Write(coll / "tiles.zip", Bytes(zip.begin(), zip.end())) ||
        !Write(coll / "pcsync.exe", other_files::WindowsProgram()) ||
        !Write(coll / "manual.pdf", other_files::PdfDocument(manual)))
        return 1;
    // Counts the three files just written and must change with them. The two zipped installers
    // count as one archive, so a full run reports 19 + 10 + 3 = 32.
    written += 3;
    std::printf("%d installers and other files written to %s\n", written, coll.c_str());
    return 0;
}
