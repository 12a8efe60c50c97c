#include <algorithm>
#include <chrono>
#include <ctime>
#include <optional>
#include <span>

#include "foundation/static_tools.h"
#include "platform/locale.h"
#include "platform/numbers.h"
#include "platform/ole_date_time.h"
#include "platform/time_zone.h"

namespace velto {
namespace {

constexpr int kYearBase = 1900;
constexpr int kFirstYearOfLastCentury = 69;

struct NumericConversion {
    std::u16string_view letters;
    int digits;
    int first;
    int last;
};

constexpr NumericConversion kNumericConversions[] = {
    {u"Cyg", 2, 0, 99}, {u"de", 2, 1, 31}, {u"Hk", 2, 0, 23}, {u"I", 2, 1, 12},   {u"j", 3, 1, 366}, {u"M", 2, 0, 59},
    {u"m", 2, 1, 12},   {u"S", 2, 0, 61},  {u"u", 1, 1, 7},   {u"UVW", 2, 0, 53}, {u"w", 1, 0, 6},   {u"Y", 4, 0, 9999},
};

bool IsOneOf(char16_t unit, std::u16string_view units)
{
    return units.find(unit) != std::u16string_view::npos;
}

/// Reads a text by a strptime format, in English whatever the locale.
class FormatReader {
public:
    FormatReader(std::u16string_view text, std::tm& fields) : m_text(text), m_fields(fields) {}

    const char16_t* Rest() const { return m_text.data(); }

    bool Read(std::u16string_view format)
    {
        while (!format.empty()) {
            const char16_t unit = TakeFirst(format);
            if (IsSpace(unit))
                SkipWhiteSpace();
            else if (!(unit == u'%' ? ReadConversion(format) : Take({&unit, 1})))
                return false;
        }
        return true;
    }

    /// Works out the fields that follow from those that were read.
    void Complete()
    {
        if (m_isTwelveHour && m_isAfternoon)
            m_fields.tm_hour += 12;
        if (m_century)
            m_fields.tm_year = *m_century * 100 - kYearBase + (m_hasYearInCentury ? m_fields.tm_year % 100 : 0);
        if (m_hasYear || m_century || m_hasMonth || m_hasDay)
            CompleteDate();
    }

private:
    static char16_t TakeFirst(std::u16string_view& text)
    {
        if (text.empty())
            return 0;
        const char16_t unit = text.front();
        text.remove_prefix(1);
        return unit;
    }

    bool AtDigit() const { return !m_text.empty() && IsAsciiDigit(m_text.front()); }

    bool Take(std::u16string_view word)
    {
        if (!m_text.starts_with(word))
            return false;
        m_text.remove_prefix(word.size());
        return true;
    }

    void SkipWhiteSpace()
    {
        while (!m_text.empty() && IsSpace(m_text.front()))
            m_text.remove_prefix(1);
    }

    bool SkipToDigit()
    {
        m_text.remove_prefix(std::min(m_text.find_first_not_of(u' '), m_text.size()));
        return AtDigit();
    }

    bool ReadConversion(std::u16string_view& format)
    {
        char16_t letter = TakeFirst(format);
        if (letter == u'#')
            letter = TakeFirst(format);
        const char16_t modifier = letter;
        if (modifier == u'E' || modifier == u'O') {
            letter = TakeFirst(format);
            if (!IsOneOf(letter, modifier == u'E' ? u"CXYcxy" : u"HIMSUVWdemwy"))
                return false;
        }
        for (const NumericConversion& conversion : kNumericConversions) {
            if (!IsOneOf(letter, conversion.letters))
                continue;
            const std::optional<int> number = ReadNumber(conversion);
            if (number)
                Store(letter, *number, modifier == u'O');
            return number.has_value();
        }
        return ReadOtherConversion(letter);
    }

    std::optional<int> ReadNumber(const NumericConversion& conversion)
    {
        if (!SkipToDigit())
            return std::nullopt;
        int value = 0;
        for (int count = 0; count < conversion.digits && value * 10 <= conversion.last && AtDigit(); ++count)
            value = value * 10 + (TakeFirst(m_text) - u'0');
        return value >= conversion.first && value <= conversion.last ? std::optional(value) : std::nullopt;
    }

    void Store(char16_t letter, int value, bool isAlternative)
    {
        switch (letter) {
        case u'C': m_century = value; break;
        case u'd':
        case u'e':
            m_fields.tm_mday = value;
            m_hasDay = true;
            break;
        case u'H':
        case u'k':
        case u'I':
            m_isTwelveHour = letter == u'I';
            m_fields.tm_hour = m_isTwelveHour ? value % 12 : value;
            break;
        case u'j':
            m_fields.tm_yday = value - 1;
            m_hasDayOfYear = true;
            break;
        case u'M': m_fields.tm_min = value; break;
        case u'm':
            m_fields.tm_mon = value - 1;
            m_hasMonth = true;
            break;
        case u'S': m_fields.tm_sec = value; break;
        case u'u':
        case u'w':
            m_fields.tm_wday = value % 7;
            m_hasWeekday = true;
            break;
        case u'Y':
        case u'y':
            m_fields.tm_year = letter == u'Y' ? value - kYearBase : value + (value < kFirstYearOfLastCentury ? 100 : 0);
            m_hasYear = true;
            m_hasYearInCentury = letter == u'y' && !isAlternative;
            break;
        default: break;  // Week numbers and their years are read only to be passed.
        }
    }

