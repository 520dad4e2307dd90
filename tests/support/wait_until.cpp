#include "support/wait_until.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QTimer>

namespace kestrune::test {

::testing::AssertionResult waitUntil(const std::function<bool()>& done)
{
    if (done())
        return ::testing::AssertionSuccess();
    const QDeadlineTimer deadline(kWaitDeadlineMs);
    // Wakes the loop now and then for a condition that changes without an event of its own
    // (a value set on another thread); otherwise the loop sleeps until something happens.
    QTimer tick;
    tick.start(10);
    do {
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
        // deleteLater() runs only from an event loop's exec(); a test has none of its own.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        if (done())
            return ::testing::AssertionSuccess();
    } while (!deadline.hasExpired());
    return ::testing::AssertionFailure() << "the condition did not come true within " << kWaitDeadlineMs << " ms";
}

}  // namespace kestrune::test
