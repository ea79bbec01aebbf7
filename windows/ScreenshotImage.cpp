#include "windows/ScreenshotImage.h"

#include <exception>
#include <string>

#include <QPainter>
#include <QTimer>

#include "pictures/Picture.h"
#include "platform/Application.h"
#include "painting/MetafilePainter.h"
#include "painting/ToQImage.h"

ScreenshotImage::ScreenshotImage(QWidget* parent) : QWidget(parent) {}

ScreenshotImage::~ScreenshotImage() = default;

void ScreenshotImage::SetPicture(std::unique_ptr<pictures::Picture> picture)
{
    picture_ = std::move(picture);
    image_.reset();
    failed_ = false;
    update();
}

const std::optional<QImage>& ScreenshotImage::RasterImage()
{
    if (!image_) {
        if (const pictures::Image* pixels = picture_->Pixels())
            image_ = painting::ToQImage(*pixels);
    }
    return image_;
}

void ScreenshotImage::paintEvent(QPaintEvent*)
{
    if (!picture_ || picture_->Empty() || failed_)
        return;

    QPainter painter(this);
    try {
        if (const std::optional<QImage>& image = RasterImage()) {
            painter.drawImage(0, 0, *image);
        } else if (const pictures::metafile::Metafile* records = picture_->Records()) {
            painting::PaintMetafile(painter, *records, QRect(0, 0, picture_->Width(), picture_->Height()));
        }
    } catch (const std::exception& error) {
        // A JPEG's data is decoded at its first drawing. The failure is reported
        // once, after this paint: a modal box inside a paint event would paint
        // the window again and again.
        failed_ = true;
        const std::string message = error.what();
        QTimer::singleShot(0, [message] { platform::ShowError(message); });
    }
}
