#include "windows/ProgramFinder.h"

#include <optional>
#include <utility>

#include <QAbstractItemView>
#include <QApplication>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QShortcut>
#include <QThread>

#include "browsing/MainView.h"
#include "platform/ListControl.h"
#include "platform/PictureHotspot.h"
#include "windows/LayoutRect.h"

namespace {

// A magnifier in the white of the skin's other glyphs on its left band,
// drawn at the screen's density so that it is as crisp as the artwork.
QPixmap MagnifierPicture(const browsing::layout::Rect& place, qreal ratio)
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

bool IsEnter(int key)
{
    return key == Qt::Key_Return || key == Qt::Key_Enter;
}

}  // namespace

ProgramFinder::ProgramFinder(QWidget& window, browsing::MainView& view, browsing::MainView& logicView,
                             browsing::MainFormLogic& form, const disc::DiscRoot& disc, platform::ListControl& list,
                             QAbstractItemView& tree, Actions actions)
    : QObject(&window),
      view_(view),
      disc_(disc),
      list_(list),
      actions_(std::move(actions)),
      logic_(logicView, form),
      index_(work_, actions_.complete)
{
    // After the list shows them: the keys and clicks that follow see them.
    logic_.ResultsChanged = [this](bool showing, std::size_t count) {
        OnWindow([this, showing, count] {
            showing_ = showing;
            count_ = count;
        });
    };
    button_ = new platform::PictureHotspot(&window);
    button_->setGeometry(ToQRect(browsing::layout::kSearchButton));
    button_->SetPicture(MagnifierPicture(browsing::layout::kSearchButton, window.devicePixelRatio()));
    button_->SetHint(QStringLiteral("Поиск"));
    button_->setAccessibleName(QStringLiteral("Поиск"));
    button_->setCursor(Qt::PointingHandCursor);
    button_->SetOnClick([this] { Open(); });

    field_ = new QLineEdit(&window);
    field_->setGeometry(ToQRect(browsing::layout::kSearchField));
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

    shortcut_ = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_F), &window);
    shortcut_->setContext(Qt::WindowShortcut);
    connect(shortcut_, &QShortcut::activated, this, [this] { Open(); });

    list_.installEventFilter(this);
    connect(tree.selectionModel(), &QItemSelectionModel::currentChanged, this, [this] { TreeMoved(); });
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

void ProgramFinder::OnWindow(std::function<void()> call)
{
    if (QThread::currentThread() == thread())
        return call();
    QMetaObject::invokeMethod(this, std::move(call), Qt::QueuedConnection);
}

void ProgramFinder::StartIndex()
{
    actions_.act(
        [this] {
            logic_.BuildIndex(index_, disc_, [this] {
                OnWindow([this] {
                    indexReady_ = true;
                    // What was typed while the disc was read is searched now.
                    Refresh();
                    std::vector<std::function<void(const catalogue::ProgramSearch&)>> waiting;
                    waiting.swap(waiting_);
                    if (const catalogue::ProgramSearch* index = logic_.Index())
                        for (const auto& then : waiting)
                            then(*index);
                    emit IndexBuilt();
                });
            });
        },
        false);
}

void ProgramFinder::WithIndex(std::function<void(const catalogue::ProgramSearch&)> then)
{
    // Once the window has heard that the index arrived, it stays as it is.
    if (const catalogue::ProgramSearch* index = indexReady_ ? logic_.Index() : nullptr) {
        then(*index);
        return;
    }
    waiting_.push_back(std::move(then));
    StartIndex();
}

void ProgramFinder::GoTo(const catalogue::SearchHit& program)
{
    // A copy: the card that asked goes with the choice.
    const catalogue::SearchHit chosen = program;
    if (open_)
        Close();
    ChooseFound(chosen);
}

void ProgramFinder::Refresh()
{
    if (open_)
        actions_.act([this, typed = field_->text().toStdString()] { logic_.Search(typed); }, true);
}

void ProgramFinder::Close()
{
    CloseField([this] { logic_.RestoreList(); }, {});
}

void ProgramFinder::CloseField(std::function<void()> restore, std::function<void()> then)
{
    const bool focused = field_->hasFocus();
    actions_.act(
        [this, restore = std::move(restore), then = std::move(then), focused] {
            actions_.queue.ShowingErrors(restore);
            if (focused) {
                // Back where the search was opened from, once the list is
                // back: the list, or its button.
                OnWindow([this] {
                    if (view_.IsVisible(browsing::ViewElement::ListBox1))
                        view_.FocusList();
                    else
                        button_->setFocus(Qt::OtherFocusReason);
                });
            }
            if (then)
                actions_.queue.ShowingErrors(then);
        },
        true);
    open_ = false;
    field_->hide();
    const QSignalBlocker quiet(field_);
    field_->clear();
}

void ProgramFinder::ChooseSelected()
{
    const std::optional<std::size_t> row = view_.SelectedListRow();
    if (!row || *row >= count_)
        return;
    // The hit, and the shelf's disc it is on, are taken before the list is
    // given back, which drops the results.
    auto chosen = std::make_shared<std::optional<catalogue::SearchHit>>();
    auto otherDisc = std::make_shared<std::optional<std::size_t>>();
    CloseField(
        [this, row = *row, chosen, otherDisc] {
            if (const catalogue::SearchHit* hit = logic_.ResultAt(row)) {
                *chosen = *hit;
                *otherDisc = logic_.OtherDiscAt(row);
            }
            logic_.RestoreList();
        },
        [this, chosen, otherDisc] {
            if (!*chosen)
                return;
            if (*otherDisc)
                logic_.ChooseOnOtherDisc(**otherDisc, **chosen);
            else
                logic_.Choose(**chosen);
        });
}

void ProgramFinder::SetShelf(browsing::ShelfFinding shelf)
{
    actions_.act([this, shelf = std::move(shelf)] { logic_.SetShelf(shelf); }, false);
    field_->setPlaceholderText(QStringLiteral("Поиск программы на всех дисках полки"));
    Refresh();
}

void ProgramFinder::ChooseFound(const catalogue::SearchHit& hit)
{
    actions_.act([this, hit] { logic_.Choose(hit); }, true);
}

bool ProgramFinder::ListClicked()
{
    if (!showing_)
        return false;
    // Moving through the results by keyboard only selects; Enter chooses.
    if (!listKey_)
        ChooseSelected();
    return true;
}

void ProgramFinder::TreeMoved()
{
    // A category the user picks while the results show fills the list with
    // its own programs: the search is over.
    if (!showing_)
        return;
    actions_.act([this] { logic_.DropResults(); }, false);
    showing_ = false;
    count_ = 0;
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
    if (!showing_ || count_ == 0)
        return IsEnter(key);
    if (IsEnter(key)) {
        if (list_.currentRow() < 0)
            list_.setCurrentRow(0);
        ChooseSelected();
        return true;
    }
    if (key == Qt::Key_Down) {
        if (list_.currentRow() < 0)
            list_.setCurrentRow(0);
        list_.setFocus(Qt::TabFocusReason);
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
        ChooseSelected();
        return true;
    }
    // The list's own keys move the selection, which here chooses nothing yet.
    listKey_ = true;
    static_cast<QObject&>(list_).event(event);
    listKey_ = false;
    return true;
}

bool ProgramFinder::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress)
        return QObject::eventFilter(watched, event);
    if (watched == field_ && open_)
        return FieldKey(static_cast<QKeyEvent*>(event)->key());
    if (watched == &list_ && showing_)
        return ListKey(event);
    return QObject::eventFilter(watched, event);
}
