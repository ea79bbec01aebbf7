#include "platform/WatchedOpen.h"

#include <unistd.h>

#include <set>

#include <QApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QDBusPendingCallWatcher>
#include <QMessageBox>
#include <QObject>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QUrl>

#include "platform/Application.h"
#include "platform/EngineEnvironment.h"

namespace platform {

namespace {

// A file manager that has not answered by then is taken to be missing.
constexpr int kFileManagerTimeoutMs = 5000;

// The watches under way. They stay reachable from here until they end; one
// whose xdg-open outlives the program is never destroyed, since destroying a
// QProcess kills its process.
std::set<QObject*>& Watches()
{
    static auto* watches = new std::set<QObject*>;
    return *watches;
}

QString Message(const QString& target, OpenTarget kind)
{
    switch (kind) {
    case OpenTarget::Installer:
        return QStringLiteral("Не удалось открыть файл %1. Скопируйте его на карманный компьютер.").arg(target);
    case OpenTarget::Folder:
        return QStringLiteral("Не удалось открыть папку %1. Скопируйте её файлы на карманный компьютер.").arg(target);
    case OpenTarget::WebAddress: break;
    }
    return QStringLiteral("Не удалось открыть адрес %1. Скопируйте его в адресную строку браузера.").arg(target);
}

class OpenWatch : public QObject {
public:
    OpenWatch(const QString& target, OpenTarget kind) : target_(target), kind_(kind)
    {
        Watches().insert(this);
        // Like a detached start: the opened program shares no pipe with us
        // (it must not die writing to one once we are gone) and has a session
        // of its own.
        process_.setProcessChannelMode(QProcess::ForwardedChannels);
        process_.setStandardInputFile(QProcess::nullDevice());
        process_.setProcessEnvironment(EnvironmentForOtherPrograms());
        process_.setChildProcessModifier([] { ::setsid(); });
        connect(&process_, &QProcess::errorOccurred, this, [this](QProcess::ProcessError error) {
            // A crash is reported by finished() as well.
            if (error == QProcess::FailedToStart)
                OpenerFailed();
        });
        connect(&process_, &QProcess::finished, this, [this](int exitCode, QProcess::ExitStatus status) {
            if (status == QProcess::NormalExit && exitCode == 0)
                Done();
            else
                OpenerFailed();
        });
    }

    // The target is xdg-open's one argument, passed without a shell, so no
    // character of a disc name can be read as a command.
    void Start() { process_.start(QStringLiteral("xdg-open"), QStringList{target_}); }

private:
    void OpenerFailed()
    {
        if (kind_ == OpenTarget::WebAddress)
            return Tell();
        QDBusConnection bus = QDBusConnection::sessionBus();
        if (!bus.isConnected())
            return Tell();
        // A file is shown selected in its folder; a folder is opened.
        QDBusMessage call = QDBusMessage::createMethodCall(
            QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("/org/freedesktop/FileManager1"),
            QStringLiteral("org.freedesktop.FileManager1"),
            kind_ == OpenTarget::Folder ? QStringLiteral("ShowFolders") : QStringLiteral("ShowItems"));
        call << QStringList{QString::fromLatin1(QUrl::fromLocalFile(target_).toEncoded())} << QString();
        auto* reply = new QDBusPendingCallWatcher(bus.asyncCall(call, kFileManagerTimeoutMs), this);
        connect(reply, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* answered) {
            if (answered->isError())
                Tell();
            else
                Done();
        });
    }

    // Not modal to the event loop: the window goes on while the box is up.
    void Tell()
    {
        auto* box = new QMessageBox(QMessageBox::Warning, QString::fromStdString(CurrentApplicationTitle()),
                                    Message(target_, kind_), QMessageBox::Ok, QApplication::activeWindow());
        box->setAttribute(Qt::WA_DeleteOnClose);
        box->setWindowModality(Qt::ApplicationModal);
        // The path or address is there to be copied.
        box->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
        box->show();
        Done();
    }

    void Done()
    {
        Watches().erase(this);
        deleteLater();
    }

    QString target_;
    OpenTarget kind_;
    QProcess process_;
};

}  // namespace

void OpenWatched(const std::string& target, OpenTarget kind)
{
    (new OpenWatch(QString::fromStdString(target), kind))->Start();
}

int OpensBeingWatched()
{
    return static_cast<int>(Watches().size());
}

}  // namespace platform
