// The display text and the JSON text of a value.

#include <cmath>

#include "foundation/static_tools.h"
#include "platform/locale.h"
#include "platform/numbers.h"
#include "platform/ole_date_time.h"
#include "script/nesting_guard.h"
#include "script/run_budget.h"
#include "script/token_run_value.h"

namespace velto {
namespace {

void AppendNumber(CString& text, double number, int32_t locale)
{
    constexpr double kSmallestWithExponent = 1e15;
    if (number != 0 && std::abs(number) < kSmallestWithExponent && number == TruncateTo<int64_t>(number))
        return AppendInteger(text, TruncateTo<int64_t>(number));
    CString digits = DoubleText(number);
    if (locale != 0)
        digits.Replace(u'.', GetLocale(locale).decimalSeparator);
    text += digits;
}

/// JSON holds no NaN or infinity, and a number must read back as itself.
void AppendJSONNumber(CString& json, double number)
{
    json += CStaticTools::ToJSONNumber(number);
}

CString DateText(double date, int32_t locale, std::u16string_view fixedPattern)
{
    const COleDateTime time(date);
    return locale == 0 ? time.Format(fixedPattern) : time.Format(uint32_t{0}, locale);
}

std::u16string_view BooleanText(double number)
{
    return number != 0 ? u"true" : u"false";
}

void AppendCompactItem(CString& text, ValueType type, double number, int32_t locale)
{
    if (type == ValueType::Number)
        AppendNumber(text, number, locale);
    else if (type == ValueType::Date)
        text += DateText(number, locale, u"%d/%m/%Y");
    else if (type == ValueType::Boolean)
        text += BooleanText(number);
}

/// The reader decodes nothing but an escaped quote, so any other escape would alter the text at each save and load.
/// Only the backslashes that would change the meaning of a quote are touched. What stands for a unit has the unit's
/// origin; the quotes are the author's.
void AppendQuoted(CString& json, TextOrigins* jsonOrigins, std::u16string_view text, const TextOrigins& origins)
{
    const bool tracks = jsonOrigins != nullptr && (!origins.empty() || !jsonOrigins->empty());
    const auto originOf = [&origins](size_t index) { return origins.empty() ? TextOrigin::Author : origins[index]; };
    const auto append = [&](std::u16string_view units, TextOrigin origin) {
        if (tracks)
            AppendOrigins(*jsonOrigins, json.GetLength(), origin, static_cast<int>(units.size()));
        json += units;
    };
    append(u"\"", TextOrigin::Author);
    size_t backslashes = 0;
    for (size_t index = 0; index < text.size(); ++index) {
        const char16_t unit = text[index];
        if (unit == u'\\') {
            ++backslashes;
            continue;
        }
        for (size_t each = index - backslashes; each < index; ++each)
            append(unit == u'"' ? u"\\u005C" : u"\\", originOf(each));
        backslashes = 0;
        if (unit == u'"')
            append(u"\\", originOf(index));
        append({&unit, 1}, originOf(index));
    }
    for (size_t each = text.size() - backslashes; each < text.size(); ++each)
        append(u"\\", originOf(each));
    // An odd run of backslashes at the end would swallow the closing quote: one more closes it.
    if (backslashes % 2 != 0)
        append(u"\\", originOf(text.size() - 1));
    append(u"\"", TextOrigin::Author);
}

/// The separators are the author's, and so need no origins of their own: AppendOrigins fills them in at the next
/// piece that has some.
template <class Items, class AppendItem>
void AppendJoined(CString& text, const Items& items, char16_t separator, AppendItem appendItem)
{
    bool first = true;
    for (const auto& item : items) {
        if (!first)
            text += separator;
        first = false;
        appendItem(item);
    }
}

/// Gives the origins of a text that was appended in pieces their length: the author's units at its end have none.
inline void CloseOrigins(const CString& text, TextOrigins* origins)
{
    if (origins && !origins->empty())
        origins->resize(static_cast<size_t>(text.GetLength()), TextOrigin::Author);
}

}  // namespace

CString CTokenRunValue::GetValueAsString(ValueType type, double number, int32_t locale)
{
    CString text;
    if (number == kEmpty)
        return text;
    if (type == ValueType::Number)
        AppendNumber(text, number, locale);
    else if (type == ValueType::Date)
        text = number == 0 ? u"30/12/1899" : DateText(number, locale, u"%d/%m/%Y %H:%M:%S");
    return text;
}

CString CTokenRunValue::GetValueAsString(int32_t locale) const
{
    CString text;
    AppendText(text, nullptr, locale);
    CRunBudget::CountTexts(text.GetLength());
    return text;
}

CString CTokenRunValue::GetValueAsString(int32_t locale, TextOrigins& origins) const
{
    CString text;
    origins.clear();
    AppendText(text, &origins, locale);
    CloseOrigins(text, &origins);
    CRunBudget::CountTexts(text.GetLength());
    return text;
}

void CTokenRunValue::AppendText(CString& text, TextOrigins* origins, int32_t locale) const
{
    // The author's texts, which are most, take the way that knows nothing of origins.
    if (origins) [[unlikely]] {
        AppendTextOf<true>(text, origins, locale);
        CloseOrigins(text, origins);
    } else {
        AppendTextOf<false>(text, nullptr, locale);
    }
}

template <bool kTracksOrigins>
void CTokenRunValue::AppendTextOf(CString& text, TextOrigins* origins, int32_t locale) const
{
    if (IsArray()) {
        const NestingGuard nesting;
        if (nesting.IsTooDeep() || GetArraySize() == 0)
            return;
        if (m_type == ValueType::Variant)
            AppendJSON(text, origins);
        else if (m_isCompact)
            AppendJoined(text, m_numbers, u';', [&](double item) { AppendCompactItem(text, m_type, item, locale); });
        else
            AppendJoined(text, m_elements, u';',
                         [&](const Element& item) { item.value->AppendText(text, origins, locale); });
        return;
    }
    const auto appendOwn = [&] {
        if constexpr (kTracksOrigins) {
            if (!m_origins.empty())
                AppendOrigins(*origins, text.GetLength(), m_origins, m_text.GetLength());
        }
        text += m_text;
    };
    switch (m_type) {
    case ValueType::Number:
        if (m_number != kEmpty)
            AppendNumber(text, m_number, locale);
        break;
    case ValueType::Date: text += GetValueAsString(m_type, m_number, locale); break;
    case ValueType::String:
    case ValueType::Question: appendOwn(); break;
    case ValueType::Response:
        if (m_object)
            appendOwn();
        break;
    default: AppendJSON(text, origins);
    }
}

template void CTokenRunValue::AppendTextOf<false>(CString&, TextOrigins*, int32_t) const;

CString CTokenRunValue::GetJSONValue() const
{
    CString json;
    AppendJSON(json, nullptr);
    CRunBudget::CountTexts(json.GetLength());
    return json;
}

void CTokenRunValue::AppendJSON(CString& json, TextOrigins* origins) const
{
    const NestingGuard nesting;
    if (nesting.IsTooDeep() || IsPlain(ValueType::Null)) {
        json += u"null";
    } else if (IsArray()) {
        json += u'[';
        if (m_isCompact)
            AppendJoined(json, m_numbers, u',', [&](double item) { AppendJSONNumber(json, item); });
        else
            AppendJoined(json, m_elements, u',', [&](const Element& item) { item.value->AppendJSON(json, origins); });
        json += u']';
    } else if (m_type == ValueType::Dictionary) {
        json += u'{';
        if (m_members) {
            AppendJoined(json, *m_members, u',', [&](const Members::value_type& member) {
                AppendQuoted(json, origins, member.first, GetKeyOrigins(member.first));
                json += u':';
                member.second->AppendJSON(json, origins);
            });
        }
        json += u'}';
    } else if (m_type == ValueType::Number) {
        AppendJSONNumber(json, m_number);
    } else if (m_type == ValueType::String) {
        AppendQuoted(json, origins, m_text, m_origins);
    } else if (m_type == ValueType::Date) {
        json += u'#' + GetValueAsString(0) + u'#';
    } else if (m_type == ValueType::Boolean) {
        json += BooleanText(m_number);
    }
    CloseOrigins(json, origins);
}

}  // namespace velto
