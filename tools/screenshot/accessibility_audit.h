#pragma once
// A window as a screen reader meets it, walked through Qt's accessible interfaces from the window
// down. An offence is
// - an item that takes the focus or a click, or a text the user types or selects, that is not in
//   that tree (a mouse area set to be ignored only holds the mouse away, and is none of these);
// - such an item whose role does not fit it (a text field that is not editable text, a tap target
//   that is no button, tab, list item or check box);
// - an item of the tree that the user works with (a control, a dialog, a page, a value) without a
//   name of letters or digits, or any name that holds an icon-font glyph (the private-use range);
// - while a modal dialog is open, anything offered that the dialog on top covers (the page, and a
//   dialog under it).

#include <QString>

#include <vector>

class QQuickWindow;

namespace kestrune::accessibility {

struct Offence {
    // The item's object name, or its type inside the nearest item that has one.
    QString item;
    QString problem;
};

std::vector<Offence> audit(QQuickWindow* window);

// "item: problem", one line.
QString describe(const Offence& offence);

// Holds a letter or digit that is no icon glyph.
bool isSpeakable(const QString& name);

}  // namespace kestrune::accessibility
