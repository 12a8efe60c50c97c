#pragma once

#include <compare>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

namespace velto {

/// A text of bytes: UTF-8 or Windows-1252, as the operation says. See platform/encoding.h.
using CStringA = std::string;

/// One value handed to a formatter, with its type. It only refers to a text, so it must not outlive the call.
class FormatArgument {
public:
    enum class Kind : uint8_t { Signed, Unsigned, Real, Text };

    template <std::integral T>
    FormatArgument(T value)
        : m_kind(std::is_signed_v<T> ? Kind::Signed : Kind::Unsigned),
          m_is64Bit(sizeof(T) == 8),
          m_integer(static_cast<int64_t>(value))
    {}
    template <class T>
    requires std::is_enum_v<T> FormatArgument(T value) : FormatArgument(static_cast<std::underlying_type_t<T>>(value))
    {}
    FormatArgument(double value) : m_kind(Kind::Real), m_real(value) {}
    template <std::convertible_to<std::u16string_view> T>
    FormatArgument(const T& text) : m_kind(Kind::Text), m_text(text)
    {}
    FormatArgument(const void* address) : FormatArgument(reinterpret_cast<uintptr_t>(address)) {}
    /// A text of bytes has to be decoded first: nothing here can tell its encoding.
    FormatArgument(const char*) = delete;

private:
    friend class Formatter;

    Kind m_kind;
    bool m_is64Bit = false;
    union {
        int64_t m_integer;
        double m_real;
        std::u16string_view m_text;
    };
};

/// A text of UTF-16 units, held by value. Lengths, positions and order are all in units.
///
/// Positions and counts are clamped to the text, except that GetAt, SetAt and [] throw CInvalidArgException. A search
/// that misses gives -1. A CString converts to std::u16string_view and back, and compares with any UTF-16 text.
class CString {
public:
    CString() = default;
    /// A null pointer gives the empty text.
    CString(const char16_t* text) : m_text(text ? std::u16string_view(text) : std::u16string_view()) {}
    CString(const char16_t* text, int length) : m_text(text, length > 0 ? static_cast<size_t>(length) : 0) {}
    CString(std::u16string_view text) : m_text(text) {}
    CString(std::u16string text) noexcept : m_text(std::move(text)) {}
    explicit CString(char16_t unit, int count = 1) : m_text(count > 0 ? static_cast<size_t>(count) : 0, unit) {}
    CString(std::nullptr_t) = delete;

    operator std::u16string_view() const noexcept { return m_text; }
    std::u16string_view View() const noexcept { return m_text; }
    /// The units, followed by a zero.
    const char16_t* GetString() const noexcept { return m_text.c_str(); }
    /// The standard string inside, for what this class does not offer.
    std::u16string& Units() noexcept { return m_text; }
    const std::u16string& Units() const noexcept { return m_text; }
    const char16_t* begin() const noexcept { return m_text.data(); }
    const char16_t* end() const noexcept { return m_text.data() + m_text.size(); }

    int GetLength() const noexcept { return static_cast<int>(m_text.size()); }
    bool IsEmpty() const noexcept { return m_text.empty(); }
    void Empty() noexcept { m_text.clear(); }
    void Preallocate(int length);

    /// The position just past the last unit may be read too, and holds zero.
    char16_t GetAt(int index) const
    {
        if (static_cast<size_t>(index) > m_text.size())
            ThrowBadPosition();
        return m_text.c_str()[index];
    }
    char16_t operator[](int index) const { return GetAt(index); }
    void SetAt(int index, char16_t unit);

    CString Left(int count) const;
    CString Right(int count) const;
    CString Mid(int first) const;
    CString Mid(int first, int count) const;
    /// The longest start of the text that is made of, or free of, the given units.
    CString SpanIncluding(std::u16string_view units) const;
    CString SpanExcluding(std::u16string_view units) const;
    /// The next non-empty piece between delimiters from `start` on, which moves past it.
    /// When there is none, the result is empty and `start` becomes -1.
    CString Tokenize(std::u16string_view delimiters, int& start) const;

