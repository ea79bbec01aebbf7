#pragma once

#include <memory>
#include <string>

namespace pictures {
class Picture;
}

namespace browsing {

// The screenshot window (Form2) as the browsing logic drives it.
class ScreenshotView {
public:
    virtual ~ScreenshotView() = default;

    virtual void SetCaption(const std::string& name) = 0;  // 8-bit bytes
    // Shows a decoded picture (DecodeScreenshot) in place of the previous one;
    // the image takes its size unless the picture is empty.
    virtual void ShowPicture(std::unique_ptr<pictures::Picture> picture) = 0;
    virtual int ImageWidth() const = 0;
    virtual int ImageHeight() const = 0;
    virtual void SetClientHeight(int height) = 0;
    virtual void SetClientWidth(int width) = 0;
    virtual void SetLeft(int left) = 0;
    virtual void SetTop(int top) = 0;
    virtual void ShowModal() = 0;
};

}  // namespace browsing
