// The simulated device's own parts, without the link tools: its frames
// against bytes ncpd 1.0.13 was seen to send, and the drive folders'
// names, limits and refusals.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "DeviceFiles.h"
#include "Frames.h"
#include "Link.h"
#include "support/simdevice/Processes.h"

using namespace simdevice;

namespace {

// ncpd's link request on the wire, as captured from ncpd 1.0.13.
const Bytes kLinkRequestFrame = {0x16, 0x10, 0x02, 0x21, 0x10, 0x03, 0x34, 0x43};

std::vector<Bytes> Decode(const Bytes& wire, size_t pieceSize, unsigned* bad = nullptr)
{
    std::vector<Bytes> frames;
    FrameDecoder decoder([&](const Bytes& payload) { frames.push_back(payload); });
    for (size_t at = 0; at < wire.size(); at += pieceSize)
        decoder.Feed(wire.data() + at, std::min(pieceSize, wire.size() - at));
    if (bad)
        *bad = decoder.BadFrames();
    return frames;
}

TEST(SimDeviceFrames, EncodesAsNcpdDoes)
{
    EXPECT_EQ(EncodeFrame({0x21}, true), kLinkRequestFrame);
    EXPECT_EQ(FrameCrc(kLinkRequestFrame.data() + 3, 1), 0x3443);
}

TEST(SimDeviceFrames, EscapesDleAlwaysAndEtxOnEpocOnly)
{
    const Bytes payload = {0x10, 0x03, 0x16, 0x04};
    const uint16_t crc = FrameCrc(payload.data(), payload.size());
    const Bytes epoc = EncodeFrame(payload, true);
    const Bytes sibo = EncodeFrame(payload, false);
    EXPECT_EQ(epoc, (Bytes{0x16, 0x10, 0x02, 0x10, 0x10, 0x10, 0x04, 0x16, 0x04, 0x10, 0x03,
                           static_cast<uint8_t>(crc >> 8), static_cast<uint8_t>(crc)}));
    EXPECT_EQ(sibo, (Bytes{0x16, 0x10, 0x02, 0x10, 0x10, 0x03, 0x16, 0x04, 0x10, 0x03, static_cast<uint8_t>(crc >> 8),
                           static_cast<uint8_t>(crc)}));
    for (const Bytes& wire : {epoc, sibo})
        EXPECT_EQ(Decode(wire, 1), std::vector<Bytes>{payload});
}

TEST(SimDeviceFrames, FindsFramesAfterNoiseAndDropsBadOnes)
{
    Bytes wire = {0x00, 0x16, 0x16, 0x10, 0x7f};  // noise, a false start
    const Bytes good = EncodeFrame({0x31, 0x00, 0x10, 0x03}, true);
    Bytes damaged = EncodeFrame({0x32, 0x01}, true);
    damaged[damaged.size() - 1] ^= 0xff;
    wire.insert(wire.end(), good.begin(), good.end());
    wire.insert(wire.end(), damaged.begin(), damaged.end());
    wire.insert(wire.end(), good.begin(), good.end());
    for (size_t piece : {1u, 3u, 1000u}) {
        unsigned bad = 0;
        const std::vector<Bytes> frames = Decode(wire, piece, &bad);
        ASSERT_EQ(frames.size(), 2u) << piece;
        EXPECT_EQ(frames[0], (Bytes{0x31, 0x00, 0x10, 0x03}));
        EXPECT_EQ(bad, 1u);
    }
}

TEST(SimDeviceFrames, FindsAFrameThatStartsWhereAnotherLostItsTail)
{
    const Bytes cut = EncodeFrame({0x33, 0x02, 0x44, 0x45, 0x46}, true);
    const Bytes whole = EncodeFrame({0x34, 0x10, 0x03}, true);
    for (size_t kept : {3u, 6u}) {  // its start only; its start and some data
        Bytes wire(cut.begin(), cut.begin() + static_cast<std::ptrdiff_t>(kept));
        wire.insert(wire.end(), whole.begin(), whole.end());
        wire.insert(wire.end(), whole.begin(), whole.end());
        for (size_t piece : {1u, 1000u}) {
            unsigned bad = 0;
            const std::vector<Bytes> frames = Decode(wire, piece, &bad);
            EXPECT_EQ(frames, (std::vector<Bytes>{{0x34, 0x10, 0x03}, {0x34, 0x10, 0x03}})) << kept << " " << piece;
            EXPECT_EQ(bad, 1u);
        }
    }
}

// The link as ncpd 1.0.13 makes it with an EPOC machine: its request (0x21),
// the device's confirmation (0x24 and a magic number), ncpd's
// acknowledgement with 0. ncpd sends its request again only while it has
// not had the confirmation, so however late its acknowledgement comes
// (a busy desktop), the link is made.
TEST(SimDeviceLink, AnEpocLinkIsMadeHoweverLateTheConfirmationIsAcknowledged)
{
    std::vector<Bytes> sent;
    int ups = 0;
    Link link(Link::Kind::Epoc,
              Link::Handlers{
                  [&](const Bytes& frame) { sent.push_back(frame); }, [&] { ++ups; }, [] {}, [](const Bytes&) {}, {}});
    const Clock::time_point start = Clock::now();
    link.Receive({0x21}, start);
    ASSERT_EQ(sent.size(), 1u);
    std::vector<Bytes> confirmations = Decode(sent[0], 1000);
    ASSERT_EQ(confirmations.size(), 1u);
    EXPECT_EQ(confirmations[0].size(), 5u);
    EXPECT_EQ(confirmations[0][0], 0x24);
    for (const auto later : {std::chrono::seconds(1), std::chrono::seconds(3), std::chrono::seconds(30)})
        link.Tick(start + later);
    EXPECT_FALSE(link.Up());
    link.Receive({0x00}, start + std::chrono::seconds(30));
    EXPECT_TRUE(link.Up());
    EXPECT_EQ(ups, 1);
}

// The link shim's turns, preloaded into a stand-in for ncpd's threads as
// into ncpd: the serial thread's work never overlaps a client thread's, a
// thread that ends in its turn does not hold the others up, and nothing
// waits for ever.
TEST(SimDeviceLinkShim, TheSerialThreadsTurnsNeverOverlapAnothersAndEndWithTheirThread)
{
    const simdevice_test::RunResult r = simdevice_test::RunProgram(
        {SIMDEVICE_TURNS_PROBE},
        {std::string("LD_PRELOAD=") + SIMDEVICE_LINKSHIM, "DISCSHELL_SIMLINK_LINES=/nonexistent"}, "",
        std::chrono::seconds(120));
    ASSERT_TRUE(r.Exited(0)) << r.output;
    EXPECT_NE(r.output.find("overlaps 0\n"), std::string::npos) << r.output;
    // No turn was given up: each came in its time, however busy the machine.
    EXPECT_EQ(r.output.find("linkshim: waited"), std::string::npos) << r.output;
}

// ncpd's serial thread is woken by a signal that is lost when it comes just
// before its select; another thread's wait must wake it all the same.
TEST(SimDeviceLinkShim, AnotherThreadsWaitWakesTheSerialThreadsSelect)
{
    const simdevice_test::RunResult r = simdevice_test::RunProgram(
        {SIMDEVICE_TURNS_PROBE, "wake"},
        {std::string("LD_PRELOAD=") + SIMDEVICE_LINKSHIM, "DISCSHELL_SIMLINK_LINES=/nonexistent"}, "",
        std::chrono::seconds(120));
    ASSERT_TRUE(r.Exited(0)) << r.output;
    EXPECT_NE(r.output.find("woken\n"), std::string::npos) << r.output;
}

class SimDeviceDrive : public ::testing::Test {
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/simdrvXXXXXX";
        ASSERT_TRUE(mkdtemp(pattern));
        base_ = pattern;
        std::filesystem::create_directories(base_ / "C");
        std::filesystem::create_directories(base_ / "D");
        std::filesystem::create_directories(base_ / "outside");
    }
    void TearDown() override { std::filesystem::remove_all(base_); }

