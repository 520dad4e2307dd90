#pragma once
// The Material 3 colour roles of a theme, generated from one seed colour as the tonal-spot scheme
// at standard contrast: five tonal palettes from the seed's hue (primary, secondary, tertiary
// turned by 60 degrees, neutral, neutral variant) plus a fixed red error palette, each role one
// tone of one palette in light or dark.

#include "platform/ui/hct.h"

#include <QString>

#include <array>
#include <string_view>

namespace kestrune::ui {

// Every role, in the order of MaterialScheme's fields. Names are the roles' usual camel-case names.
// clang-format reads the list as nested calls and indents it deeper each line: it keeps its layout.
// clang-format off
#define KESTRUNE_MATERIAL_ROLES(X)                                                                              \
    X(primary) X(onPrimary) X(primaryContainer) X(onPrimaryContainer) X(secondary) X(onSecondary)              \
    X(secondaryContainer) X(onSecondaryContainer) X(tertiary) X(onTertiary) X(tertiaryContainer)                \
    X(onTertiaryContainer) X(error) X(onError) X(errorContainer) X(onErrorContainer) X(surface) X(onSurface)    \
    X(surfaceVariant) X(onSurfaceVariant) X(outline) X(outlineVariant) X(inverseSurface) X(inverseOnSurface)    \
    X(inversePrimary) X(surfaceContainerLowest) X(surfaceContainerLow) X(surfaceContainer)                      \
    X(surfaceContainerHigh) X(surfaceContainerHighest) X(surfaceTint) X(shadow) X(scrim)
// clang-format on

struct MaterialScheme {
#define KESTRUNE_ROLE_FIELD(name) Argb name = 0;
    KESTRUNE_MATERIAL_ROLES(KESTRUNE_ROLE_FIELD)
#undef KESTRUNE_ROLE_FIELD

    bool dark = false;

    // The tonal-spot scheme of `seed` for a light or a dark theme.
    static MaterialScheme tonalSpot(Argb seed, bool dark);

    // The role of that name, or nothing for an unknown name.
    const Argb* role(std::string_view name) const;

    bool operator==(const MaterialScheme&) const = default;
};

// The role names in field order.
inline constexpr std::array materialRoleNames{
#define KESTRUNE_ROLE_NAME(name) std::string_view(#name),
    KESTRUNE_MATERIAL_ROLES(KESTRUNE_ROLE_NAME)
#undef KESTRUNE_ROLE_NAME
};

// "#rrggbb" of a colour (alpha dropped).
QString hexText(Argb argb);

}  // namespace kestrune::ui
