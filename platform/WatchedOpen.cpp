#include "platform/WatchedOpen.h"

#include <unistd.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <set>
#include <system_error>

#include <QApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QDBusPendingCallWatcher>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QObject>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QUrl>

#include "platform/Application.h"
#include "platform/BusyCursor.h"
#include "platform/EngineEnvironment.h"

namespace platform {

namespace {

// A file manager that has not answered by then is taken to be missing.
constexpr int kFileManagerTimeoutMs = 5000;
// The longest the pointer shows the program busy for one open.
constexpr int kBusyAtMostMs = 5000;

// The watches under way. They stay reachable from here until they end; one
// whose xdg-open outlives the program is never destroyed, since destroying a
// QProcess kills its process.
std::set<QObject*>& Watches()
{
    static auto* watches = new std::set<QObject*>;
    return *watches;
}

}  // namespace

QString NotOpenedText(const QString& target, browsing::OpenTarget kind, browsing::TargetPlace place)
{
    if (place == browsing::TargetPlace::CopyOfReadOnlyDisc && kind == browsing::OpenTarget::Installer)
        return QStringLiteral(
                   "Не удалось открыть файл %1. Это копия с диска, на который нельзя записывать, она хранится только "
                   "до выхода из программы. Сохраните копию и перенесите её на карманный компьютер.")
            .arg(target);
    if (browsing::IsPrivateCopy(place)) {
        switch (kind) {
        case browsing::OpenTarget::Installer:
            return QStringLiteral(
                       "Не удалось открыть файл %1. Это копия из образа диска, она хранится только до выхода из "
                       "программы. Сохраните копию и перенесите её на карманный компьютер.")
                .arg(target);
        case browsing::OpenTarget::Folder:
            return QStringLiteral(
                       "Не удалось открыть папку %1. Это копия из образа диска, она хранится только до выхода из "
                       "программы. Сохраните копию и перенесите её файлы на карманный компьютер.")
                .arg(target);
        case browsing::OpenTarget::WebAddress: break;
        }
    }
    switch (kind) {
    case browsing::OpenTarget::Installer:
        return QStringLiteral("Не удалось открыть файл %1. Скопируйте его на карманный компьютер.").arg(target);
    case browsing::OpenTarget::Folder:
        return QStringLiteral("Не удалось открыть папку %1. Скопируйте её файлы на карманный компьютер.").arg(target);
    case browsing::OpenTarget::WebAddress: break;
    }
    return QStringLiteral("Не удалось открыть адрес %1. Скопируйте его в адресную строку браузера.").arg(target);
}

void SaveCopy(const QString& target, QWidget* parent)
{
    const QString name = QFileInfo(target.endsWith(u'/') ? target.chopped(1) : target).fileName();
    const QString downloads = QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
    const QString chosen = QFileDialog::getSaveFileName(parent, QStringLiteral("Сохранить копию"),
                                                        downloads.isEmpty() ? name : downloads + u'/' + name);
    if (chosen.isEmpty())
        return;
    std::error_code ec;
    const std::filesystem::path from = target.toStdString();
    const std::filesystem::path to = chosen.toStdString();
    if (std::filesystem::is_directory(from, ec))
        std::filesystem::copy(
            from, to, std::filesystem::copy_options::recursive | std::filesystem::copy_options::overwrite_existing, ec);
    else
        std::filesystem::copy_file(from, to, std::filesystem::copy_options::overwrite_existing, ec);
    if (ec)
        QMessageBox::warning(parent, QString::fromStdString(CurrentApplicationTitle()),
                             QStringLiteral("Не удалось сохранить копию в %1: %2")
                                 .arg(chosen, QString::fromLocal8Bit(ec.message().c_str())));
}

namespace {

class OpenWatch : public QObject {
public:
    OpenWatch(const QString& target, browsing::OpenTarget kind, browsing::TargetPlace place,
              std::function<void()> notOpened)
        : target_(target), kind_(kind), place_(place), notOpened_(std::move(notOpened))
    {
        Watches().insert(this);
        ShowBusy();
        QTimer::singleShot(kBusyAtMostMs, this, [this] { Idle(); });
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
                AskWhatOpensIt();
            else
                OpenerFailed();
        });
    }

    ~OpenWatch() override { Idle(); }

    // The target is xdg-open's one argument, passed without a shell, so no
    // character of a disc name can be read as a command.
    void Start() { process_.start(QStringLiteral("xdg-open"), QStringList{target_}); }

private:
    // xdg-open said 0: a file or folder is taken as opened unless the
    // desktop's database names no application for its type (see the header).
    void AskWhatOpensIt()
    {
        if (kind_ == browsing::OpenTarget::WebAddress)
            return Done();
        Query({QStringLiteral("query"), QStringLiteral("filetype"), target_}, [this](const QString& type) {
            if (type.isEmpty())
                return Done();
            Query({QStringLiteral("query"), QStringLiteral("default"), type}, [this](const QString& application) {
                if (application.isEmpty())
                    OpenerFailed();
                else
                    Done();
            });
        });
    }

