/*
 * Answers file manager calls over D-Bus and logs them. The three slots pass their URIs to Record,
 * which logs the call, answers as `answer` says, then emits Called. Serve must come first, as it
 * sets the bus that Leave and Return use.
 */
#include "FakeFileManager.h"

#include <QDBusMessage>

namespace {
const QString kName = QStringLiteral("org.freedesktop.FileManager1");
}

bool FakeFileManager::Serve(QDBusConnection bus)
{
    bus_ = bus;
    // The object goes first, so whoever sees the name can already call it; if that fails, the name
    // is not requested.
    return bus_.registerObject(QStringLiteral("/org/freedesktop/FileManager1"), this,
                               QDBusConnection::ExportAllSlots) &&
           bus_.registerService(kName);
}

void FakeFileManager::Leave()
{
    // The object stays registered, so Return needs only the name.
    bus_.unregisterService(kName);
}

bool FakeFileManager::Return()
{
    return bus_.registerService(kName);
}

void FakeFileManager::ShowItems(const QStringList& uris, const QString&)
{
    Record(QStringLiteral("ShowItems"), uris);
}
void FakeFileManager::ShowFolders(const QStringList& uris, const QString&)
{
    Record(QStringLiteral("ShowFolders"), uris);
}
void FakeFileManager::ShowItemProperties(const QStringList& uris, const QString&)
{
    Record(QStringLiteral("ShowItemProperties"), uris);
}

void FakeFileManager::Record(const QString& method, const QStringList& uris)
{
    // URIs "a" and "b" give "ShowItems a b"; an empty list leaves a trailing space.
    const QString call = QStringList{method, uris.join(QLatin1Char(' '))}.join(QLatin1Char(' '));
    calls.append(call);
    switch (answer) {
    // Qt sends the empty reply itself once the slot returns, so after Called.
    case Answer::Done: break;
    case Answer::Error: sendErrorReply(QDBusError::Failed, QStringLiteral("cannot show that")); break;
    case Answer::Never:
        // The caller is left waiting until its own time-out.
        setDelayedReply(true);
        break;
    }
    emit Called(call);
}
