/*
 * Turns one seed colour into the full set of theme colours. The seed gives only its hue, which
 * builds the palettes; each role then takes one tone from one palette, picked by the light or dark
 * flag. Lookup by name expands the same macro list that declares the fields, so a role added to
 * that list is found by name at once, but stays 0 until tonalSpot assigns it.
 */
#include "platform/ui/material_scheme.h"

#include "platform/ui/tonal_palette.h"

#include <cmath>

namespace kestrune::ui {

namespace {

struct Palettes {
    TonalPalette primary, secondary, tertiary, neutral, neutralVariant, error;
};

Palettes tonalSpotPalettes(Argb seed)
{
    // The seed's chroma and tone are dropped, so even a nearly grey seed gives a primary palette
    // of chroma 36.
    const double hue = Hct::fromArgb(seed).hue;
    // The values follow the field order of Palettes. fmod keeps the turned hue below 360: a seed
    // hue of 330 gives 390, which wraps to 30.
    return {TonalPalette(hue, 36.0), TonalPalette(hue, 16.0), TonalPalette(std::fmod(hue + 60.0, 360.0), 24.0),
            TonalPalette(hue, 6.0),  TonalPalette(hue, 8.0),  TonalPalette(25.0, 84.0)};
}

}  // namespace

MaterialScheme MaterialScheme::tonalSpot(Argb seed, bool dark)
{
    const Palettes p = tonalSpotPalettes(seed);
    // Tone in the light theme, tone in the dark theme. At standard contrast these tones already
    // meet every role's contrast requirement against its background, for any hue: contrast
    // between tones does not depend on hue or chroma, so no role needs moving.
    const auto t = [dark](double light, double darkTone) { return dark ? darkTone : light; };
    MaterialScheme s;
    s.dark = dark;
    s.primary = p.primary.tone(t(40, 80));
    s.onPrimary = p.primary.tone(t(100, 20));
    s.primaryContainer = p.primary.tone(t(90, 30));
    s.onPrimaryContainer = p.primary.tone(t(30, 90));
    s.secondary = p.secondary.tone(t(40, 80));
    s.onSecondary = p.secondary.tone(t(100, 20));
    s.secondaryContainer = p.secondary.tone(t(90, 30));
    s.onSecondaryContainer = p.secondary.tone(t(30, 90));
    s.tertiary = p.tertiary.tone(t(40, 80));
    s.onTertiary = p.tertiary.tone(t(100, 20));
    s.tertiaryContainer = p.tertiary.tone(t(90, 30));
    s.onTertiaryContainer = p.tertiary.tone(t(30, 90));
    s.error = p.error.tone(t(40, 80));
    s.onError = p.error.tone(t(100, 20));
    s.errorContainer = p.error.tone(t(90, 30));
    s.onErrorContainer = p.error.tone(t(30, 90));
    s.surface = p.neutral.tone(t(98, 6));
    s.onSurface = p.neutral.tone(t(10, 90));
    s.surfaceVariant = p.neutralVariant.tone(t(90, 30));
    s.onSurfaceVariant = p.neutralVariant.tone(t(30, 80));
    s.outline = p.neutralVariant.tone(t(50, 60));
    s.outlineVariant = p.neutralVariant.tone(t(80, 30));
    s.inverseSurface = p.neutral.tone(t(20, 90));
    s.inverseOnSurface = p.neutral.tone(t(95, 20));
    s.inversePrimary = p.primary.tone(t(80, 40));
    s.surfaceContainerLowest = p.neutral.tone(t(100, 4));
    s.surfaceContainerLow = p.neutral.tone(t(96, 10));
    s.surfaceContainer = p.neutral.tone(t(94, 12));
    s.surfaceContainerHigh = p.neutral.tone(t(92, 17));
    s.surfaceContainerHighest = p.neutral.tone(t(90, 22));
    // Copies a role set above, so primary must be assigned first.
    s.surfaceTint = s.primary;
    s.shadow = p.neutral.tone(0);
    s.scrim = p.neutral.tone(0);
    return s;
}

// The pointer leads into this scheme, so it must not outlive it. Names match by exact case, and
// `dark` is not in the role list, so it gives null.
const Argb* MaterialScheme::role(std::string_view name) const
{
#define KESTRUNE_ROLE_LOOKUP(field)                                                                                    \
    if (name == #field)                                                                                                \
        return &field;
    KESTRUNE_MATERIAL_ROLES(KESTRUNE_ROLE_LOOKUP)
#undef KESTRUNE_ROLE_LOOKUP
    return nullptr;
}

QString hexText(Argb argb)
{
    // The mask keeps the number within six digits and the padding keeps leading zeros: 0xFF00000A
    // gives "#00000a".
    return QStringLiteral("#%1").arg(argb & 0xFFFFFFu, 6, 16, QLatin1Char('0'));
}

}  // namespace kestrune::ui
