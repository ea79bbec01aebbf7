// The display and end-to-end tests run on a desktop of their own
// (tests/with-test-desktop.sh): whatever this machine's desktop has, what
// the shell and Qt reach is the test desktop's. Run as every display test
// is, through tests/with-xvfb.sh.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <clocale>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include <QApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QIcon>
#include <QLocale>
#include <QMessageBox>
#include <QMimeDatabase>
#include <QStandardPaths>
#include <QStyle>
#include <QTest>

#include "platform/WatchedOpen.h"

namespace {

namespace fs = std::filesystem;

constexpr int kWaitMs = 60000;  // generous: the machine may be busy

fs::path Desktop()
{
    return fs::path(qEnvironmentVariable("DISCSHELL_TEST_DESKTOP").toStdString());
}

// The data folder every test shares, made by the build.
fs::path SharedData()
{
    return fs::path(qEnvironmentVariable("DISCSHELL_TEST_DATA_DIRS").toStdString());
}

bool Inside(const fs::path& path, const fs::path& folder)
{
    const std::string under = fs::weakly_canonical(path).string() + "/";
    const std::string top = fs::weakly_canonical(folder).string() + "/";
    return under.starts_with(top);
}

// In the desktop's folder or the shared data folder.
bool Ours(const QString& path)
{
    return Inside(path.toStdString(), Desktop()) || Inside(path.toStdString(), SharedData());
}

std::string ReadFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

class TestDesktopTest : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_FALSE(Desktop().empty()) << "not run on the test desktop (tests/with-xvfb.sh)";
        ASSERT_TRUE(fs::is_directory(Desktop()));
        ASSERT_TRUE(fs::is_directory(SharedData())) << "DISCSHELL_TEST_DATA_DIRS is not the build's";
    }
};

// xdg-open and xdg-mime are the desktop's stand-ins, whatever the machine
// has installed.
TEST_F(TestDesktopTest, TheDesktopsProgramsAreStandIns)
{
    for (const char* program : {"xdg-open", "xdg-mime"}) {
        SCOPED_TRACE(program);
        const QString found = QStandardPaths::findExecutable(QString::fromLatin1(program));
        EXPECT_EQ(found.toStdString(), (Desktop() / "bin" / program).string());
    }
}

// Home and every XDG folder are the desktop's, and empty of what a desktop
// would hold there: no associations, user folders, applications, icons,
// themes or D-Bus services. The shared data holds shared-mime-info's MIME
// database and the schemas of the accessibility bus's settings alone.
TEST_F(TestDesktopTest, TheFoldersAreTheDesktopsOwn)
{
    for (const char* variable : {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_STATE_HOME",
                                 "XDG_RUNTIME_DIR", "XDG_CONFIG_DIRS", "XDG_DATA_DIRS"}) {
        SCOPED_TRACE(variable);
        const QString value = qEnvironmentVariable(variable);
        ASSERT_FALSE(value.isEmpty());
        for (const QString& folder : value.split(u':'))
            EXPECT_TRUE(Ours(folder)) << folder.toStdString();
    }
    EXPECT_EQ(qEnvironmentVariable("XDG_DATA_DIRS").toStdString(), SharedData().string());
    for (const auto location :
         {QStandardPaths::GenericConfigLocation, QStandardPaths::GenericDataLocation,
          QStandardPaths::GenericCacheLocation, QStandardPaths::DownloadLocation, QStandardPaths::DocumentsLocation,
          QStandardPaths::DesktopLocation, QStandardPaths::RuntimeLocation, QStandardPaths::ApplicationsLocation}) {
        SCOPED_TRACE(static_cast<int>(location));
        for (const QString& folder : QStandardPaths::standardLocations(location))
            EXPECT_TRUE(Ours(folder)) << folder.toStdString();
    }
    for (const char* name : {"mimeapps.list", "user-dirs.dirs", "QtProject.conf", "QtProject/qtlogging.ini"})
        EXPECT_TRUE(QStandardPaths::locate(QStandardPaths::GenericConfigLocation, QString::fromLatin1(name)).isEmpty())
            << name;
    for (const char* name : {"applications", "icons", "dbus-1", "themes", "fonts"})
        EXPECT_TRUE(QStandardPaths::locate(QStandardPaths::GenericDataLocation, QString::fromLatin1(name),
                                           QStandardPaths::LocateDirectory)
                        .isEmpty())
            << name;

    const auto onlyFolder = [](const char* name) {
        const QStringList found = QStandardPaths::locateAll(QStandardPaths::GenericDataLocation,
                                                            QString::fromLatin1(name), QStandardPaths::LocateDirectory);
        std::set<std::string> files;
        if (found.size() == 1)
            for (const auto& entry : fs::directory_iterator(found.front().toStdString()))
                files.insert(entry.path().filename().string());
        else
            ADD_FAILURE() << name << ": " << found.join(u' ').toStdString();
        return files;
    };
    EXPECT_EQ(onlyFolder("mime/packages"), std::set<std::string>{"freedesktop.org.xml"});
    EXPECT_EQ(onlyFolder("glib-2.0/schemas"),
              (std::set<std::string>{"gschemas.compiled", "org.gnome.desktop.enums.xml",
                                     "org.gnome.desktop.interface.gschema.xml",
                                     "org.gnome.desktop.a11y.applications.gschema.xml"}));
    EXPECT_EQ(qEnvironmentVariable("GSETTINGS_BACKEND").toStdString(), "memory");
    const QMimeDatabase types;
    EXPECT_EQ(types.mimeTypeForFile(QStringLiteral("disc.iso"), QMimeDatabase::MatchExtension).name().toStdString(),
              "application/x-cd-image");
}

