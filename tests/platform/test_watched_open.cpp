// What the user sees after asking to open something: nothing more when
// xdg-open opens it, else the file manager showing it, else a message that
// names it. xdg-open is a stand-in script; the file manager is a stand-in on
// a session bus of the test's own.
#include <gtest/gtest.h>

#include <signal.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include <QApplication>
#include <QDBusConnection>
#include <QMessageBox>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QUrl>

#include "platform/Application.h"
#include "platform/WatchedOpen.h"
#include "support/FakeFileManager.h"
#include "support/PrivateSessionBus.h"

namespace {

constexpr int kWaitMs = 60000;  // generous: the machine may be busy

// The file manager of the whole run, on its own connection to the bus.
FakeFileManager* fileManager = nullptr;

// A file that cannot be opened reads as an empty string, not as an error, so OpenerArguments
// checks for existence first.
std::string ReadFile(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Only visible boxes count, so one that was closed but not yet deleted is left out. The pointers
// are borrowed and last only as long as the widgets do.
std::vector<QMessageBox*> ShownBoxes()
{
    std::vector<QMessageBox*> boxes;
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (auto* box = qobject_cast<QMessageBox*>(widget); box && box->isVisible())
            boxes.push_back(box);
    return boxes;
}

// How the stand-in xdg-open behaves.
enum class Opener { Opens, Fails, Crashes, Missing };
// How the stand-in file manager behaves.
enum class Manager { Shows, Errs, Silent, Absent };

// A folder that is all of PATH while a test runs: it holds the stand-in
// xdg-open, which writes its arguments NUL-separated to `record`.
class StandInOpener : public testing::Test {
protected:
    // Needs fileManager to be set, which main does before RUN_ALL_TESTS. One file manager object
    // serves the whole run, so the calls and the answer left by the previous test are wiped here.
    void SetUp() override
    {
        ASSERT_TRUE(dir_.isValid());
        bin_ = std::filesystem::path(dir_.path().toStdString()) / "bin";
        record_ = std::filesystem::path(dir_.path().toStdString()) / "record";
        std::filesystem::create_directories(bin_);
        oldPath_ = qgetenv("PATH");
        // With no other folder in PATH, a lookup there cannot reach an installed xdg-open; the
        // Missing cases depend on that.
        qputenv("PATH", QByteArray::fromStdString(bin_.string()));
        fileManager->calls.clear();
        fileManager->answer = FakeFileManager::Answer::Done;
    }

    void TearDown() override
    {
        qputenv("PATH", oldPath_);
        for (QMessageBox* box : ShownBoxes())
            box->close();
        // Gives the event loop a turn, so that what closing the boxes queued is handled before the
        // next test looks at the top-level widgets.
        QTest::qWait(0);
        // Pairs with Leave in SetUpManager, but runs after tests that never left as well.
        fileManager->Return();
    }

    // Only shell built-ins: PATH holds nothing else.
    void WriteOpener(const std::string& ending)
    {
        std::ofstream script(bin_ / "xdg-open");
        // The script receives a literal \0, which the shell's printf writes as a NUL byte. printf
        // reuses its format for each argument, so the arguments "a" and "b c" are recorded as a,
        // NUL, b c, NUL. The record is complete before `ending` decides how the script finishes,
        // so a failing or crashing opener leaves one too.
        script << "#!/bin/sh\nprintf '%s\\0' \"$@\" > '" << record_.string() << "'\n" << ending << "\n";
        // Closing flushes the text and gives up the write handle; Linux can refuse to execute a
        // file that is still open for writing.
        script.close();
        // A file made by ofstream has no execute permission, and without it the script could not
        // be started.
        std::filesystem::permissions(bin_ / "xdg-open", std::filesystem::perms::owner_all);
    }

    void SetUpOpener(Opener opener)
    {
        switch (opener) {
        case Opener::Opens: WriteOpener("exit 0"); break;
        case Opener::Fails: WriteOpener("exit 4"); break;
        // $$ is the script's own process id, so it dies by a signal and leaves no exit status of
        // its own.
        case Opener::Crashes: WriteOpener("kill -KILL $$"); break;
        // Nothing is written, so the only folder in PATH stays empty.
        case Opener::Missing: break;
        }
    }

    static void SetUpManager(Manager manager)
    {
        switch (manager) {
        case Manager::Shows: fileManager->answer = FakeFileManager::Answer::Done; break;
        case Manager::Errs: fileManager->answer = FakeFileManager::Answer::Error; break;
        case Manager::Silent: fileManager->answer = FakeFileManager::Answer::Never; break;
        // SetUp resets only the calls and the answer, so this change to the shared object has to
        // be undone in TearDown.
        case Manager::Absent: fileManager->Leave(); break;
        }
    }

    // The arguments the stand-in received; none if it never ran.
    std::optional<std::vector<std::string>> OpenerArguments() const
    {
        // The shell creates the record through the redirection in the script's first command, so
        // no file means no run.
        if (!std::filesystem::exists(record_))
            return std::nullopt;
        const std::string bytes = ReadFile(record_);
        std::vector<std::string> arguments;
        std::string::size_type start = 0;
        // Each NUL closes one argument, and bytes after the last NUL are dropped. For a, NUL, b c,
        // NUL: start 0 and end 1 give "a", start 2 and end 5 give "b c", and the search from 6
        // finds nothing.
        for (std::string::size_type end; (end = bytes.find('\0', start)) != std::string::npos; start = end + 1)
            arguments.push_back(bytes.substr(start, end - start));
        return arguments;
    }

    // GoogleTest builds a new fixture object for each test, so each has its own folder and no
    // record or signal file is carried over.
    QTemporaryDir dir_;
    std::filesystem::path bin_;
    std::filesystem::path record_;
    QByteArray oldPath_;
};

// A name no shell may read as a command, in Cyrillic too.
const std::string kInstaller = "/disc/Coll/\xD0\x98\xD0\xB3\xD1\x80\xD0\xB0 1;$(id) 'q' #%20.sis";
// The trailing slash counts: the path decoded from the file manager's URI is compared with this
// whole string.
const std::string kFolder = "/disc/Coll/Old/0042 a&b/";
// Has to reach xdg-open unchanged, with its %D0%B0 neither decoded nor escaped a second time.
const std::string kAddress = "https://www.example.com/?a=1&b=%D0%B0";

// One row of the table below. The label becomes part of the test's name, so it must be unique and
// hold only letters, digits and underscores. A null managerMethod or boxAdvice is itself checked:
// no call was made, or no box is showing.
struct Case {
    const char* label;
    Opener opener;
    Manager manager;
    OpenTarget kind;
    std::string target;
    const char* managerMethod;  // the file manager call expected, or nullptr
    const char* boxAdvice;      // part of the message expected, or nullptr
};

// GoogleTest finds this through the namespace of Case, so the two must stay together; without it a
// failing row would be printed as raw bytes.
void PrintTo(const Case& c, std::ostream* os) { *os << c.label; }

// WithParamInterface rather than TestWithParam, since the latter would bring in testing::Test a
// second time beside StandInOpener's.
class WatchedOpenTest : public StandInOpener, public testing::WithParamInterface<Case> {};

// Takes one row from the open to its visible result. In file_manager_error, for instance, the
// script exits with 4, the file manager logs one ShowItems call and answers with an error, and a
// box with the advice in kToHandheld must be left on screen.
TEST_P(WatchedOpenTest, ShowsTheTargetSomehow)
{
    const Case& c = GetParam();
    SetUpOpener(c.opener);
    SetUpManager(c.manager);

    platform::OpenWatched(c.target, c.kind);
    // Waiting here runs the event loop while the open is in progress. The checks come after the
    // count reaches 0, because "no call" and "no box" prove nothing earlier. The Silent row passes
    // only if the open gives up on an answer within kWaitMs.
    ASSERT_TRUE(QTest::qWaitFor([] { return platform::OpensBeingWatched() == 0; }, kWaitMs))
        << "the open was still watched at the end";

    // Otherwise exactly one argument is expected, equal to the target: a shell splitting the name
    // at its spaces or expanding $(id) would give something else.
    if (c.opener == Opener::Missing)
        EXPECT_FALSE(OpenerArguments().has_value());
    else
        EXPECT_EQ(OpenerArguments(), std::vector<std::string>{c.target});

    if (c.managerMethod) {
        ASSERT_EQ(fileManager->calls.size(), 1) << fileManager->calls.join(u'\n').toStdString();
        // A log entry is the method, a space, then the URI, so a bare space inside the URI would
        // produce a third part.
        const QStringList call = fileManager->calls[0].split(u' ');
        ASSERT_EQ(call.size(), 2) << "one URI, with every space encoded";
        EXPECT_EQ(call[0].toStdString(), c.managerMethod);
        const QString uri = call[1];
        EXPECT_TRUE(uri.startsWith(QStringLiteral("file:///"))) << uri.toStdString();
        // The round trip must restore the exact path. The installer's name contains a literal %20,
        // which has to travel as %2520 or it would come back as a space; a bare # would cut the
        // path short.
        EXPECT_EQ(QUrl(uri, QUrl::StrictMode).toLocalFile().toStdString(), c.target) << uri.toStdString();
    } else {
        EXPECT_TRUE(fileManager->calls.isEmpty()) << fileManager->calls.join(u'\n').toStdString();
    }

    const std::vector<QMessageBox*> boxes = ShownBoxes();
    if (!c.boxAdvice) {
        // The streamed text is evaluated only when the check fails, and then there is at least one
        // box for front() to return.
        EXPECT_TRUE(boxes.empty()) << boxes.front()->text().toStdString();
        return;
    }
    ASSERT_EQ(boxes.size(), 1u);
    QMessageBox& box = *boxes.front();
    EXPECT_EQ(box.windowTitle(), QStringLiteral("Autorun"));
    EXPECT_TRUE(box.text().contains(QString::fromStdString(c.target))) << box.text().toStdString();
    EXPECT_TRUE(box.text().contains(QString::fromUtf8(c.boxAdvice))) << box.text().toStdString();
    EXPECT_TRUE(box.textInteractionFlags().testFlag(Qt::TextSelectableByMouse)) << "the target cannot be copied";
    EXPECT_EQ(box.windowModality(), Qt::ApplicationModal);
}

constexpr const char* kToHandheld = "Скопируйте его на карманный компьютер.";
// Also the tail of kToHandheld: the check looks for a substring, so the folder row leaves the
// words before it open.
constexpr const char* kFolderToHandheld = "на карманный компьютер.";
constexpr const char* kToBrowser = "адресную строку браузера.";
constexpr OpenTarget kFile = OpenTarget::Installer;
constexpr OpenTarget kDir = OpenTarget::Folder;
constexpr OpenTarget kWeb = OpenTarget::WebAddress;

// In the web address rows the file manager is ready to answer, yet no call is expected: a failed
// open goes straight to the message.
INSTANTIATE_TEST_SUITE_P(
    Outcomes, WatchedOpenTest,
    testing::Values(
        Case{"installer_opened", Opener::Opens, Manager::Shows, kFile, kInstaller, nullptr, nullptr},
        Case{"installer_failed_shown", Opener::Fails, Manager::Shows, kFile, kInstaller, "ShowItems", nullptr},
        Case{"installer_crashed_shown", Opener::Crashes, Manager::Shows, kFile, kInstaller, "ShowItems", nullptr},
        Case{"no_opener_shown", Opener::Missing, Manager::Shows, kFile, kInstaller, "ShowItems", nullptr},
        Case{"no_file_manager", Opener::Fails, Manager::Absent, kFile, kInstaller, nullptr, kToHandheld},
        Case{"no_opener_no_file_manager", Opener::Missing, Manager::Absent, kFile, kInstaller, nullptr,
             kToHandheld},
        Case{"file_manager_error", Opener::Fails, Manager::Errs, kFile, kInstaller, "ShowItems", kToHandheld},
        Case{"file_manager_silent", Opener::Fails, Manager::Silent, kFile, kInstaller, "ShowItems", kToHandheld},
        Case{"folder_opened", Opener::Opens, Manager::Shows, kDir, kFolder, nullptr, nullptr},
        Case{"folder_failed_shown", Opener::Fails, Manager::Shows, kDir, kFolder, "ShowFolders", nullptr},
        Case{"folder_no_file_manager", Opener::Fails, Manager::Absent, kDir, kFolder, nullptr, kFolderToHandheld},
        Case{"address_opened", Opener::Opens, Manager::Shows, kWeb, kAddress, nullptr, nullptr},
        Case{"address_failed", Opener::Fails, Manager::Shows, kWeb, kAddress, nullptr, kToBrowser},
        Case{"no_opener_address", Opener::Missing, Manager::Shows, kWeb, kAddress, nullptr, kToBrowser}),
    [](const testing::TestParamInfo<Case>& info) { return std::string(info.param.label); });

// An xdg-open that runs until the test lets it end, noting when it started
// and when it ended.
class LingeringOpener : public StandInOpener {
protected:
    // The base SetUp has to come first, since it sets bin_ and record_, which WriteOpener uses.
    void SetUp() override
    {
        StandInOpener::SetUp();
        const std::string base = std::filesystem::path(dir_.path().toStdString()).string();
        started_ = base + "/started";
        release_ = base + "/release";
        ended_ = base + "/ended";
        // The script writes its process id to started_, polls for release_ every 0.05 seconds,
        // writes ended_ and exits with 4, which counts as a failed open. sleep needs its full path
        // because PATH holds only the test's folder.
        WriteOpener("echo $$ > '" + started_.string() + "'\n"
                    "while [ ! -e '" + release_.string() + "' ]; do /bin/sleep 0.05; done\n"
                    "echo done > '" + ended_.string() + "'\nexit 4");
    }

    // The script creates started_ and ended_; the test creates release_.
    std::filesystem::path started_, release_, ended_;
};

// OpenWatched must return while the script is still polling: a call that waited for it would hang,
// as release_ is created only further down.
TEST_F(LingeringOpener, TheWindowGoesOnWhileTheOpenerRuns)
{
    bool timerRan = false;
    platform::OpenWatched(kInstaller, OpenTarget::Installer);
    // Fires only from a running event loop, so timerRan shows that events are still handled during
    // the open.
    QTimer::singleShot(0, [&] { timerRan = true; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return std::filesystem::exists(started_) && timerRan; }, kWaitMs));
    EXPECT_EQ(platform::OpensBeingWatched(), 1);
    EXPECT_FALSE(std::filesystem::exists(ended_));

    std::ofstream(release_).close();
    ASSERT_TRUE(QTest::qWaitFor([] { return platform::OpensBeingWatched() == 0; }, kWaitMs));
    EXPECT_TRUE(std::filesystem::exists(ended_));
    ASSERT_EQ(fileManager->calls.size(), 1);
    // The exit status 4 that follows the release sends the open on to the file manager.
    EXPECT_TRUE(fileManager->calls[0].startsWith(QStringLiteral("ShowItems file:///")));
}

// The program ends while xdg-open still runs: xdg-open carries on to its end.
TEST_F(LingeringOpener, AnOpenerOutlivesTheProgram)
{
    QProcess program;
    program.setProcessChannelMode(QProcess::ForwardedChannels);
    // Starts this same executable, whose main takes the --open-and-quit branch. The child inherits
    // the changed PATH and therefore finds the same script.
    program.start(QCoreApplication::applicationFilePath(),
                  {QStringLiteral("--open-and-quit"), QString::fromStdString(kInstaller),
                   QString::fromStdString(started_.string())});
    ASSERT_TRUE(program.waitForFinished(kWaitMs));
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.exitCode(), 0);

