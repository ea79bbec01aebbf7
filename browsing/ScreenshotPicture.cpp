#include "browsing/ScreenshotPicture.h"

#include "disc/DiscRoot.h"

namespace browsing {

std::unique_ptr<pictures::Picture> DecodeScreenshot(const disc::DiscRoot& disc, const std::string& discPath)
{
    return pictures::LoadPicture(discPath, disc.File(discPath));
}

}  // namespace browsing