    DeviceFiles Files(NameRule rule = NameRule::Long, uint64_t capacity = 1 << 20)
    {
        DriveConfig c;
        c.letter = 'C';
        c.root = base_ / "C";
        c.capacity = capacity;
        DriveConfig d = c;
        d.letter = 'D';
        d.root = base_ / "D";
        d.readOnly = true;
        return DeviceFiles({c, d}, rule);
    }

    static FsError Put(DeviceFiles& files, const std::string& path, const std::string& bytes)
    {
        uint32_t h = 0;
        FsError e = files.Open(path, OpenHow::Replace, true, true, h);
        if (e != FsError::None)
            return e;
        e = files.Write(h, reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
        files.Close(h);
        return e;
    }

    std::filesystem::path base_;
};

TEST_F(SimDeviceDrive, FindsNamesIgnoringCaseAndLandsThemAsUtf8)
{
    DeviceFiles files = Files();
    ASSERT_EQ(files.MakeDir("C:\\System\\Apps\\\xcc\xe5\xf2\xf0\xee\\", true), FsError::None);  // "Метро"
    ASSERT_EQ(Put(files, "C:\\SYSTEM\\apps\\\xec\xe5\xf2\xf0\xee\\Metro.APP", "abc"), FsError::None);
    EXPECT_TRUE(std::filesystem::exists(base_ / "C/System/Apps/Метро/Metro.APP"));
    DirEntry e;
    ASSERT_EQ(files.Stat("c:\\system\\apps\\\xcc\xc5\xd2\xd0\xce\\metro.app", e), FsError::None);
    EXPECT_EQ(e.name, "Metro.APP");
    EXPECT_EQ(e.size, 3u);
    uint32_t dir = 0;
    ASSERT_EQ(files.OpenDir("C:\\System\\Apps\\", true, dir), FsError::None);
    ASSERT_EQ(files.ReadDir(dir, e), FsError::None);
    EXPECT_EQ(e.name, "\xcc\xe5\xf2\xf0\xee");
    EXPECT_TRUE(e.directory);
    EXPECT_EQ(files.ReadDir(dir, e), FsError::Eof);
}

TEST_F(SimDeviceDrive, NothingLeavesTheDrivesFolder)
{
    DeviceFiles files = Files();
    std::filesystem::create_symlink(base_ / "outside", base_ / "C" / "link");
    for (const char* path : {"C:\\..\\outside\\x", "C:\\.\\x", "C:\\a/b", "C:x", "C:\\link\\x", "C:\\con:"}) {
        uint32_t h = 0;
        EXPECT_NE(files.Open(path, OpenHow::Replace, true, true, h), FsError::None) << path;
    }
    EXPECT_TRUE(std::filesystem::is_empty(base_ / "outside"));
}

TEST_F(SimDeviceDrive, FullAndWriteProtectedDrivesRefuseWrites)
{
    DeviceFiles files = Files(NameRule::Long, 10);
    EXPECT_EQ(Put(files, "C:\\a", "0123456789"), FsError::None);
    EXPECT_EQ(Put(files, "C:\\b", "x"), FsError::DiskFull);
    EXPECT_EQ(std::filesystem::file_size(base_ / "C/b"), 0u);  // made, but nothing of it fits
    EXPECT_EQ(Put(files, "D:\\a", "x"), FsError::WriteProtected);
    EXPECT_EQ(files.MakeDir("D:\\Docs\\", true), FsError::WriteProtected);
    EXPECT_TRUE(std::filesystem::is_empty(base_ / "D"));
}

TEST_F(SimDeviceDrive, SiboTakesEightDotThreeNamesOnly)
{
    DeviceFiles files = Files(NameRule::EightDotThree);
    EXPECT_EQ(Put(files, "C:\\GAME.OPA", "x"), FsError::None);
    EXPECT_EQ(Put(files, "C:\\LONGNAME12.OPA", "x"), FsError::BadName);
    EXPECT_EQ(Put(files, "C:\\GAME.OPAL", "x"), FsError::BadName);
    EXPECT_EQ(files.MakeDir("C:\\APP\\GAME\\", false), FsError::PathNotFound);  // one level at a time
}

TEST_F(SimDeviceDrive, OpenFilesAreGuarded)
{
    DeviceFiles files = Files();
    ASSERT_EQ(Put(files, "C:\\f", "abc"), FsError::None);
    uint32_t reading = 0;
    ASSERT_EQ(files.Open("C:\\f", OpenHow::Existing, false, false, reading), FsError::None);
    uint32_t other = 0;
    EXPECT_EQ(files.Open("C:\\f", OpenHow::Replace, true, true, other), FsError::InUse);
    EXPECT_EQ(files.Remove("C:\\f"), FsError::InUse);
    EXPECT_EQ(files.Close(reading), FsError::None);
    EXPECT_EQ(files.Remove("C:\\f"), FsError::None);
    EXPECT_EQ(files.Remove("C:\\f"), FsError::NotFound);
    EXPECT_EQ(files.Open("C:\\nowhere\\f", OpenHow::Existing, false, false, other), FsError::PathNotFound);
}

TEST(SimDeviceWildcards, MatchLikeTheHandheld)
{
    EXPECT_TRUE(WildcardMatch("*.sis", "Modem.SIS"));
    EXPECT_TRUE(WildcardMatch("m?dem*", "Modem.sis"));
    EXPECT_FALSE(WildcardMatch("*.sis", "Modem.sisx"));
    EXPECT_TRUE(WildcardMatch("*", ""));
}

}  // namespace
