#include "windows/ProgramCardView.h"

#include <QLabel>
#include <QPaintEvent>
#include <QPainter>
#include <QVBoxLayout>

#include "browsing/Layout.h"
#include "platform/ShellFont.h"
#include "painting/ToQImage.h"

namespace {

// The dark grey of the list's text, and a red that reads on the band's grey.
const QString kTextColour = QStringLiteral("#333333");
const QString kStatusColour = QStringLiteral("#b0201a");

}  // namespace

QImage ScaledByWholePixels(const QImage& image, int scale)
{
    if (scale <= 1 || image.isNull())
        return image;
    const QImage source = image.convertToFormat(QImage::Format_ARGB32);
    QImage scaled(source.width() * scale, source.height() * scale, QImage::Format_ARGB32);
    for (int y = 0; y < scaled.height(); ++y) {
        const auto* from = reinterpret_cast<const QRgb*>(source.constScanLine(y / scale));
        auto* to = reinterpret_cast<QRgb*>(scaled.scanLine(y));
        for (int x = 0; x < scaled.width(); ++x)
            to[x] = from[x / scale];
    }
    return scaled;
}

CardIcon::CardIcon(QWidget* parent) : QWidget(parent)
{
    setFixedSize(browsing::layout::kCardIconSide, browsing::layout::kCardIconSide);
}

void CardIcon::SetIcon(const pictures::Image& icon)
{
    icon_ = icon.width > 0 && icon.height > 0 ? painting::ToQImage(icon) : QImage();
    update();
}

void CardIcon::paintEvent(QPaintEvent*)
{
    if (icon_.isNull())
        return;
    QPainter painter(this);
    // The device's density, not the screen's: a grab into an image of
    // another density gets its own whole multiple.
    const qreal ratio = painter.device()->devicePixelRatioF();
    const int box = qRound(browsing::layout::kCardIconSide * ratio);
    const int scale = browsing::CardIconScale(icon_.width(), icon_.height(), browsing::layout::kCardIconSide, ratio);
    QImage drawn = ScaledByWholePixels(icon_, scale);
    drawn.setDevicePixelRatio(ratio);
    // Centred on whole device pixels, so that no block is split.
    const QPointF at((box - drawn.width()) / 2 / ratio, (box - drawn.height()) / 2 / ratio);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    painter.drawImage(at, drawn);
}

ProgramCardView::ProgramCardView(QWidget* parent) : QWidget(parent)
{
    setAccessibleName(QStringLiteral("Карточка программы"));
    // Only shown: the skin beneath still drags the window.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);

    icon_ = new CardIcon(this);
    column->addWidget(icon_, 0, Qt::AlignHCenter);
    column->addSpacing(4);

    QFont nameFont = platform::ShellFont();
    nameFont.setBold(true);
    name_ = AddLabel(nameFont, kTextColour);
    column->addWidget(name_);
    column->addSpacing(4);

    QFont lineFont = platform::ShellFont();
    lineFont.setPixelSize(10);
    // Version, languages, size, platform: the most an installer gives.
    for (int i = 0; i < 4; ++i) {
        lines_.push_back(AddLabel(lineFont, kTextColour));
        column->addWidget(lines_.back());
    }
    column->addSpacing(4);
    status_ = AddLabel(lineFont, kStatusColour);
    column->addWidget(status_);
    column->addStretch(1);
}

QLabel* ProgramCardView::AddLabel(const QFont& font, const QString& colour)
{
    auto* label = new QLabel(this);
    label->setFont(font);
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    label->setTextFormat(Qt::PlainText);
    label->setStyleSheet(QStringLiteral("QLabel { color: %1; background: transparent; }").arg(colour));
    label->hide();
    return label;
}

void ProgramCardView::SetCard(const browsing::ProgramCard& card)
{
    // The box stays without an icon, so that the texts keep their place.
    icon_->SetIcon(card.icon);
    const auto put = [](QLabel* label, const std::string& text) {
        label->setText(QString::fromStdString(text));
        label->setVisible(!text.empty());
    };
    put(name_, card.name);
    for (qsizetype i = 0; i < lines_.size(); ++i)
        put(lines_[i],
            static_cast<std::size_t>(i) < card.lines.size() ? card.lines[static_cast<std::size_t>(i)] : std::string());
    put(status_, card.status);
}

QList<QLabel*> ProgramCardView::LineLabels() const
{
    QList<QLabel*> shown;
    for (QLabel* label : lines_)
        if (!label->isHidden())
            shown.push_back(label);
    return shown;
}
