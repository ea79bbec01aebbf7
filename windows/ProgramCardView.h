#pragma once

#include <functional>
#include <vector>

#include <QAbstractButton>
#include <QImage>
#include <QList>
#include <QWidget>

#include "browsing/ProgramCard.h"

class QLabel;

// The card's icon: the program's picture drawn at the largest whole multiple
// of its pixels that fits its square box, every icon pixel a block of whole
// device pixels (never smoothed), in the middle of the box. An icon larger
// than the box shows its middle.
class CardIcon : public QWidget {
    Q_OBJECT
public:
    explicit CardIcon(QWidget* parent = nullptr);
    void SetIcon(const pictures::Image& icon);
    const QImage& Icon() const { return icon_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QImage icon_;
};

// A link on the card to a program of the disc: its text wrapped to the
// card's width, a button to the keyboard and to a screen reader.
class CardLink : public QAbstractButton {
    Q_OBJECT
public:
    explicit CardLink(QWidget* parent = nullptr);

    QSize sizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
};

// The chosen program's card in the right band: its icon, its name, a line
// for each fact, what the program needs (why, on hover and to a screen
// reader), the status line, and a link to each program it requires that the
// disc holds. Every text is a label, so that a screen reader reads it; the
// card is told to it as a notification whenever it changes, and the keyboard
// reaches it after the program list. The mouse goes through the card to the
// skin; only the links take it.
class ProgramCardView : public QWidget {
    Q_OBJECT
public:
    // The links lie over the card as children of `parent`, which the mouse
    // reaches (with none, of the card itself).
    explicit ProgramCardView(QWidget* parent = nullptr);

    void SetCard(const browsing::ProgramCard& card);
    // The disc's answer for the requisites of the card shown.
    void SetRequisites(const std::vector<browsing::CardRequisite>& onDisc);
    // A link chosen: the program to go to.
    void SetOnGoTo(std::function<void(const catalogue::SearchHit&)> goTo) { goTo_ = std::move(goTo); }
    // Counts every card and every hiding: an answer for an older card is dropped.
    uint64_t Generation() const { return generation_; }

    CardIcon* Icon() const { return icon_; }
    QLabel* NameLabel() const { return name_; }
    // The facts shown, in order; the labels beyond them are hidden.
    QList<QLabel*> LineLabels() const;
    // What the program needs, in one line; hidden for a file of no handheld's.
    QLabel* NeedsLabel() const { return needs_; }
    // The why of the needs, as the hint and the screen reader give it.
    const QString& NeedsWhy() const { return why_; }
    // Hidden while the file is sound.
    QLabel* StatusLabel() const { return status_; }
    // The links to the required programs the disc holds, shown or not, in order.
    const QList<CardLink*>& Links() const { return links_; }
    // Every label that shows, in order.
    QList<QLabel*> ShownLabels() const;

    void setVisible(bool visible) override;

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QLabel* AddLabel(const QFont& font, const QString& colour);
    void SetWhy(const QString& why);
    // Tells a screen reader that the card now says something else.
    void Announce();
    // Each link over its place in the column, shown while its place is.
    void PlaceLinks();

    CardIcon* icon_ = nullptr;
    QLabel* name_ = nullptr;
    QList<QLabel*> lines_;
    QLabel* needs_ = nullptr;
    QLabel* status_ = nullptr;
    QList<QWidget*> linkPlaces_;
    QList<CardLink*> links_;
    std::vector<browsing::CardRequisite> requisites_;
    browsing::ProgramCard card_;
    QString why_;
    uint64_t generation_ = 0;
    std::function<void(const catalogue::SearchHit&)> goTo_;
};

// Each icon pixel as a block of `scale` x `scale` pixels.
QImage ScaledByWholePixels(const QImage& image, int scale);
