#include "foundation/json_parser.h"

#include <unicode/utf16.h>
#include <yajl/yajl_gen.h>
#include <yajl/yajl_parse.h>

#include <algorithm>
#include <exception>
#include <new>
#include <optional>
#include <string>
#include <utility>

#include "platform/crypto.h"
#include "platform/encoding.h"
#include "platform/numbers.h"

namespace velto {

namespace {

/// A number becomes an integer only when it is whole and fits in 32 bits (3.0 and 1e2 do). A fraction, however
/// small, keeps it a double: -1e-78 is not 0.
CDataObject NumberFrom(std::string_view text)
{
    const double number = LeadingDouble(FromUtf8(text));
    const int32_t integer = TruncateTo<int32_t>(number);
    return integer == number ? CDataObject(integer) : CDataObject(number);
}

constexpr size_t kEscapeLength = 6;  ///< A backslash, "u" and four hexadecimal digits.

/// The surrogate that an escape such as \uD800 names, if it names one.
std::optional<char16_t> EscapedSurrogate(std::u16string_view escape)
{
    if (escape.size() < kEscapeLength || escape[1] != u'u')
        return std::nullopt;
    char16_t unit = 0;
    for (const char16_t digit : escape.substr(2, 4)) {
        const int value = HexDigitValue(digit);
        if (value < 0)
            return std::nullopt;
        unit = static_cast<char16_t>(unit << 4 | value);
    }
    return U16_IS_SURROGATE(unit) ? std::optional(unit) : std::nullopt;
}

/// True when the piece ends inside what may yet become an escape of a unit: a backslash, "u" and hexadecimal digits.
bool MayBecomeEscapeOfUnit(std::u16string_view tail)
{
    return tail.size() < kEscapeLength && (tail.size() < 2 || tail[1] == u'u') &&
           std::ranges::all_of(tail.substr(std::min<size_t>(tail.size(), 2)),
                               [](char16_t unit) { return HexDigitValue(unit) >= 0; });
}

/// Converts as much of a piece as can go to the parser now, and answers how many units that was: a lead surrogate,
/// or an escape that the piece cuts short, waits for the next piece.
///
/// The parser decodes escapes itself, but pairs any two escaped surrogates and drops a lone lead one. So each escaped
/// surrogate is handed over as its own three bytes, which FromJsonUtf8 reads back: "\uD800\uD800" stays two
/// unpaired units, and a true pair still makes one character.
size_t AppendJsonUtf8(std::string& bytes, std::u16string_view units)
{
    size_t end = units.size();
    if (end > 0 && U16_IS_LEAD(units[end - 1]))
        --end;
    size_t start = 0;
    size_t at = units.find(u'\\');
    for (; at < end; at = units.find(u'\\', at)) {
        const std::u16string_view escape = units.substr(at, std::min(kEscapeLength, end - at));
        if (MayBecomeEscapeOfUnit(escape)) {
            end = at;
            break;
        }
        const std::optional<char16_t> surrogate = EscapedSurrogate(escape);
        if (!surrogate) {
            at += 2;  // past the escaped unit, which may be another backslash
            continue;
        }
        AppendUtf8(bytes, units.substr(start, at - start));
        bytes += static_cast<char>(0xE0 | *surrogate >> 12);
        bytes += static_cast<char>(0x80 | (*surrogate >> 6 & 0x3F));
        bytes += static_cast<char>(0x80 | (*surrogate & 0x3F));
        start = at += kEscapeLength;
    }
    AppendUtf8(bytes, units.substr(start, end - start));
    return end;
}

/// A string from the parser, in which an escaped surrogate may stand as its own three bytes.
CString FromJsonUtf8(std::string_view bytes)
{
    constexpr char kSurrogateLead = '\xED';
    const auto isSurrogateAt = [&bytes](size_t at) {
        return at + 2 < bytes.size() && (static_cast<unsigned char>(bytes[at + 1]) & 0xE0) == 0xA0;
    };
    CString text;
    size_t start = 0;
    for (size_t at = bytes.find(kSurrogateLead); at != bytes.npos; at = bytes.find(kSurrogateLead, at + 1)) {
        if (!isSurrogateAt(at))
            continue;
        text += FromUtf8(bytes.substr(start, at - start));
        text += static_cast<char16_t>(0xD000 | (bytes[at + 1] & 0x3F) << 6 | (bytes[at + 2] & 0x3F));
        start = at + 3;
        at += 2;
    }
    if (start == 0)
        return FromUtf8(bytes);
    text += FromUtf8(bytes.substr(start));
    return text;
}

/// Surrogates count too: one that is unpaired cannot stand in UTF-8 and is replaced on the way.
bool NeedsEncoder(char16_t unit)
{
    return unit < u' ' || unit == u'"' || unit == u'\\' || U16_IS_SURROGATE(unit);
}

}  // namespace

/// Builds the tree from yajl's events. The parent links of the open containers serve as the stack.
class CJSONParser::CTreeBuilder {
public:
    CTreeBuilder() : m_handle(yajl_alloc(&kCallbacks, nullptr, this), yajl_free)
    {
        if (!m_handle)
            throw std::bad_alloc();
        yajl_config(m_handle.get(), yajl_allow_multiple_values, 1);
    }

