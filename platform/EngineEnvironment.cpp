#include "platform/EngineEnvironment.h"

#include <unistd.h>

#include <algorithm>
#include <optional>
#include <utility>
#include <vector>

#include <QByteArray>
#include <QLoggingCategory>

namespace platform {

namespace {

// The variables the program has changed, with the user's values before.
std::vector<std::pair<QByteArray, std::optional<QByteArray>>>& UserValues()
{
    static std::vector<std::pair<QByteArray, std::optional<QByteArray>>> values;
    return values;
}

void SetForThisProgram(const char* name, const QByteArray& value)
{
    auto& values = UserValues();
    const bool known =
        std::any_of(values.begin(), values.end(), [&](const auto& entry) { return entry.first == name; });
    if (!known)
        values.emplace_back(name, qEnvironmentVariableIsSet(name) ? std::optional(qgetenv(name)) : std::nullopt);
    qputenv(name, value);
}

}  // namespace

void PrepareWebEngine()
{
    if (geteuid() == 0 && !qEnvironmentVariableIsSet("QTWEBENGINE_DISABLE_SANDBOX"))
        SetForThisProgram("QTWEBENGINE_DISABLE_SANDBOX", "1");
    if (!qEnvironmentVariableIsSet("QT_XCB_GL_INTEGRATION"))
        SetForThisProgram("QT_XCB_GL_INTEGRATION", "none");
    if (!qEnvironmentVariableIsSet("QT_QUICK_BACKEND"))
        SetForThisProgram("QT_QUICK_BACKEND", "software");
    // QT_LOGGING_RULES can still turn the report back on.
    QLoggingCategory::setFilterRules(QStringLiteral("qt.webenginecontext.info=false"));
    // The engine starts two zygote processes, waiting on the GUI thread until
    // both have started. The unsandboxed one serves only kinds of helper
    // process that this engine does not start (its pages fork from the
    // sandboxed one), so it never forks here. Without it the first Articles
    // click freezes the window for less, and a process less stays in memory.
    const QByteArray oneZygote = QByteArrayLiteral("--no-unsandboxed-zygote");
    const QByteArray flags = qgetenv("QTWEBENGINE_CHROMIUM_FLAGS");
    if (!flags.split(' ').contains(oneZygote))
        SetForThisProgram("QTWEBENGINE_CHROMIUM_FLAGS", flags.isEmpty() ? oneZygote : flags + ' ' + oneZygote);
}

QProcessEnvironment EnvironmentForOtherPrograms()
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const auto& [name, value] : UserValues()) {
        if (value)
            environment.insert(QString::fromLocal8Bit(name), QString::fromLocal8Bit(*value));
        else
            environment.remove(QString::fromLocal8Bit(name));
    }
    return environment;
}

}  // namespace platform
