/*
 * Blends packed colours one 8-bit channel at a time, alpha included. AppColors::lerp applies
 * lerpColor to each of its colours, and standard() hands out one shared constant instance.
 */
#include "core/theme/app_colors.h"

#include <algorithm>
#include <cmath>

namespace kestrune {

const AppColors& AppColors::standard()
{
    static const AppColors colors(0xFFF59E0B, 0xFF10B981, 0xFF10B981, 0xFFF59E0B, 0xFFDC2626);
    return colors;
}

AppColors AppColors::lerp(const ThemeExtension* other, double t) const
{
    const auto* colors = dynamic_cast<const AppColors*>(other);
    if (!colors)
        return *this;
    return AppColors(lerpColor(warning, colors->warning, t), lerpColor(success, colors->success, t),
                     lerpColor(healthGood, colors->healthGood, t), lerpColor(healthFair, colors->healthFair, t),
                     lerpColor(healthPoor, colors->healthPoor, t));
}

ui::Argb lerpColor(ui::Argb a, ui::Argb b, double t)
{
    ui::Argb result = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        const double from = (a >> shift) & 0xFF;
        const double to = (b >> shift) & 0xFF;
        // Fractions are dropped, not rounded: from 10 to 20 at 0.25 is 12.5, which becomes 12.
        const double blended = std::trunc(from + (to - from) * t);
        // A NaN or a t far outside [0, 1] must not reach the integer conversion unchecked.
        const double channel = std::isnan(blended) ? from : std::clamp(blended, 0.0, 255.0);
        // The channel is within 0-255 here, so the shifted value cannot spill into its neighbours.
        result |= static_cast<ui::Argb>(channel) << shift;
    }
    return result;
}

}  // namespace kestrune
