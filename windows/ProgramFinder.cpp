#include "windows/ProgramFinder.h"

#include <QApplication>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QShortcut>

#include "catalogue/CategoryTree.h"
#include "catalogue/Cp1251.h"
#include "platform/Application.h"
#include "platform/ListControl.h"
#include "platform/PictureHotspot.h"
#include "platform/TreeControl.h"
#include "windows/Unit1.h"

namespace {

// A magnifier in the white of the skin's other glyphs on its left band,
// drawn at the screen's density so that it is as crisp as the artwork.
QPixmap MagnifierPicture(const layout::Rect& place, qreal ratio)
{
    QPixmap picture(qRound(place.width * ratio), qRound(place.height * ratio));
    picture.setDevicePixelRatio(ratio);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal size = qMin(place.width, place.height);
    QPen pen(Qt::white, size * 0.13, Qt::SolidLine, Qt::RoundCap);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    const QPointF centre(size * 0.4, size * 0.4);
    const qreal radius = size * 0.26;
    painter.drawEllipse(centre, radius, radius);
    pen.setWidthF(size * 0.17);
    painter.setPen(pen);
    painter.drawLine(QPointF(size * 0.62, size * 0.62), QPointF(size * 0.86, size * 0.86));
    return picture;
}

// The root the platform's categories are chosen under.
std::optional<std::size_t> PlatformRoot(int32_t platform)
{
    const std::vector<CategoryNode>& tree = CategoryTree();
    for (std::size_t root = 0; root < tree.size(); ++root) {
        if (PlatformOfNodeText(tree[root].text) == platform)
            return root;
    }
    return std::nullopt;
}

bool IsEnter(int key)
{
    return key == Qt::Key_Return || key == Qt::Key_Enter;
}

}  // namespace

ProgramFinder::ProgramFinder(TForm1& form, const DiscRoot& disc) : QObject(&form), form_(form), disc_(disc)
{
    button_ = new platform::PictureHotspot(&form);
    button_->setGeometry(ToQRect(layout::kSearchButton));
    button_->SetPicture(MagnifierPicture(layout::kSearchButton, form.devicePixelRatio()));
    button_->SetHint(QStringLiteral("Поиск"));
    button_->setAccessibleName(QStringLiteral("Поиск"));
    button_->setCursor(Qt::PointingHandCursor);
    button_->SetOnClick([this] { Open(); });

    field_ = new QLineEdit(&form);
    field_->setGeometry(ToQRect(layout::kSearchField));
    field_->setPlaceholderText(QStringLiteral("Поиск программы"));
    field_->setAccessibleName(QStringLiteral("Поиск программы"));
    field_->setClearButtonEnabled(true);
    // The orange of the skin's header around a plain white field.
    field_->setStyleSheet(
        QStringLiteral("QLineEdit { border: 1px solid #e8781a; border-radius: 3px;"
                       " padding: 0 4px; background: white; color: #333333; }"));
    field_->hide();
    field_->installEventFilter(this);
    connect(field_, &QLineEdit::textChanged, this, [this] { Refresh(); });

    shortcut_ = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_F), &form);
    shortcut_->setContext(Qt::WindowShortcut);
    connect(shortcut_, &QShortcut::activated, this, [this] { Open(); });

    form_.ListBox1->installEventFilter(this);
    connect(form_.TreeView1->selectionModel(), &QItemSelectionModel::currentChanged, this, [this] { TreeMoved(); });
}

ProgramFinder::~ProgramFinder()
{
    // The walk only reads the disc; its result is dropped with this object.
    if (builder_.joinable())
        builder_.join();
}

std::string ProgramFinder::ResultText(const SearchHit& hit)
{
    const std::vector<CategoryNode>& tree = CategoryTree();
    // A node's text may end in blanks, since it names its list file; they
    // are not shown between the parts of a place.
    const auto shown = [](const std::string& nodeText) {
        return nodeText.substr(0, nodeText.find_last_not_of(' ') + 1);
    };
    std::string text = hit.name + " \x97 ";
    if (const std::optional<std::size_t> root = PlatformRoot(hit.platform))
        text += shown(tree[*root].text);
    // Below the platform: the node's own branch, whichever root holds it.
    const std::vector<CategoryNode>* level = &tree;
    for (std::size_t depth = 0; depth < hit.node.size() && hit.node[depth] < level->size(); ++depth) {
        const CategoryNode& node = (*level)[hit.node[depth]];
        if (depth > 0)
            text += " / " + shown(node.text);
        level = &node.children;
    }
    return text;
}

