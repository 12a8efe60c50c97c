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
/// Only the backslashes that would change the meaning of a quote are touched.
void AppendQuoted(CString& json, std::u16string_view text)
{
    json += u'"';
    int backslashes = 0;
    for (const char16_t unit : text) {
        if (unit == u'\\') {
            ++backslashes;
            continue;
        }
        for (; backslashes > 0; --backslashes)
            json += unit == u'"' ? u"\\u005C" : u"\\";
        if (unit == u'"')
            json += u'\\';
        json += unit;
    }
    json += CString(u'\\', backslashes + backslashes % 2);
    json += u'"';
}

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
    AppendText(text, locale);
    CRunBudget::CountTexts(text.GetLength());
    return text;
}

void CTokenRunValue::AppendText(CString& text, int32_t locale) const
{
    if (IsArray()) {
        const NestingGuard nesting;
        if (nesting.IsTooDeep() || GetArraySize() == 0)
            return;
        if (m_type == ValueType::Variant)
            AppendJSON(text);
        else if (m_isCompact)
            AppendJoined(text, m_numbers, u';', [&](double item) { AppendCompactItem(text, m_type, item, locale); });
        else
            AppendJoined(text, m_elements, u';', [&](const Element& item) { item.value->AppendText(text, locale); });
        return;
    }
    switch (m_type) {
    case ValueType::Number:
        if (m_number != kEmpty)
            AppendNumber(text, m_number, locale);
        break;
    case ValueType::Date: text += GetValueAsString(m_type, m_number, locale); break;
    case ValueType::String:
    case ValueType::Question: text += m_text; break;
    case ValueType::Response:
        if (m_object)
            text += m_text;
        break;
    default: AppendJSON(text);
    }
}

CString CTokenRunValue::GetJSONValue() const
{
    CString json;
    AppendJSON(json);
    CRunBudget::CountTexts(json.GetLength());
    return json;
}

void CTokenRunValue::AppendJSON(CString& json) const
{
    const NestingGuard nesting;
    if (nesting.IsTooDeep() || IsPlain(ValueType::Null)) {
        json += u"null";
    } else if (IsArray()) {
        json += u'[';
        if (m_isCompact)
            AppendJoined(json, m_numbers, u',', [&](double item) { AppendJSONNumber(json, item); });
        else
            AppendJoined(json, m_elements, u',', [&](const Element& item) { item.value->AppendJSON(json); });
        json += u']';
    } else if (m_type == ValueType::Dictionary) {
        json += u'{';
        if (m_members) {
            AppendJoined(json, *m_members, u',', [&](const Members::value_type& member) {
                AppendQuoted(json, member.first);
                json += u':';
                member.second->AppendJSON(json);
            });
        }
        json += u'}';
    } else if (m_type == ValueType::Number) {
        AppendJSONNumber(json, m_number);
    } else if (m_type == ValueType::String) {
        AppendQuoted(json, m_text);
    } else if (m_type == ValueType::Date) {
        json += u'#' + GetValueAsString(0) + u'#';
    } else if (m_type == ValueType::Boolean) {
        json += BooleanText(m_number);
    }
}

}  // namespace velto
