#pragma once
// Random version-4 UUIDs in their text form, the id of every new row.

#include <QString>
#include <functional>

namespace kestrune::ids {

// A new random version-4 UUID, lower case, without braces.
QString newUuid();

// Replaces the generator (tests); an empty function restores the random one.
void setSource(std::function<QString()> source);

}  // namespace kestrune::ids
