// The host opens its window with its initial frame and the process ends with 0 when the window
// is closed, or when it is asked to end by SIGTERM or SIGINT.
#include "host.h"
#include "support/screen/screen_harness.h"
#include "support/temp_documents.h"

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QQuickWindow>
#include <QTest>
#include <QTimer>

#include <csignal>

using namespace kestrune;

namespace {

TEST(Host, ShowsItsWindowAndTheLoopEndsWithZeroWhenTheWindowIsClosed)
{
    test::TempDocuments documents;
    QGuiApplication::setQuitOnLastWindowClosed(true);
    host::Preparation preparation;
    auto runtime = host::openMainWindow(preparation);
    ASSERT_NE(runtime, nullptr);
    QQuickWindow* window = runtime->window();
    ASSERT_NE(window, nullptr);
    test::ScreenHarness ui;
    ui.attach(window);
    EXPECT_TRUE(window->isVisible());
    EXPECT_TRUE(ui.waitUntil([&] { return ui.isShown("onboarding.connect"); }));
    EXPECT_EQ(window->size(), QSize(1280, 800));
    EXPECT_EQ(window->title(), "Kestrune");

    QTimer::singleShot(0, window, [window] { window->close(); });
    EXPECT_EQ(QGuiApplication::exec(), 0);
    EXPECT_FALSE(window->isVisible());
}

TEST(Host, TerminationSignalsEndTheLoopAsClosingTheWindowDoes)
{
    test::TempDocuments documents;
    host::Preparation preparation;
    auto runtime = host::openMainWindow(preparation);
    ASSERT_NE(runtime, nullptr);
    const host::QuitOnSignals quitOnSignals;
    for (const int signal : {SIGTERM, SIGINT}) {
        SCOPED_TRACE(signal);
        QTimer::singleShot(0, [signal] { std::raise(signal); });
        EXPECT_EQ(QGuiApplication::exec(), 0);
    }
}

}  // namespace
