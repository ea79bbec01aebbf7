#pragma once

#include <QLabel>

namespace platform {

// The small yellow window that shows a control's hint near the mouse. It never
// takes the focus or the mouse.
class HintPopup : public QLabel {
    Q_OBJECT
public:
    HintPopup();

    // Shows the text with its top-left corner near the global point, kept on
    // the screen.
    void ShowAt(const QString& text, const QPoint& globalPos);
    // Shows the text just under a global area (a control the keyboard is
    // on), kept on the screen.
    void ShowUnder(const QString& text, const QRect& globalArea);

private:
    void ShowOnScreen(const QString& text, QPoint place, const QPoint& screenPoint);
};

}  // namespace platform
