/*
 * Picks the scene graph backend from whether the machine has a GPU render node, and maps backends
 * to names and back. The choice must reach Qt before the first window is made.
 */
#include "platform/ui/renderer.h"

#include <QDir>
#include <QQuickWindow>
#include <QSGRendererInterface>

namespace kestrune::ui {

namespace {

bool hasGpuRenderNode()
{
    // Device nodes are neither plain files nor directories, so QDir lists them only with the
    // System filter. A missing directory gives an empty list, which leads to the software
    // renderer.
    return !QDir(QStringLiteral("/dev/dri")).entryList({QStringLiteral("renderD*")}, QDir::System).isEmpty();
}

}  // namespace

Renderer hostRenderer()
{
    return hasGpuRenderNode() ? Renderer::openGl : Renderer::software;
}

void useRenderer(Renderer renderer)
{
    QQuickWindow::setGraphicsApi(renderer == Renderer::software ? QSGRendererInterface::Software
                                                                : QSGRendererInterface::OpenGL);
}

void chooseRenderer()
{
    // With a GPU Qt's own default stays, which the user's environment may still change.
    if (hostRenderer() == Renderer::software)
        useRenderer(Renderer::software);
}

std::optional<Renderer> rendererNamed(const QString& name)
{
    if (name == QLatin1String("software"))
        return Renderer::software;
    if (name == QLatin1String("opengl"))
        return Renderer::openGl;
    return std::nullopt;
}

QString rendererName(Renderer renderer)
{
    return renderer == Renderer::software ? QStringLiteral("software") : QStringLiteral("opengl");
}

}  // namespace kestrune::ui
