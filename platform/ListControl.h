#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <QListWidget>

namespace platform {

// The program list: keeps its items sorted (base::ListOrderOf) whatever order they
// are added in, keeps duplicates, allows one selected item and reports each
// selection the user makes, by mouse or keyboard, but never a change the
// program makes. Item texts are Windows-1251 bytes, shown as Unicode. From
// the keyboard, with nothing selected the first arrow key selects the first
// item, and Enter on the selected item is a double click on it. A row
// selected through the accessibility bus is a selection the user made.
class ListControl : public QListWidget {
    Q_OBJECT
public:
    explicit ListControl(QWidget* parent = nullptr);

    // Replaces all items at once; nothing is selected afterwards.
    void SetItems(const std::vector<std::string>& names);
    // The same with their list order made already (base::ListOrderOf of
    // names), so that a long list is not sorted twice.
    void SetItems(const std::vector<std::string>& names, const std::vector<std::size_t>& order);

    std::vector<std::string> ItemBytes() const;
    std::optional<std::string> SelectedItemBytes() const;
    // The selected item's row; -1 with none selected.
    int SelectedRow() const;

    void SetOnClick(std::function<void()> handler) { onClick_ = std::move(handler); }
    void SetOnDblClick(std::function<void()> handler) { onDblClick_ = std::move(handler); }

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override;
    QItemSelectionModel::SelectionFlags selectionCommand(const QModelIndex& index, const QEvent* event) const override;

private:
    void FireClick();

    std::function<void()> onClick_;
    std::function<void()> onDblClick_;
    bool leftPressed_ = false;
    bool pressedOnItem_ = false;
    int rowAtPress_ = -1;
    // Above zero while the view handles a mouse or key event.
    int handlingInput_ = 0;
};

}  // namespace platform