    bool ReadOtherConversion(char16_t letter)
    {
        const LocaleInfo& english = GetLocale(kLocaleEnglishUS);
        switch (letter) {
        case u'A':
        case u'a': return m_hasWeekday = ReadName(english.dayNames, english.shortDayNames, m_fields.tm_wday);
        case u'B':
        case u'b':
        case u'h': return m_hasMonth = ReadName(english.monthNames, english.shortMonthNames, m_fields.tm_mon);
        case u'p': m_isAfternoon = Take(u"PM"); return m_isAfternoon || Take(u"AM");
        case u'n':
        case u't': SkipWhiteSpace(); return true;
        case u'Z': return true;
        case u'%': return Take(u"%");
        case u'D':
        case u'x': return Read(u"%y/%m/%d");
        case u'F': return Read(u"%Y-%m-%d");
        case u'R': return Read(u"%H:%M");
        case u'T':
        case u'X': return Read(u"%H:%M:%S");
        case u'c':
        case u'r': return Read(u"%I:%M:%S %p");
        case u'G': return ReadAllDigits().has_value();
        case u's': return ReadInstant();
        default: return false;
        }
    }

    bool ReadName(std::span<const CString> names, std::span<const CString> shortNames, int& field)
    {
        for (size_t i = 0; i < names.size(); ++i) {
            if (Take(names[i]) || Take(shortNames[i])) {
                field = static_cast<int>(i);
                return true;
            }
        }
        return false;
    }

    std::optional<int64_t> ReadAllDigits()
    {
        if (!SkipToDigit())
            return std::nullopt;
        const ScannedNumber<int64_t> number = ScanInt64(m_text);
        m_text.remove_prefix(number.length);
        return number.value;
    }

    bool ReadInstant()
    {
        const std::optional<int64_t> instant = ReadAllDigits();
        if (!instant)
            return false;
        const COleDateTime local = LocalTimeOf(*instant);
        SYSTEMTIME at;
        if (!local.GetAsSystemTime(at))
            return false;
        m_fields.tm_year = at.wYear - kYearBase;
        m_fields.tm_mon = at.wMonth - 1;
        m_fields.tm_mday = at.wDay;
        m_fields.tm_hour = at.wHour;
        m_fields.tm_min = at.wMinute;
        m_fields.tm_sec = at.wSecond;
        m_fields.tm_wday = at.wDayOfWeek;
        m_fields.tm_yday = local.GetDayOfYear() - 1;
        m_fields.tm_isdst = IsDaylightTimeAt(*instant);
        return true;
    }

    std::chrono::sys_days FirstDayOf(int month) const
    {
        return std::chrono::year(m_fields.tm_year + kYearBase) / (month + 1) / 1;
    }

    int DaysBefore(int month) const { return static_cast<int>((FirstDayOf(month) - FirstDayOf(0)).count()); }

    void CompleteDate()
    {
        if (m_hasDayOfYear && !m_hasWeekday && !(m_hasMonth && m_hasDay)) {
            int month = 11;
            while (month > 0 && DaysBefore(month) > m_fields.tm_yday)
                --month;
            m_fields.tm_mon = month;
            if (!m_hasDay)
                m_fields.tm_mday = m_fields.tm_yday - DaysBefore(month) + 1;
        }
        if (!m_hasWeekday) {
            const std::chrono::weekday weekday(FirstDayOf(m_fields.tm_mon) + std::chrono::days(m_fields.tm_mday - 1));
            m_fields.tm_wday = static_cast<int>(weekday.c_encoding());
        }
        if (!m_hasDayOfYear)
            m_fields.tm_yday = DaysBefore(m_fields.tm_mon) + m_fields.tm_mday - 1;
    }

    std::u16string_view m_text;
    std::tm& m_fields;
    std::optional<int> m_century;
    bool m_hasYear = false;
    bool m_hasYearInCentury = false;
    bool m_hasMonth = false;
    bool m_hasDay = false;
    bool m_hasDayOfYear = false;
    bool m_hasWeekday = false;
    bool m_isTwelveHour = false;
    bool m_isAfternoon = false;
};

}  // namespace

const char16_t* CStaticTools::ReadDateByFormat(const char16_t* text, const char16_t* format, std::tm& fields)
{
    if (!text || !format)
        return nullptr;
    FormatReader reader(text, fields);
    if (!reader.Read(format))
        return nullptr;
    reader.Complete();
    return reader.Rest();
}

}  // namespace velto
