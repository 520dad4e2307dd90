#include "platform/ui/memory_release.h"

#include <QCoreApplication>
#include <QQmlEngine>

#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace kestrune::ui {

MemoryRelease::MemoryRelease(QQmlEngine& engine) : engine_(&engine) {}

void MemoryRelease::request()
{
    if (pending_)
        return;
    pending_ = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            pending_ = false;
            // A page stack asks to delete the pages it removed just after it has said that its
            // transition ended: they go first, so that what they held is released too.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            release();
        },
        Qt::QueuedConnection);
}

void MemoryRelease::release()
{
    if (!engine_)
        return;
    // The collection first: the wrappers it frees are what still holds the components.
    engine_->collectGarbage();
    engine_->trimComponentCache();
#ifdef __GLIBC__
    malloc_trim(0);
#endif
    emit released();
}

}  // namespace kestrune::ui
