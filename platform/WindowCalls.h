#pragma once

#include <functional>

#include <QObject>

#include "browsing/Actions.h"

namespace platform {

// The window's thread as the actions' thread reaches it: each call queued
// to this object's thread, run there in the order posted through
// RunShowingErrors. Calls still queued go with the object.
class WindowCalls : public QObject, public browsing::WindowThread {
    Q_OBJECT
public:
    explicit WindowCalls(QObject* parent = nullptr) : QObject(parent) {}

    void Post(std::function<void()> call) override;
};

}  // namespace platform
