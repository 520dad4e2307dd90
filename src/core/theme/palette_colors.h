#pragma once
// The application's named colours beside the scheme's roles, each named by what it is used for.
// Screens and view models name these uses, never a colour value: QML reads Theme.<name> (or a
// view model hands out the name for Theme.tone.of), and C++ that paints or hands out a QColor
// itself reads palette::<name>. Two lists:
//  - fixed: one value in both themes, mostly Material palette shades at 500;
//  - per theme: a status at the tone and opacity one kind of element needs, with a light and a
//    dark value. The status comes first (positive green, caution orange, mildCaution amber,
//    info blue, neutral grey), then the element:
//      Text   text and icons on a tinted fill: shade 700 light, shade 300 dark;
//      Chip   a milestone header chip: shade 100 light, shade 900 at 40 % dark;
//      Badge  a milestone tile's scope badge: shade 50 light, shade 900 at 40 % dark;
//      Panel  a health card: shade 50 light, shade 900 at 30 % dark;
//      Pill   an impact pill or a confidence badge: shade 100 light, shade 900 at 50 % dark.
//    Neutral is the exception: grey 600 / 400 text on grey 200 / 800.

#include "platform/ui/hct.h"

namespace kestrune {

// F(name, value)
#define KESTRUNE_FIXED_COLORS(F)                                                                                       \
    /* Statuses: done, closed, synced, on track, improving, healthy, a step that worked */                             \
    F(positive, 0xFF4CAF50)                                                                                            \
    /* The completed milestone's capacity box: its icon and heading */                                                 \
    F(positiveInk, 0xFF388E3C)                                                                                         \
    /* At risk, due soon, tight, declining, blocked, a warning */                                                      \
    F(caution, 0xFFFF9800)                                                                                             \
    /* Medium severity, a short delay */                                                                               \
    F(mildCaution, 0xFFFFA000)                                                                                         \
    /* A failed push, a parse error */                                                                                 \
    F(failure, 0xFFF44336)                                                                                             \
    /* Information: a parse warning of that severity */                                                                \
    F(info, 0xFF2196F3)                                                                                                \
    /* Text on a caution or error fill */                                                                              \
    F(onAlert, 0xFFFFFFFF)                                                                                             \
    /* A warning risk's card and its text */                                                                           \
    F(cautionContainer, 0xFFFFE0B2)                                                                                    \
    F(onCautionContainer, 0xFFE65100)                                                                                  \
    /* The demo workspace's marks in the settings, and its badge's letters */                                          \
    F(demo, 0xFFFF9800)                                                                                                \
    F(onDemo, 0xFFFFFFFF)                                                                                              \
    /* The ownership chart's five largest contributors by position, and the rest */                                    \
    F(contributorFirst, 0xFF2196F3)                                                                                    \
    F(contributorSecond, 0xFF4CAF50)                                                                                   \
    F(contributorThird, 0xFFFF9800)                                                                                    \
    F(contributorFourth, 0xFF9C27B0)                                                                                   \
    F(contributorFifth, 0xFF009688)                                                                                    \
    F(contributorOthers, 0xFF9E9E9E)                                                                                   \
    /* The workstreams of the capacity settings */                                                                     \
    F(workstreamFrontend, 0xFF2196F3)                                                                                  \
    F(workstreamBackend, 0xFF4CAF50)                                                                                   \
    F(workstreamPlatform, 0xFF9C27B0)                                                                                  \
    F(workstreamShared, 0xFFFF9800)                                                                                    \
    /* A milestone contributor's role, their share of code, and the blocker badge */                                   \
    F(roleBuilder, 0xFF4CAF50)                                                                                         \
    F(roleHybrid, 0xFF2196F3)                                                                                          \
    F(roleReviewer, 0xFF9C27B0)                                                                                        \
    F(roleObserver, 0xFFFF9800)                                                                                        \
    F(roleInactive, 0xFF9E9E9E)                                                                                        \
    F(codeShareHigh, 0xFF4CAF50)                                                                                       \
    F(codeShareMedium, 0xFF2196F3)                                                                                     \
    F(codeShareLow, 0xFFFF9800)                                                                                        \
    F(codeShareNone, 0xFFF44336)                                                                                       \
    F(blocker, 0xFFF44336)                                                                                             \
    /* Productboard feature statuses, and what a push does to a milestone */                                           \
    F(featureDone, 0xFF4CAF50)                                                                                         \
    F(featureInProgress, 0xFF2196F3)                                                                                   \
    F(featurePlanned, 0xFFFF9800)                                                                                      \
    F(featureOther, 0xFF9E9E9E)                                                                                        \
    F(pushUpdate, 0xFF2196F3)                                                                                          \
    F(pushCreate, 0xFF4CAF50)

// T(name, light, dark)
#define KESTRUNE_THEMED_COLORS(T)                                                                                      \
    T(positiveText, 0xFF388E3C, 0xFF81C784)                                                                            \
    T(cautionText, 0xFFF57C00, 0xFFFFB74D)                                                                             \
    T(mildCautionText, 0xFFFFA000, 0xFFFFD54F)                                                                         \
    T(infoText, 0xFF1976D2, 0xFF64B5F6)                                                                                \
    T(neutralText, 0xFF757575, 0xFFBDBDBD)                                                                             \
    T(positiveChip, 0xFFC8E6C9, 0x661B5E20)                                                                            \
    T(cautionChip, 0xFFFFE0B2, 0x66E65100)                                                                             \
    T(mildCautionChip, 0xFFFFECB3, 0x66FF6F00)                                                                         \
    T(infoChip, 0xFFBBDEFB, 0x660D47A1)                                                                                \
    T(cautionBadge, 0xFFFFF3E0, 0x66E65100)                                                                            \
    T(mildCautionBadge, 0xFFFFF8E1, 0x66FF6F00)                                                                        \
    T(infoBadge, 0xFFE3F2FD, 0x660D47A1)                                                                               \
    T(positivePanel, 0xFFE8F5E9, 0x4D1B5E20)                                                                           \
    T(cautionPanel, 0xFFFFF3E0, 0x4DE65100)                                                                            \
    T(positivePill, 0xFFC8E6C9, 0x801B5E20)                                                                            \
    T(cautionPill, 0xFFFFE0B2, 0x80E65100)                                                                             \
    T(neutralPill, 0xFFEEEEEE, 0xFF424242)

// A use whose value differs between the themes.
struct ThemedColor {
    ui::Argb light = 0;
    ui::Argb dark = 0;

