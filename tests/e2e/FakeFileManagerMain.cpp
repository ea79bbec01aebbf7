// The stand-in file manager as a program of its own, for the end-to-end
// test: it serves the session bus it finds in its environment, appends each
// call it gets as a line to the file named by its argument, and creates that
// file's name plus ".ready" once it has taken the file manager's name.
#include <cstdio>
#include <fstream>
#include <string>

#include <QCoreApplication>
#include <QDBusConnection>

#include "support/FakeFileManager.h"

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: fake_file_manager RECORD\n");
        return 2;
    }
    const std::string record = argv[1];
    FakeFileManager manager;
    QObject::connect(&manager, &FakeFileManager::Called,
                     [&](const QString& call) { std::ofstream(record, std::ios::app) << call.toStdString() << '\n'; });
    if (!manager.Serve(QDBusConnection::sessionBus())) {
        std::fprintf(stderr, "cannot serve the file manager's name\n");
        return 1;
    }
    std::ofstream(record + ".ready").close();
    return QCoreApplication::exec();
}
