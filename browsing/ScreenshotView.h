#pragma once

#include <string>

// The screenshot window (Form2) as the browsing logic drives it.
class ScreenshotView {
public:
    virtual ~ScreenshotView() = default;

    virtual void SetCaption(const std::string& name) = 0;  // 8-bit bytes
    // Loads the picture from a disc path; throws (leaving the previous picture
    // and size) when it cannot be opened or decoded.
    virtual void LoadPicture(const std::string& discPath) = 0;
    virtual int ImageWidth() const = 0;
    virtual int ImageHeight() const = 0;
    virtual void SetClientHeight(int height) = 0;
    virtual void SetClientWidth(int width) = 0;
    virtual void SetLeft(int left) = 0;
    virtual void SetTop(int top) = 0;
    virtual void ShowModal() = 0;
};
