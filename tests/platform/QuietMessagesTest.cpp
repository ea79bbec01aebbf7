// What Qt and the web engine print about the program's chosen set-up stays
// off standard error (unless asked for); every other message passes as before.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <QLoggingCategory>
#include <QString>

#include "platform/QuietMessages.h"

namespace {

// Puts a recording message handler under the routing, logs known and unknown messages, and checks
// which of them come through and in what form. Qt takes a plain function as handler, so Capture()
// stores what it sees in the static list behind Captured(), which the test clears between its
// stages. The handler and the filter rules belong to the whole process and are put back at the
// end.
struct Seen {
    QtMsgType type;
    std::string category;
    std::string message;
};

std::vector<Seen>& Captured()
{
    static std::vector<Seen> seen;
    return seen;
}

void Capture(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    // The context may carry no category, and a std::string must not be built from a null pointer.
    Captured().push_back({type, context.category ? context.category : "", message.toStdString()});
}

const char* const kSetUp[] = {
    "Qt WebEngine seems to be initialized from a plugin. Please set Qt::AA_ShareOpenGLContexts using "
    "QCoreApplication::setAttribute and QSGRendererInterface::OpenGLRhi using QQuickWindow::setGraphicsApi "
    "before constructing QGuiApplication.",
    "No suitable graphics backend found",
    "Sandboxing disabled by user.",
    "QXcbIntegration: Cannot create platform OpenGL context, neither GLX nor EGL are enabled",
};

TEST(QuietMessagesTest, SetUpMessagesAreRoutedAwayAndTheRestPass)
{
    // Installed before RouteSetUpMessages(), so that the messages the routing lets pass end up in
    // Capture().
    const QtMessageHandler before = qInstallMessageHandler(Capture);
    platform::RouteSetUpMessages();
    Captured().clear();

    for (const char* message : kSetUp)
        qWarning("%s", message);
    // The text decides, not the level: as information it is held back too.
    qInfo("%s", kSetUp[2]);
    EXPECT_TRUE(Captured().empty()) << Captured().front().message;

    qWarning("Cannot open file \\coll\\data.txt");
    // A known text in the middle of a longer message does not count.
    qCritical("Said in the middle: No suitable graphics backend found");
    ASSERT_EQ(Captured().size(), 2u);
    EXPECT_EQ(Captured()[0].type, QtWarningMsg);
    EXPECT_EQ(Captured()[0].message, "Cannot open file \\coll\\data.txt");
    EXPECT_EQ(Captured()[1].type, QtCriticalMsg);

    // Asked for, they come as the category's information.
    Captured().clear();
    QLoggingCategory::setFilterRules(QStringLiteral("discshell.setup.info=true"));
    qWarning("%s", kSetUp[1]);
    ASSERT_EQ(Captured().size(), 1u);
    EXPECT_EQ(Captured()[0].type, QtInfoMsg);
    EXPECT_EQ(Captured()[0].category, "discshell.setup");
    EXPECT_EQ(Captured()[0].message, kSetUp[1]);
    QLoggingCategory::setFilterRules(QString());
    qInstallMessageHandler(before);
}

TEST(QuietMessagesTest, OnlyTheKnownSetUpMessages)
{
    for (const char* message : kSetUp)
        EXPECT_TRUE(platform::IsSetUpMessage(QString::fromLatin1(message))) << message;
    // "No suitable" begins a known message, but a part of one is not enough.
    for (const char* message : {"", "No suitable", "js: Uncaught ReferenceError", "Sandboxing disabled"})
        EXPECT_FALSE(platform::IsSetUpMessage(QString::fromLatin1(message))) << message;
}

}  // namespace
