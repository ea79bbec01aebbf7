#include "windows/ProgramCardView.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QPaintEvent>
#include <QPainter>
#include <QToolTip>
#include <QVBoxLayout>

#include "browsing/Layout.h"
#include "platform/ShellFont.h"
#include "painting/ToQImage.h"

namespace {

// The dark grey of the list's text, and a red that reads on the band's grey.
const QString kTextColour = QStringLiteral("#333333");
const QString kStatusColour = QStringLiteral("#b0201a");
// A link's blue, darker than the usual one to read on the grey.
const QColor kLinkColour(0x1a, 0x4f, 0xb0);
// The links a card offers; a program requiring more tells the rest in its why.
constexpr int kMaxLinks = 3;

QFont LineFont()
{
    QFont font = platform::ShellFont();
    font.setPixelSize(10);
    return font;
}

// To a screen reader the card is a notification: one that shows anew is read
// out whole, as a live region's change would be.
QAccessibleInterface* CardAccessible(const QString& className, QObject* object)
{
    if (className == QLatin1String("ProgramCardView") && object && object->isWidgetType())
        return new QAccessibleWidget(static_cast<QWidget*>(object), QAccessible::Notification);
    return nullptr;
}

void DrawFocusFrame(QPainter& painter, const QRect& rect)
{
    painter.setPen(QPen(QColor(kTextColour), 1, Qt::DotLine));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(rect.adjusted(0, 0, -1, -1));
}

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

CardLink::CardLink(QWidget* parent) : QAbstractButton(parent)
{
    QFont font = LineFont();
    font.setUnderline(true);
    setFont(font);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

int CardLink::heightForWidth(int width) const
{
    const QRect text = fontMetrics().boundingRect(QRect(0, 0, qMax(1, width - 2), 1 << 16),
                                                  Qt::TextWordWrap | Qt::AlignHCenter, this->text());
    return text.height() + 2;
}

QSize CardLink::sizeHint() const
{
    const int width = browsing::layout::kProgramCard.width;
    return {width, heightForWidth(width)};
}

void CardLink::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setPen(isDown() ? kLinkColour.darker(140) : kLinkColour);
    painter.drawText(rect().adjusted(1, 1, -1, -1), Qt::TextWordWrap | Qt::AlignHCenter | Qt::AlignTop, text());
    if (hasFocus())
        DrawFocusFrame(painter, rect());
}

void CardLink::keyPressEvent(QKeyEvent* event)
{
    // Enter follows a link, as in a page.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        click();
        return;
    }
    QAbstractButton::keyPressEvent(event);
}

ProgramCardView::ProgramCardView(QWidget* parent) : QWidget(parent)
{
    static const bool factory = [] {
        QAccessible::installFactory(CardAccessible);
        return true;
    }();
    (void)factory;
    setAccessibleName(QStringLiteral("Карточка программы"));
    // Only shown: the skin beneath still drags the window.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    // The keyboard reaches it, for a screen reader to read it again.
    setFocusPolicy(Qt::TabFocus);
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

    const QFont lineFont = LineFont();
    // Version, languages, size, platform: the most an installer gives.
    for (int i = 0; i < 4; ++i) {
        lines_.push_back(AddLabel(lineFont, kTextColour));
        column->addWidget(lines_.back());
    }
    column->addSpacing(4);
    needs_ = AddLabel(lineFont, kTextColour);
    column->addWidget(needs_);
    status_ = AddLabel(lineFont, kStatusColour);
    column->addWidget(status_);

    // A card lets the mouse through, and every child with it: the links lie
    // over their places in the column as children of the window.
    QWidget* linkParent = parent ? parent : this;
    for (int i = 0; i < kMaxLinks; ++i) {
        auto* place = new QWidget(this);
        place->setAttribute(Qt::WA_TransparentForMouseEvents);
        place->hide();
        place->installEventFilter(this);
        column->addWidget(place);
        linkPlaces_.push_back(place);
        auto* link = new CardLink(linkParent);
        link->hide();
        connect(link, &QAbstractButton::clicked, this, [this, i] {
            const auto at = static_cast<std::size_t>(i);
            if (at >= requisites_.size() || !requisites_[at].program || !goTo_)
                return;
            // A copy: going there replaces the card.
            const catalogue::SearchHit program = *requisites_[at].program;
            goTo_(program);
        });
        links_.push_back(link);
    }
    column->addStretch(1);
    // The why shows on hover over the needs line, which the mouse passes
    // through: the window beneath is asked for the hint.
    if (parent)
        parent->installEventFilter(this);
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
    ++generation_;
    card_ = card;
    requisites_.clear();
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
    put(needs_, card.needs);
    put(status_, card.status);
    for (QWidget* place : linkPlaces_)
        place->hide();
    SetWhy(QString::fromStdString(card.needsWhy));
    Announce();
}

