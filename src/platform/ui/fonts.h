#pragma once
// The fonts the screens draw with, as the desktop's font configuration (fontconfig) offers them.

namespace kestrune::ui {

// Leaves the web-font copies (WOFF and WOFF2) of the icon font out of the fonts Qt is offered, as
// long as another file of it, its TrueType one, is installed. Its package installs all three, and
// Qt draws from the copy it is offered last: the WOFF2 one, which is decompressed at every start.
// Before the first text is laid out; with no other file of the icon font it changes nothing.
void preferInstalledIconFontFile();

}  // namespace kestrune::ui
