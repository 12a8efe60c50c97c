#pragma once

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <string_view>

#include "platform/encoding.h"
#include "platform/string.h"

// Include this in every test that compares texts, so that a failure shows them readably.

namespace velto {

inline void PrintTo(const CString& text, std::ostream* out)
{
    *out << '"' << ToUtf8(text) << '"';
}

/// For messages: `EXPECT_TRUE(...) << text` and `SCOPED_TRACE(text)`.
inline std::ostream& operator<<(std::ostream& out, const CString& text)
{
    return out << ToUtf8(text);
}

}  // namespace velto

/// GoogleTest prints UTF-16 literals and strings by itself, but would show a view as a list of numbers.
template <>
class testing::internal::UniversalPrinter<std::u16string_view> {
public:
    static void Print(std::u16string_view text, std::ostream* out) { velto::PrintTo(text, out); }
};
