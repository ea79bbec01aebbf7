#include "platform/QuietMessages.h"

#include <QLatin1String>
#include <QLoggingCategory>

namespace platform {

namespace {

Q_LOGGING_CATEGORY(lcSetUp, "discshell.setup", QtWarningMsg)

QtMessageHandler previousHandler = nullptr;

void Route(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (!IsSetUpMessage(message)) {
        previousHandler(type, context, message);
        return;
    }
    if (!lcSetUp().isInfoEnabled())
        return;
    // Passed on as the category's own info, without logging again through here.
    const QMessageLogContext setUp(context.file, context.line, context.function, lcSetUp().categoryName());
    previousHandler(QtInfoMsg, setUp, message);
}

}  // namespace

bool IsSetUpMessage(const QString& message)
{
    static const QLatin1String kStarts[] = {
        // The engine loaded after the application, with no shared GL context: drawn in software it needs none.
        QLatin1String("Qt WebEngine seems to be initialized from a plugin."),
        // The engine's GPU process stays off without a GL driver.
        QLatin1String("No suitable graphics backend found"),
        // QTWEBENGINE_DISABLE_SANDBOX, which the engine needs as root.
        QLatin1String("Sandboxing disabled by user."),
        // The engine's library loaded before the application asks for a
        // shared context that software drawing (QT_XCB_GL_INTEGRATION=none) cannot make.
        QLatin1String("QXcbIntegration: Cannot create platform OpenGL context"),
    };
    for (const QLatin1String& start : kStarts)
        if (message.startsWith(start))
            return true;
    return false;
}

void RouteSetUpMessages()
{
    // Qt 6 gives its default handler when none was installed.
    previousHandler = qInstallMessageHandler(Route);
}

}  // namespace platform
