#pragma once
// The HCT colour space: hue and chroma of the CAM16 colour appearance model (standard viewing
// conditions) with tone, the L* of CIELAB. Tones map to contrast regardless of hue, which is what
// tonal palettes are built on.

#include <cstdint>

namespace kestrune::ui {

// A colour as 0xAARRGGBB.
using Argb = std::uint32_t;

struct Hct {
    double hue = 0;     // degrees, [0, 360)
    double chroma = 0;  // CAM16 chroma
    double tone = 0;    // L*, [0, 100]

    static Hct fromArgb(Argb argb);
    // The sRGB colour of this hue and tone with the given chroma, or, when sRGB cannot show that
    // chroma at this hue and tone, with the largest chroma it can show.
    Argb toArgb() const;
};

// L* of a relative luminance Y in [0, 100], and back.
double lstarFromY(double y);
double yFromLstar(double lstar);

}  // namespace kestrune::ui
