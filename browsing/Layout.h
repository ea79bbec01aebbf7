#pragma once

// Where everything sits, in pixels from the top-left corner of the main
// window. The skin's artwork is drawn around these places, so the window, the
// browsing logic and the tests all read them from here.
namespace browsing::layout {

struct Rect {
    int left;
    int top;
    int width;
    int height;
};

struct Point {
    int left;
    int top;
};

// The main window and its skin.
inline constexpr int kWindowWidth = 800;
inline constexpr int kWindowHeight = 600;
inline constexpr Rect kSkin{0, 0, kWindowWidth, kWindowHeight};

// The hotspots over the skin's glyphs.
inline constexpr Rect kExitButton{752, 16, 33, 33};
inline constexpr Rect kArticlesButton{27, 248, 64, 39};
inline constexpr Rect kProgramsButton{24, 160, 65, 65};
inline constexpr Rect kScreenshotButton{712, 234, 64, 44};
inline constexpr Rect kAboutButton{42, 526, 33, 49};
inline constexpr Rect kWebLink{624, 72, 161, 25};
inline constexpr Rect kInstallButton{708, 154, 70, 61};
// Opens the program search; drawn at run time in the left band's free space
// between the Articles and About buttons.
inline constexpr Rect kSearchButton{38, 316, 40, 40};

// The content area: the title picture until a section is chosen, then the
// articles in the browser or the category tree beside the program list.
inline constexpr Rect kTitlePicture{115, 168, 500, 400};
inline constexpr Rect kCategoryTree{125, 145, 240, 443};
inline constexpr Rect kProgramList{365, 145, 318, 443};
// The program search field, above the tree and the list, clear of the filled
// browser below it.
inline constexpr Rect kSearchField{125, 110, 558, 23};
// With a shelf open, the line about it: in the search field's place, under
// the field while it is open.
inline constexpr Rect kShelfLine = kSearchField;

// The chosen program's card: the right band's free space under the Install
// and Screenshot buttons (the band's light grey runs from 688 to 798 across
// and down to 598). Its icon sits in a square box at its top, in the middle.
inline constexpr Rect kProgramCard{690, 286, 106, 306};
inline constexpr int kCardIconSide = 64;

// The browser has no size until a section places it: the web engine is
// loaded only once it first gets one.
inline constexpr Rect kBrowserAtStart{0, 0, 0, 0};
// Articles and About fill the content area with it.
inline constexpr Rect kBrowserFilled{115, 135, 571, 464};
// Programs shrink it to nothing instead of hiding it, so its page stays
// loaded for the next visit to the articles.
inline constexpr Rect kBrowserCollapsed{150, 160, 0, 0};

// The screenshot window before its first picture, on the desktop: each
// showing moves it over the main window's corner.
inline constexpr Point kScreenshotWindowStart{452, 266};
inline constexpr int kScreenshotWindowStartSize = 105;

}  // namespace browsing::layout
