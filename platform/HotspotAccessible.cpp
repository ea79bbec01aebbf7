#include "platform/HotspotAccessible.h"

#include "platform/PictureHotspot.h"

namespace platform {

namespace {

QAccessibleInterface* HotspotFactory(const QString&, QObject* object)
{
    if (auto* hotspot = qobject_cast<PictureHotspot*>(object))
        return new HotspotAccessible(hotspot);
    return nullptr;
}

}  // namespace

HotspotAccessible::HotspotAccessible(PictureHotspot* hotspot) : QAccessibleWidget(hotspot, QAccessible::Button) {}

PictureHotspot* HotspotAccessible::Hotspot() const
{
    return static_cast<PictureHotspot*>(widget());
}

QAccessible::Role HotspotAccessible::role() const
{
    return Hotspot()->IsClickable() ? QAccessible::Button : QAccessible::Graphic;
}

QString HotspotAccessible::text(QAccessible::Text kind) const
{
    if (kind == QAccessible::Name) {
        const QString name = Hotspot()->accessibleName();
        return name.isEmpty() ? Hotspot()->Hint() : name;
    }
    return QAccessibleWidget::text(kind);
}

QStringList HotspotAccessible::actionNames() const
{
    if (Hotspot()->IsClickable())
        return {pressAction()};
    return {};
}

void HotspotAccessible::doAction(const QString& actionName)
{
    if (actionName == pressAction() && Hotspot()->IsClickable())
        Hotspot()->Click();
}

void InstallHotspotAccessibility()
{
    static const bool installed = [] {
        QAccessible::installFactory(HotspotFactory);
        return true;
    }();
    (void)installed;
}

}  // namespace platform
