#include "platform/TreeControl.h"

#include <QItemSelectionModel>
#include <QMouseEvent>
#include <QStyledItemDelegate>

#include "base/Cp1251.h"

namespace platform {

namespace {

// Keeps the selection on the current node and lets the tree see each move
// before and after it happens.
class ChangingSelectionModel : public QItemSelectionModel {
public:
    ChangingSelectionModel(QAbstractItemModel* model, TreeControl* tree) : QItemSelectionModel(model, tree), tree_(tree)
    {
    }

    void setCurrentIndex(const QModelIndex& index, QItemSelectionModel::SelectionFlags) override
    {
        const QModelIndex from = currentIndex();
        moving_ = true;
        if (!index.isValid() || (index == from && isSelected(index))) {
            QItemSelectionModel::setCurrentIndex(index, index.isValid() ? ClearAndSelect : NoUpdate);
            moving_ = false;
            return;
        }
        tree_->SelectionAboutToMove(index);
        const QPersistentModelIndex before(from);
        QItemSelectionModel::setCurrentIndex(index, ClearAndSelect);
        moving_ = false;
        tree_->SelectionMoved(before, index);
    }

    // A screen reader selects a node through the accessibility bus, which
    // selects it without making it current: that is a move, as a click is.
    using QItemSelectionModel::select;
    void select(const QModelIndex& index, QItemSelectionModel::SelectionFlags command) override
    {
        if (moving_ || !index.isValid() || !(command & Select)) {
            QItemSelectionModel::select(index, command);
            return;
        }
        setCurrentIndex(index, ClearAndSelect);
    }

private:
    TreeControl* tree_;
    bool moving_ = false;
};

// The node under the mouse is drawn like a link.
class HotTrackDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        if (option->state & QStyle::State_MouseOver) {
            option->font.setUnderline(true);
            // A selected node keeps its highlighted text colour: link blue on
            // the selection's blue would be unreadable.
            option->palette.setColor(QPalette::Text, option->palette.color(QPalette::Link));
        }
    }
};

QTreeWidgetItem* MakeItem(const TreeControl::Node& node)
{
    const QString shown = QString::fromStdString(base::Cp1251ToUtf8(node.text));
    auto* item = new QTreeWidgetItem(QStringList{shown});
    item->setData(0, TreeControl::kBytesRole, QByteArray::fromStdString(node.text));
    item->setToolTip(0, shown);
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    for (const TreeControl::Node& child : node.children)
        item->addChild(MakeItem(child));
    return item;
}

bool IsAncestorOrSelf(const QModelIndex& ancestor, QModelIndex index)
{
    for (; index.isValid(); index = index.parent()) {
        if (index == ancestor)
            return true;
    }
    return false;
}

}  // namespace

TreeControl::TreeControl(QWidget* parent) : QTreeWidget(parent)
{
    setColumnCount(1);
    setHeaderHidden(true);
    setFrameShape(QFrame::NoFrame);
    setRootIsDecorated(false);
    setIndentation(kIndent);
    setItemsExpandable(true);
    setAnimated(false);
    setSortingEnabled(false);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setDragDropMode(QAbstractItemView::NoDragDrop);
    setDragEnabled(false);
    setSelectionMode(QAbstractItemView::SingleSelection);
    // The node alone is selected, its text highlighted, not the whole row:
    // and a screen reader's selection of a row reaches the node itself (Qt
    // selects a nested node's row by its number under its parent).
    setSelectionBehavior(QAbstractItemView::SelectItems);
    setMouseTracking(true);
    viewport()->setAttribute(Qt::WA_Hover);
    setItemDelegate(new HotTrackDelegate(this));

    // Without the focus the selection is not drawn: item views paint with the
    // inactive colours then.
    QPalette colours = palette();
    colours.setColor(QPalette::Inactive, QPalette::Highlight, colours.color(QPalette::Active, QPalette::Base));
    colours.setColor(QPalette::Inactive, QPalette::HighlightedText, colours.color(QPalette::Active, QPalette::Text));
    setPalette(colours);

    QItemSelectionModel* old = selectionModel();
    setSelectionModel(new ChangingSelectionModel(model(), this));
    delete old;

    connect(this, &QTreeView::collapsed, this, &TreeControl::OnCollapsed);
}

