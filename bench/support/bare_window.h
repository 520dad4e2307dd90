#pragma once
// The bare Qt Quick window that start-up and memory are compared with: bench/bare_window, its own
// program with the same Qt, style and renderer as the application and nothing else. A benchmark
// that starts it defines KESTRUNE_BARE_WINDOW as its path.

#include "platform/ui/renderer.h"
#include "support/child_process.h"

#include <QStringList>

#include <optional>

namespace kestrune::bench {

// The bare window on the renderer the host would choose here.
inline std::optional<ChildReport> runBareWindow()
{
    QStringList arguments;
    if (ui::hostRenderer() == ui::Renderer::software)
        arguments << QStringLiteral("--software");
    return runReportingProgram(QString::fromUtf8(KESTRUNE_BARE_WINDOW), arguments);
}

}  // namespace kestrune::bench
