// Install's roads as the window shows them: the box when nothing opened the
// installer, Install's menu, the choices of folder, language and drive, the
// progress of an install onto the device and its outcome.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <QAction>
#include <QDialogButtonBox>
#include <QElapsedTimer>
#include <QApplication>
#include <QFileDialog>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QMessageBox>
#include <QProgressBar>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include "platform/Application.h"
#include "platform/WatchedOpen.h"
#include "support/ModalWindows.h"
#include "support/WaitUntil.h"
#include "windows/InstallDialogs.h"

namespace {

using browsing::Road;

// Notes that the widget it watches was shown.
class ShowWatch : public QObject {
public:
    explicit ShowWatch(bool& shown) : shown_(shown) {}
    bool eventFilter(QObject*, QEvent* event) override
    {
        shown_ = shown_ || event->type() == QEvent::Show;
        return false;
    }

private:
    bool& shown_;
};

class InstallDialogsTest : public testing::Test {
protected:
    void SetUp() override
    {
        platform::SetApplicationTitle("Autorun");
        window_.resize(800, 600);
        install_.setParent(&window_);
        install_.setGeometry(708, 154, 70, 61);
        window_.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window_));
    }
    void TearDown() override
    {
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (widget != &window_ && widget->isVisible())
                widget->close();
        QTest::qWait(0);
    }

    // The road each choice gave, once the event loop has turned.
    std::function<void(Road)> Recorder()
    {
        return [this](Road road) { taken_.push_back(road); };
    }

    template <typename T>
    static T* Shown(const QString& name)
    {
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (auto* found = qobject_cast<T*>(widget); found && found->isVisible() && found->objectName() == name)
                return found;
        return nullptr;
    }

    static QAbstractButton* Button(QMessageBox& box, const QString& text)
    {
        for (QAbstractButton* button : box.buttons())
            if (button->text() == text)
                return button;
        return nullptr;
    }

    static QStringList ButtonTexts(QMessageBox& box)
    {
        QStringList texts;
        for (QAbstractButton* button : box.buttons())
            texts << button->text();
        texts.sort();
        return texts;
    }

    QWidget window_;
    QWidget install_;
    InstallDialogs dialogs_{window_, install_};
    std::vector<Road> taken_;
};

// The box keeps the shell's own words and adds the roads, without holding
// the window up; a road taken closes it and goes on once it has gone.
TEST_F(InstallDialogsTest, TheBoxOffersTheRoadsBesideTheShellsWords)
{
    browsing::RoadsOffer offer;
    offer.opened = "/cache/discshell/image-1-abcdef/Coll/faxrelay.sis";
    offer.place = browsing::TargetPlace::PrivateCopy;
    offer.roads = {Road::Device, Road::Unpack, Road::SaveCopy};
    offer.device = browsing::DeviceProbe{browsing::DeviceAnswer::Epoc, "Отвечает Series 5"};
    dialogs_.OfferRoads(offer, Recorder());
    QMessageBox* box = Shown<QMessageBox>(QStringLiteral("installRoads"));
    ASSERT_NE(box, nullptr) << "the box is not up at once";
    EXPECT_EQ(box->windowTitle(), QStringLiteral("Autorun"));
    EXPECT_EQ(box->text(), platform::NotOpenedText(QString::fromStdString(offer.opened), offer.kind, offer.place));
    EXPECT_EQ(box->windowModality(), Qt::ApplicationModal);
    EXPECT_EQ(ButtonTexts(*box),
              (QStringList{"OK", "На устройство", "Показать в папке", "Распаковать в папку…", "Сохранить копию…"}));
    EXPECT_EQ(box->defaultButton(), Button(*box, QStringLiteral("На устройство")));

    Button(*box, QStringLiteral("Распаковать в папку…"))->click();
    EXPECT_TRUE(taken_.empty()) << "the road was taken while the box was still up";
    ASSERT_TRUE(test_support::WaitUntil([&] { return !taken_.empty(); }));
    EXPECT_EQ(taken_, std::vector<Road>{Road::Unpack});
    EXPECT_EQ(Shown<QMessageBox>(QStringLiteral("installRoads")), nullptr);

    // No device answers: a line says what to connect, and the road is not offered.
    offer.place = browsing::TargetPlace::Disc;
    offer.opened = "/media/disc/Coll/faxrelay.sis";
    offer.roads = {Road::Device, Road::Unpack};
    offer.device = browsing::DeviceProbe{browsing::DeviceAnswer::NoDevice, "Подключите кабель и запустите ncpd."};
    dialogs_.OfferRoads(offer, Recorder());
    box = Shown<QMessageBox>(QStringLiteral("installRoads"));
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(ButtonTexts(*box), (QStringList{"OK", "Распаковать в папку…"}));
    EXPECT_EQ(box->informativeText(), QStringLiteral("Подключите кабель и запустите ncpd."));
    box->button(QMessageBox::Ok)->click();
    QTest::qWait(0);
    EXPECT_EQ(taken_.size(), 1u) << "OK took a road";
}

