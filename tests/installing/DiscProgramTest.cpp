// A program's file read off the disc and planned, and the user's languages
// as the desktop's locale gives them.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include "UnpackFixtures.h"
#include "installers/ProgramDetails.h"
#include "installing/DesktopLanguages.h"
#include "support/TempDisc.h"

using namespace installing;
using namespace unpack_fixtures;

namespace {

TEST(DiscProgramTest, AFileOffTheDiscIsPlannedOrRefusedAsTheReadersSay)
{
    TempDisc temp;
    const Bytes foxes = installer_files::InstallerBytes(Foxes());
    temp.Write("\\Coll\\foxes.sis", std::string(foxes.begin(), foxes.end()));
    temp.Write("\\Coll\\huge.sis", "");
    std::filesystem::resize_file(temp.Host("\\Coll\\huge.sis"), installers::kMaxProgramFileBytes + 1);
    const disc::DiscRoot disc = temp.Disc();

    const Planned planned = PlanDiscProgram(disc, "\\coll\\FOXES.SIS", PlanChoices{{kRussian}, false, 0});
    ASSERT_TRUE(planned.plan) << planned.refusal;
    EXPECT_EQ(planned.plan->shownName, "\\coll\\FOXES.SIS");
    EXPECT_EQ(planned.plan->installers[0].language, kRussian);
    EXPECT_EQ(*planned.plan->sources[0].bytes, foxes);
    EXPECT_EQ(PlanDiscProgram(disc, "\\Coll\\missing.sis", {}).refusal, "Cannot open file \\Coll\\missing.sis");
    EXPECT_EQ(PlanDiscProgram(disc, "\\Coll\\huge.sis", {}).refusal,
              "\\Coll\\huge.sis is larger than " + std::to_string(installers::kMaxProgramFileBytes >> 20) + " MB");
}

// LC_ALL, then LC_MESSAGES, then LANG: the first one set to something.
TEST(DiscProgramTest, TheDesktopsLocaleIsTheFirstOfLcAllLcMessagesAndLang)
{
    const char* names[] = {"LC_ALL", "LC_MESSAGES", "LANG"};
    std::optional<std::string> saved[3];
    for (int i = 0; i < 3; ++i)
        if (const char* value = std::getenv(names[i]))
            saved[i] = value;
    const struct {
        const char* all;
        const char* messages;
        const char* lang;
        std::optional<std::string> locale;
    } cases[] = {
        {"ru_RU.UTF-8", "de_DE", "en_GB", "ru_RU.UTF-8"},
        {"", "de_DE.UTF-8", "en_GB", "de_DE.UTF-8"},
        {nullptr, nullptr, "en_GB.UTF-8", "en_GB.UTF-8"},
        {nullptr, "", "", std::nullopt},
    };
    for (const auto& c : cases) {
        const char* values[] = {c.all, c.messages, c.lang};
        for (int i = 0; i < 3; ++i) {
            if (values[i])
                setenv(names[i], values[i], 1);
            else
                unsetenv(names[i]);
        }
        EXPECT_EQ(DesktopLocale(), c.locale);
    }
    setenv("LC_ALL", "ru_RU.UTF-8", 1);
    ASSERT_FALSE(DesktopLanguages().empty());
    EXPECT_EQ(DesktopLanguages().front(), kRussian);
    setenv("LC_ALL", "C.UTF-8", 1);
    EXPECT_TRUE(DesktopLanguages().empty());
    for (int i = 0; i < 3; ++i) {
        if (saved[i])
            setenv(names[i], saved[i]->c_str(), 1);
        else
            unsetenv(names[i]);
    }
}

}  // namespace