void ProgramFinder::Open()
{
    if (!open_) {
        open_ = true;
        field_->show();
        field_->raise();
    }
    field_->setFocus(Qt::ShortcutFocusReason);
    field_->selectAll();
    StartIndex();
}

void ProgramFinder::StartIndex()
{
    if (building_ || index_)
        return;
    building_ = true;
    builder_ = std::thread([this] {
        auto index = std::make_shared<Index>();
        try {
            index->walk = WalkDisc(disc_);
        } catch (const std::exception&) {
            // Nothing on the disc makes the walk throw; without memory the
            // search simply finds nothing.
            index->walk = DiscWalk{};
        }
        index->search = std::make_unique<ProgramSearch>(index->walk);
        QMetaObject::invokeMethod(
            this, [this, index] { IndexArrived(index); }, Qt::QueuedConnection);
    });
}

void ProgramFinder::IndexArrived(std::shared_ptr<Index> index)
{
    if (builder_.joinable())
        builder_.join();
    building_ = false;
    index_ = std::move(index);
    // What was typed while the disc was read is searched now.
    Refresh();
    emit IndexBuilt();
}

void ProgramFinder::Refresh()
{
    if (!open_)
        return;
    const std::string typed = field_->text().toStdString();
    if (typed.empty()) {
        RestoreList();
        return;
    }
    if (!index_)
        return;
    const std::string text = Utf8ToCp1251(typed);
    // A letter outside the disc's code page is in no name.
    if (Cp1251ToUtf8(text) != typed) {
        ShowResults({});
        return;
    }
    ShowResults(index_->search->Find(text));
}

void ProgramFinder::ShowResults(const std::vector<const SearchHit*>& hits)
{
    if (!showingResults_) {
        saved_.items = form_.ListBox1->ItemBytes();
        saved_.selectedRow = form_.ListBox1->SelectedItemBytes() ? form_.ListBox1->currentRow() : -1;
        saved_.listVisible = form_.IsVisible(ViewElement::ListBox1);
        saved_.installVisible = form_.IsVisible(ViewElement::Image8);
        saved_.screenshotVisible = form_.IsVisible(ViewElement::Image3);
        // The buttons belong to the program chosen before; a result is not
        // chosen until it is clicked.
        form_.Hide(ViewElement::Image8);
        form_.Hide(ViewElement::Image3);
        form_.Show(ViewElement::ListBox1);
        showingResults_ = true;
    }
    shown_.clear();
    std::vector<std::string> texts;
    texts.reserve(hits.size());
    for (const SearchHit* hit : hits) {
        std::string text = ResultText(*hit);
        shown_.emplace(text, hit);
        texts.push_back(std::move(text));
    }
    form_.ListBox1->SetItems(texts);
}

void ProgramFinder::RestoreList()
{
    if (!showingResults_)
        return;
    showingResults_ = false;
    shown_.clear();
    form_.ListBox1->SetItems(saved_.items);
    if (saved_.selectedRow >= 0 && saved_.selectedRow < form_.ListBox1->count())
        form_.ListBox1->setCurrentRow(saved_.selectedRow);
    const auto restore = [this](ViewElement element, bool visible) {
        if (visible)
            form_.Show(element);
        else
            form_.Hide(element);
    };
    restore(ViewElement::ListBox1, saved_.listVisible);
    restore(ViewElement::Image8, saved_.installVisible);
    restore(ViewElement::Image3, saved_.screenshotVisible);
}

void ProgramFinder::Close()
{
    RestoreList();
    open_ = false;
    if (field_->hasFocus()) {
        // Back where the search was opened from: the list, or its button.
        if (form_.IsVisible(ViewElement::ListBox1))
            form_.ListBox1->setFocus(Qt::OtherFocusReason);
        else
            button_->setFocus(Qt::OtherFocusReason);
    }
    field_->hide();
    const QSignalBlocker quiet(field_);
    field_->clear();
}