    // stoi stops at the newline that echo put after the process id.
    const pid_t opener = std::stoi(ReadFile(started_));
    // Signal 0 delivers nothing and only asks whether the process exists. release_ is not there
    // yet, so the script should still be polling.
    EXPECT_EQ(kill(opener, 0), 0) << "xdg-open ended with the program";
    std::ofstream(release_).close();
    EXPECT_TRUE(QTest::qWaitFor([&] { return std::filesystem::exists(ended_); }, kWaitMs))
        << "xdg-open did not run to its end";
}

// The other side of AnOpenerOutlivesTheProgram: opens, and ends as soon as
// xdg-open has noted its start in `started`.
int OpenAndQuit(const std::string& target, const std::filesystem::path& started)
{
    platform::OpenWatched(target, OpenTarget::Installer);
    // The 3 becomes the exit code, which the parent test checks against 0.
    if (!QTest::qWaitFor([&] { return std::filesystem::exists(started); }, kWaitMs))
        return 3;
    // A quit before exec would have no effect, so it is queued to run once the loop has started.
    QTimer::singleShot(0, qApp, &QCoreApplication::quit);
    return QApplication::exec();
}

// A session bus of this run's own, which the code under test finds through
// DBUS_SESSION_BUS_ADDRESS. Started before the application object, which may
// connect to the session bus as it starts.
class PrivateBus {
public:
    // Uses QProcess's blocking calls, as there is no application object and no event loop yet.
    // Returns false if the folder, the daemon or its address line fails, and the environment is
    // then left as it was.
    bool Start()
    {
        if (!dir_.isValid())
            return false;
        const std::string config = dir_.filePath(QStringLiteral("bus.conf")).toStdString();
        std::ofstream(config) << PrivateSessionBusConfig("unix:path=" + dir_.filePath(QStringLiteral("bus")).toStdString());
        // --nofork keeps the daemon as the direct child that the destructor terminates;
        // --print-address=1 sends the address to standard output, where it is read below.
        daemon_.start(QStringLiteral("dbus-daemon"), {QStringLiteral("--nofork"),
                                                      QStringLiteral("--config-file=") + QString::fromStdString(config),
                                                      QStringLiteral("--print-address=1")});
        // The address is printed once the bus takes connections.
        while (!daemon_.canReadLine())
            if (!daemon_.waitForReadyRead(kWaitMs))
                return false;
        address_ = QString::fromUtf8(daemon_.readLine().trimmed());
        qputenv("DBUS_SESSION_BUS_ADDRESS", address_.toUtf8());
        return true;
    }

