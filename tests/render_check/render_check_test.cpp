// Every scripted state of the screenshot tool, light and dark, drawn by Qt Quick's software
// renderer (the host's choice on a machine without a GPU) and by OpenGL (Mesa's llvmpipe here)
// must show the same window. A control that the software renderer cannot draw leaves a surface, a
// border or a handle out, which the eroded difference keeps; antialiasing and glyph edges vanish.
// On a failure both pictures and the eroded mask are kept under the build folder's
// tests/render_check/renders/failures/.
#include "image_difference.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QImage>
#include <QProcess>
#include <QProcessEnvironment>
#include <QSet>
#include <QStringList>

#include <iostream>

namespace {

using kestrune::test::differenceMask;
using kestrune::test::erode;
using kestrune::test::setPixels;

// A pixel differs when a colour channel is off by more than this fraction of its full scale.
constexpr double kChannelThreshold = 0.08;
constexpr double kErosionRadius = 2.5;
// At most this many differing pixels may be left after the erosion.
constexpr qsizetype kAllowedPixels = 400;

// Pictures that the software renderer is known to draw wrongly. Each is reported as an expected
// failure; one that matches OpenGL fails the test, so that it is taken off this list. Keep it empty:
// a control the software renderer cannot draw is replaced by one of our own.
const QSet<QString> kExpectedToDifferOnSoftware = {};

TEST(ImageDifference, ThinEdgesVanishAndSurfacesStay)
{
    struct Case {
        const char* what;
        QRect drawn;
        int shade;  // the drawn area's grey against black
        qsizetype left;
    };
    const Case cases[] = {
        {"a one pixel line", QRect(10, 10, 60, 1), 255, 0},
        {"a band four pixels wide", QRect(10, 10, 60, 4), 255, 0},
        {"a band five pixels wide keeps its middle row", QRect(10, 10, 60, 5), 255, 56},
        {"a square of 20 keeps 16 by 16", QRect(20, 20, 20, 20), 255, 256},
        {"outside the picture counts as unset", QRect(0, 0, 20, 20), 255, 256},
        {"a difference of 20 in 255 is under 8 %", QRect(20, 20, 20, 20), 20, 0},
        {"a difference of 21 in 255 is over 8 %", QRect(20, 20, 20, 20), 21, 256},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QImage black(80, 80, QImage::Format_RGB32);
        black.fill(Qt::black);
        QImage drawn = black;
        for (int y = c.drawn.top(); y <= c.drawn.bottom(); ++y)
            for (int x = c.drawn.left(); x <= c.drawn.right(); ++x)
                drawn.setPixel(x, y, qRgb(c.shade, c.shade, c.shade));
        EXPECT_EQ(setPixels(erode(differenceMask(black, drawn, kChannelThreshold), kErosionRadius)), c.left);
    }
}

const QString outDir = QStringLiteral(RENDER_CHECK_DIR);

// Processes of the screenshot tool render every state, light and dark, into outDir/<renderer>/:
// for each renderer, kProcessesPerRenderer processes take a share of the states each. Most of a
// state's time is spent waiting for its window to come to rest, so they run side by side.
constexpr int kProcessesPerRenderer = 2;

class RenderCheck : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        QDir(outDir).removeRecursively();
        const QStringList states = stateNames();
        if (states.isEmpty())
            return;  // the comparison reports it
        QProcessEnvironment environment = toolEnvironment();
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        for (const QString& renderer : {QStringLiteral("software"), QStringLiteral("opengl")}) {
            for (int share = 0; share < kProcessesPerRenderer; ++share) {
                QStringList arguments{QStringLiteral("--renderer=") + renderer, QStringLiteral("--all"),
                                      QDir(outDir).filePath(renderer)};
                for (qsizetype i = share; i < states.size(); i += kProcessesPerRenderer)
                    arguments.append(states[i]);
                auto* process = new QProcess;
                process->setProcessEnvironment(environment);
                process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
                process->start(QStringLiteral(SCREENSHOT_TOOL), arguments);
                processes_.append(process);
            }
        }
        for (QProcess* process : processes_)
            process->waitForFinished(20 * 60 * 1000);
    }
    static void TearDownTestSuite()
    {
        qDeleteAll(processes_);
        processes_.clear();
    }

    // The pictures are checked here, not the tool's leaks: fontconfig's caches and the code
    // llvmpipe generates hold allocations for the process's life, the latter in no module a
    // suppression could name. (A leak report would also end the tool before its list is out.)
    static QProcessEnvironment toolEnvironment()
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("ASAN_OPTIONS"),
                           environment.value(QStringLiteral("ASAN_OPTIONS")) + QStringLiteral(":detect_leaks=0"));
        return environment;
    }

    static QStringList stateNames()
    {
        QProcess list;
        list.setProcessEnvironment(toolEnvironment());
        list.start(QStringLiteral(SCREENSHOT_TOOL), {QStringLiteral("--list")});
        list.waitForFinished();
        return QString::fromUtf8(list.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }

    static inline QList<QProcess*> processes_;
};

