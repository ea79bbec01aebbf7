#pragma once

#include <memory>
#include <optional>

#include <QImage>
#include <QWidget>

namespace pictures {
class Picture;
}

// The screenshot window's picture element: draws its picture unscaled from
// its top-left corner; an empty picture draws nothing.
class ScreenshotImage : public QWidget {
    Q_OBJECT

public:
    explicit ScreenshotImage(QWidget* parent = nullptr);
    ~ScreenshotImage() override;

    void SetPicture(std::unique_ptr<pictures::Picture> picture);
    const pictures::Picture* Picture() const { return picture_.get(); }
    // True once drawing the picture failed; it then draws nothing.
    bool DrawingFailed() const { return failed_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    // The raster picture as an image, decoded on the first call (a JPEG may
    // throw then); nullopt for a metafile.
    const std::optional<QImage>& RasterImage();

    std::unique_ptr<pictures::Picture> picture_;
    std::optional<QImage> image_;
    bool failed_ = false;
};
