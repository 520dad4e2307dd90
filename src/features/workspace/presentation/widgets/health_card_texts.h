#pragma once
// What the workspace health card shows that is worked out: the level's colours, icon and text, and
// the signed impact of one piece of evidence. Colours are theme role names ("errorContainer",
// "positivePanel").

#include "features/workspace/domain/workspace_health.h"

#include <QString>

namespace kestrune::health_card {

struct HealthColors {
    QString background;
    QString foreground;
    // The glyph's name in the QML singleton Icons.
    QString icon;
};
HealthColors healthColors(WorkspaceHealthLevel level);

// "All OK", "Needs Attention" or "Critical Issues".
QString levelText(WorkspaceHealthLevel level);

// "+20%", "+0%", "-5%": the impact x 100 rounded half away from zero. Not-a-number reads "+0%";
// beyond a trillion per cent the figure is held there.
QString impactText(double impact);

struct ImpactColors {
    QString background;
    QString text;
};
ImpactColors impactColors(double impact);

}  // namespace kestrune::health_card
