#pragma once

#include <cstdint>
#include <string>

#include "disc/DiscTop.h"

namespace catalogue {

// Every fixed path of the disc, as the shell asks for it (Windows-1251,
// '\' between parts; names match without regard to letter case).
// The installers, with a folder of their own for Series 3 programs tried
// first on that platform.
inline const std::string kCollDir = "\\" + std::string(disc::kCollFolder) + "\\";
inline const std::string kSeries3CollDir = kCollDir + "Series3\\";
// The screenshots of the programs and their index, the index in the same
// folder as kCollDir but asked for in lower case, as its error says it.
inline const std::string kImagesDir = "\\images\\";
inline const std::string kScreenshotIndexPath = "\\coll\\data.txt";
// Old programs: their folders, their index and their screenshots.
inline const std::string kOldSoftDir = kCollDir + "Old\\";
inline const std::string kOldSoftIndexPath = kOldSoftDir + "old.txt";
inline const std::string kOldSoftScreenDir = kOldSoftDir + "screen\\";
// The articles' index and the page about the disc.
inline const std::string kArticleIndexAddress = "\\articles\\art-00.html";
inline const std::string kAboutAddress = "\\articles\\about.html";

// The folder of a platform's category lists (1 EPOC, 2 SIBO/Series3,
// 3 SIBO/Siena); empty for any other number.
inline std::string PlatformListDir(int32_t platform)
{
    switch (platform) {
    case 1: return "\\EpocList\\";
    case 2: return "\\Series3List\\";
    case 3: return "\\SienaList\\";
    default: return "";
    }
}

}  // namespace catalogue
