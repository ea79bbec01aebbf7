#pragma once

#include <QAccessibleWidget>

namespace platform {

// What assistive technology asks of a picture element (PictureHotspot).
class AccessibleHotspot {
public:
    virtual bool IsClickable() const = 0;
    virtual const QString& Hint() const = 0;
    virtual void Click() = 0;

protected:
    ~AccessibleHotspot() = default;
};

// How assistive technology sees a picture element: a push button named by its
// hint (or its accessible name) with a press action when it reacts to clicks,
// else a graphic.
class HotspotAccessible : public QAccessibleWidget {
public:
    HotspotAccessible(QWidget* widget, AccessibleHotspot* hotspot);

    QAccessible::Role role() const override;
    QString text(QAccessible::Text kind) const override;
    QStringList actionNames() const override;
    void doAction(const QString& actionName) override;

private:
    AccessibleHotspot* hotspot_;
};

// Registers the factory for the widgets of a class (its Qt class name) that
// is an AccessibleHotspot; safe to call more than once.
void InstallHotspotAccessibility(const char* className);

}  // namespace platform
