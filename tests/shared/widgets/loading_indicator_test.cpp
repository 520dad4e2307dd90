// The loading indicator: still in the frame it first appears in, turning from the event loop's
// next turn on, and still again while hidden.
#include "support/screen/screen_harness.h"
#include "support/temp_data_folder.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QQuickItem>
#include <QQuickWindow>

#include <optional>

namespace kestrune {
namespace {

TEST(LoadingIndicatorQml, TurnsOnlyAfterTheFirstFrameThatHoldsItAndStopsWhileHidden)
{
    test::TempDataFolder dataFolder;
    const QString path = dataFolder.path() + "/loading.qml";
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("import QtQuick\nimport Kestrune\n"
               "Rectangle { property QtObject viewModel; color: \"white\"\n"
               "  LoadingIndicator { objectName: \"loading\"; anchors.centerIn: parent; visible: false } }\n");
    file.close();
    test::ScreenHarness screen;
    ASSERT_TRUE(screen.loadScreen(QUrl::fromLocalFile(path), nullptr, QSize(200, 200)));
    QQuickItem* indicator = screen.find(QStringLiteral("loading"));
    ASSERT_NE(indicator, nullptr);

    // Hidden, it does not turn; shown, the frame that first holds it draws it still.
    EXPECT_FALSE(indicator->property("running").toBool());
    std::optional<bool> runningInFirstFrame;
    const QMetaObject::Connection watch = QObject::connect(
        screen.window(), &QQuickWindow::frameSwapped, indicator,
        [&] {
            if (!runningInFirstFrame)
                runningInFirstFrame = indicator->property("running").toBool();
        },
        Qt::DirectConnection);
    indicator->setVisible(true);
    ASSERT_TRUE(screen.waitUntil([&] { return indicator->property("running").toBool(); }));
    QObject::disconnect(watch);
    ASSERT_TRUE(runningInFirstFrame.has_value());
    EXPECT_FALSE(*runningInFirstFrame);

    indicator->setVisible(false);
    EXPECT_FALSE(indicator->property("running").toBool());
}

}  // namespace
}  // namespace kestrune
