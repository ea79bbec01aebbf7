// The window's keyboard order: Tab and Shift+Tab over the buttons, the search,
// the tree, the list, the card and its links, skipping what cannot take the
// focus now.
#include "windows/Unit1.h"

#include <QApplication>
#include <QLineEdit>

#include "platform/ListControl.h"
#include "platform/PictureHotspot.h"
#include "platform/TreeControl.h"
#include "platform/WebBrowserControl.h"
#include "windows/ProgramCardView.h"
#include "windows/ProgramFinder.h"

namespace {

// Whether Tab can land on the element now: a browser shrunk to nothing is as
// good as hidden.
bool Reachable(const QWidget* element)
{
    return !element->isHidden() && element->isEnabled() && !element->size().isEmpty();
}

}  // namespace

QList<QWidget*> TForm1::FocusOrder() const
{
    const_cast<TForm1*>(this)->CompleteElements();
    // The card after the list it tells of, then its links.
    QList<QWidget*> order{Image5, Image4, Finder->Button(), Image6, Finder->Field(), TreeView1, ListBox1, Card};
    for (CardLink* link : Card->Links())
        order.push_back(link);
    order += QList<QWidget*>{WebBrowser1, Image8, Image3, Image7, Image1};
    return order;
}

QWidget* TForm1::VisibleButtonAfter(QWidget* element) const
{
    // Only a button: the tree would choose a category on getting the focus,
    // and a control's drawing changes with it, which a mouse user would see.
    const QList<QWidget*> order = FocusOrder();
    const qsizetype at = order.indexOf(element);
    for (qsizetype step = 1; step <= order.size(); ++step) {
        QWidget* candidate = order[(at + step) % order.size()];
        if (candidate != element && qobject_cast<platform::PictureHotspot*>(candidate) && Reachable(candidate))
            return candidate;
    }
    return nullptr;
}

bool TForm1::focusNextPrevChild(bool next)
{
    const QList<QWidget*> order = FocusOrder();
    const QWidget* focused = QApplication::focusWidget();
    qsizetype at = -1;
    for (qsizetype i = 0; focused && i < order.size(); ++i) {
        if (order[i] == focused || order[i]->isAncestorOf(focused))
            at = i;
    }
    // Qt asks for the next element when the focused one is being hidden.
    if (at >= 0 && !Reachable(order[at])) {
        if (QWidget* button = VisibleButtonAfter(order[at])) {
            button->setFocus(Qt::OtherFocusReason);
            return true;
        }
    }
    const qsizetype count = order.size();
    const qsizetype from = at >= 0 ? at : (next ? -1 : count);
    for (qsizetype step = 1; step <= count; ++step) {
        const qsizetype i = ((from + (next ? step : -step)) % count + count) % count;
        if (Reachable(order[i])) {
            order[i]->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
            return true;
        }
    }
    return false;
}