    /// A `start` outside the text finds nothing.
    int Find(std::u16string_view text, int start = 0) const noexcept;
    int Find(char16_t unit, int start = 0) const noexcept;
    int FindOneOf(std::u16string_view units) const noexcept;
    int ReverseFind(char16_t unit) const noexcept;
    bool Contains(std::u16string_view text) const noexcept { return Find(text) >= 0; }
    bool Contains(char16_t unit) const noexcept { return Find(unit) >= 0; }
    bool StartsWith(std::u16string_view text) const noexcept { return View().starts_with(text); }
    bool EndsWith(std::u16string_view text) const noexcept { return View().ends_with(text); }

    /// -1, 0 or 1.
    int Compare(std::u16string_view other) const noexcept;
    int CompareNoCase(std::u16string_view other) const noexcept;

    void Append(std::u16string_view text) { m_text.append(text); }
    void AppendChar(char16_t unit) { m_text.push_back(unit); }
    CString& operator+=(std::u16string_view text)
    {
        Append(text);
        return *this;
    }
    CString& operator+=(char16_t unit)
    {
        AppendChar(unit);
        return *this;
    }
    /// Insert and Delete give the new length.
    int Insert(int index, std::u16string_view text);
    int Insert(int index, char16_t unit) { return Insert(index, {&unit, 1}); }
    int Delete(int index, int count = 1);
    void Truncate(int length);
    /// Replace and Remove give the number of occurrences. What was put in is not searched again.
    int Replace(std::u16string_view from, std::u16string_view to);
    int Replace(char16_t from, char16_t to) noexcept;
    int Remove(char16_t unit);

    /// Case is mapped unit by unit, so the length never changes.
    CString& MakeUpper() noexcept;
    CString& MakeLower() noexcept;
    CString& MakeReverse() noexcept;

    /// Without an argument these remove white space (see IsSpace).
    CString& Trim() { return TrimRight().TrimLeft(); }
    CString& Trim(char16_t unit) { return TrimRight(unit).TrimLeft(unit); }
    CString& Trim(std::u16string_view units) { return TrimRight(units).TrimLeft(units); }
    CString& TrimLeft();
    CString& TrimLeft(char16_t unit) { return TrimLeft({&unit, 1}); }
    CString& TrimLeft(std::u16string_view units);
    CString& TrimRight();
    CString& TrimRight(char16_t unit) { return TrimRight({&unit, 1}); }
    CString& TrimRight(std::u16string_view units);

    /// Sets the text from a printf format. The text itself may be one of the arguments.
    ///
    /// The conversions are d i u x X o c s p e E f g G, with the usual flags, width and precision. The decimal point is
    /// always ".". An integer keeps its own width, 32 or 64 bits, unless the format says h, hh, ll or I64: "%u" of -1
    /// is 4294967295 and "%d" of 0xFFFFFFFFu is -1. An argument of the wrong kind is converted, never misread, and a
    /// conversion that has no argument left writes nothing.
    template <class... Arguments>
    void Format(std::u16string_view format, const Arguments&... arguments)
    {
        *this = FormatList(format, {FormatArgument(arguments)...});
    }
    template <class... Arguments>
    void AppendFormat(std::u16string_view format, const Arguments&... arguments)
    {
        AppendFormatList(format, {FormatArgument(arguments)...});
    }
    static CString FormatList(std::u16string_view format, std::initializer_list<FormatArgument> arguments);
    void AppendFormatList(std::u16string_view format, std::initializer_list<FormatArgument> arguments);