    bool Feed(const CString& text)
    {
        std::string bytes;
        std::u16string units = std::exchange(m_pending, {}) + text.Units();
        m_pending = units.substr(AppendJsonUtf8(bytes, units));
        m_isBlank = m_isBlank && bytes.find_first_not_of(" \t\n\v\f\r") == std::string::npos;
        return Succeeded(yajl_parse(m_handle.get(), AsBytes(bytes).data(), bytes.size()));
    }

    bool Finish()
    {
        // yajl's own completion overlooks an open string after a complete value; a line feed cannot stand in one.
        return Feed(u"\n") && (m_isBlank || Succeeded(yajl_complete_parse(m_handle.get())));
    }

    void SetCallback(ObjectParsedCallback callback, void* user)
    {
        m_callback = callback;
        m_user = user;
    }

    const CDataObject& Result() const { return m_result; }
    bool HasOpenContainer() const { return m_depth > 0; }

private:
    bool Succeeded(yajl_status status)
    {
        if (m_thrown)
            std::rethrow_exception(std::exchange(m_thrown, nullptr));
        return status == yajl_status_ok;
    }

    CDataObject& InsertValueAtCurrentScope(CDataObject value)
    {
        if (!m_scope)
            return m_result = std::move(value);
        if (m_scope->GetDataType() == CDataObject::Type::Array)
            return m_scope->PushLast(std::move(value));
        return (*m_scope)[m_key] = std::move(value);
    }

    bool OpenScope(CDataObject container)
    {
        if (m_depth == kMaxDepth)
            return false;
        m_scope = &InsertValueAtCurrentScope(std::move(container));
        ++m_depth;
        return true;
    }

    bool CloseCurrentScope()
    {
        m_scope = m_scope->GetParent();
        if (--m_depth == 0 && m_callback)
            m_callback(m_user, m_result);
        return true;
    }

    /// Runs one event. An exception stops the parse and is thrown again once yajl's C frames are left.
    template <class Event>
    static int Handle(void* context, Event event) noexcept
    {
        auto& builder = *static_cast<CTreeBuilder*>(context);
        try {
            return event(builder);
        } catch (...) {
            builder.m_thrown = std::current_exception();
            return 0;
        }
    }

    template <class MakeValue>
    static int HandleScalar(void* context, MakeValue makeValue) noexcept
    {
        return Handle(context, [&](CTreeBuilder& builder) {
            builder.InsertValueAtCurrentScope(makeValue());
            return true;
        });
    }