    constexpr ui::Argb of(bool darkTheme) const { return darkTheme ? dark : light; }
};

// Each use's value for C++: a fixed use is its value, a per-theme one asks for the theme.
namespace palette {
#define KESTRUNE_FIXED_CONSTANT(name, value) inline constexpr ui::Argb name = value;
#define KESTRUNE_THEMED_CONSTANT(name, light, dark) inline constexpr ThemedColor name{light, dark};
KESTRUNE_FIXED_COLORS(KESTRUNE_FIXED_CONSTANT)
KESTRUNE_THEMED_COLORS(KESTRUNE_THEMED_CONSTANT)
#undef KESTRUNE_FIXED_CONSTANT
#undef KESTRUNE_THEMED_CONSTANT
}  // namespace palette

// One theme's values of the named colours.
struct PaletteColors {
#define KESTRUNE_PALETTE_FIELD(name, ...) ui::Argb name = 0;
    KESTRUNE_FIXED_COLORS(KESTRUNE_PALETTE_FIELD)
    KESTRUNE_THEMED_COLORS(KESTRUNE_PALETTE_FIELD)
#undef KESTRUNE_PALETTE_FIELD

    static constexpr PaletteColors of(bool dark)
    {
        PaletteColors colors;
#define KESTRUNE_PALETTE_FIXED_VALUE(name, value) colors.name = palette::name;
#define KESTRUNE_PALETTE_THEMED_VALUE(name, light, dark_) colors.name = palette::name.of(dark);
        KESTRUNE_FIXED_COLORS(KESTRUNE_PALETTE_FIXED_VALUE)
        KESTRUNE_THEMED_COLORS(KESTRUNE_PALETTE_THEMED_VALUE)
#undef KESTRUNE_PALETTE_FIXED_VALUE
#undef KESTRUNE_PALETTE_THEMED_VALUE
        return colors;
    }

    bool operator==(const PaletteColors&) const = default;
};

}  // namespace kestrune