// Qt takes the pinned platform theme (no desktop's plugin is loaded) and
// style, the icon theme from nowhere but its own, and the C.UTF-8 locale.
TEST_F(TestDesktopTest, QtTakesThePinnedThemeStyleAndLocale)
{
    for (const char* variable :
         {"XDG_CURRENT_DESKTOP", "XDG_SESSION_DESKTOP", "DESKTOP_SESSION", "KDE_FULL_SESSION",
          "GNOME_DESKTOP_SESSION_ID", "SESSION_MANAGER", "WAYLAND_DISPLAY", "QT_IM_MODULE", "XMODIFIERS",
          "AT_SPI_BUS_ADDRESS", "QT_SCALE_FACTOR", "QT_SCREEN_SCALE_FACTORS", "QT_FONT_DPI", "QT_LOGGING_RULES"})
        EXPECT_FALSE(qEnvironmentVariableIsSet(variable)) << variable;
    EXPECT_EQ(qEnvironmentVariable("QT_QPA_PLATFORMTHEME").toStdString(), "generic");

    const std::string maps = ReadFile("/proc/self/maps");
    EXPECT_EQ(maps.find("/platformthemes/"), std::string::npos) << "a platform theme plugin is loaded";
    EXPECT_EQ(maps.find("libgtk-3"), std::string::npos) << "GTK is loaded";
    EXPECT_EQ(QApplication::style()->name().toStdString(), "fusion");
    for (const QString& folder : QIcon::themeSearchPaths())
        EXPECT_TRUE(folder.startsWith(u':') || Ours(folder)) << folder.toStdString();

    EXPECT_EQ(QLocale::system().name().toStdString(), "C");
    EXPECT_STREQ(std::setlocale(LC_ALL, nullptr), "C.UTF-8");
    EXPECT_EQ(qEnvironmentVariable("TZ").toStdString(), "UTC");
}

// The session bus is the desktop's: nothing on it, nothing it can start,
// and no system bus.
TEST_F(TestDesktopTest, NoServiceIsOnTheBusOrCanBeStarted)
{
    QDBusConnectionInterface* bus = QDBusConnection::sessionBus().interface();
    ASSERT_NE(bus, nullptr) << "no session bus";
    const QStringList activatable = bus->activatableServiceNames().value();
    EXPECT_EQ(activatable.join(u' ').toStdString(), "org.freedesktop.DBus");
    for (const QString& name : bus->registeredServiceNames().value())
        EXPECT_TRUE(name.startsWith(u':') || name == QStringLiteral("org.freedesktop.DBus")) << name.toStdString();
    EXPECT_FALSE(QDBusConnection::systemBus().isConnected());
}

// No handheld answers on the link, whatever ncpd runs on this machine:
// the shell looks for ncpd where DISCSHELL_NCPD_PORT says, and there every
// connection is refused.
TEST_F(TestDesktopTest, NoNcpdAnswersWhereTheShellLooks)
{
    EXPECT_EQ(qEnvironmentVariable("DISCSHELL_NCPD_PORT").toStdString(), "127.0.0.1:1");
    const int s = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    ASSERT_GE(s, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(1);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    const int connected = ::connect(s, reinterpret_cast<sockaddr*>(&address), sizeof address);
    const int error = errno;
    close(s);
    EXPECT_EQ(connected, -1);
    EXPECT_EQ(error, ECONNREFUSED);
}

// What the shell opens with no stand-in of a test's own reaches the
// desktop's xdg-open, which opens nothing; no file manager answers, so the
// user is told.
TEST_F(TestDesktopTest, AnOpenReachesTheStandInAndNoFileManager)
{
    const std::string target = (Desktop() / "home" / "chess.sis").string();
    platform::OpenWatched(target, browsing::OpenTarget::Installer, browsing::TargetPlace::Disc);
    ASSERT_TRUE(QTest::qWaitFor([] { return platform::OpensBeingWatched() == 0; }, kWaitMs));
    EXPECT_EQ(ReadFile(Desktop() / "xdg-open.calls"), target + "\n");
    EXPECT_FALSE(fs::exists(Desktop() / "xdg-mime.calls")) << "xdg-mime asked after a failed open";
    std::vector<QMessageBox*> boxes;
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (auto* box = qobject_cast<QMessageBox*>(widget); box && box->isVisible())
            boxes.push_back(box);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_TRUE(boxes.front()->text().contains(QString::fromStdString(target))) << boxes.front()->text().toStdString();
    boxes.front()->close();
}

}  // namespace