    CString operator+(std::u16string_view right) const& { return Join(*this, right); }
    CString operator+(std::u16string_view right) && { return std::move(*this += right); }
    CString operator+(char16_t right) const& { return Join(*this, {&right, 1}); }
    CString operator+(char16_t right) && { return std::move(*this += right); }
    template <std::convertible_to<std::u16string_view> Text, std::same_as<CString> Self>
    requires(!std::derived_from<Text, CString>) friend CString operator+(const Text& left, const Self& right)
    {
        return Join(left, right);
    }
    friend CString operator+(char16_t left, const CString& right) { return Join({&left, 1}, right); }

    friend bool operator==(std::u16string_view left, std::u16string_view right) noexcept
    {
        return left.size() == right.size() && left.compare(right) == 0;
    }
    friend std::strong_ordering operator<=>(std::u16string_view left, std::u16string_view right) noexcept
    {
        return left.compare(right) <=> 0;
    }

private:
    static CString Join(std::u16string_view left, std::u16string_view right);
    [[noreturn]] static void ThrowBadPosition();

    std::u16string m_text;
};

/// The text that CString::Format would set.
template <class... Arguments>
CString Formatted(std::u16string_view format, const Arguments&... arguments)
{
    return CString::FormatList(format, {FormatArgument(arguments)...});
}

constexpr bool IsAsciiDigit(char16_t unit)
{
    return unit >= u'0' && unit <= u'9';
}
constexpr bool IsAsciiLetter(char16_t unit)
{
    return (unit >= u'a' && unit <= u'z') || (unit >= u'A' && unit <= u'Z');
}
/// The first and the second unit of a surrogate pair.
constexpr bool IsHighSurrogate(char16_t unit)
{
    return (unit & 0xFC00) == 0xD800;
}
constexpr bool IsLowSurrogate(char16_t unit)
{
    return (unit & 0xFC00) == 0xDC00;
}
/// Unicode white space, the no-break space included.
bool IsSpace(char16_t unit) noexcept;
/// A letter of any script.
bool IsLetter(char16_t unit) noexcept;

/// One-to-one case mapping that no locale affects.
char16_t ToUpper(char16_t unit) noexcept;
char16_t ToLower(char16_t unit) noexcept;
CString ToUpper(std::u16string_view text);
CString ToLower(std::u16string_view text);

/// The part of `text` inside the white space at its ends.
std::u16string_view TrimmedView(std::u16string_view text) noexcept;
inline CString Trimmed(std::u16string_view text)
{
    return TrimmedView(text);
}

/// These compare the lower-case forms, unit by unit. CompareNoCase gives -1, 0 or 1.
int CompareNoCase(std::u16string_view left, std::u16string_view right) noexcept;
inline bool EqualsNoCase(std::u16string_view left, std::u16string_view right) noexcept
{
    return left.size() == right.size() && CompareNoCase(left, right) == 0;
}
bool StartsWithNoCase(std::u16string_view text, std::u16string_view start) noexcept;
bool EndsWithNoCase(std::u16string_view text, std::u16string_view end) noexcept;
int FindNoCase(std::u16string_view text, std::u16string_view sought, int start = 0) noexcept;

/// For containers keyed by text. All four let a view be looked up without a copy:
///     std::map<CString, T, LessNoCase>
///     std::unordered_map<CString, T, HashNoCase, EqualNoCase>
///     std::unordered_map<CString, T, HashText, std::equal_to<>>
struct LessNoCase {
    using is_transparent = void;
    bool operator()(std::u16string_view a, std::u16string_view b) const noexcept { return CompareNoCase(a, b) < 0; }
};
struct EqualNoCase {
    using is_transparent = void;
    bool operator()(std::u16string_view a, std::u16string_view b) const noexcept { return EqualsNoCase(a, b); }
};
struct HashNoCase {
    using is_transparent = void;
    size_t operator()(std::u16string_view text) const;
};
struct HashText {
    using is_transparent = void;
    size_t operator()(std::u16string_view text) const { return std::hash<std::u16string_view>()(text); }
};

}  // namespace velto

template <>
struct std::hash<velto::CString> : velto::HashText {};
