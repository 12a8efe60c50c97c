#pragma once

#include <string_view>

namespace velto {

/// The value of a closed answer of "don't know" in the exchange form of an interview, which is also written for an
/// entry without a response of a question that does not take "don't know".
inline constexpr std::u16string_view kDontKnowValue = u"NSP";

}  // namespace velto
