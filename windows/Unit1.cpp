#include "windows/Unit1.h"

#include <stdexcept>

#include <QApplication>
#include <QCloseEvent>
#include <QFile>
#include <QIcon>
#include <QScreen>

#include "catalogue/CategoryTree.h"
#include "platform/Application.h"
#include "platform/ListControl.h"
#include "platform/PictureHotspot.h"
#include "platform/ShellFont.h"
#include "platform/SkinForm.h"
#include "platform/TreeControl.h"
#include "platform/WebBrowserControl.h"

namespace {

QPixmap Artwork(const char* file)
{
    return QPixmap(QStringLiteral(":/assets/") + QLatin1String(file));
}

QByteArray ArtworkBytes(const char* file)
{
    QFile resource(QStringLiteral(":/assets/") + QLatin1String(file));
    if (!resource.open(QIODevice::ReadOnly))
        throw std::runtime_error(std::string("Cannot open file :/assets/") + file);
    return resource.readAll();
}

}  // namespace

TForm1::TForm1(const DiscRoot& disc, ShellOpener& shell, const std::string& webAddress, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint), logic_(*this, disc, shell, webAddress)
{
    setFixedSize(kWidth, kHeight);
    setWindowTitle(QApplication::applicationDisplayName());
    setWindowIcon(QIcon(QStringLiteral(":/assets/icon.ico")));
    setFont(platform::ShellFont());
    // The button face colour, never seen under the skin.
    QPalette colours = palette();
    colours.setColor(QPalette::Window, colours.color(QPalette::Button));
    setPalette(colours);
    setAutoFillBackground(true);

    CreateElements(disc, webAddress);

    platform::Guarded([this] { logic_.FormCreate(); });
}

TForm1::~TForm1() = default;

platform::PictureHotspot* TForm1::CreateHotspot(const QRect& place, const QString& hint,
                                                void (MainFormLogic::*handler)())
{
    auto* image = new platform::PictureHotspot(this);
    image->setGeometry(place);
    image->SetHint(hint);
    image->setCursor(Qt::PointingHandCursor);
    image->SetOnClick([this, handler] { Forward(handler); });
    return image;
}

void TForm1::CreateElements(const DiscRoot& disc, const std::string& webAddress)
{
    // Creation order is stacking order: each element lies above the ones
    // before it, and the three controls come last, above all pictures.
    fcImageForm1 = new platform::SkinForm(this);
    fcImageForm1->setGeometry(0, 0, kWidth, kHeight);
    fcImageForm1->SetPicture(Artwork("skin.bmp"));
    platform::Guarded([this] { fcImageForm1->SetRegionData(ArtworkBytes("skin.rgn")); });

    Image1 = CreateHotspot({752, 16, 33, 33}, QStringLiteral("Выход"), &MainFormLogic::Image1Click);
    Image4 = CreateHotspot({27, 248, 64, 39}, QStringLiteral("Статьи"), &MainFormLogic::Image4Click);
    Image5 = CreateHotspot({24, 160, 65, 65}, QStringLiteral("Программы"), &MainFormLogic::Image5Click);
    Image3 = CreateHotspot({712, 234, 64, 44}, QStringLiteral("Скриншот"), &MainFormLogic::Image3Click);
    Image3->SetPicture(Artwork("screenshot.bmp"));
    Image3->hide();
    Image6 = CreateHotspot({42, 526, 33, 49}, QStringLiteral("О диске"), &MainFormLogic::Image6Click);
    Image7 = CreateHotspot({624, 72, 161, 25}, QString(), &MainFormLogic::Image7Click);
    Image7->setAccessibleName(QString::fromStdString(webAddress));
    Image8 = CreateHotspot({708, 154, 70, 61}, QStringLiteral("Установить"), &MainFormLogic::Image8Click);
    Image8->SetPicture(Artwork("install.bmp"));
    Image8->hide();

    Image2 = new platform::PictureHotspot(this);
    Image2->setGeometry(115, 168, 500, 400);
    Image2->SetPicture(Artwork("title.bmp"));

    WebBrowser1 = new platform::WebBrowserControl(disc, this);
    WebBrowser1->setGeometry(0, 0, 0, 0);

    ListBox1 = new platform::ListControl(this);
    ListBox1->setGeometry(365, 145, 318, 443);
    ListBox1->setCursor(Qt::PointingHandCursor);
    ListBox1->setAccessibleName(QStringLiteral("Список программ"));
    ListBox1->SetOnClick([this] { Forward(&MainFormLogic::ListBox1Click); });
    ListBox1->SetOnDblClick([this] { Forward(&MainFormLogic::ListBox1DblClick); });
    ListBox1->hide();

    TreeView1 = new platform::TreeControl(this);
    TreeView1->setGeometry(125, 145, 240, 443);
    TreeView1->setCursor(Qt::PointingHandCursor);
    TreeView1->setAccessibleName(QStringLiteral("Категории"));
    TreeView1->AddNodes(CategoryTree());
    TreeView1->SetOnChanging([this](const std::string& nodeText) {
        platform::Guarded([this, &nodeText] { logic_.TreeView1Changing(nodeText); });
    });
    TreeView1->hide();

    setTabOrder(TreeView1, ListBox1);
    setTabOrder(ListBox1, WebBrowser1);
}

