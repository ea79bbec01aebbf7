#include "windows/Unit2.h"

#include <memory>
#include <utility>

#include <QPalette>
#include <QString>

#include "browsing/Layout.h"
#include "base/Cp1251.h"
#include "pictures/Picture.h"
#include "windows/ScreenshotImage.h"

TForm2::TForm2(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
      Image1(new ScreenshotImage(this))
{
    QPalette colours = palette();
    colours.setColor(QPalette::Window, colours.color(QPalette::Button));
    setPalette(colours);
    setAutoFillBackground(true);

    QFont formFont(QStringLiteral("MS Sans Serif"));
    formFont.setPixelSize(11);
    setFont(formFont);

    // A single fixed border: the user never resizes it, the picture does.
    const int size = browsing::layout::kScreenshotWindowStartSize;
    setFixedSize(size, size);
    move(browsing::layout::kScreenshotWindowStart.left, browsing::layout::kScreenshotWindowStart.top);
    Image1->setGeometry(0, 0, size, size);
}

void TForm2::SetCaption(const std::string& name)
{
    setWindowTitle(QString::fromStdString(base::Cp1251ToUtf8(name)));
}

void TForm2::ShowPicture(std::unique_ptr<pictures::Picture> picture)
{
    const bool resize = !picture->Empty();
    const QSize size(picture->Width(), picture->Height());
    Image1->SetPicture(std::move(picture));
    if (resize)
        Image1->resize(size);
}

int TForm2::ImageWidth() const
{
    return Image1->width();
}

int TForm2::ImageHeight() const
{
    return Image1->height();
}

void TForm2::SetClientHeight(int height)
{
    setFixedSize(width(), height);
}

void TForm2::SetClientWidth(int width)
{
    setFixedSize(width, height());
}

void TForm2::SetLeft(int left)
{
    // Left and top are the frame's corner, as for move().
    move(left, pos().y());
}

void TForm2::SetTop(int top)
{
    move(pos().x(), top);
}

void TForm2::ShowModal()
{
    // Closing the window (close box, system menu, Alt+F4) only hides it.
    exec();
}
