#include "core/theme/app_theme.h"

#include "core/theme/app_schemes.g.h"

#include <stdexcept>

namespace kestrune {

namespace {

// Material grey, shades 200 and 800.
constexpr ui::Argb grey200 = 0xFFEEEEEE;
constexpr ui::Argb grey800 = 0xFF424242;

ThemeData build(bool dark)
{
    // The schemes of the fixed seed, with the error colour's roles, were computed when the library
    // was built (tools/gen_schemes).
    ThemeData theme;
    theme.dark = dark;
    theme.colors = dark ? generated::darkScheme : generated::lightScheme;
    theme.palette = PaletteColors::of(dark);
    theme.cardBorderColor = dark ? grey800 : grey200;
    theme.extensions.push_back(std::make_shared<AppColors>(AppColors::standard()));
    return theme;
}

}  // namespace

ThemeData AppTheme::light()
{
    return build(false);
}

ThemeData AppTheme::dark()
{
    return build(true);
}

const AppColors& appColors(const ThemeData& theme)
{
    for (const auto& extension : theme.extensions)
        if (const auto* colors = dynamic_cast<const AppColors*>(extension.get()))
            return *colors;
    throw std::logic_error("the theme carries no AppColors");
}

}  // namespace kestrune