TEST_F(RenderCheck, BothRenderersDrawEveryState)
{
    for (QProcess* process : processes_) {
        EXPECT_EQ(process->exitStatus(), QProcess::NormalExit) << qPrintable(process->arguments().join(' '));
        EXPECT_EQ(process->exitCode(), 0) << qPrintable(process->arguments().join(' '));
    }
}

TEST_F(RenderCheck, SoftwareRendererDrawsWhatOpenGlDraws)
{
    const QStringList states = stateNames();
    ASSERT_FALSE(states.isEmpty());
    const QDir software(QDir(outDir).filePath(QStringLiteral("software")));
    const QDir openGl(QDir(outDir).filePath(QStringLiteral("opengl")));
    const QDir failures(QDir(outDir).filePath(QStringLiteral("failures")));
    QSet<QString> compared;
    for (const QString& state : states) {
        for (const QString& theme : {QStringLiteral("light"), QStringLiteral("dark")}) {
            const QString picture = state + QLatin1Char('-') + theme;
            const QImage drawnBySoftware(software.filePath(picture + QStringLiteral(".png")));
            const QImage drawnByOpenGl(openGl.filePath(picture + QStringLiteral(".png")));
            if (drawnBySoftware.isNull() || drawnByOpenGl.isNull()) {
                ADD_FAILURE() << qPrintable(picture) << ": not rendered by both renderers";
                continue;
            }
            if (drawnBySoftware.size() != drawnByOpenGl.size()) {
                ADD_FAILURE() << qPrintable(picture) << ": the renderers' pictures differ in size";
                continue;
            }
            compared.insert(picture);
            const QImage eroded =
                erode(differenceMask(drawnBySoftware, drawnByOpenGl, kChannelThreshold), kErosionRadius);
            const qsizetype left = setPixels(eroded);
            const bool differs = left > kAllowedPixels;
            const bool expected = kExpectedToDifferOnSoftware.contains(picture);
            if (differs) {
                failures.mkpath(QStringLiteral("."));
                drawnBySoftware.save(failures.filePath(picture + QStringLiteral("-software.png")));
                drawnByOpenGl.save(failures.filePath(picture + QStringLiteral("-opengl.png")));
                eroded.save(failures.filePath(picture + QStringLiteral("-mask.png")));
            }
            const QString report = QStringLiteral("%1: %2 pixels differ after erosion (at most %3)")
                                       .arg(picture)
                                       .arg(left)
                                       .arg(kAllowedPixels);
            if (differs && expected)
                std::cout << "expected failure: " << qPrintable(report) << '\n';
            else if (differs)
                ADD_FAILURE() << qPrintable(report) << "; pictures and mask in " << qPrintable(failures.path());
            else if (expected)
                ADD_FAILURE() << qPrintable(report) << ", listed as expected to differ: take it off the list";
        }
    }
    for (const QString& picture : kExpectedToDifferOnSoftware)
        EXPECT_TRUE(compared.contains(picture)) << qPrintable(picture) << ": listed but not rendered";
}

}  // namespace
