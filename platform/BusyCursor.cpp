#include "platform/BusyCursor.h"

#include <QCoreApplication>
#include <QCursor>
#include <QGuiApplication>

namespace platform {

void ShowBusy()
{
    QGuiApplication::setOverrideCursor(Qt::BusyCursor);
}

void ShowIdle()
{
    QGuiApplication::restoreOverrideCursor();
}

BusyCursor::BusyCursor()
{
    ShowBusy();
    // The pointer changes when the display is next spoken to.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

BusyCursor::~BusyCursor()
{
    ShowIdle();
}

}  // namespace platform