    // Runs xdg-mime with `arguments`; `answer` gets its first line. When it
    // cannot run or fails oddly, nothing can be told and the open stands.
    void Query(const QStringList& arguments, std::function<void(const QString&)> answer)
    {
        auto* query = new QProcess(this);
        query->setProcessEnvironment(EnvironmentForOtherPrograms());
        query->setStandardInputFile(QProcess::nullDevice());
        query->setStandardErrorFile(QProcess::nullDevice());
        connect(query, &QProcess::errorOccurred, this, [this, query](QProcess::ProcessError error) {
            if (error == QProcess::FailedToStart) {
                query->deleteLater();
                Done();
            }
        });
        connect(query, &QProcess::finished, this,
                [this, query, answer = std::move(answer)](int exitCode, QProcess::ExitStatus status) {
                    query->deleteLater();
                    // 4 is xdg-mime's "nothing found" on some desktops.
                    if (status != QProcess::NormalExit || (exitCode != 0 && exitCode != 4))
                        return Done();
                    const QString output = QString::fromLocal8Bit(query->readAllStandardOutput());
                    answer(output.section(u'\n', 0, 0).section(u';', 0, 0).trimmed());
                });
        query->start(QStringLiteral("xdg-mime"), arguments);
    }

    void OpenerFailed()
    {
        if (kind_ == browsing::OpenTarget::WebAddress)
            return Tell();
        QDBusConnection bus = QDBusConnection::sessionBus();
        if (!bus.isConnected())
            return Tell();
        // A file is shown selected in its folder; a folder is opened.
        QDBusMessage call = QDBusMessage::createMethodCall(
            QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("/org/freedesktop/FileManager1"),
            QStringLiteral("org.freedesktop.FileManager1"),
            kind_ == browsing::OpenTarget::Folder ? QStringLiteral("ShowFolders") : QStringLiteral("ShowItems"));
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
        if (notOpened_) {
            // The caller says it, with the roads it offers.
            const std::function<void()> notOpened = std::move(notOpened_);
            Done();
            return notOpened();
        }
        auto* box =
            new QMessageBox(QMessageBox::Warning, QString::fromStdString(CurrentApplicationTitle()),
                            NotOpenedText(target_, kind_, place_), QMessageBox::Ok, QApplication::activeWindow());
        box->setAttribute(Qt::WA_DeleteOnClose);
        box->setWindowModality(Qt::ApplicationModal);
        // The path or address is there to be copied.
        box->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
        if (browsing::IsPrivateCopy(place_) && kind_ != browsing::OpenTarget::WebAddress) {
            // The copy goes when the shell ends: the user may keep one of
            // their own, or see it in its folder meanwhile.
            QPushButton* save = box->addButton(QStringLiteral("Сохранить копию…"), QMessageBox::ActionRole);
            QPushButton* show = box->addButton(QStringLiteral("Показать в папке"), QMessageBox::ActionRole);
            const QString target = target_;
            const QString folder = QFileInfo(target.endsWith(u'/') ? target.chopped(1) : target).absolutePath();
            const QPointer<QWidget> over = QApplication::activeWindow();
            QObject::connect(save, &QPushButton::clicked, box, [over, target] { SaveCopy(target, over); });
            QObject::connect(show, &QPushButton::clicked, box, [folder] {
                OpenWatched(folder.toStdString(), browsing::OpenTarget::Folder, browsing::TargetPlace::Disc);
            });
            box->setDefaultButton(save);
        }
        box->show();
        Done();
    }

    void Idle()
    {
        if (busy_) {
            busy_ = false;
            ShowIdle();
        }
    }

    void Done()
    {
        Idle();
        if (Watches().erase(this))
            deleteLater();
    }

    QString target_;
    browsing::OpenTarget kind_;
    browsing::TargetPlace place_;
    std::function<void()> notOpened_;
    QProcess process_;
    bool busy_ = true;
};

}  // namespace

void OpenWatched(const std::string& target, browsing::OpenTarget kind, browsing::TargetPlace place,
                 std::function<void()> notOpened)
{
    (new OpenWatch(QString::fromStdString(target), kind, place, std::move(notOpened)))->Start();
}

int OpensBeingWatched()
{
    return static_cast<int>(Watches().size());
}

}  // namespace platform
