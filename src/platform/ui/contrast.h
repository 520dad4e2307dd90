#pragma once
// Contrast between two colours as the WCAG ratio of their relative luminances, and the tone of a
// text colour that reads on a background: same hue and chroma, the nearest tone that reaches the
// ratio asked for.

#include "platform/ui/hct.h"

namespace kestrune::ui {

// The least ratio body text needs against what it is drawn on.
inline constexpr double kTextContrast = 4.5;

// From 1 (the same luminance) to 21 (black on white); the alpha channels are ignored.
double contrastRatio(Argb a, Argb b);

// `top` drawn over the opaque `bottom` by its alpha; the result is opaque.
Argb composite(Argb top, Argb bottom);

// `text` itself when it reaches `ratio` against the opaque `background`; else the same hue and
// chroma at the tone nearest to its own that does (darker on a light background, lighter on a dark
// one), or black or white when no tone of that side does. The alpha of `text` is kept, and the
// text is judged as it shows: blended with the background by that alpha.
Argb readableOn(Argb text, Argb background, double ratio = kTextContrast);

}  // namespace kestrune::ui
