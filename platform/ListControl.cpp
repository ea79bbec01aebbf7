#include "platform/ListControl.h"

#include <algorithm>
#include <functional>
#include <utility>

#include <QKeyEvent>
#include <QMouseEvent>
#include <QStyledItemDelegate>

#include "base/CodePages.h"
#include "base/Cp1251.h"
#include "base/ListOrder.h"

namespace platform {

namespace {

// Rows as tall as the font's text height, with no extra padding from the style.
class FontHeightRows : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QSize size = QStyledItemDelegate::sizeHint(option, index);
        size.setHeight(option.fontMetrics.height());
        return size;
    }
};

// Counts the view's handling of one mouse or key event.
class InputHandling {
public:
    explicit InputHandling(int& depth) : depth_(depth) { ++depth_; }
    ~InputHandling() { --depth_; }
    InputHandling(const InputHandling&) = delete;
    InputHandling& operator=(const InputHandling&) = delete;

private:
    int& depth_;
};

// A screen reader selects a row through the accessibility bus, which
// selects it without making it current; that is the user's selection, made
// current and reported as a click is. The view's own handling of the mouse
// and the keys, and the program's changes, report as before.
class ReportingSelectionModel : public QItemSelectionModel {
public:
    ReportingSelectionModel(QAbstractItemModel* model, std::function<bool()> fromOutside, std::function<void()> chosen)
        : QItemSelectionModel(model), fromOutside_(std::move(fromOutside)), chosen_(std::move(chosen))
    {
    }

    void setCurrentIndex(const QModelIndex& index, QItemSelectionModel::SelectionFlags command) override
    {
        const bool wasMoving = moving_;
        moving_ = true;
        QItemSelectionModel::setCurrentIndex(index, command);
        moving_ = wasMoving;
    }

    using QItemSelectionModel::select;
    void select(const QModelIndex& index, QItemSelectionModel::SelectionFlags command) override
    {
        if (moving_ || !index.isValid() || !(command & Select) || !fromOutside_()) {
            QItemSelectionModel::select(index, command);
            return;
        }
        setCurrentIndex(index, ClearAndSelect);
        chosen_();
    }

private:
    std::function<bool()> fromOutside_;
    std::function<void()> chosen_;
    bool moving_ = false;
};

// Every Windows-1251 byte shows as a character of its own, so the text gives
// the name's bytes back exactly.
std::string BytesOf(const QListWidgetItem* item)
{
    const QString text = item->text();
    std::string bytes(static_cast<std::size_t>(text.size()), '\0');
    for (qsizetype i = 0; i < text.size(); ++i)
        bytes[static_cast<std::size_t>(i)] = base::Cp1251ByteOf(text[i].unicode());
    return bytes;
}

QString ShownText(const std::string& name)
{
    // Straight into the string: a long list of results makes tens of thousands.
    static const std::u16string kShown = [] {
        std::string bytes(256, '\0');
        for (std::size_t b = 0; b < bytes.size(); ++b)
            bytes[b] = static_cast<char>(b);
        return DecodeCodePage(bytes, base::CodePage::Cp1251);
    }();
    QString text(static_cast<qsizetype>(name.size()), Qt::Uninitialized);
    QChar* out = text.data();
    for (std::size_t i = 0; i < name.size(); ++i)
        out[i] = QChar(kShown[static_cast<unsigned char>(name[i])]);
    return text;
}

}  // namespace

ListControl::ListControl(QWidget* parent) : QListWidget(parent)
{
    setFrameShape(QFrame::NoFrame);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSortingEnabled(false);  // the control places items itself
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setDragDropMode(QAbstractItemView::NoDragDrop);
    setUniformItemSizes(true);
    setItemDelegate(new FontHeightRows(this));
    QItemSelectionModel* old = selectionModel();
    setSelectionModel(new ReportingSelectionModel(
        model(), [this] { return handlingInput_ == 0; }, [this] { FireClick(); }));
    delete old;
}

void ListControl::SetItems(const std::vector<std::string>& names)
{
    SetItems(names, base::ListOrderOf(names));
}

