// The rules a destination from an installer keeps to before anything is
// written for it, whatever the installer names.

#include <gtest/gtest.h>

#include "installing/DevicePath.h"

using namespace installing;

namespace {

std::string Cyrillic(int letters)
{
    std::string text;
    for (int i = 0; i < letters; ++i)
        text += "я";
    return text;
}

struct DestinationCase {
    const char* name;
    std::string destination;
    const char* refusal;  // the start of the reason; "" when accepted
    const char* text;     // the place accepted, as the handheld names it
};

void PrintTo(const DestinationCase& c, std::ostream* out)
{
    *out << c.name;
}

const DestinationCase kDestinations[] = {
    {"the drive the user picks", "!:\\System\\Apps\\Foo\\Foo.app", "", "D:\\System\\Apps\\Foo\\Foo.app"},
    {"a drive named", "c:\\System\\Apps\\Foo\\Foo.rsc", "", "C:\\System\\Apps\\Foo\\Foo.rsc"},
    {"UTF-8 names", "!:\\Документы\\Заметка.txt", "", "D:\\Документы\\Заметка.txt"},
    {"spaces and dots inside names", "C:\\My Files\\a.b.c", "", "C:\\My Files\\a.b.c"},
    {"a name that merely starts as a device", "C:\\Console\\COM10.txt", "", "C:\\Console\\COM10.txt"},
    {"empty", "", "no destination", ""},
    {"climbing up", "C:\\System\\..\\..\\etc\\passwd", "the name \"..\"", ""},
    {"climbing up first", "!:\\..\\x", "the name \"..\"", ""},
    {"a dot", "C:\\.\\x", "the name \".\"", ""},
    {"an absolute host path", "/etc/passwd", "no drive", ""},
    {"a rooted path without a drive", "\\System\\x.app", "no drive", ""},
    {"a share", "\\\\server\\share\\x", "no drive", ""},
    {"a drive without its folder", "C:x.app", "no folder from the drive's top", ""},
    {"a drive that is no letter", "1:\\x.app", "no drive", ""},
    {"a slash inside", "C:\\System/../../x", "'/', which no file name may hold", ""},
    {"a colon inside", "C:\\a:b", "':', which no file name may hold", ""},
    {"a wildcard", "C:\\*.app", "'*', which no file name may hold", ""},
    {"two backslashes", "C:\\System\\\\x.app", "an empty name", ""},
    {"a folder, not a file", "C:\\System\\Apps\\", "a folder, not a file", ""},
    {"the drive alone", "C:\\", "a folder, not a file", ""},
    {"a NUL byte", std::string("C:\\x\0y.app", 10), "a NUL byte", ""},
    {"a control character", "C:\\x\ty.app", "a control character", ""},
    {"the console", "C:\\CON", "the device name \"CON\"", ""},
    {"a device with an extension", "C:\\System\\nul.txt", "the device name \"nul.txt\"", ""},
    {"a printer as a folder", "C:\\LPT1\\x", "the device name \"LPT1\"", ""},
    {"a serial port", "!:\\com3.app", "the device name \"com3.app\"", ""},
    {"the clock", "C:\\clock$", "the device name \"clock$\"", ""},
    {"AUX", "C:\\Aux.dat", "the device name \"Aux.dat\"", ""},
    // 128 Cyrillic letters: 256 bytes in 128 characters.
    {"a name of 256 bytes", "C:\\" + Cyrillic(128), "a name longer than 255 bytes", ""},
    {"a path of 257 characters", "C:\\" + std::string(120, 'a') + "\\" + std::string(133, 'b'), "more than 256", ""},
};

TEST(DevicePathTest, DestinationsAreAcceptedOrRefusedWithTheirReason)
{
    for (const DestinationCase& c : kDestinations) {
        SCOPED_TRACE(testing::PrintToString(c));
        const Destination read = ReadDestination(c.destination, 'D');
        if (*c.refusal == '\0') {
            EXPECT_EQ(read.refusal, "");
            EXPECT_EQ(read.path.Text(), c.text);
        } else {
            EXPECT_EQ(read.refusal.rfind(c.refusal, 0), 0u) << read.refusal;
        }
    }
}

TEST(DevicePathTest, APathOfTheLongestLengthIsTaken)
{
    // 256 characters in all, Cyrillic counted as one each though two bytes.
    const std::string name = Cyrillic(126);
    const std::string destination = "C:\\" + name + "\\" + name;
    ASSERT_EQ(3 + 126 + 1 + 126, 256);
    EXPECT_EQ(ReadDestination(destination, 'C').refusal, "");
    EXPECT_NE(ReadDestination(destination + "x", 'C').refusal, "");
}

TEST(DevicePathTest, PartsAndTextWithoutADrive)
{
    const Destination read = ReadDestination("!:\\System\\Apps\\Foo.app", 'E');
    EXPECT_EQ(read.path.drive, 'E');
    EXPECT_EQ(read.path.parts, (std::vector<std::string>{"System", "Apps", "Foo.app"}));
    EXPECT_EQ((DevicePath{0, {"0042", "chess.opo"}}).Text(), "0042\\chess.opo");
    EXPECT_EQ(FoldedName("System APPS Тест"), "system apps Тест");
}

}  // namespace
