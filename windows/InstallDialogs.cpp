#include "windows/InstallDialogs.h"

#include <algorithm>
#include <utility>

#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QListWidget>
#include <QLocale>
#include <QMenu>
#include <QMessageBox>
#include <QMetaObject>
#include <QProgressBar>
#include <QPushButton>
#include <QStandardPaths>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidgetAction>

#include "browsing/InstallRoads.h"
#include "platform/Application.h"
#include "platform/WatchedOpen.h"

namespace {

// How often a shown progress looks at the install's.
constexpr int kProgressPollMs = 100;
// The width of a line of text in Install's menu, in characters.
constexpr int kMenuLineChars = 30;

QString Title()
{
    return QString::fromStdString(platform::CurrentApplicationTitle());
}

QString FromUtf8(const std::string& text)
{
    return QString::fromStdString(text);
}

// The road taken once the box or menu that offered it has gone: what it
// does next may ask the user in a dialog of its own.
void Later(const std::function<void(browsing::Road)>& chosen, browsing::Road road)
{
    QMetaObject::invokeMethod(
        qApp, [chosen, road] { chosen(road); }, Qt::QueuedConnection);
}

// "Русский (RU)": the language in its own words, with the handhelds' code.
QString LanguageText(const browsing::LanguageOffered& language)
{
    QString name;
    if (!language.locale.empty())
        name = QLocale(FromUtf8(language.locale)).nativeLanguageName();
    if (name.isEmpty())
        name = QStringLiteral("Язык %1").arg(language.code);
    else
        name[0] = name[0].toUpper();
    return language.shortCode.empty() ? name : name + QStringLiteral(" (%1)").arg(FromUtf8(language.shortCode));
}

// A choice among rows, one proposed; rows that cannot be chosen are shown
// greyed. Returns the row chosen, or nothing when cancelled.
std::optional<int> ChooseRow(QWidget& over, const QString& title, const QString& question, const QStringList& rows,
                             const std::vector<bool>& choosable, int proposed, const QString& name)
{
    QDialog dialog(&over);
    dialog.setObjectName(name);
    dialog.setWindowTitle(title);
    auto* layout = new QVBoxLayout(&dialog);
    auto* label = new QLabel(question, &dialog);
    label->setWordWrap(true);
    layout->addWidget(label);
    auto* list = new QListWidget(&dialog);
    list->setAccessibleName(question);
    for (int row = 0; row < rows.size(); ++row) {
        auto* item = new QListWidgetItem(rows[row], list);
        if (!choosable[static_cast<std::size_t>(row)])
            item->setFlags(item->flags() & ~(Qt::ItemIsEnabled | Qt::ItemIsSelectable));
    }
    list->setCurrentRow(proposed);
    label->setBuddy(list);
    layout->addWidget(list);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    layout->addWidget(buttons);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    QObject::connect(list, &QListWidget::itemActivated, &dialog, [&dialog](QListWidgetItem* item) {
        if (item->flags() & Qt::ItemIsEnabled)
            dialog.accept();
    });
    QObject::connect(list, &QListWidget::currentRowChanged, &dialog, [&](int row) {
        buttons->button(QDialogButtonBox::Ok)->setEnabled(row >= 0 && choosable[static_cast<std::size_t>(row)]);
    });
    list->setFocus();
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    const int row = list->currentRow();
    if (row < 0 || !choosable[static_cast<std::size_t>(row)])
        return std::nullopt;
    return row;
}

// The install's progress, over the window but not holding it up: shown
// once the install has run kProgressAfterMs, gone when it ends.
class ProgressWindow : public QDialog {
public:
    ProgressWindow(QWidget& over, std::shared_ptr<browsing::InstallProgress> progress)
        : QDialog(&over), progress_(std::move(progress))
    {
        setObjectName(QStringLiteral("installProgress"));
        setWindowTitle(Title());
        setAttribute(Qt::WA_DeleteOnClose);
        setModal(false);
        auto* layout = new QVBoxLayout(this);
        auto* title = new QLabel(FromUtf8(progress_->Title()), this);
        layout->addWidget(title);
        file_ = new QLabel(this);
        layout->addWidget(file_);
        bar_ = new QProgressBar(this);
        bar_->setAccessibleName(FromUtf8(progress_->Title()));
        layout->addWidget(bar_);
        auto* buttons = new QDialogButtonBox(QDialogButtonBox::Cancel, this);
        cancel_ = buttons->button(QDialogButtonBox::Cancel);
        layout->addWidget(buttons);
        connect(cancel_, &QPushButton::clicked, this, [this] {
            progress_->Cancel();
            cancel_->setEnabled(false);
            file_->setText(QStringLiteral("Отмена…"));
        });
        since_.start();
        poll_.setInterval(kProgressPollMs);
        connect(&poll_, &QTimer::timeout, this, [this] { Look(); });
        poll_.start();
    }

