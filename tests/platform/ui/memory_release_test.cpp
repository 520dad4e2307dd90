// A release collects what JavaScript no longer reaches, and a request runs it once on the next
// turn of the event loop, after the deletions asked for until then (a page stack deletes the pages
// it removed just after it says that its transition ended).
#include "platform/ui/memory_release.h"

#include "support/wait_until.h"

#include <QJSValue>
#include <QPointer>
#include <QQmlEngine>
#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace kestrune;

TEST(MemoryRelease, ObjectsOnlyJavaScriptHeldAreCollected)
{
    QQmlEngine engine;
    ui::MemoryRelease memory(engine);
    QPointer<QObject> held = new QObject;
    {
        QJSValue wrapper = engine.newQObject(held.data());  // JavaScript owns it now
        ASSERT_TRUE(wrapper.isQObject());
    }
    memory.release();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(held.isNull());
}

TEST(MemoryRelease, RequestsBeforeTheNextTurnAreOneReleaseAfterThePendingDeletions)
{
    QQmlEngine engine;
    ui::MemoryRelease memory(engine);
    QPointer<QObject> page = new QObject;
    bool pageGoneFirst = false;
    QObject::connect(&memory, &ui::MemoryRelease::released, [&] { pageGoneFirst = page.isNull(); });
    QSignalSpy released(&memory, &ui::MemoryRelease::released);
    memory.request();
    memory.request();
    page->deleteLater();
    EXPECT_EQ(released.count(), 0);
    ASSERT_TRUE(test::waitUntil([&] { return released.count() > 0; }));
    QCoreApplication::processEvents();
    EXPECT_EQ(released.count(), 1);
    EXPECT_TRUE(pageGoneFirst);
}