// The menu: what a click does first and bold, the roads after it; a device
// that does not answer greyed with its line under it.
TEST_F(InstallDialogsTest, TheMenuOffersTheRoadsAtThePlaceAskedFor)
{
    browsing::RoadsOffer offer;
    offer.shown = browsing::RoadsOffer::Shown::Menu;
    offer.roads = {Road::Open, Road::Device, Road::Unpack, Road::SaveCopy};
    offer.device = browsing::DeviceProbe{browsing::DeviceAnswer::NoNcpd, "Запустите ncpd."};
    const QPoint at = window_.mapToGlobal(QPoint(720, 170));
    dialogs_.MenuAt(at, false);
    dialogs_.OfferRoads(offer, Recorder());
    QMenu* menu = Shown<QMenu>(QStringLiteral("installMenu"));
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->pos(), at);
    QStringList texts;
    std::vector<bool> enabled;
    for (QAction* action : menu->actions()) {
        texts << action->text();
        enabled.push_back(action->isEnabled());
    }
    EXPECT_EQ(texts, (QStringList{"Установить", "На устройство", "Запустите ncpd.", "Распаковать в папку…",
                                  "Сохранить копию…"}));
    EXPECT_EQ(enabled, (std::vector<bool>{true, false, false, true, true}));
    EXPECT_EQ(menu->defaultAction(), menu->actions()[0]);
    EXPECT_EQ(menu->activeAction(), nullptr) << "a mouse user's menu with an entry taken for them";
    menu->actions()[4]->trigger();
    ASSERT_TRUE(test_support::WaitUntil([&] { return !taken_.empty(); }));
    EXPECT_EQ(taken_, std::vector<Road>{Road::SaveCopy});

    // Asked for by the keyboard: under Install.
    menu->close();
    offer.device.reset();
    offer.roads = {Road::Open, Road::Unpack};
    dialogs_.OfferRoads(offer, Recorder());
    menu = Shown<QMenu>(QStringLiteral("installMenu"));
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->pos(), install_.mapToGlobal(QPoint(0, install_.height())));
    EXPECT_EQ(menu->actions().size(), 2);
    EXPECT_EQ(menu->activeAction(), menu->actions()[0]) << "Return would take nothing";

    // A long line is wrapped: the menu stays about as wide as its entries,
    // and shows where it was asked for.
    menu->close();
    offer.roads = {Road::Open, Road::Device, Road::Unpack};
    offer.device = browsing::DeviceProbe{browsing::DeviceAnswer::NoNcpd,
                                         "Запустите ncpd (пакет plptools): через него идёт связь с карманным "
                                         "компьютером по кабелю."};
    dialogs_.MenuAt(at, false);
    dialogs_.OfferRoads(offer, Recorder());
    menu = Shown<QMenu>(QStringLiteral("installMenu"));
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->actions()[2]->text().toStdString(), offer.device->line);
    EXPECT_FALSE(menu->actions()[2]->isEnabled());
    EXPECT_LT(menu->width(), 45 * menu->fontMetrics().averageCharWidth()) << menu->width();
    EXPECT_EQ(menu->pos(), at);
}

