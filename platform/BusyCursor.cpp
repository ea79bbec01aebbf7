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

BusyPointer::BusyPointer(QObject* parent) : QObject(parent)
{
    delay_.setSingleShot(true);
    // A coarse timer may fire a few milliseconds early: never before the delay.
    delay_.setTimerType(Qt::PreciseTimer);
    delay_.setInterval(kBusyPointerAfterMs);
    connect(&delay_, &QTimer::timeout, this, [this] {
        due_ = true;
        Update();
    });
}

BusyPointer::~BusyPointer()
{
    if (shown_)
        ShowIdle();
}

void BusyPointer::Working(bool working)
{
    working_ = working;
    due_ = working && soon_;
    soon_ = false;
    if (working && !due_)
        delay_.start();
    else
        delay_.stop();
    Update();
}

void BusyPointer::AtOnce()
{
    if (!working_) {
        soon_ = true;
        return;
    }
    due_ = true;
    delay_.stop();
    Update();
}

void BusyPointer::Without(const std::function<void()>& modal)
{
    ++modal_;
    Update();
    struct Leave {
        BusyPointer& pointer;
        ~Leave()
        {
            --pointer.modal_;
            pointer.Update();
        }
    } const leave{*this};
    modal();
}

void BusyPointer::Update()
{
    const bool wanted = working_ && due_ && modal_ == 0;
    if (wanted == shown_)
        return;
    shown_ = wanted;
    if (wanted)
        ShowBusy();
    else
        ShowIdle();
}

}  // namespace platform
