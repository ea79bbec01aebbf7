#pragma once

#include <QAccessibleWidget>

namespace platform {

class PictureHotspot;

// How assistive technology sees a picture element: a push button named by its
// hint (or its accessible name) with a press action when it reacts to clicks,
// else a graphic.
class HotspotAccessible : public QAccessibleWidget {
public:
    explicit HotspotAccessible(PictureHotspot* hotspot);

    QAccessible::Role role() const override;
    QString text(QAccessible::Text kind) const override;
    QStringList actionNames() const override;
    void doAction(const QString& actionName) override;

private:
    PictureHotspot* Hotspot() const;
};

// Registers the factory for PictureHotspot; safe to call more than once.
void InstallHotspotAccessibility();

}  // namespace platform
