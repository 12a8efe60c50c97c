#pragma once

#include <string>
#include <string_view>

#include "platform/string.h"

// Conversions between texts and bytes. None of them fails: what cannot be converted is replaced.

namespace velto {

/// An unpaired surrogate becomes U+FFFD.
std::string ToUtf8(std::u16string_view text);
void AppendUtf8(std::string& bytes, std::u16string_view text);
/// An ill-formed sequence becomes U+FFFD. A byte-order mark is kept.
CString FromUtf8(std::string_view bytes);
bool IsValidUtf8(std::string_view bytes);

/// Windows-1252 is the library's ANSI code page. A unit that it lacks becomes "?".
std::string ToWindows1252(std::u16string_view text);
/// Every byte has a unit of its own, so ToWindows1252 gives the same bytes back.
CString FromWindows1252(std::string_view bytes);

/// Two bytes to a unit, low byte first, with no byte-order mark. An odd last byte is dropped.
std::string ToUtf16Le(std::u16string_view text);
CString FromUtf16Le(std::string_view bytes);

enum class TextEncoding { Windows1252, Utf8, Utf16Le };

/// The text of a file's bytes. A byte-order mark (UTF-8, or UTF-16 in either order) decides and is dropped; without
/// one the bytes are read as `unmarked`.
CString DecodeText(std::string_view bytes, TextEncoding unmarked);
/// No byte-order mark is written.
std::string EncodeText(std::u16string_view text, TextEncoding encoding);

/// Appends one unit, or a surrogate pair above U+FFFF. `codePoint` is at most 0x10FFFF.
void AppendCodePoint(CString& text, char32_t codePoint);

/// The first `count` units of the text, or one fewer where the last of them would begin a surrogate pair, so that a
/// cut never splits a character.
CString LeftWhole(const CString& text, int count);

}  // namespace velto
