#pragma once
// A tonal palette: the colours of one hue and chroma at every tone, as HCT defines them.

#include "platform/ui/hct.h"

namespace kestrune::ui {

class TonalPalette {
public:
    TonalPalette(double hue, double chroma) : hue_(hue), chroma_(chroma) {}

    double hue() const { return hue_; }
    double chroma() const { return chroma_; }
    Argb tone(double tone) const { return Hct{hue_, chroma_, tone}.toArgb(); }

private:
    double hue_;
    double chroma_;
};

}  // namespace kestrune::ui