const SearchHit* ProgramFinder::SelectedHit() const
{
    const std::optional<std::string> selected = form_.ListBox1->SelectedItemBytes();
    if (!selected)
        return nullptr;
    const auto found = shown_.find(*selected);
    return found == shown_.end() ? nullptr : found->second;
}

bool ProgramFinder::ListClicked()
{
    if (!showingResults_)
        return false;
    // Moving through the results by keyboard only selects; Enter chooses.
    if (listKey_)
        return true;
    if (const SearchHit* hit = SelectedHit())
        Choose(*hit);
    return true;
}

void ProgramFinder::Choose(const SearchHit& hit)
{
    // The hit lives in the index, which stays while this runs.
    const std::shared_ptr<Index> index = index_;
    const SearchHit chosen = hit;
    Close();

    choosing_ = true;
    if (!form_.IsVisible(ViewElement::TreeView1))
        platform::RunShowingErrors([this] { form_.Logic().Image5Click(); });
    // Only a root sets the platform a category's list is read for.
    if (const std::optional<std::size_t> root = PlatformRoot(chosen.platform))
        form_.TreeView1->SelectNode({*root});
    form_.TreeView1->SelectNode(chosen.node);
    choosing_ = false;

    // Same-named programs keep their file order in the sorted list.
    const std::vector<WalkProgram>& programs = index->walk.lists[chosen.list].programs;
    std::size_t before = 0;
    for (std::size_t p = 0; p < chosen.program && p < programs.size(); ++p)
        before += programs[p].name == chosen.name ? 1 : 0;
    const std::vector<std::string> items = form_.ListBox1->ItemBytes();
    for (std::size_t row = 0; row < items.size(); ++row) {
        if (items[row] != chosen.name)
            continue;
        if (before-- > 0)
            continue;
        form_.ListBox1->setCurrentRow(static_cast<int>(row));
        form_.ListBox1->scrollToItem(form_.ListBox1->currentItem());
        form_.ListBox1->setFocus(Qt::OtherFocusReason);
        platform::RunShowingErrors([this] { form_.Logic().ListBox1Click(); });
        return;
    }
}

void ProgramFinder::TreeMoved()
{
    // A category the user picks while the results show fills the list with
    // its own programs: the search is over.
    if (choosing_ || !showingResults_)
        return;
    showingResults_ = false;
    shown_.clear();
    open_ = false;
    field_->hide();
    const QSignalBlocker quiet(field_);
    field_->clear();
}

bool ProgramFinder::FieldKey(int key)
{
    if (key == Qt::Key_Escape) {
        Close();
        return true;
    }
    if (!showingResults_ || form_.ListBox1->count() == 0)
        return IsEnter(key);
    if (IsEnter(key)) {
        if (form_.ListBox1->currentRow() < 0)
            form_.ListBox1->setCurrentRow(0);
        if (const SearchHit* hit = SelectedHit())
            Choose(*hit);
        return true;
    }
    if (key == Qt::Key_Down) {
        if (form_.ListBox1->currentRow() < 0)
            form_.ListBox1->setCurrentRow(0);
        form_.ListBox1->setFocus(Qt::TabFocusReason);
        return true;
    }
    return false;
}

bool ProgramFinder::ListKey(QEvent* event)
{
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (key == Qt::Key_Escape) {
        Close();
        return true;
    }
    if (IsEnter(key)) {
        if (const SearchHit* hit = SelectedHit())
            Choose(*hit);
        return true;
    }
    // The list's own keys move the selection, which here chooses nothing yet.
    listKey_ = true;
    static_cast<QObject*>(form_.ListBox1)->event(event);
    listKey_ = false;
    return true;
}

bool ProgramFinder::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress)
        return QObject::eventFilter(watched, event);
    if (watched == field_ && open_)
        return FieldKey(static_cast<QKeyEvent*>(event)->key());
    if (watched == form_.ListBox1 && showingResults_)
        return ListKey(event);
    return QObject::eventFilter(watched, event);
}
