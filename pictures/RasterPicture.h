#pragma once

#include <utility>

#include "pictures/Picture.h"

namespace pictures {

// A picture whose pixels are already decoded.
class RasterPicture : public Picture {
public:
    explicit RasterPicture(Image image) : image_(std::move(image)) {}

    int Width() const override { return image_.width; }
    int Height() const override { return image_.height; }
    const Image* Pixels() override { return &image_; }

private:
    Image image_;
};

}  // namespace pictures
