// Test entry: pins a time zone with daylight saving before anything reads the time, then makes the
// Qt application object that event loops, timers and sockets need.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QStandardPaths>

#include <cstdlib>
#include <ctime>
#include <memory>

// A test binary of screens links tests/support/screen, which defines this to make a GUI
// application object; every other binary gets a QCoreApplication.
__attribute__((weak)) std::unique_ptr<QCoreApplication> makeGuiTestApplication(int& argc, char** argv);

int main(int argc, char** argv)
{
    setenv("TZ", "Europe/Berlin", 1);
    tzset();
    // Keeps Qt's standard locations away from the real user's folders.
    QStandardPaths::setTestModeEnabled(true);
    std::unique_ptr<QCoreApplication> app =
        makeGuiTestApplication ? makeGuiTestApplication(argc, argv) : std::make_unique<QCoreApplication>(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
