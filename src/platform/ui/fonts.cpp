#include "platform/ui/fonts.h"

#include <fontconfig/fontconfig.h>

namespace kestrune::ui {

namespace {

// The icon font's family, as the screens name it.
constexpr const char* iconFontFamily = "Material Icons";

// The desktop's configuration with one rule more: the icon font's web-font files are not offered.
constexpr const char* withoutWebCopies = R"(<?xml version="1.0"?>
<!DOCTYPE fontconfig SYSTEM "urn:fontconfig:fonts.dtd">
<fontconfig>
  <selectfont>
    <rejectfont>
      <glob>*/MaterialIcons-Regular.woff</glob>
      <glob>*/MaterialIcons-Regular.woff2</glob>
    </rejectfont>
  </selectfont>
</fontconfig>
)";

bool offersFamily(FcConfig* config, const char* family)
{
    FcPattern* pattern = FcPatternCreate();
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family));
    FcObjectSet* fields = FcObjectSetBuild(FC_FILE, nullptr);
    FcFontSet* fonts = FcFontList(config, pattern, fields);
    const bool found = fonts && fonts->nfont > 0;
    if (fonts)
        FcFontSetDestroy(fonts);
    FcObjectSetDestroy(fields);
    FcPatternDestroy(pattern);
    return found;
}

}  // namespace

void preferInstalledIconFontFile()
{
    FcConfig* config = FcInitLoadConfig();
    if (!config)
        return;
    // Made current only when it still offers the icon font; otherwise Qt loads the desktop's own.
    if (FcConfigParseAndLoadFromMemory(config, reinterpret_cast<const FcChar8*>(withoutWebCopies), FcFalse)
        && FcConfigBuildFonts(config) && offersFamily(config, iconFontFamily))
        FcConfigSetCurrent(config);
    FcConfigDestroy(config);
}

}  // namespace kestrune::ui