    // Escape and the window's close box cancel too; the window stays until
    // the install has ended.
    void reject() override
    {
        if (ended_)
            QDialog::reject();
        else if (cancel_->isEnabled())
            cancel_->click();
    }

private:
    void Look()
    {
        if (progress_->Ended()) {
            poll_.stop();
            ended_ = true;
            close();
            return;
        }
        if (isHidden() && since_.elapsed() < browsing::kProgressAfterMs)
            return;
        const browsing::DeviceProgress now = progress_->Now();
        bar_->setRange(0, 1000);
        bar_->setValue(now.total == 0 ? 0
                                      : static_cast<int>(std::min<uint64_t>(now.done, now.total) * 1000 / now.total));
        if (cancel_->isEnabled())
            file_->setText(FromUtf8(now.file));
        if (isHidden())
            show();
    }

    std::shared_ptr<browsing::InstallProgress> progress_;
    QLabel* file_ = nullptr;
    QProgressBar* bar_ = nullptr;
    QPushButton* cancel_ = nullptr;
    QTimer poll_;
    QElapsedTimer since_;
    bool ended_ = false;
};

}  // namespace

InstallDialogs::InstallDialogs(QWidget& window, QWidget& install) : window_(window), install_(install) {}

QString InstallDialogs::RoadText(browsing::Road road)
{
    switch (road) {
    case browsing::Road::Open: return QStringLiteral("Установить");
    case browsing::Road::Device: return QStringLiteral("На устройство");
    case browsing::Road::Unpack: return QStringLiteral("Распаковать в папку…");
    case browsing::Road::SaveCopy: return QStringLiteral("Сохранить копию…");
    }
    return {};
}

void InstallDialogs::OfferRoads(const browsing::RoadsOffer& offer, std::function<void(browsing::Road)> chosen)
{
    if (offer.shown == browsing::RoadsOffer::Shown::Box)
        ShowBox(offer, chosen);
    else
        ShowMenu(offer, chosen);
}

void InstallDialogs::ShowBox(const browsing::RoadsOffer& offer, const std::function<void(browsing::Road)>& chosen)
{
    const QString opened = FromUtf8(offer.opened);
    auto* box = new QMessageBox(QMessageBox::Warning, Title(), platform::NotOpenedText(opened, offer.kind, offer.place),
                                QMessageBox::Ok, &window_);
    box->setObjectName(QStringLiteral("installRoads"));
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(Qt::ApplicationModal);
    // The path is there to be copied.
    box->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    QPushButton* first = nullptr;
    for (const browsing::Road road : offer.roads) {
        // A device that does not answer: a line that says what to connect.
        if (road == browsing::Road::Device && offer.device && !offer.device->Answers()) {
            box->setInformativeText(FromUtf8(offer.device->line));
            continue;
        }
        QPushButton* button = box->addButton(RoadText(road), QMessageBox::ActionRole);
        QObject::connect(button, &QPushButton::clicked, box, [chosen, road] { Later(chosen, road); });
        if (!first)
            first = button;
    }
    if (browsing::IsPrivateCopy(offer.place)) {
        // As the shell's own box: the copy seen in its folder meanwhile.
        const QString folder = QFileInfo(opened).absolutePath();
        QPushButton* show = box->addButton(QStringLiteral("Показать в папке"), QMessageBox::ActionRole);
        QObject::connect(show, &QPushButton::clicked, box, [folder] {
            platform::OpenWatched(folder.toStdString(), browsing::OpenTarget::Folder, browsing::TargetPlace::Disc);
        });
    }
    if (first)
        box->setDefaultButton(first);
    box->show();
}

