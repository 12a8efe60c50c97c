#pragma once

#include <cstdint>
#include <vector>

#include "platform/collections.h"

namespace velto {

class CTokenRunValue;

/// The number that CVeltoLanguage::ToNumber gives for the value.
double NumberOf(const CTokenRunValue& value);

/// The date that CVeltoLanguage::ToDate gives for the value, with texts read in that locale.
double DateOf(const CTokenRunValue& value, int32_t locale);

/// The number of each text in English notation, or the empty value where it is none.
std::vector<double> NumbersOfTexts(const CStringArray& texts);

/// A date on a scale where time always runs with the number. Before 1899-12-30 a date's own fraction does not.
double ToLinearDays(double date);
double FromLinearDays(double days);

/// Dates closer than this are equal.
inline constexpr double kHalfSecond = 5.787037037037037e-6;

}  // namespace velto