    // A connection of its own for the stand-in file manager.
    QDBusConnection Connect() const
    {
        // main disconnects by this same name, so the two strings must match.
        return QDBusConnection::connectToBus(address_, QStringLiteral("fake-file-manager"));
    }

    // Stops the daemon before the members go, so the folder holding its socket is removed only
    // afterwards.
    ~PrivateBus()
    {
        daemon_.terminate();
        daemon_.waitForFinished(kWaitMs);
    }

private:
    QTemporaryDir dir_;
    QProcess daemon_;
    QString address_;
};

}  // namespace

int main(int argc, char** argv)
{
    if (argc == 4 && std::string(argv[1]) == "--open-and-quit") {
        QApplication app(argc, argv);
        return OpenAndQuit(argv[2], argv[3]);
    }

    // Declared before the application and the file manager, and so destroyed after both.
    PrivateBus bus;
    if (!bus.Start()) {
        std::fprintf(stderr, "the private session bus did not start\n");
        return 1;
    }
    QApplication app(argc, argv);
    platform::SetApplicationTitle("Autorun");
    FakeFileManager manager;
    fileManager = &manager;
    if (!manager.Serve(bus.Connect())) {
        std::fprintf(stderr, "the stand-in file manager could not take its name\n");
        return 1;
    }
    testing::InitGoogleTest(&argc, argv);
    const int result = RUN_ALL_TESTS();
    QDBusConnection::disconnectFromBus(QStringLiteral("fake-file-manager"));
    return result;
}