    static int OnYajlNull(void* context)
    {
        return HandleScalar(context, [] { return CDataObject(); });
    }

    static int OnYajlBoolean(void* context, int value)
    {
        return HandleScalar(context, [&] { return CDataObject(value != 0); });
    }

    static int OnYajlNumber(void* context, const char* text, size_t length)
    {
        return HandleScalar(context, [&] { return NumberFrom({text, length}); });
    }

    static int OnYajlString(void* context, const uint8_t* bytes, size_t length)
    {
        return HandleScalar(context, [&] { return CDataObject(FromJsonUtf8(AsChars({bytes, length}))); });
    }

    static int OnYajlMapKey(void* context, const uint8_t* bytes, size_t length)
    {
        return Handle(context, [&](CTreeBuilder& builder) {
            builder.m_key = FromJsonUtf8(AsChars({bytes, length}));
            return true;
        });
    }

    static int OnYajlStartMap(void* context)
    {
        return Handle(context, [](CTreeBuilder& builder) { return builder.OpenScope(CDataObject::MakeEmptyObject()); });
    }

    static int OnYajlStartArray(void* context)
    {
        return Handle(context, [](CTreeBuilder& builder) { return builder.OpenScope(CDataObject::MakeEmptyArray()); });
    }

    static int OnYajlEndContainer(void* context)
    {
        return Handle(context, [](CTreeBuilder& builder) { return builder.CloseCurrentScope(); });
    }

    static constexpr yajl_callbacks kCallbacks = {
        .yajl_null = OnYajlNull,
        .yajl_boolean = OnYajlBoolean,
        .yajl_number = OnYajlNumber,
        .yajl_string = OnYajlString,
        .yajl_start_map = OnYajlStartMap,
        .yajl_map_key = OnYajlMapKey,
        .yajl_end_map = OnYajlEndContainer,
        .yajl_start_array = OnYajlStartArray,
        .yajl_end_array = OnYajlEndContainer,
    };

    std::unique_ptr<yajl_handle_t, decltype(&yajl_free)> m_handle;
    CDataObject m_result;
    CDataObject* m_scope = nullptr;  ///< The innermost open container.
    int m_depth = 0;
    CString m_key;             ///< The name of the member whose value comes next.
    std::u16string m_pending;  ///< The end of the last piece, which the next one completes.
    bool m_isBlank = true;
    ObjectParsedCallback m_callback = nullptr;
    void* m_user = nullptr;
    std::exception_ptr m_thrown;
};

CJSONParser::CJSONParser() : m_builder(std::make_unique<CTreeBuilder>()) {}

CJSONParser::~CJSONParser() = default;

bool CJSONParser::Parse(const CString& text, CDataObject& out)
{
    if (!m_builder->Feed(text) || !m_builder->Finish())
        return false;
    out = m_builder->Result();
    return true;
}

bool CJSONParser::StreamingParse(const CString& text)
{
    return m_builder->Feed(text);
}

void CJSONParser::SetObjectParsedCallback(ObjectParsedCallback callback, void* user)
{
    m_builder->SetCallback(callback, user);
}

bool CJSONParser::IsParsingIncompleteObject() const
{
    return m_builder->HasOpenContainer();
}

CString CJSONParser::EscapeJSONString(const CString& text)
{
    if (std::ranges::none_of(text, NeedsEncoder))
        return text;

    const std::unique_ptr<yajl_gen_t, decltype(&yajl_gen_free)> generator(yajl_gen_alloc(nullptr), yajl_gen_free);
    if (!generator)
        throw std::bad_alloc();
    const std::string bytes = ToUtf8(text);
    yajl_gen_string(generator.get(), AsBytes(bytes).data(), bytes.size());
    const uint8_t* quoted = nullptr;
    size_t length = 0;
    yajl_gen_get_buf(generator.get(), &quoted, &length);
    return FromUtf8(AsChars({quoted + 1, length - 2}));
}

}  // namespace velto
