#pragma once
// Which scene graph draws the Qt Quick windows. Without a GPU render node Mesa draws OpenGL on the
// CPU (llvmpipe), which costs several times the CPU a frame and about 90 MB more memory than Qt
// Quick's own software renderer, so the software renderer is the choice there.

#include <QString>

#include <optional>

namespace kestrune::ui {

enum class Renderer { software, openGl };

// The software renderer on a machine without a GPU render node, OpenGL otherwise.
Renderer hostRenderer();

// Makes `renderer` draw every window made from now on. Before the first window.
void useRenderer(Renderer renderer);

// The software renderer without a GPU render node; Qt's default (OpenGL) otherwise. Before the
// first window.
void chooseRenderer();

// "software" and "opengl"; no value for any other name.
std::optional<Renderer> rendererNamed(const QString& name);
QString rendererName(Renderer renderer);

}  // namespace kestrune::ui