void InstallDialogs::ShowMenu(const browsing::RoadsOffer& offer, const std::function<void(browsing::Road)>& chosen)
{
    auto* menu = new QMenu(&window_);
    menu->setObjectName(QStringLiteral("installMenu"));
    menu->setAttribute(Qt::WA_DeleteOnClose);
    for (const browsing::Road road : offer.roads) {
        QAction* action = menu->addAction(RoadText(road));
        if (road == browsing::Road::Open)
            menu->setDefaultAction(action);
        if (road == browsing::Road::Device && offer.device && !offer.device->Answers()) {
            // Not to be taken until a device answers; the line says why,
            // wrapped, so that the menu stays as narrow as its entries.
            action->setEnabled(false);
            auto* line = new QWidgetAction(menu);
            line->setText(FromUtf8(offer.device->line));
            line->setEnabled(false);
            auto* label = new QLabel(line->text());
            label->setWordWrap(true);
            label->setEnabled(false);
            const int margin = label->fontMetrics().averageCharWidth();
            label->setContentsMargins(3 * margin, margin / 2, margin, margin / 2);
            const int width = kMenuLineChars * label->fontMetrics().averageCharWidth() + 4 * margin;
            label->setFixedSize(width, label->heightForWidth(width));
            line->setDefaultWidget(label);
            menu->addAction(line);
            continue;
        }
        QObject::connect(action, &QAction::triggered, menu, [chosen, road] { Later(chosen, road); });
    }
    // Without a place given, asked for by the keyboard: under Install.
    const bool keyboard = !menuAt_ || menuByKeyboard_;
    const QPoint at = menuAt_.value_or(install_.mapToGlobal(QPoint(0, install_.height())));
    menuAt_.reset();
    menu->popup(at);
    if (keyboard && !menu->actions().isEmpty())
        menu->setActiveAction(menu->actions().front());
}

std::optional<std::string> InstallDialogs::ChooseFolder()
{
    QString start = QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
    if (start.isEmpty() || !QDir(start).exists())
        start = QDir::homePath();
    QFileDialog dialog(&window_, QStringLiteral("Распаковать в папку"), start);
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    return dialog.selectedFiles().front().toStdString();
}

std::optional<uint16_t> InstallDialogs::ChooseLanguage(const std::string& program,
                                                       const std::vector<browsing::LanguageOffered>& languages)
{
    QStringList rows;
    for (const browsing::LanguageOffered& language : languages)
        rows << LanguageText(language);
    const std::optional<int> row =
        ChooseRow(window_, QStringLiteral("Язык программы"),
                  QStringLiteral("На каком языке установить «%1»?").arg(FromUtf8(program)), rows,
                  std::vector<bool>(languages.size(), true), 0, QStringLiteral("installLanguage"));
    if (!row)
        return std::nullopt;
    return languages[static_cast<std::size_t>(*row)].code;
}

std::optional<char> InstallDialogs::ChooseDrive(const std::string& program,
                                                const std::vector<browsing::DeviceDrive>& drives, char proposed)
{
    QStringList rows;
    std::vector<bool> choosable;
    int proposedRow = -1;
    for (const browsing::DeviceDrive& drive : drives) {
        if (drive.letter == proposed)
            proposedRow = rows.size();
        rows << FromUtf8(browsing::InstallRoads::DriveText(drive));
        choosable.push_back(drive.writable);
    }
    const std::optional<int> row =
        ChooseRow(window_, QStringLiteral("Диск устройства"),
                  QStringLiteral("На какой диск устройства установить «%1»?").arg(FromUtf8(program)), rows, choosable,
                  proposedRow, QStringLiteral("installDrive"));
    if (!row)
        return std::nullopt;
    return drives[static_cast<std::size_t>(*row)].letter;
}

bool InstallDialogs::InstallAnyway(const std::string& question)
{
    QMessageBox box(QMessageBox::Question, Title(), FromUtf8(question), QMessageBox::NoButton, &window_);
    box.setObjectName(QStringLiteral("installAnyway"));
    QPushButton* yes = box.addButton(QStringLiteral("Установить"), QMessageBox::AcceptRole);
    QPushButton* no = box.addButton(QStringLiteral("Не устанавливать"), QMessageBox::RejectRole);
    // Nothing is installed unless the user says so.
    box.setDefaultButton(no);
    box.setEscapeButton(no);
    box.exec();
    return box.clickedButton() == yes;
}

void InstallDialogs::ShowProgress(std::shared_ptr<browsing::InstallProgress> progress)
{
    // Hidden until it has been long enough; it deletes itself once closed.
    new ProgressWindow(window_, std::move(progress));
}

void InstallDialogs::Tell(const std::string& text, bool failure)
{
    auto* box = new QMessageBox(failure ? QMessageBox::Warning : QMessageBox::Information, Title(), FromUtf8(text),
                                QMessageBox::Ok, &window_);
    box->setObjectName(QStringLiteral("installOutcome"));
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(Qt::ApplicationModal);
    box->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    box->show();
}

void InstallDialogs::SaveCopy(const std::string& copy)
{
    platform::SaveCopy(FromUtf8(copy), &window_);
}
