#pragma once

#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/string.h"

namespace velto {

/// A Windows locale identifier, which is also what names a language: 2057 is English (United Kingdom).
using LCID = uint32_t;

/// These three stand for the user-default locale wherever a locale identifier is taken.
inline constexpr LCID LOCALE_NEUTRAL = 0;
inline constexpr LCID LOCALE_USER_DEFAULT = 0x400;
inline constexpr LCID LOCALE_SYSTEM_DEFAULT = 0x800;

inline constexpr LCID kLocaleEnglishUK = 2057;
inline constexpr LCID kLocaleEnglishUS = 1033;

/// The order of the numbers in a short date.
enum class DateOrder { MonthDayYear, DayMonthYear, YearMonthDay };

/// The conventions of one locale. Dates are always Gregorian and digits always ASCII.
struct LocaleInfo {
    LCID id = 0;
    CString isoLanguage;  ///< "en".
    CString isoCountry;   ///< "GB"; the likeliest country for a language that names none.

    char16_t decimalSeparator = u'.';
    char16_t thousandsSeparator = u',';

    /// Patterns are made of d, M, y, H, h, m, s and tt (AM or PM); other letters stand between apostrophes.
    CString shortDatePattern;  ///< "dd/MM/yyyy".
    CString longDatePattern;   ///< "d MMMM yyyy".
    CString timePattern;       ///< "HH:mm:ss".
    CString shortTimePattern;  ///< "HH:mm".
    DateOrder dateOrder = DateOrder::DayMonthYear;

    std::array<CString, 12> monthNames;
    std::array<CString, 12> monthNamesInDate;  ///< The form beside a day number, where the language has one.
    std::array<CString, 12> shortMonthNames;
    std::array<CString, 7> dayNames;  ///< From Sunday.
    std::array<CString, 7> shortDayNames;
    CString am;
    CString pm;
};

// Everything here is thread-safe and leaves the locale of the process alone.

/// Null for an identifier that names no locale. The record lives as long as the library does.
const LocaleInfo* FindLocale(LCID locale);

/// As FindLocale, but an unknown identifier gives the user-default locale.
const LocaleInfo& GetLocale(LCID locale);

/// The user-default locale: one setting for the process, 2057 until it is set.
LCID GetUserDefaultLCID();

/// False, and nothing changes, for an identifier that names no locale.
bool SetUserDefaultLCID(LCID locale);

/// The identifier of a name such as "fr-FR", in any letter case; 0 when there is none.
LCID LocaleNameToLCID(std::u16string_view name);

/// Every locale of a language and a country that has an identifier, in ascending order.
std::vector<LCID> SupportedLocales();

}  // namespace velto
