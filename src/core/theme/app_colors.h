#pragma once
// The application's own colours that a theme carries beside its colour scheme (status and health
// colours), the same in the light and the dark theme.

#include "platform/ui/hct.h"

namespace kestrune {

// Something a theme carries besides its standard settings; themes blend extensions of the same
// kind when they change.
class ThemeExtension {
public:
    virtual ~ThemeExtension() = default;
};

class AppColors final : public ThemeExtension {
public:
    AppColors(ui::Argb warning, ui::Argb success, ui::Argb healthGood, ui::Argb healthFair, ui::Argb healthPoor)
        : warning(warning), success(success), healthGood(healthGood), healthFair(healthFair), healthPoor(healthPoor)
    {
    }

    // The one value both themes carry.
    static const AppColors& standard();

    // This value when `other` is not an AppColors (or is absent); otherwise each colour blended
    // channel by channel towards `other`'s at `t` (0 gives this one's, 1 the other's).
    AppColors lerp(const ThemeExtension* other, double t) const;

    bool operator==(const AppColors& other) const
    {
        return warning == other.warning && success == other.success && healthGood == other.healthGood
               && healthFair == other.healthFair && healthPoor == other.healthPoor;
    }

    ui::Argb warning;
    ui::Argb success;
    ui::Argb healthGood;
    ui::Argb healthFair;
    ui::Argb healthPoor;
};

// Each channel of `a` moved towards `b` by `t`, truncated towards zero and kept within 0-255.
ui::Argb lerpColor(ui::Argb a, ui::Argb b, double t);

}  // namespace kestrune
