#pragma once
// The application's two themes: Material 3 colour roles from the seed 0xFF2563EB with the error
// colour 0xFFDC2626, flat app bars and cards, filled inputs, rounded buttons, AppColors and the
// named palette colours.

#include "core/theme/app_colors.h"
#include "core/theme/palette_colors.h"
#include "platform/ui/material_scheme.h"

#include <memory>
#include <vector>

namespace kestrune {

struct ThemeData {
    bool dark = false;
    ui::MaterialScheme colors;
    PaletteColors palette;
    double appBarElevation = 0;
    bool appBarTitleCentered = false;
    double cardElevation = 0;
    double cardRadius = 12;
    double cardBorderWidth = 1;
    ui::Argb cardBorderColor = 0;
    bool inputFilled = true;
    double inputRadius = 8;
    double elevatedButtonRadius = 8;
    std::vector<std::shared_ptr<const ThemeExtension>> extensions;
};

struct AppTheme {
    static constexpr ui::Argb seedColor = 0xFF2563EB;
    static constexpr ui::Argb errorColor = 0xFFDC2626;

    static ThemeData light();
    static ThemeData dark();
};

// The theme's AppColors; a theme without them is a programming error (std::logic_error).
const AppColors& appColors(const ThemeData& theme);

}  // namespace kestrune
