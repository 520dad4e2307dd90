#pragma once
// The application's named colours beside the scheme's roles, each with its value in the light and
// in the dark theme. Two kinds of name:
//  - <hue><shade> ("orange500", "amber700", "white"): a Material palette shade, one value in both
//    themes;
//  - <hue><Use> ("orangeText", "blueChip"): a hue at the tone and opacity a use needs, which differ
//    between the themes. The uses:
//      Text   text and icons on a tinted fill: shade 700 light, shade 300 dark;
//      Chip   a milestone header chip: shade 100 light, shade 900 at 40 % dark;
//      Badge  a milestone tile's scope badge: shade 50 light, shade 900 at 40 % dark;
//      Panel  a health card: shade 50 light, shade 900 at 30 % dark;
//      Pill   an evidence impact pill: shade 100 light, shade 900 at 50 % dark.
// QML reads each as Theme.<name>; view models hand out the names.

#include "platform/ui/hct.h"

namespace kestrune {

// X(name, light, dark)
#define KESTRUNE_PALETTE_ROLES(X)                                                                                      \
    X(white, 0xFFFFFFFF, 0xFFFFFFFF)                                                                                   \
    X(green500, 0xFF4CAF50, 0xFF4CAF50)                                                                                \
    X(green700, 0xFF388E3C, 0xFF388E3C)                                                                                \
    X(orange100, 0xFFFFE0B2, 0xFFFFE0B2)                                                                               \
    X(orange500, 0xFFFF9800, 0xFFFF9800)                                                                               \
    X(orange900, 0xFFE65100, 0xFFE65100)                                                                               \
    X(amber700, 0xFFFFA000, 0xFFFFA000)                                                                                \
    X(blue500, 0xFF2196F3, 0xFF2196F3)                                                                                 \
    X(purple500, 0xFF9C27B0, 0xFF9C27B0)                                                                               \
    X(grey500, 0xFF9E9E9E, 0xFF9E9E9E)                                                                                 \
    X(red500, 0xFFF44336, 0xFFF44336)                                                                                  \
    X(blueText, 0xFF1976D2, 0xFF64B5F6)                                                                                \
    X(greenText, 0xFF388E3C, 0xFF81C784)                                                                               \
    X(orangeText, 0xFFF57C00, 0xFFFFB74D)                                                                              \
    X(amberText, 0xFFFFA000, 0xFFFFD54F)                                                                               \
    X(blueChip, 0xFFBBDEFB, 0x660D47A1)                                                                                \
    X(greenChip, 0xFFC8E6C9, 0x661B5E20)                                                                               \
    X(orangeChip, 0xFFFFE0B2, 0x66E65100)                                                                              \
    X(amberChip, 0xFFFFECB3, 0x66FF6F00)                                                                               \
    X(blueBadge, 0xFFE3F2FD, 0x660D47A1)                                                                               \
    X(orangeBadge, 0xFFFFF3E0, 0x66E65100)                                                                             \
    X(amberBadge, 0xFFFFF8E1, 0x66FF6F00)                                                                              \
    X(greenPanel, 0xFFE8F5E9, 0x4D1B5E20)                                                                              \
    X(orangePanel, 0xFFFFF3E0, 0x4DE65100)                                                                             \
    X(greenPill, 0xFFC8E6C9, 0x801B5E20)

// One theme's values of the named colours.
struct PaletteColors {
#define KESTRUNE_PALETTE_FIELD(name, light, dark) ui::Argb name = 0;
    KESTRUNE_PALETTE_ROLES(KESTRUNE_PALETTE_FIELD)
#undef KESTRUNE_PALETTE_FIELD

    static PaletteColors of(bool dark)
    {
        PaletteColors colors;
#define KESTRUNE_PALETTE_VALUE(name, light, dark_) colors.name = dark ? dark_ : light;
        KESTRUNE_PALETTE_ROLES(KESTRUNE_PALETTE_VALUE)
#undef KESTRUNE_PALETTE_VALUE
        return colors;
    }

    bool operator==(const PaletteColors&) const = default;
};

}  // namespace kestrune
