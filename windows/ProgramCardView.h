#pragma once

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

// The chosen program's card in the right band: its icon, its name, a line
// for each fact and the status line. Every text is a label, so that a screen
// reader reads it. The mouse goes through it to the skin.
class ProgramCardView : public QWidget {
    Q_OBJECT
public:
    explicit ProgramCardView(QWidget* parent = nullptr);

    void SetCard(const browsing::ProgramCard& card);

    CardIcon* Icon() const { return icon_; }
    QLabel* NameLabel() const { return name_; }
    // The facts shown, in order; the labels beyond them are hidden.
    QList<QLabel*> LineLabels() const;
    // Hidden while the file is sound.
    QLabel* StatusLabel() const { return status_; }

private:
    QLabel* AddLabel(const QFont& font, const QString& colour);

    CardIcon* icon_ = nullptr;
    QLabel* name_ = nullptr;
    QList<QLabel*> lines_;
    QLabel* status_ = nullptr;
};

// Each icon pixel as a block of `scale` x `scale` pixels.
QImage ScaledByWholePixels(const QImage& image, int scale);