// The language: the installer's, the preferred first and proposed; the
// drive: the device's, a write-protected one shown but not to be chosen.
TEST_F(InstallDialogsTest, TheLanguageAndTheDriveAreChosenFromLists)
{
    const std::vector<browsing::LanguageOffered> languages{
        {0x10, "RU", "ru_RU"}, {0x01, "EN", "en_GB"}, {0x999, "", ""}};
    QStringList rows;
    std::optional<uint16_t> language;
    test_support::WhileModal([&] { language = dialogs_.ChooseLanguage("Fax Relay 1.00", languages); },
                             [&](QWidget& modal) {
                                 if (modal.objectName() != QStringLiteral("installLanguage"))
                                     return;
                                 auto* list = modal.findChild<QListWidget*>();
                                 for (int row = 0; row < list->count(); ++row)
                                     rows << list->item(row)->text();
                                 EXPECT_EQ(list->currentRow(), 0);
                                 const auto* question = modal.findChild<QLabel*>();
                                 EXPECT_TRUE(question->text().contains(QStringLiteral("«Fax Relay 1.00»")));
                                 list->setCurrentRow(1);
                                 modal.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
                             });
    EXPECT_EQ(rows, (QStringList{"Русский (RU)", "British English (EN)", "Язык 2457"}));
    EXPECT_EQ(language, uint16_t{0x01});

    test_support::WhileModal([&] { language = dialogs_.ChooseLanguage("x", languages); },
                             [&](QWidget& modal) {
                                 if (modal.objectName() == QStringLiteral("installLanguage"))
                                     qobject_cast<QDialog*>(&modal)->reject();
                             });
    EXPECT_FALSE(language);

    const std::vector<browsing::DeviceDrive> drives{
        {'C', 8 << 20, 1 << 20, true, "RAM"}, {'D', 4 << 20, 1 << 20, false, ""}, {'E', 16 << 20, 9 << 20, true, ""}};
    std::optional<char> drive;
    bool okWhileProtected = true;
    test_support::WhileModal([&] { drive = dialogs_.ChooseDrive("Fax Relay", drives, 'E'); },
                             [&](QWidget& modal) {
                                 if (modal.objectName() != QStringLiteral("installDrive"))
                                     return;
                                 auto* list = modal.findChild<QListWidget*>();
                                 QPushButton* ok = modal.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok);
                                 EXPECT_EQ(list->currentRow(), 2) << "the proposed drive";
                                 EXPECT_EQ(list->item(1)->text(), QStringLiteral("D:, защищён от записи"));
                                 EXPECT_FALSE(list->item(1)->flags() & Qt::ItemIsEnabled);
                                 list->setCurrentRow(1);
                                 okWhileProtected = ok->isEnabled() && list->currentRow() == 1;
                                 list->setCurrentRow(0);
                                 ok->click();
                             });
    EXPECT_FALSE(okWhileProtected) << "a write-protected drive could be chosen";
    EXPECT_EQ(drive, 'C');
}

// Whether to install without what the device lacks: asked in a box over the
// window whose default, and Escape, install nothing.
TEST_F(InstallDialogsTest, InstallingWithoutARequisiteIsTheUsersYes)
{
    const std::string question =
        "«Fax Relay 2.03» требует Fox Library 1.02, а этого нет на устройстве. "
        "Установить всё равно?";
    const auto answered = [&](const std::function<void(QMessageBox&)>& hand) {
        bool answer = true;
        bool asked = false;
        test_support::WhileModal([&] { answer = dialogs_.InstallAnyway(question); },
                                 [&](QWidget& modal) {
                                     auto* box = qobject_cast<QMessageBox*>(&modal);
                                     if (!box || box->objectName() != QStringLiteral("installAnyway") || asked)
                                         return;
                                     asked = true;
                                     EXPECT_EQ(box->text(), QString::fromStdString(question));
                                     EXPECT_EQ(box->parentWidget(), &window_);
                                     EXPECT_EQ(ButtonTexts(*box), (QStringList{"Не устанавливать", "Установить"}));
                                     EXPECT_EQ(box->defaultButton(), Button(*box, QStringLiteral("Не устанавливать")));
                                     hand(*box);
                                 });
        EXPECT_TRUE(asked);
        return answer;
    };
    EXPECT_TRUE(answered([](QMessageBox& box) { Button(box, QStringLiteral("Установить"))->click(); }));
    EXPECT_FALSE(answered([](QMessageBox& box) { Button(box, QStringLiteral("Не устанавливать"))->click(); }));
    EXPECT_FALSE(answered([](QMessageBox& box) { QTest::keyClick(&box, Qt::Key_Escape); }));
    EXPECT_FALSE(answered([](QMessageBox& box) { QTest::keyClick(&box, Qt::Key_Return); }));
}

