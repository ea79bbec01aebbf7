#include "browsing/ScreenshotPicture.h"

#include "disc/DiscRoot.h"

std::unique_ptr<pictures::Picture> DecodeScreenshot(const DiscRoot& disc, const std::string& discPath)
{
    return pictures::LoadPicture(discPath, disc.File(discPath));
}
