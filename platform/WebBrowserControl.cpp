#include "platform/WebBrowserControl.h"

#include <QWebEngineSettings>
#include <QWebEngineView>

#include "catalogue/DiscRoot.h"

namespace platform {

namespace {
// Pages on the disc that declare no character set are Russian Windows text.
const QString kDefaultTextEncoding = QStringLiteral("windows-1251");
}

WebBrowserControl::WebBrowserControl(const DiscRoot& disc, QWidget* parent) : QWidget(parent), disc_(disc)
{
    setFocusPolicy(Qt::StrongFocus);
}

void WebBrowserControl::SetLeft(int left)
{
    move(left, y());
    CreateViewWhenSized();
}

void WebBrowserControl::SetTop(int top)
{
    move(x(), top);
    CreateViewWhenSized();
}

void WebBrowserControl::SetWidth(int width)
{
    resize(width, height());
    CreateViewWhenSized();
}

void WebBrowserControl::SetHeight(int height)
{
    resize(width(), height);
    CreateViewWhenSized();
}

QUrl WebBrowserControl::AddressToUrl(const DiscRoot& disc, const std::string& address)
{
    const bool discPath = !address.empty() && (address.front() == '\\' || address.front() == '/');
    if (!discPath && address.find("://") != std::string::npos)
        return QUrl(QString::fromStdString(address));
    return QUrl::fromLocalFile(QString::fromStdString(disc.HostPath(address).string()));
}

void WebBrowserControl::Navigate(const std::string& address)
{
    address_ = AddressToUrl(disc_, address);
    if (view_)
        view_->load(address_);
}

void WebBrowserControl::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    CreateViewWhenSized();
    if (view_)
        view_->setGeometry(rect());
}

void WebBrowserControl::CreateViewWhenSized()
{
    if (view_ || width() <= 0 || height() <= 0)
        return;
    view_ = new QWebEngineView(this);
    view_->settings()->setDefaultTextEncoding(kDefaultTextEncoding);
    view_->setGeometry(rect());
    setFocusProxy(view_);
    if (!address_.isEmpty())
        view_->load(address_);
    view_->show();
}

}  // namespace platform
