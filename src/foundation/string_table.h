#pragma once

#include <cstdint>
#include <string_view>

namespace velto {

/// The languages of the string table, by their Windows primary language id.
inline constexpr uint16_t kLanguageEnglish = 9;
inline constexpr uint16_t kLanguageFrench = 12;

/// The text that resources/strings.tsv holds for an id in exactly that language, or the empty text.
/// It lives as long as the library does. Safe on any thread.
std::u16string_view TableString(uint32_t id, uint16_t language = kLanguageEnglish);

}  // namespace velto
