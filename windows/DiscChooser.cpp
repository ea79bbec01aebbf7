#include "windows/DiscChooser.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include <QCoreApplication>
#include <QFileDialog>
#include <QInputDialog>
#include <QMessageBox>
#include <QPushButton>

#include "browsing/DiscLocation.h"
#include "disc/DiscFolder.h"
#include "disc/DiscImage.h"
#include "disc/DiscRoot.h"
#include "windows/ShelfWindow.h"

namespace fs = std::filesystem;

namespace {

fs::path ToPath(const QString& s)
{
    return fs::path(s.toStdString());
}

QString ToQString(const fs::path& p)
{
    return QString::fromStdString(p.string());
}

std::string UserName()
{
    if (const passwd* entry = getpwuid(geteuid()))
        return entry->pw_name;
    const char* user = std::getenv("USER");
    return user ? user : "";
}

// The window's own title, for the dialogs shown before the window.
QString DialogTitle()
{
    return QCoreApplication::applicationName();
}

// The disc the user chose, and whether it is an image picked in the chooser.
struct Asked {
    std::optional<fs::path> root;  // nothing: the user chose none
    bool image = false;
    bool shelf = false;  // a shelf's folder, its first disc in `root`
    DiscChoice shelfChoice{};
};

Asked AskForDisc(const std::vector<fs::path>& discs, const fs::path& currentDir)
{
    if (discs.size() == 1)
        return {discs.front()};
    if (discs.size() > 1) {
        QStringList items;
        for (const fs::path& disc : discs)
            items << ToQString(disc);
        bool ok = false;
        const QString chosen = QInputDialog::getItem(
            nullptr, DialogTitle(), QStringLiteral("Найдено несколько дисков коллекции. Какой открыть?"), items, 0,
            false, &ok);
        if (!ok || chosen.isEmpty())
            return {};
        return {ToPath(chosen)};
    }
    QMessageBox question(QMessageBox::Question, DialogTitle(), QStringLiteral("Диск коллекции не найден."));
    QPushButton* folder = question.addButton(QStringLiteral("Папка диска…"), QMessageBox::AcceptRole);
    QPushButton* image = question.addButton(QStringLiteral("Образ диска…"), QMessageBox::AcceptRole);
    QPushButton* shelf = question.addButton(QStringLiteral("Полка дисков…"), QMessageBox::AcceptRole);
    QPushButton* cancel = question.addButton(QStringLiteral("Отмена"), QMessageBox::RejectRole);
    question.setDefaultButton(folder);
    question.setEscapeButton(cancel);
    // A chooser closed without a choice, or a picked file that is no
    // readable image (said at once: the program started again on it could
    // only report that on standard error), brings the question back.
    for (;;) {
        question.exec();
        if (question.clickedButton() == folder) {
            const QString chosen = QFileDialog::getExistingDirectory(
                nullptr, QStringLiteral("Выберите папку диска (в ней есть папка Coll)"), ToQString(currentDir));
            if (!chosen.isEmpty())
                return {ToPath(chosen)};
        } else if (question.clickedButton() == image) {
            const QString chosen =
                QFileDialog::getOpenFileName(nullptr, QStringLiteral("Выберите образ диска"), ToQString(currentDir),
                                             QStringLiteral("Образы дисков (*.iso *.zip)"));
            if (chosen.isEmpty())
                continue;
            if (const std::optional<std::string> problem = PickedImageProblem(ToPath(chosen))) {
                QMessageBox::warning(nullptr, DialogTitle(),
                                     QStringLiteral("Не удаётся открыть образ диска %1:\n%2")
                                         .arg(chosen, QString::fromStdString(*problem)));
                continue;
            }
            return {ToPath(chosen), true};
        } else if (question.clickedButton() == shelf) {
            const QString chosen = QFileDialog::getExistingDirectory(
                nullptr, QStringLiteral("Выберите папку с образами и папками дисков"), ToQString(currentDir));
            if (chosen.isEmpty())
                continue;
            DiscChoice first = GivenShelf(ToPath(chosen));
            if (first.exitCode) {
                QMessageBox::warning(nullptr, DialogTitle(), first.shownError);
                continue;
            }
            return {first.root, false, true, std::move(first)};
        } else {
            return {};
        }
    }
}

}  // namespace

DiscChoice ChooseDisc(const fs::path& currentDir)
{
    const browsing::DiscSearch search{currentDir, ToPath(QCoreApplication::applicationDirPath()),
                                      browsing::MediaRoots(UserName())};
    const Asked asked = AskForDisc(FindDiscs(search), currentDir);
    if (!asked.root)
        return UsageFailure("no disc was chosen", QStringLiteral("Диск коллекции не выбран."));
    if (asked.shelf)
        return asked.shelfChoice;
    DiscChoice choice;
    choice.root = asked.root->lexically_normal();
    choice.imagePicked = asked.image;
    // A picked image is opened by the program started again on it.
    choice.files = asked.image ? nullptr : disc::OpenDiscFolder(choice.root);
    return choice;
}

std::optional<std::string> PickedImageProblem(const fs::path& file)
{
    const disc::DiscOpening opening = disc::DiscRoot::Open(file, file.parent_path());
    if (opening.problem == disc::DiscProblem::UnreadableImage)
        return std::string(disc::kUnreadableImage) + opening.why;
    if (!opening.disc || !opening.disc->IsImage())
        return "neither an ISO 9660 image nor a ZIP archive";
    return std::nullopt;
}

std::optional<std::vector<std::string>> RestartArguments(const DiscChoice& choice, const std::string& program)
{
    if (choice.exitCode)
        return std::nullopt;
    // A shelf picked opens as --shelf opens it.
    if (choice.shelf)
        return std::vector<std::string>{program, "--shelf", choice.shelf->string()};
    if (!choice.imagePicked)
        return std::nullopt;
    return std::vector<std::string>{program, choice.root.string()};
}
