/*
 * Provides the date members of the script language: the parts of a date, its texts, and the
 * reading of a date from text. The keyword table ties names to the two run functions, which take
 * their first argument through DateOf and so accept whatever that can turn into a date. DateOf
 * reports a missing date as kEmpty, and both run functions check for it before they build a
 * COleDateTime.
 */
#include <ctime>

#include "foundation/static_tools.h"
#include "foundation/time_tools.h"
#include "platform/ole_date_time.h"
#include "script/conversions.h"
#include "script/shared_builtins.h"
#include "script/velto_language.h"

namespace velto {
namespace {

using Object = ObjectType;
using Takes = ParameterCode;
using Id = PropertyId;

constexpr double kEmpty = CTokenRunValue::kEmpty;
constexpr int kFirstYearOfFields = 1900;

/// Whether a format holds one of these conversions.
bool Reads(const CString& format, std::u16string_view conversions)
{
    // The search goes on two characters later, past the conversion letter. In "%%d" the second
    // percent sign is thus consumed with the first, and the d is not taken for a day.
    for (int position = format.Find(u'%'); position >= 0; position = format.Find(u'%', position + 2)) {
        if (conversions.find(format[position + 1]) != conversions.npos)
            return true;
    }
    return false;
}

// Tells a day that the calendar lacks, such as 31 April, from fields that are merely incomplete.
// ReadDate fails on the first and gives the date 0 for the second.
bool NamesMissingDay(const CString& format, const std::tm& fields)
{
    // Without both a day and a month there is nothing to check. D, x and F stand in each list
    // because they are whole dates.
    if (!Reads(format, u"deDxF") || !Reads(format, u"mbBhDxF"))
        return false;
    // The calendar repeats every 400 years, which brings any year into the range of a date.
    constexpr int kLeapYear = 2000;
    constexpr int kCycle = 400;
    // The remainder keeps the leap years right: 2023 gives 23 and is checked as 2023, while 1900
    // gives 300 and is checked as 2300, which has no 29 February either. A format without a year
    // is checked against 2000, so 29 February passes.
    const int year = kLeapYear + (Reads(format, u"YyCDxF") ? (fields.tm_year + kFirstYearOfFields) % kCycle : 0);
    return !COleDateTime(year, fields.tm_mon + 1, fields.tm_mday, 0, 0, 0).IsValid();
}

}  // namespace

// A field without a case gives COleDateTime::error. The caller must not pass kEmpty, which is no
// date.
int DateField(double date, PropertyId field)
{
    const COleDateTime time(date);
    switch (field) {
    case Id::Year: return time.GetYear();
    case Id::Month: return time.GetMonth();
    case Id::Day: return time.GetDay();
    case Id::Hour: return time.GetHour();
    case Id::Minute: return time.GetMinute();
    case Id::Second: return time.GetSecond();
    case Id::DayOfWeek: return time.GetDayOfWeek();
    case Id::DayOfYear: return time.GetDayOfYear();
    default: return COleDateTime::error;
    }
}

// Without a format, or with an empty one, the text is read by the rules of the script's locale.
// With a format, `date` is written only on success, so a caller that gets false still has its old
// value.
bool ReadDate(CCall& call, double& date)
{
    // Has(1) comes first, so that the second argument is read only when there is one.
    if (!call.Has(1) || call.Text(1).IsEmpty())
        return VarDateFromStr(call.Text(0), call.LanguageId(), 0, &date);

    // The reader takes a number with or without leading zeros, and knows no flag for that.
    CString format = CVeltoLanguage::TranslateFormatDate(call.Text(1));
    format.Replace(u"%#", u"%");
    std::tm fields{};
    if (!CStaticTools::ReadDateByFormat(call.Text(0).GetString(), format.GetString(), fields) ||
        NamesMissingDay(format, fields))
        return false;
    // The tm structure counts years from 1900 and months from 0, so 5 March 2024 arrives as 124, 2
    // and 5 and leaves as 2024, 3 and 5.
    const COleDateTime read(fields.tm_year + kFirstYearOfFields, fields.tm_mon + 1, fields.tm_mday, fields.tm_hour,
                            fields.tm_min, fields.tm_sec);
    // Fields that make no complete date still count as read. Such a date becomes 0, not a failure.
    date = read.IsValid() ? read.m_dt : 0;
    return true;
}

void CVeltoLanguage::AddDateMethodsAndProperties(CKeywordMap& keywords)
{
    constexpr TokenType kFunction = TokenType::Function;
    constexpr TokenType kProperty = TokenType::Property;
    constexpr Object kDate = Object::DateOrVariant;
    constexpr RunFunction kRun = RunPropertyDate;
    // A name may have several rows, which differ in token type or in parameter type: Day is a
    // function of a date, a function of a variant, and a property. Only rows that end in a run
    // function name one of those below; the others leave that column at its default.
    static constexpr KeywordRow kRows[] = {
        {u"Day", kFunction, Id::Day, Object::None, {Takes::Date}, Object::Number, kRun},
        {u"Day", kFunction, Id::Day, Object::None, {Takes::Variant}, Object::Number},
        {u"Day", kProperty, Id::Day, kDate, {}, Object::Number, kRun},
        {u"DayOfWeek", kProperty, Id::DayOfWeek, kDate, {}, Object::Number, kRun},
        {u"DayOfYear", kProperty, Id::DayOfYear, kDate, {}, Object::Number, kRun},
        {u"Hour", kFunction, Id::Hour, Object::None, {Takes::Date}, Object::Number},
        {u"Hour", kFunction, Id::Hour, Object::None, {Takes::Variant}, Object::Number},
        {u"Hour", kProperty, Id::Hour, kDate, {}, Object::Number, kRun},
        {u"Minute", kFunction, Id::Minute, Object::None, {Takes::Date}, Object::Number},
        {u"Minute", kFunction, Id::Minute, Object::None, {Takes::Variant}, Object::Number},
        {u"Minute", kProperty, Id::Minute, kDate, {}, Object::Number, kRun},
        {u"Month", kFunction, Id::Month, Object::None, {Takes::Date}, Object::Number},
        {u"Month", kFunction, Id::Month, Object::None, {Takes::Variant}, Object::Number},
        {u"Month", kProperty, Id::Month, kDate, {}, Object::Number, kRun},
        {u"Second", kFunction, Id::Second, Object::None, {Takes::Date}, Object::Number},
        {u"Second", kFunction, Id::Second, Object::None, {Takes::Variant}, Object::Number},
        {u"Second", kProperty, Id::Second, kDate, {}, Object::Number, kRun},
        {u"Year", kFunction, Id::Year, Object::None, {Takes::Date}, Object::Number},
        {u"Year", kFunction, Id::Year, Object::None, {Takes::Variant}, Object::Number},
        {u"Year", kProperty, Id::Year, kDate, {}, Object::Number, kRun},
        {u"ToIsoString", TokenType::Method, MethodId::ToIsoString, kDate, {}, Object::String, RunMethodDate},
        {u"ToNumber", TokenType::Method, MethodId::ToNumber, Object::Date, {}, Object::Number},
    };
    keywords.AddKeywords(kRows);
}

bool CVeltoLanguage::RunMethodDate(CVeltoLanguage* language, int index, const TokenList& tokens, SlotList& slots, int&)
{
    CCall call(language, index, tokens, slots);
    const MethodId id = call.GetId<MethodId>();
    // Returning false tells the caller that this function has no such method. Format is handled
    // here although the table above has no row for it.
    if (id != MethodId::ToIsoString && id != MethodId::Format)
        return false;
    const double date = DateOf(call[0], call.LanguageId());
    // The missing date is settled first, since neither formatter could be given kEmpty as a date.
    if (date == kEmpty)
        call.Result().SetValue(CString());
    else if (id == MethodId::Format)
        call.Result().SetValue(language->TranslateFormatDate(call.Text(1), date));
    else
        call.Result().SetValue(CTimeTools::Format(COleDateTime(date), 0, CTimeTools::df_iso));
    // A date read from outside text is a date: its ISO text is the system's. A pattern from outside text stands among
    // the fields, so that result is left to the rule for mixed inputs.
    if (id == MethodId::ToIsoString)
        call.ResultOriginsAreExact();
    return true;
}

bool CVeltoLanguage::RunPropertyDate(CVeltoLanguage* language, int index, const TokenList& tokens, SlotList& slots,
                                     int&)
{
    CCall call(language, index, tokens, slots);
    const double date = DateOf(call[0], call.LanguageId());
    // A missing date gives an empty number, so scripts can tell it from every real field.
    call.Result().SetValue(date == kEmpty ? kEmpty : DateField(date, call.GetId<Id>()));
    return true;
}

}  // namespace velto