// The folder comes from Qt's folder dialog, as typed there.
TEST_F(InstallDialogsTest, TheFolderIsChosenInAFolderDialog)
{
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    const QByteArray oldHome = qgetenv("HOME");
    qputenv("HOME", home.path().toUtf8());
    QDir(home.path()).mkpath(QStringLiteral("unpacked"));
    std::optional<std::string> folder;
    bool typedAndAccepted = false;
    test_support::WhileModal([&] { folder = dialogs_.ChooseFolder(); },
                             [&](QWidget& modal) {
                                 auto* dialog = qobject_cast<QFileDialog*>(&modal);
                                 if (!dialog)
                                     return;
                                 EXPECT_EQ(dialog->fileMode(), QFileDialog::Directory);
                                 QString typed;
                                 typedAndAccepted = test_support::TypeNameAndAccept(
                                     *dialog, home.path() + QStringLiteral("/unpacked"), typed);
                                 if (!typedAndAccepted)
                                     dialog->reject();
                             });
    qputenv("HOME", oldHome);
    ASSERT_TRUE(typedAndAccepted);
    EXPECT_EQ(folder, (home.path() + QStringLiteral("/unpacked")).toStdString());
}

// The progress shows only for an install that lasts, follows it, cancels
// it from its button, and goes when it ends.
TEST_F(InstallDialogsTest, TheProgressShowsForALongInstallAndCancelsIt)
{
    auto progress = std::make_shared<browsing::InstallProgress>("Установка на устройство: Fax Relay");
    QElapsedTimer since;
    since.start();
    dialogs_.ShowProgress(progress);
    EXPECT_EQ(Shown<QDialog>(QStringLiteral("installProgress")), nullptr) << "shown at once";
    progress->Set({500, 2000, "C:\\System\\Apps\\FaxRelay\\FaxRelay.app"});
    QDialog* window = nullptr;
    ASSERT_TRUE(
        test_support::WaitUntil([&] { return (window = Shown<QDialog>(QStringLiteral("installProgress"))) != nullptr; },
                                std::chrono::seconds(30)));
    EXPECT_GE(since.elapsed(), browsing::kProgressAfterMs);
    EXPECT_FALSE(window->isModal()) << "the window is held up";
    auto* bar = window->findChild<QProgressBar*>();
    EXPECT_EQ(bar->value() * 4, bar->maximum());
    QStringList labels;
    for (const QLabel* label : window->findChildren<QLabel*>())
        labels << label->text();
    EXPECT_TRUE(labels.contains(QStringLiteral("Установка на устройство: Fax Relay")));
    EXPECT_TRUE(labels.contains(QStringLiteral("C:\\System\\Apps\\FaxRelay\\FaxRelay.app")));

    window->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Cancel)->click();
    EXPECT_TRUE(progress->CancelFlag());
    EXPECT_TRUE(window->isVisible()) << "gone before the install ended";
    progress->End();
    EXPECT_TRUE(test_support::WaitUntil([&] { return !Shown<QDialog>(QStringLiteral("installProgress")); }));

    // One that ends sooner never shows: its window goes without a showing.
    auto quick = std::make_shared<browsing::InstallProgress>("quick");
    dialogs_.ShowProgress(quick);
    const QPointer<QDialog> waiting = window_.findChild<QDialog*>(QStringLiteral("installProgress"));
    ASSERT_FALSE(waiting.isNull());
    EXPECT_FALSE(waiting->isVisible());
    bool shown = false;
    ShowWatch watch(shown);
    waiting->installEventFilter(&watch);
    quick->End();
    EXPECT_TRUE(test_support::WaitUntil([&] { return waiting.isNull(); }));
    EXPECT_FALSE(shown);
}

TEST_F(InstallDialogsTest, TheOutcomeIsAShortBoxThatHoldsNothingUp)
{
    dialogs_.Tell("Распаковано в папку /home/u/fax: Fax Relay 1.00 (EN).", false);
    QMessageBox* box = Shown<QMessageBox>(QStringLiteral("installOutcome"));
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->text(), QStringLiteral("Распаковано в папку /home/u/fax: Fax Relay 1.00 (EN)."));
    EXPECT_EQ(box->icon(), QMessageBox::Information);
    box->close();
    dialogs_.Tell("Ничего не распаковано: x is damaged", true);
    box = Shown<QMessageBox>(QStringLiteral("installOutcome"));
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->icon(), QMessageBox::Warning);
}

}  // namespace
