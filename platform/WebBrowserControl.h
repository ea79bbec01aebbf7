#pragma once

#include <QUrl>
#include <QWidget>

namespace platform {

// The embedded browser. The web engine is heavy (hundreds of megabytes with
// its helper processes), so this starts as an empty placeholder and loads the
// engine's module and creates its view only when it first gets a non-zero
// size; a navigation made before then is remembered and loaded at that
// moment. Navigation never fails at once: load errors show in the page. A
// module that cannot be loaded is an error of the placement that needed it.
class WebBrowserControl : public QWidget {
    Q_OBJECT
public:
    explicit WebBrowserControl(QWidget* parent = nullptr);

    // Each setter moves or sizes the control right away.
    void SetLeft(int left);
    void SetTop(int top);
    void SetWidth(int width);
    void SetHeight(int height);

    void Navigate(const QUrl& url);

    // The URL last navigated to; empty before any navigation.
    const QUrl& Address() const { return address_; }
    // The engine's view (a QWebEngineView); nullptr until the control has
    // first had a non-zero size.
    QWidget* View() const { return view_; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void CreateViewWhenSized();

    QUrl address_;
    QWidget* view_ = nullptr;
};

}  // namespace platform
