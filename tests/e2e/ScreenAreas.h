#pragma once

// Where the main window's parts are on the screen, and what its pixels say:
// shared by the end-to-end tests and the soak run, which drive the real
// program and read its screen back.

#include <cstdint>
#include <utility>
#include <vector>

#include "X11Driver.h"

namespace e2e {

// Places in the main window, from its top-left corner.
constexpr Rect kTree{125, 145, 240, 443};
constexpr Rect kList{365, 145, 318, 443};
constexpr Rect kTitlePicture{115, 168, 500, 400};
constexpr Rect kBrowserArea{115, 135, 571, 464};
constexpr Rect kPrograms{24, 160, 65, 65};
constexpr Rect kArticles{27, 248, 64, 39};
constexpr Rect kAbout{42, 526, 33, 49};
constexpr Rect kExit{752, 16, 33, 33};
constexpr Rect kInstall{708, 154, 70, 61};
constexpr Rect kScreenshot{712, 234, 64, 44};
constexpr Rect kSearchField{125, 110, 558, 23};
// The card's icon box: at the top of the card (690, 286, 106 wide), in the middle.
constexpr Rect kCardIcon{711, 286, 64, 64};
// Plain skin in the header, where no hotspot or tooltip is.
constexpr int kRestX = 400;
constexpr int kRestY = 20;

constexpr uint32_t kWhite = 0xFFFFFF;

int Luminance(uint32_t rgb)
{
    return (299 * (rgb >> 16 & 0xFF) + 587 * (rgb >> 8 & 0xFF) + 114 * (rgb & 0xFF)) / 1000;
}

// Row ranges [first, last] of a light area that hold anything but white:
// the text lines of a tree or list (a selected row counts as one). Rows are
// counted on the screen because what is checked is what the program drew:
// its tree and list paint one row per item in the skin's own font, which
// the tests' fontconfig fixes, and a row left undrawn must fail.
std::vector<std::pair<int, int>> TextBands(const Shot& shot)
{
    std::vector<std::pair<int, int>> bands;
    bool inBand = false;
    for (int y = 0; y < shot.area.height; ++y) {
        bool marked = false;
        for (int x = 0; x < shot.area.width && !marked; ++x)
            marked = shot.At(x, y) != kWhite;
        if (marked && !inBand)
            bands.push_back({y, y});
        if (marked)
            bands.back().second = y;
        inBand = marked;
    }
    return bands;
}

// Text painted on a page: whether a page is on the screen, rather than
// loaded somewhere, only pixels tell.
int DarkPixels(const Shot& shot)
{
    int dark = 0;
    for (uint32_t pixel : shot.pixels)
        dark += Luminance(pixel) < 100;
    return dark;
}

}  // namespace e2e
