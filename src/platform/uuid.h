#pragma once

#include <array>
#include <compare>
#include <cstdint>
#include <optional>
#include <string_view>

#include "platform/string.h"

namespace velto {

/// A globally unique identifier; all zero by default. GUIDs are ordered as their texts are.
struct GUID {
    auto operator<=>(const GUID&) const = default;

    uint32_t Data1 = 0;
    uint16_t Data2 = 0;
    uint16_t Data3 = 0;
    std::array<uint8_t, 8> Data4 = {};
};

/// The length of the bare form: 8-4-4-4-12 hexadecimal digits with hyphens.
inline constexpr int kBareGuidLength = 36;

/// A new random (version 4) GUID; nothing when the system has no randomness to give.
std::optional<GUID> NewGuid();

/// Reads the bare form, in either case, and nothing else.
std::optional<GUID> ParseBareGuid(std::u16string_view text);

/// The bare form in upper case.
CString FormatBareGuid(const GUID& guid);

uint16_t HashGuid(const GUID& guid);

}  // namespace velto
