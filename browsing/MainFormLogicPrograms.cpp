// The Programs section: choosing a category fills the program list; choosing
// a program offers its installer and its screenshot. Old software has no
// installers and keeps its screenshots apart.
#include <exception>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "browsing/BackgroundWork.h"
#include "browsing/InstallRoads.h"
#include "browsing/MainFormLogic.h"
#include "browsing/MainView.h"
#include "browsing/ProgramCard.h"
#include "browsing/ScreenshotView.h"
#include "browsing/ShellOpener.h"
#include "catalogue/CategoryTree.h"
#include "catalogue/DiscPaths.h"
#include "disc/DiscFiles.h"
#include "disc/DiscRoot.h"
#include "catalogue/Lookups.h"
#include "base/ShellError.h"

namespace browsing {

namespace {

// With nothing selected the list's index is -1; the error names that index,
// as it does for any bad index into the list.
std::string SelectedProgramName(const MainView& view)
{
    std::optional<std::string> name = view.SelectedListItem();
    if (!name)
        throw base::ListIndexOutOfBounds(-1);
    return *name;
}

std::string SelectedCategoryText(const MainView& view)
{
    std::optional<std::string> text = view.SelectedNodeText();
    if (!text)
        throw base::ShellError("No category is selected");
    return *text;
}

ScreenshotView& RequireForm2(ScreenshotView* form2)
{
    if (!form2)
        throw std::logic_error("The screenshot window has not been created");
    return *form2;
}

// Captions the window with the program's name, decodes one of its
// screenshots, shows it and fits the window to the picture. A picture that
// fails to decode leaves the caption changed but the previous picture and size.
void LoadScreenshot(ScreenshotView& form2, const MainFormLogic::PictureDecoder& decode, const std::string& name,
                    const std::string& discPath)
{
    form2.SetCaption(name);
    form2.ShowPicture(decode(discPath));
    form2.SetClientHeight(form2.ImageHeight());
    form2.SetClientWidth(form2.ImageWidth());
}

// Old software keeps its screenshot beside the program's folder, named after
// that folder, instead of in the screenshot index. `folders` gets the folders
// the index gives, left as it is when the index cannot be read.
void ShowOldSoftScreenshot(const disc::DiscRoot& disc, ScreenshotView& form2,
                           const MainFormLogic::PictureDecoder& decode, MainView& view, const std::string& name,
                           catalogue::Lines& folders)
{
    // Shown before the lookup: old programs always offer the button.
    view.Show(ViewElement::Image3);
    folders = catalogue::OldSoftFolders(disc, name);
    for (const std::string& folder : folders)
        LoadScreenshot(form2, decode, name, catalogue::kOldSoftScreenDir + folder + ".jpg");
}

}  // namespace

void MainFormLogic::TreeView1Changing(const std::string& nodeText)
{
    // The state first, which nothing shown reads: a choice that another
    // takes the place of before its turn stops at its first view call
    // (browsing/Actions.h), and the platform it set stays set for the
    // category chosen after it.
    OldSoftMode = 0;
    // Only a root changes the platform; categories below use the root chosen last.
    if (std::optional<int32_t> platform = catalogue::PlatformOfNodeText(nodeText))
        CurrentPlatform = *platform;
    else if (catalogue::IsOldSoftNodeText(nodeText))
        OldSoftMode = 1;

    HideCard();
    view_.Hide(ViewElement::Image8);
    view_.Hide(ViewElement::Image3);

    // Read once: the names fill the list, the pairs give the card its installer.
    listLines_.reset();
    auto lines = std::make_shared<const catalogue::Lines>(
        catalogue::CategoryListLines(disc_, catalogue::CategoryListPath(CurrentPlatform, nodeText)));
    catalogue::Lines names = catalogue::ProgramNamesIn(*lines);
    view_.SetListItems(names);
    listNames_ = std::move(names);
    listLines_ = std::move(lines);
}

// A card read before the click's screenshots, and the choice it is for.
struct MainFormLogic::EarlyCard {
    CardChoice choice;
    ProgramCard card;
};

void MainFormLogic::ListBox1Click()
{
    // The card of the program chosen before goes at once; the new one is
    // asked for once the click's own work is done, a failed screenshot too.
    HideCard();
    const std::string name = SelectedProgramName(view_);
    view_.Show(ViewElement::Image8);
    // Old Soft: the index read once, for the screenshot and the card.
    std::optional<catalogue::Lines> oldFolders;
    std::shared_ptr<const EarlyCard> early;
    try {
        ShowScreenshotsOf(name, oldFolders, early);
    } catch (...) {
        RequestCard(std::move(oldFolders), std::move(early));
        throw;
    }
    RequestCard(std::move(oldFolders), std::move(early));
}

void MainFormLogic::ShowScreenshotsOf(const std::string& name, std::optional<catalogue::Lines>& oldFolders,
                                      std::shared_ptr<const EarlyCard>& early)
{
    if (OldSoftMode == 1) {
        ScreenshotView& form2 = RequireForm2(Form2);
        ShowOldSoftScreenshot(disc_, form2, DecodePicture, view_, name, oldFolders.emplace());
        return;
    }

    // Hidden until a screenshot has loaded: a program without one offers no
    // Screenshot button.
    view_.Hide(ViewElement::Image3);
    static const catalogue::Lines noIndex;
    const catalogue::Lines& index = DataList ? *DataList : noIndex;
    const std::vector<std::string> paths = catalogue::Screenshots(disc_, index, name);
    // The card's installer, to read in its place among the pictures; the
    // pictures themselves go in their own order, the last one staying shown.
    std::optional<CardChoice> choice;
    CardSubject subject;
    if (!paths.empty() && Worker) {
        choice = ChosenCard(std::nullopt);
        if (choice)
            subject = CardSubjectOf(disc_, *choice);
    }
    for (const std::string& path : paths) {
        if (choice && subject.kind == CardSubject::Kind::Installer &&
            disc::ReadOrder(disc_.Files(), {disc_.File(subject.discPath).Host(), disc_.File(path).Host()}).front() ==
                0) {
            try {
                early = std::make_shared<const EarlyCard>(EarlyCard{*choice, ReadProgramCard(disc_, *choice, subject)});
            } catch (const std::exception&) {
                // Memory ran out: the card's own reading reports it, in its turn.
            }
            choice.reset();
        }
        LoadScreenshot(RequireForm2(Form2), DecodePicture, name, path);
        view_.Show(ViewElement::Image3);
    }
}

std::optional<CardChoice> MainFormLogic::ChosenCard(std::optional<catalogue::Lines> oldFolders) const
{
    const std::optional<std::string> name = view_.SelectedListItem();
    if (!name)
        return std::nullopt;
    CardChoice choice{CurrentPlatform, OldSoftMode == 1, nullptr, *name, std::move(oldFolders)};
    // The list Install reads, as the category's choice read it: the selected
    // node's.
    if (!choice.oldSoft && view_.SelectedNodeText())
        choice.list = listLines_;
    return choice;
}

void MainFormLogic::RequestCard(std::optional<catalogue::Lines> oldFolders)
{
    RequestCard(std::move(oldFolders), nullptr);
}

void MainFormLogic::RequestCard(std::optional<catalogue::Lines> oldFolders, std::shared_ptr<const EarlyCard> early)
{
    // A new generation even when nothing is read: a card still coming is
    // for an older choice.
    const uint64_t generation = ++cardGeneration_;
    std::optional<CardChoice> choice = ChosenCard(std::move(oldFolders));
    if (!choice || !Worker)
        return;
    // The card read early stands while the choice is still the one it was read for.
    if (early && (early->choice.platform != choice->platform || early->choice.oldSoft != choice->oldSoft ||
                  early->choice.list != choice->list || early->choice.name != choice->name))
        early.reset();
    auto card = std::make_shared<ProgramCard>();
    Worker->Run([&disc = disc_, choice = std::move(*choice), early = std::move(early),
                 card] { *card = early ? early->card : ReadProgramCard(disc, choice); },
                [this, generation, card] {
                    if (generation == cardGeneration_)
                        view_.ShowCard(*card);
                },
                ShowFailure);
}

void MainFormLogic::HideCard()
{
    ++cardGeneration_;
    view_.HideCard();
}

void MainFormLogic::Image3Click()
{
    ScreenshotView& form2 = RequireForm2(Form2);
    form2.SetLeft(view_.FormLeft());
    form2.SetTop(view_.FormTop());
    form2.ShowModal();
}

void MainFormLogic::ListBox1DblClick()
{
    ScreenshotView& form2 = RequireForm2(Form2);
    // Placed even when it will not show: a hidden window's place is never
    // seen, and every showing places it again first.
    form2.SetLeft(view_.FormLeft());
    form2.SetTop(view_.FormTop());
    // A double click opens the screenshot only when the button offers one.
    if (view_.IsVisible(ViewElement::Image3))
        form2.ShowModal();
}

InstallSubject MainFormLogic::ChosenSubject() const
{
    InstallSubject subject;
    if (OldSoftMode == 1) {
        // Old programs have no installer: their folders stand for it.
        for (const std::string& folder : catalogue::OldSoftFolders(disc_, SelectedProgramName(view_)))
            subject.folders.push_back(catalogue::kOldSoftDir + folder + "\\");
        return subject;
    }
    const std::string listPath = catalogue::CategoryListPath(CurrentPlatform, SelectedCategoryText(view_));
    const std::string name = SelectedProgramName(view_);
    subject.file = catalogue::InstallTarget(disc_, CurrentPlatform, listPath, name);
    return subject;
}

void MainFormLogic::AtTheRoads(const std::function<void()>& call)
{
    if (RoadsCall)
        RoadsCall(call);
    else
        call();
}

void MainFormLogic::Image8Click()
{
    const InstallSubject subject = ChosenSubject();
    // A list that names no installer there offers nothing.
    if (subject.file || !subject.folders.empty())
        AtTheRoads([&roads = *roads_, &subject] { roads.Open(subject); });
}

void MainFormLogic::Image8Menu()
{
    const InstallSubject subject = ChosenSubject();
    if (subject.file || !subject.folders.empty())
        AtTheRoads([&roads = *roads_, &subject] { roads.Menu(subject); });
}

}  // namespace browsing