void ProgramCardView::SetRequisites(const std::vector<browsing::CardRequisite>& onDisc)
{
    requisites_ = onDisc;
    for (qsizetype i = 0; i < links_.size(); ++i) {
        const auto at = static_cast<std::size_t>(i);
        const bool held = at < onDisc.size() && onDisc[at].program;
        CardLink* link = links_[i];
        if (held) {
            link->setText(QString::fromStdString(onDisc[at].link));
            link->setAccessibleName(QString::fromStdString(onDisc[at].goTo));
            link->setAccessibleDescription(QString::fromStdString(onDisc[at].text));
            link->setToolTip(QString::fromStdString(onDisc[at].text));
        }
        linkPlaces_[i]->setVisible(held);
    }
    SetWhy(QString::fromStdString(browsing::NeedsWhyOnDisc(card_, onDisc)));
    Announce();
    PlaceLinks();
}

void ProgramCardView::SetWhy(const QString& why)
{
    why_ = why;
    needs_->setAccessibleDescription(why);
    needs_->setToolTip(why);
}

void ProgramCardView::Announce()
{
    setAccessibleDescription(QString::fromStdString(browsing::CardSummary(card_, why_.toStdString())));
    QAccessibleEvent changed(this, QAccessible::DescriptionChanged);
    QAccessible::updateAccessibility(&changed);
    // A card that shows already is told again; one that comes is told by its showing.
    if (isVisible()) {
        QAccessibleEvent shown(this, QAccessible::ObjectShow);
        QAccessible::updateAccessibility(&shown);
    }
}

void ProgramCardView::setVisible(bool visible)
{
    if (!visible)
        ++generation_;
    QWidget::setVisible(visible);
    PlaceLinks();
}

void ProgramCardView::PlaceLinks()
{
    for (qsizetype i = 0; i < links_.size(); ++i) {
        CardLink* link = links_[i];
        QWidget* place = linkPlaces_[i];
        const bool shown = !isHidden() && !place->isHidden();
        if (shown) {
            const int height = link->heightForWidth(place->width() > 0 ? place->width() : width());
            if (place->height() != height)
                place->setFixedHeight(height);
            QWidget* over = link->parentWidget();
            link->setGeometry(QRect(place->mapTo(over, QPoint(0, 0)), place->size()));
            link->raise();
        }
        // The keyboard leaves a link that goes for the card.
        if (!shown && link->hasFocus())
            setFocus(Qt::OtherFocusReason);
        link->setVisible(shown);
    }
}

bool ProgramCardView::event(QEvent* event)
{
    switch (event->type()) {
    case QEvent::Move:
    case QEvent::Resize:
    case QEvent::LayoutRequest: {
        const bool handled = QWidget::event(event);
        PlaceLinks();
        return handled;
    }
    case QEvent::FocusIn:
    case QEvent::FocusOut: update(); break;
    default: break;
    }
    return QWidget::event(event);
}

bool ProgramCardView::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::Move:
    case QEvent::Resize:
        if (linkPlaces_.contains(watched))
            PlaceLinks();
        break;
    case QEvent::ToolTip:
        if (watched == parentWidget() && isVisible() && needs_->isVisible() && !why_.isEmpty()) {
            const auto* help = static_cast<QHelpEvent*>(event);
            const QRect area(needs_->mapTo(parentWidget(), QPoint(0, 0)), needs_->size());
            if (area.contains(help->pos())) {
                QToolTip::showText(help->globalPos(), why_, parentWidget(), area);
                return true;
            }
        }
        break;
    default: break;
    }
    return QWidget::eventFilter(watched, event);
}

void ProgramCardView::paintEvent(QPaintEvent*)
{
    if (!hasFocus())
        return;
    QPainter painter(this);
    DrawFocusFrame(painter, rect());
}

QList<QLabel*> ProgramCardView::LineLabels() const
{
    QList<QLabel*> shown;
    for (QLabel* label : lines_)
        if (!label->isHidden())
            shown.push_back(label);
    return shown;
}

QList<QLabel*> ProgramCardView::ShownLabels() const
{
    QList<QLabel*> shown;
    if (!name_->isHidden())
        shown.push_back(name_);
    shown += LineLabels();
    for (QLabel* label : {needs_, status_})
        if (!label->isHidden())
            shown.push_back(label);
    return shown;
}
