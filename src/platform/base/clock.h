#pragma once
// The one source of "now" for the whole application; tests replace it with a fixed instant.

#include <QDateTime>
#include <functional>

namespace kestrune::clock {

// Current instant in local time.
QDateTime now();

// Replaces the source of "now" (an empty function restores the system clock).
void setSource(std::function<QDateTime()> source);

}  // namespace kestrune::clock
