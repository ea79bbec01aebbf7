#pragma once

#include <QDBusConnection>
#include <QDBusContext>
#include <QObject>
#include <QString>
#include <QStringList>

// A stand-in for the desktop's file manager on a session bus: it serves
// org.freedesktop.FileManager1 and records every call as "Method uri...".
class FakeFileManager : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.FileManager1")

public:
    enum class Answer { Done, Error, Never };

    explicit FakeFileManager(QObject* parent = nullptr) : QObject(parent) {}

    // Serves the object and takes the file manager's name on `bus`.
    bool Serve(QDBusConnection bus);
    // Gives the name up: callers find no file manager; Return takes it again.
    void Leave();
    bool Return();

    Answer answer = Answer::Done;
    QStringList calls;

signals:
    void Called(const QString& call);

public slots:
    void ShowItems(const QStringList& uris, const QString& startupId);
    void ShowFolders(const QStringList& uris, const QString& startupId);
    void ShowItemProperties(const QStringList& uris, const QString& startupId);

private:
    void Record(const QString& method, const QStringList& uris);

    QDBusConnection bus_{QString()};
};