void TForm1::Forward(void (MainFormLogic::*handler)())
{
    platform::Guarded([this, handler] { (logic_.*handler)(); });
}

void TForm1::CentreOnDesktop()
{
    const QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QSize desktop = screen->virtualSize();
    move(qMax(0, (desktop.width() - width()) / 2), qMax(0, (desktop.height() - height()) / 2));
}

void TForm1::showEvent(QShowEvent* event)
{
    if (!centred_) {
        centred_ = true;
        CentreOnDesktop();
    }
    QWidget::showEvent(event);
}

void TForm1::closeEvent(QCloseEvent* event)
{
    platform::Guarded([this] { logic_.FormClose(); });
    event->accept();
}

QWidget* TForm1::Element(ViewElement element) const
{
    switch (element) {
    case ViewElement::Image2:
        return Image2;
    case ViewElement::Image3:
        return Image3;
    case ViewElement::Image8:
        return Image8;
    case ViewElement::TreeView1:
        return TreeView1;
    case ViewElement::ListBox1:
        return ListBox1;
    }
    return nullptr;
}

void TForm1::Show(ViewElement element)
{
    Element(element)->show();
}

void TForm1::Hide(ViewElement element)
{
    QWidget* widget = Element(element);
    // A hidden control hands the keyboard focus to the window itself, not to
    // the next control (which would select the tree's first node).
    QWidget* focused = QApplication::focusWidget();
    if (focused && (focused == widget || widget->isAncestorOf(focused)))
        setFocus(Qt::OtherFocusReason);
    widget->hide();
}

bool TForm1::IsVisible(ViewElement element) const
{
    // The element's own flag, whether or not the window is on screen yet.
    return !Element(element)->isHidden();
}

void TForm1::SetBrowserLeft(int left)
{
    WebBrowser1->SetLeft(left);
}

void TForm1::SetBrowserTop(int top)
{
    WebBrowser1->SetTop(top);
}

void TForm1::SetBrowserWidth(int width)
{
    WebBrowser1->SetWidth(width);
}

void TForm1::SetBrowserHeight(int height)
{
    WebBrowser1->SetHeight(height);
}

void TForm1::Navigate(const std::string& address)
{
    WebBrowser1->Navigate(address);
}

void TForm1::SetListItems(const std::vector<std::string>& names)
{
    ListBox1->SetItems(names);
}

std::optional<std::string> TForm1::SelectedListItem() const
{
    return ListBox1->SelectedItemBytes();
}

std::optional<std::string> TForm1::SelectedNodeText() const
{
    return TreeView1->SelectedNodeBytes();
}

int TForm1::FormLeft() const
{
    return x();
}

int TForm1::FormTop() const
{
    return y();
}

void TForm1::CloseForm()
{
    close();
}
