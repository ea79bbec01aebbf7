#include "thumbnailer/Thumbnail.h"

#include <algorithm>

#include "installers/Aif.h"
#include "installers/Bitmaps.h"
#include "installers/ProgramDetails.h"
#include "installers/Sibo.h"
#include "pictures/PngImage.h"

namespace thumbnailer {

namespace {

using base::ByteReader;

Thumbnail Picture(pictures::Image image)
{
    Thumbnail thumbnail;
    if (image.width <= 0 || image.height <= 0)
        thumbnail.error =
            "the picture is empty (" + std::to_string(image.width) + " x " + std::to_string(image.height) + " pixels)";
    else
        thumbnail.image = std::move(image);
    return thumbnail;
}

Thumbnail Refused(std::string reason)
{
    Thumbnail thumbnail;
    thumbnail.error = std::move(reason);
    return thumbnail;
}

// An installer or a SIBO program: the card's own icon.
Thumbnail ProgramIcon(const installers::ProgramDetails& details)
{
    if (!details.error.empty())
        return Refused(details.error);
    if (details.icon.width > 0 && details.icon.height > 0)
        return Picture(details.icon);
    std::string reason = details.kind == installers::ProgramKind::EpocInstaller ? "the installer carries no icon"
                         : details.kind == installers::ProgramKind::SiboApp
                             ? "a SIBO native program: its icon is not read"
                             : "the SIBO program carries no icon";
    // An icon lost to damage says so.
    for (size_t i = 0; i < details.problems.size(); ++i)
        reason += (i == 0 ? " (damaged: " : "; ") + details.problems[i] + (i + 1 == details.problems.size() ? ")" : "");
    return Refused(reason);
}

// The EPOC file stores the shell reads pictures from, by their first UIDs.
Thumbnail StorePicture(const ByteReader& file)
{
    const uint32_t uid2 = file.Named("file header").U32(4);
    if (uid2 == installers::kAifUid || uid2 == installers::kAifUnicodeUid) {
        const installers::Aif aif = installers::ReadAif(file);
        const installers::AifIcon* icon = installers::LargestIcon(aif);
        if (icon == nullptr)
            return Refused("the application information file holds no icon");
        return Picture(icon->picture);
    }
    // Any other second UID: some tools wrote their own.
    const std::vector<installers::Bitmap> first = installers::ReadMultiBitmap(file, 1);
    if (first.empty())
        return Refused("the multi-bitmap holds no bitmap");
    return Picture(first.front().image);
}

}  // namespace

Thumbnail PictureOf(const std::vector<uint8_t>& bytes)
{
    if (bytes.empty())
        return Refused("the file is empty");
    const ByteReader file(bytes);
    // Told by the first bytes: an archive named as a handheld's file is not
    // read for its programs, which give no picture.
    if (installers::IsHandheldKind(installers::ProgramKindOf(file)))
        return ProgramIcon(installers::ReadProgramDetails(bytes));
    try {
        if (file.Has(0, 8) && file.U32(0) == installers::kDirectFileStoreUid)
            return StorePicture(file);
        if (installers::LooksLikePic(file)) {
            const installers::Pic pic = installers::ReadPic(file);
            if (pic.planes.empty())
                return Refused("the picture holds no bitmap");
            return Picture(installers::PicToImage(pic));
        }
    } catch (const base::ReadError& error) {
        return Refused(error.what());
    }
    return Refused("none of the handhelds' files read here (" + std::to_string(bytes.size()) + " bytes)");
}

pictures::Image FitInSquare(const pictures::Image& picture, int side)
{
    pictures::Image fitted;
    if (picture.width <= 0 || picture.height <= 0 || side <= 0)
        return fitted;
    side = std::min(side, kMaxSide);
    const int longer = std::max(picture.width, picture.height);
    // Each fitted pixel is a block of `up` pixels a side, or stands for a
    // block of `down` source pixels a side; one of them is 1.
    const int up = longer <= side ? side / longer : 1;
    const int down = longer <= side ? 1 : (longer + side - 1) / side;
    fitted.width = (picture.width + down - 1) / down * up;
    fitted.height = (picture.height + down - 1) / down * up;
    fitted.pixels.resize(static_cast<size_t>(fitted.width) * fitted.height);
    for (int y = 0; y < fitted.height; ++y) {
        const int from = std::min(y / up * down + down / 2, picture.height - 1);
        for (int x = 0; x < fitted.width; ++x)
            fitted.pixels[static_cast<size_t>(y) * fitted.width + x] =
                picture.At(std::min(x / up * down + down / 2, picture.width - 1), from);
    }
    return fitted;
}

Png ThumbnailPng(const std::vector<uint8_t>& bytes, int side)
{
    Png png;
    const Thumbnail thumbnail = PictureOf(bytes);
    if (!thumbnail.error.empty()) {
        png.error = thumbnail.error;
        return png;
    }
    png.bytes = pictures::EncodePng(FitInSquare(thumbnail.image, side));
    if (png.bytes.empty())
        png.error = "the picture cannot be written as PNG";
    return png;
}

}  // namespace thumbnailer
