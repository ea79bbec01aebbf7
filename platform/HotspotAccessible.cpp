#include "platform/HotspotAccessible.h"

#include <QSet>
#include <QWidget>

namespace platform {

namespace {

// The classes whose widgets are AccessibleHotspots, by name.
QSet<QString>& HotspotClasses()
{
    static QSet<QString> classes;
    return classes;
}

// Qt asks for every object, also for one still being made or already
// being destroyed; its class name, which Qt reads itself, is asked first, so
// that only a whole element of a registered class is cast.
QAccessibleInterface* HotspotFactory(const QString& className, QObject* object)
{
    if (!HotspotClasses().contains(className))
        return nullptr;
    auto* widget = static_cast<QWidget*>(QWidget::staticMetaObject.cast(object));
    if (auto* hotspot = dynamic_cast<AccessibleHotspot*>(widget); widget && hotspot)
        return new HotspotAccessible(widget, hotspot);
    return nullptr;
}

}  // namespace

HotspotAccessible::HotspotAccessible(QWidget* widget, AccessibleHotspot* hotspot)
    : QAccessibleWidget(widget, QAccessible::Button), hotspot_(hotspot)
{
}

QAccessible::Role HotspotAccessible::role() const
{
    return hotspot_->IsClickable() ? QAccessible::Button : QAccessible::Graphic;
}

QString HotspotAccessible::text(QAccessible::Text kind) const
{
    if (kind == QAccessible::Name) {
        const QString name = widget()->accessibleName();
        return name.isEmpty() ? hotspot_->Hint() : name;
    }
    return QAccessibleWidget::text(kind);
}

QStringList HotspotAccessible::actionNames() const
{
    if (hotspot_->IsClickable())
        return {pressAction()};
    return {};
}

void HotspotAccessible::doAction(const QString& actionName)
{
    if (actionName != pressAction() || !hotspot_->IsClickable())
        return;
    // The press is answered first and the click runs after: a click that
    // opens a modal window (Screenshot) would keep the screen reader's call
    // waiting for as long as the window stays open. The call is dropped if
    // the widget goes first.
    QMetaObject::invokeMethod(
        widget(),
        [hotspot = hotspot_] {
            if (hotspot->IsClickable())
                hotspot->Click();
        },
        Qt::QueuedConnection);
}

void InstallHotspotAccessibility(const char* className)
{
    HotspotClasses().insert(QString::fromLatin1(className));
    static const bool installed = [] {
        QAccessible::installFactory(HotspotFactory);
        return true;
    }();
    (void)installed;
}

}  // namespace platform