void TreeControl::AddNodes(const std::vector<Node>& nodes)
{
    for (const Node& node : nodes)
        addTopLevelItem(MakeItem(node));
    collapseAll();
}

std::string TreeControl::NodeBytes(const QTreeWidgetItem* item)
{
    return item->data(0, kBytesRole).toByteArray().toStdString();
}

std::optional<std::string> TreeControl::SelectedNodeBytes() const
{
    const QList<QTreeWidgetItem*> selected = selectedItems();
    if (selected.isEmpty())
        return std::nullopt;
    return NodeBytes(selected.front());
}

QTreeWidgetItem* TreeControl::ItemAt(const std::vector<std::size_t>& path) const
{
    QTreeWidgetItem* item = nullptr;
    for (std::size_t index : path) {
        const int row = static_cast<int>(index);
        const int count = item ? item->childCount() : topLevelItemCount();
        if (row < 0 || row >= count)
            return nullptr;
        item = item ? item->child(row) : topLevelItem(row);
    }
    return item;
}

bool TreeControl::SelectNode(const std::vector<std::size_t>& path)
{
    QTreeWidgetItem* item = ItemAt(path);
    if (!item)
        return false;
    setCurrentItem(item);
    for (QTreeWidgetItem* parent = item->parent(); parent; parent = parent->parent())
        parent->setExpanded(true);
    scrollToItem(item);
    return true;
}

void TreeControl::SelectionAboutToMove(const QModelIndex& to)
{
    if (onChanging_)
        onChanging_(NodeBytes(itemFromIndex(to)));
}

void TreeControl::SelectionMoved(const QModelIndex& from, const QModelIndex& to)
{
    // A node selected because its branch was collapsed stays collapsed.
    const Expansion expansion{from, to, !selectingCollapsedNode_};
    if (handlingDepth_ > 0)
        pendingExpansions_.push_back(expansion);
    else
        AutoExpand(expansion);
}

void TreeControl::AutoExpand(const Expansion& expansion)
{
    for (QModelIndex index = expansion.from; index.isValid(); index = index.parent()) {
        if (IsAncestorOrSelf(index, expansion.to))
            break;
        collapse(index);
    }
    // A category has nothing to expand; marking it expanded anyway would make
    // the first Left key "collapse" it instead of going to its parent.
    if (expansion.expandTo && expansion.to.isValid() && model()->hasChildren(expansion.to))
        expand(expansion.to);
}

void TreeControl::OnCollapsed(const QModelIndex& index)
{
    // A selected node must stay in sight: collapsing its branch selects the
    // collapsed node.
    const QModelIndex current = currentIndex();
    if (current.isValid() && current != index && IsAncestorOrSelf(index, current)) {
        selectingCollapsedNode_ = true;
        setCurrentIndex(index);
        selectingCollapsedNode_ = false;
    }
}

template <typename Handler>
void TreeControl::Handling(Handler&& handler)
{
    ++handlingDepth_;
    handler();
    --handlingDepth_;
    if (handlingDepth_ > 0)
        return;
    const auto pending = std::move(pendingExpansions_);
    pendingExpansions_.clear();
    for (const Expansion& expansion : pending)
        AutoExpand(expansion);
}

void TreeControl::mousePressEvent(QMouseEvent* event)
{
    Handling([&] { QTreeWidget::mousePressEvent(event); });
}

void TreeControl::mouseMoveEvent(QMouseEvent* event)
{
    // Dragging over the nodes neither selects nor drags them.
    if (event->buttons() != Qt::NoButton) {
        event->accept();
        return;
    }
    QTreeWidget::mouseMoveEvent(event);
}

void TreeControl::mouseDoubleClickEvent(QMouseEvent* event)
{
    Handling([&] { QTreeWidget::mouseDoubleClickEvent(event); });
}

void TreeControl::keyPressEvent(QKeyEvent* event)
{
    Handling([&] { QTreeWidget::keyPressEvent(event); });
}

void TreeControl::focusInEvent(QFocusEvent* event)
{
    Handling([&] { QTreeWidget::focusInEvent(event); });
}

}  // namespace platform
