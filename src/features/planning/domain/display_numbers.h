#pragma once
// Real numbers as the planning and insight texts show them: one digit after the point, and whole
// percentages. Both work on the shortest decimal that reads back as the double, so what a person
// would work out on paper is what is shown (0.29 is 29 per cent, not the 28.999... of binary).

#include <QString>
#include <QtGlobal>

namespace kestrune::display_numbers {

// Exactly one digit after the point, halves rounded away from zero: 2.25 -> "2.3", 0.15 -> "0.2",
// 3 -> "3.0", -1.25 -> "-1.3". A result of zero carries no minus sign. NaN reads "nan" and the
// infinities "inf" and "-inf".
QString oneDecimal(double value);

// `fraction` x 100 truncated toward zero: 0.29 -> 29, 0.4 -> 40, 2.0 / 3 -> 66. NaN gives 0;
// results beyond the qint64 range are held at its limits.
qint64 percentTruncated(double fraction);

// `fraction` x 100 as a whole number, truncated or with halves away from zero, as above.
enum class PercentRounding { towardZero, halfAwayFromZero };
qint64 wholePercent(double fraction, PercentRounding rounding);

}  // namespace kestrune::display_numbers
