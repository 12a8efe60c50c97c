#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// The two process-wide keys of the coders. Every party that reads a coded text needs the key it was made with. The
// defaults are public, so a deployment sets its own at start-up. Never log a key. Safe on any number of threads.

namespace velto {

inline constexpr size_t kInterviewKeyBaseLength = 16;
inline constexpr std::string_view kDefaultInterviewKeyBase = "VeltoInterviewId";

inline constexpr size_t kQorKeyLength = 32;
inline constexpr std::string_view kDefaultQorKey = "velto0default1revision2coder3key";

/// The base text of CCrypter's cipher key: 16 ANSI characters. Another length is refused and changes nothing.
bool SetInterviewKeyBase(std::string_view text);
std::string GetInterviewKeyBase();

/// The key that a new qor::Crypto takes: 32 ASCII letters and digits. Another length is refused and changes nothing.
/// With lower-case letters and digits only, no "+" or "/" appears in a coded text.
bool SetQorKey(std::string_view key);
std::string GetQorKey();

}  // namespace velto