void ListControl::SetItems(const std::vector<std::string>& names, const std::vector<std::size_t>& order)
{
    QStringList texts;
    texts.reserve(static_cast<qsizetype>(order.size()));
    for (std::size_t index : order)
        texts << ShownText(names[index]);
    clear();
    // One insertion for the whole list, as the widget's own addItems makes.
    addItems(texts);
}

std::vector<std::string> ListControl::ItemBytes() const
{
    std::vector<std::string> names;
    for (int row = 0; row < count(); ++row)
        names.push_back(BytesOf(item(row)));
    return names;
}

int ListControl::SelectedRow() const
{
    const QList<QListWidgetItem*> selected = selectedItems();
    return selected.isEmpty() ? -1 : row(selected.front());
}

std::optional<std::string> ListControl::SelectedItemBytes() const
{
    const int selected = SelectedRow();
    if (selected < 0)
        return std::nullopt;
    return BytesOf(item(selected));
}

void ListControl::FireClick()
{
    if (onClick_)
        onClick_();
}

void ListControl::mousePressEvent(QMouseEvent* event)
{
    const InputHandling handling(handlingInput_);
    if (event->button() == Qt::LeftButton) {
        leftPressed_ = true;
        pressedOnItem_ = itemAt(event->position().toPoint()) != nullptr;
        rowAtPress_ = SelectedRow();
    }
    QListWidget::mousePressEvent(event);
}

void ListControl::mouseReleaseEvent(QMouseEvent* event)
{
    const InputHandling handling(handlingInput_);
    QListWidget::mouseReleaseEvent(event);
    if (event->button() != Qt::LeftButton || !leftPressed_)
        return;
    leftPressed_ = false;
    // A click on an item is a selection even when it picks the same item
    // again; a press elsewhere counts only if dragging changed the selection.
    if (SelectedRow() >= 0 && (pressedOnItem_ || SelectedRow() != rowAtPress_))
        FireClick();
}

void ListControl::mouseDoubleClickEvent(QMouseEvent* event)
{
    const InputHandling handling(handlingInput_);
    // The second press may land on another item and select it (Qt handles it
    // as a press then); that is a selection of its own.
    const int before = SelectedRow();
    QListWidget::mouseDoubleClickEvent(event);
    // The release after a double click is not another click.
    leftPressed_ = false;
    if (event->button() != Qt::LeftButton)
        return;
    const int after = SelectedRow();
    if (after >= 0 && after != before)
        FireClick();
    if (onDblClick_)
        onDblClick_();
}

void ListControl::keyPressEvent(QKeyEvent* event)
{
    const InputHandling handling(handlingInput_);
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (enter && (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier && SelectedRow() >= 0) {
        event->accept();
        if (onDblClick_ && !event->isAutoRepeat())
            onDblClick_();
        return;
    }
    // Getting the focus makes the first row current without selecting it;
    // stepping from there would skip it. With nothing selected, no row is
    // current, and every step starts before the first.
    if (SelectedRow() < 0 && currentIndex().isValid())
        selectionModel()->setCurrentIndex(QModelIndex(), QItemSelectionModel::NoUpdate);
    const int before = SelectedRow();
    QListWidget::keyPressEvent(event);
    const int after = SelectedRow();
    if (after >= 0 && after != before)
        FireClick();
}

QModelIndex ListControl::moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers)
{
    // Without a current row the view goes to the first for any key; End
    // still means the last.
    if (!currentIndex().isValid() && action == MoveEnd && count() > 0)
        return indexFromItem(item(count() - 1));
    return QListWidget::moveCursor(action, modifiers);
}

QItemSelectionModel::SelectionFlags ListControl::selectionCommand(const QModelIndex& index, const QEvent* event) const
{
    // One item stays selected: Ctrl+click must not clear it.
    const auto flags = QListWidget::selectionCommand(index, event);
    if (flags & QItemSelectionModel::Deselect)
        return QItemSelectionModel::NoUpdate;
    return flags;
}

}  // namespace platform
