// An empty Material ApplicationWindow of the application's size: it reports one line "report
// <monotonic seconds> <peak RSS in KiB> <renderer>" at its first frame and ends. With "--software"
// it draws with Qt Quick's software renderer, as the host does on a machine without a GPU.
// Of the benchmarks' helpers it uses only the report, which needs Qt alone.
#include "support/child_process.h"

#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QSGRendererInterface>

#include <cstring>

int main(int argc, char** argv)
{
    const bool software = argc > 1 && std::strcmp(argv[1], "--software") == 0;
    QGuiApplication application(argc, argv);
    if (software)
        QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    QQuickStyle::setStyle(QStringLiteral("Material"));
    QQmlApplicationEngine engine;
    engine.loadData("import QtQuick\nimport QtQuick.Controls\n"
                    "ApplicationWindow { width: 1280; height: 800; visible: true; title: \"Bare\" }\n");
    auto* window = engine.rootObjects().isEmpty() ? nullptr : qobject_cast<QQuickWindow*>(engine.rootObjects().first());
    if (!window)
        return 1;
    QObject::connect(
        window, &QQuickWindow::frameSwapped, &application,
        [window] {
            kestrune::bench::reportFromChild(window);
            QCoreApplication::exit(0);
        },
        Qt::SingleShotConnection);
    return QGuiApplication::exec();
}
