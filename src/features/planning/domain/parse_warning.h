#pragma once
// Problems found in a milestone issue's body, and the JSON text they are stored as.

#include "features/planning/domain/parse_warning.g.h"

#include <QList>
#include <QString>

#include <optional>

namespace kestrune {

namespace ParseWarningListExtension {

// True when any warning has severity error; the planning sync does not store such a milestone.
bool hasErrors(const QList<ParseWarning>& warnings);

}  // namespace ParseWarningListExtension

// The text of the milestones.parse_warnings column: a compact JSON array of warning objects, each
// with all four keys.
namespace ParseWarningsJson {

// "[]" for no warnings.
QString write(const QList<ParseWarning>& warnings);

// No column, an empty one, text that is not a JSON array of objects, or any element that does not
// read as a warning all give no warnings: reading a milestone never fails because of them.
QList<ParseWarning> read(const std::optional<QString>& text);

}  // namespace ParseWarningsJson

}  // namespace kestrune
