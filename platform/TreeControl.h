#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <QPersistentModelIndex>
#include <QTreeWidget>

namespace platform {

// The category tree. Node texts are Windows-1251 bytes, shown as Unicode. The
// current node is always the selected one. Before the selection moves to
// another node, by mouse, keyboard or program, OnChanging gets the new node's
// text while the old node is still selected; the move is always allowed.
// Then the new node expands and the branch of the old one collapses, up to
// the first ancestor the two share.
class TreeControl : public QTreeWidget {
    Q_OBJECT
public:
    static constexpr int kBytesRole = Qt::UserRole;
    static constexpr int kIndent = 19;

    // A node to add: its text (Windows-1251 bytes) and the nodes below it.
    struct Node {
        std::string text;
        std::vector<Node> children;
    };

    explicit TreeControl(QWidget* parent = nullptr);

    // Appends the nodes (and their children) as top-level items, collapsed.
    void AddNodes(const std::vector<Node>& nodes);

    std::optional<std::string> SelectedNodeBytes() const;
    // The node at `path` (top-level index, then child indices); nullptr for none.
    QTreeWidgetItem* ItemAt(const std::vector<std::size_t>& path) const;
    // Selects the node at `path` (top-level index, then child indices), as
    // the keyboard would: OnChanging runs first. Its branch is opened so that
    // the node is in sight. False when there is no such node.
    bool SelectNode(const std::vector<std::size_t>& path);
    static std::string NodeBytes(const QTreeWidgetItem* item);

    void SetOnChanging(std::function<void(const std::string&)> handler) { onChanging_ = std::move(handler); }

    // Called by the selection model; not for general use.
    void SelectionAboutToMove(const QModelIndex& to);
    void SelectionMoved(const QModelIndex& from, const QModelIndex& to);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;

private:
    // Expanding and collapsing shifts rows, so while the view is still
    // handling an input event (which goes on to use the press position) the
    // expansion waits until the event is done.
    template <typename Handler>
    void Handling(Handler&& handler);
    struct Expansion {
        QPersistentModelIndex from;
        QPersistentModelIndex to;
        bool expandTo = true;
    };
    void AutoExpand(const Expansion& expansion);
    void OnCollapsed(const QModelIndex& index);

    std::function<void(const std::string&)> onChanging_;
    int handlingDepth_ = 0;
    bool selectingCollapsedNode_ = false;
    std::vector<Expansion> pendingExpansions_;
};

}  // namespace platform
