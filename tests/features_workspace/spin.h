#pragma once
// Runs the event loop until a condition holds, for values that arrive through streams and
// providers. A generous guard turns a value that never comes into a failure instead of a hang;
// nothing here measures time.

#include <QEventLoop>
#include <QTimer>
#include <gtest/gtest.h>

#include <functional>

namespace kestrune::test {

inline ::testing::AssertionResult spinUntil(const std::function<bool()>& done)
{
    bool timedOut = false;
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, [&] { timedOut = true; });
    guard.start(20000);
    while (!done() && !timedOut)
        QEventLoop().processEvents(QEventLoop::WaitForMoreEvents | QEventLoop::AllEvents);
    if (done())
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "the condition did not come true";
}

}  // namespace kestrune::test
