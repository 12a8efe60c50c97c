/*
 * Turns a locale identifier into the date, time, name and number conventions that ICU holds for
 * it. FindLocale first replaces the placeholders for a default with the identifier in
 * g_userDefault, then tries the thread's last answer, and then the cache behind one mutex. On a
 * miss there, IcuLocaleOf accepts or refuses the identifier and Describe fills in a LocaleInfo.
 * Cached entries are neither changed nor removed, so the pointers handed out stay valid while the
 * program runs.
 */
#include "platform/locale.h"

#include <unicode/dcfmtsym.h>
#include <unicode/dtfmtsym.h>
#include <unicode/locid.h>
#include <unicode/smpdtfmt.h>
#include <unicode/uloc.h>

#include <algorithm>
#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>

#include "platform/encoding.h"
#include "platform/time_zone.h"

namespace velto {
namespace {

constexpr char16_t kNoBreakSpace = 0x00A0;
constexpr char16_t kNarrowNoBreakSpace = 0x202F;
constexpr std::u16string_view kDirectionMarks = u"\u200E\u200F\u061C";

// Holds an identifier that FindLocale accepts, since GetLocale dereferences the lookup of the
// default without a check. It is atomic because it is read and written without a lock.
std::atomic<LCID> g_userDefault = kLocaleEnglishUK;

/// An identifier holds the language in 10 bits, then the region in 6, then the sort order in 4.
constexpr LCID kLargestId = 0xFFFFF;
// 0x0809 gives 2, with language 9 in the low bits; the mask drops the sort order.
constexpr LCID RegionOf(LCID id)
{
    return (id >> 10) & 0x3F;
}

/// ICU's texts hold special blanks and direction marks, which nobody types.
CString PlainText(const icu::UnicodeString& text)
{
    CString plain;
    for (int32_t i = 0; i < text.length(); ++i) {
        if (kDirectionMarks.find(text[i]) == std::u16string_view::npos)
            plain += IsSpace(text[i]) ? u' ' : text[i];
    }
    return plain;
}

// Takes ownership of the format. A null one, or one that is no SimpleDateFormat, gives an empty
// pattern.
CString PatternOf(icu::DateFormat* created)
{
    const std::unique_ptr<icu::DateFormat> format(created);
    icu::UnicodeString pattern;
    if (const auto* simple = dynamic_cast<const icu::SimpleDateFormat*>(format.get()))
        simple->toPattern(pattern);
    return PlainText(pattern);
}

/// The field letters of a pattern, without its quoted texts.
CString FieldsOf(const CString& pattern)
{
    // "d 'de' MMMM" gives "dMMMM". A doubled quote flips the flag twice and so changes nothing.
    CString fields;
    bool quoted = false;
    for (const char16_t unit : pattern) {
        if (unit == u'\'')
            quoted = !quoted;
        else if (!quoted && IsAsciiLetter(unit))
            fields += unit;
    }
    return fields;
}

/// Keeps day, month and a four-digit year, and drops the era.
CString DatePattern(icu::DateFormat::EStyle style, const icu::Locale& locale)
{
    CString pattern;
    bool quoted = false;
    for (const char16_t unit : PatternOf(icu::DateFormat::createDateInstance(style, locale))) {
        // The flag flips before the test, so an opening quote counts as quoted and a closing one
        // passes as a non-letter: both are kept with the text between them.
        quoted ^= unit == u'\'';
        if (quoted || !IsAsciiLetter(unit) || unit == u'd' || unit == u'M')
            pattern += unit;
        else if (unit == u'y' && !pattern.EndsWith(u"y"))
            pattern += u"yyyy";
    }
    // A dropped field leaves its blanks behind: two together in the middle, or one at an end.
    pattern.Replace(u"  ", u" ");
    return pattern.Trim();
}

// Only the first field letter decides. An empty pattern counts as day first.
DateOrder OrderOf(const CString& pattern)
{
    const CString fields = FieldsOf(pattern);
    if (fields.StartsWith(u"y"))
        return DateOrder::YearMonthDay;
    return fields.StartsWith(u"M") ? DateOrder::MonthDayYear : DateOrder::DayMonthYear;
}

/// Only the clock and the place of AM and PM are taken from ICU: a colon keeps a time apart from a date.
void ReadTimePatterns(const icu::Locale& locale, LocaleInfo& info)
{
    const CString fields = FieldsOf(PatternOf(icu::DateFormat::createTimeInstance(icu::DateFormat::kMedium, locale)));
    // A 12-hour letter at 0 means that AM and PM come after the clock, and further on that they
    // come before it: "h:mm:ss a" has the fields "hmmssa" and becomes "h:mm:ss tt", while "a
    // h:mm:ss" becomes "tt h:mm:ss". With neither letter the clock has 24 hours.
    const int hour = fields.FindOneOf(u"hK");
    CString clock;
    if (hour < 0)
        clock = fields.Contains(u"HH") ? u"HH:mm:ss" : u"H:mm:ss";
    else
        clock = fields.Contains(u"hh") ? u"hh:mm:ss" : u"h:mm:ss";
    info.timePattern = hour < 0 ? clock : hour == 0 ? clock + u" tt" : u"tt " + clock;
    info.shortTimePattern = info.timePattern;
    info.shortTimePattern.Replace(u":ss", u"");
}

void ReadNames(const icu::Locale& locale, LocaleInfo& info)
{
    using Symbols = icu::DateFormatSymbols;
    UErrorCode status = U_ZERO_ERROR;
    // Regional English has "Sept" and "am", which the date formats of scripts could not read back.
    const Symbols symbols(info.isoLanguage == u"en" ? icu::Locale::getUS() : locale, status);
    if (U_FAILURE(status))
        return;

    int32_t count = 0;
    // Reads `count` by reference, as each getter sets it while the arguments are evaluated, before
    // the body runs. The shorter of source and target ends the copy.
    const auto copy = [&count](const icu::UnicodeString* from, int32_t first, std::span<CString> to) {
        for (int32_t i = first; i < count && static_cast<size_t>(i - first) < to.size(); ++i)
            to[i - first] = PlainText(from[i]);
    };
    copy(symbols.getMonths(count, Symbols::STANDALONE, Symbols::WIDE), 0, info.monthNames);
    // In some languages a month is inflected beside a day, as Russian is, so this form is kept
    // apart from the standalone one.
    copy(symbols.getMonths(count, Symbols::FORMAT, Symbols::WIDE), 0, info.monthNamesInDate);
    copy(symbols.getMonths(count, Symbols::STANDALONE, Symbols::ABBREVIATED), 0, info.shortMonthNames);
    // ICU numbers weekdays from 1 and leaves entry 0 unused; starting at Sunday puts it at index
    // 0.
    copy(symbols.getWeekdays(count, Symbols::FORMAT, Symbols::WIDE), UCAL_SUNDAY, info.dayNames);
    copy(symbols.getWeekdays(count, Symbols::STANDALONE, Symbols::ABBREVIATED), UCAL_SUNDAY, info.shortDayNames);
    std::array<CString, 2> halves;
    copy(symbols.getAmPmStrings(count), 0, halves);
    info.am = halves[0];
    info.pm = halves[1];
}

void ReadSeparators(const icu::Locale& locale, LocaleInfo& info)
{
    using Symbols = icu::DecimalFormatSymbols;
    UErrorCode status = U_ZERO_ERROR;
    const Symbols symbols(locale, status);
    if (U_FAILURE(status))
        return;
    info.decimalSeparator = symbols.getSymbol(Symbols::kDecimalSeparatorSymbol).charAt(0);
    info.thousandsSeparator = symbols.getSymbol(Symbols::kGroupingSeparatorSymbol).charAt(0);
    if (info.thousandsSeparator == kNarrowNoBreakSpace)
        info.thousandsSeparator = kNoBreakSpace;
}

std::optional<icu::Locale> IcuLocaleOf(LCID id)
{
    char name[ULOC_FULLNAME_CAPACITY] = {};
    UErrorCode status = U_ZERO_ERROR;
    // ICU may fill the whole length it is given without a terminator, and that is no failure. The
    // byte held back keeps the name terminated.
    uloc_getLocaleForLCID(id, name, sizeof name - 1, &status);
    if (U_FAILURE(status) || id > kLargestId)
        return std::nullopt;
    icu::Locale locale = icu::Locale::createFromName(name);
    // For a region that it does not know, ICU answers the bare language.
    const bool fellBack = RegionOf(id) != 0 && !*locale.getCountry() && uloc_getLCID(name) != id;
    if (fellBack || !*locale.getLanguage() || std::string_view(name) == "root")
        return std::nullopt;
    return locale;
}

/// ICU would fill the gaps of a language it has no data for from the locale of the process.
icu::Locale ConventionsOf(const icu::Locale& named)
{
    int32_t count = 0;
    const icu::Locale* available = icu::Locale::getAvailableLocales(count);
    const bool hasData = std::any_of(available, available + count, [&named](const icu::Locale& locale) {
        return std::string_view(locale.getLanguage()) == named.getLanguage();
    });
    icu::Locale locale = hasData ? named : icu::Locale::getUK();
    UErrorCode status = U_ZERO_ERROR;
    // Without these keywords a locale may bring its own calendar or digits, as Thai does with the
    // Buddhist calendar, and the patterns and symbols would follow them.
    locale.setKeywordValue("calendar", "gregorian", status);
    locale.setKeywordValue("numbers", "latn", status);
    return locale;
}

LocaleInfo Describe(LCID id, const icu::Locale& withKeywords)
{
    // The base name drops keywords, such as a collation that comes from the sort order.
    const icu::Locale named = icu::Locale::createFromName(withKeywords.getBaseName());
    icu::Locale likely = named;
    UErrorCode status = U_ZERO_ERROR;
    // Serves only to find a country for a bare language, "en" giving "US"; the conventions are
    // still read for the locale as named.
    likely.addLikelySubtags(status);

    LocaleInfo info;
    info.id = id;
    // Must be set before ReadNames, which tests it for English.
    info.isoLanguage = FromUtf8(named.getLanguage());
    info.isoCountry = FromUtf8(likely.getCountry());

    const icu::Locale locale = ConventionsOf(named);
    // A new date format takes ICU's default time zone, so the formats are made under this mutex.
    // It is locked while FindInCache holds its own, so code that holds this one must not look up a
    // locale: two threads could then wait for each other.
    const std::scoped_lock zone(MachineZoneMutex());
    info.shortDatePattern = DatePattern(icu::DateFormat::kShort, locale);
    info.longDatePattern = DatePattern(icu::DateFormat::kLong, locale);
    info.dateOrder = OrderOf(info.shortDatePattern);
    ReadTimePatterns(locale, info);
    ReadNames(locale, info);
    ReadSeparators(locale, info);
    return info;
}

const LocaleInfo* FindInCache(LCID id)
{
    static std::mutex mutex;
    static std::map<LCID, LocaleInfo> cache;

    // Held while a locale is described, so each is built once. Refused identifiers are not stored
    // and are tried again at each request.
    const std::scoped_lock lock(mutex);
    auto found = cache.find(id);
    if (found == cache.end()) {
        const std::optional<icu::Locale> locale = IcuLocaleOf(id);
        if (!locale)
            return nullptr;
        // A map's nodes do not move when others are added, which keeps earlier pointers valid.
        found = cache.emplace(id, Describe(id, *locale)).first;
    }
    return &found->second;
}

}  // namespace

// Gives null for an identifier that ICU cannot name.
const LocaleInfo* FindLocale(LCID locale)
{
    if (locale == LOCALE_NEUTRAL || locale == LOCALE_USER_DEFAULT || locale == LOCALE_SYSTEM_DEFAULT)
        locale = g_userDefault;

    // A thread asks for the language of its interview again and again; this keeps it off the lock.
    thread_local const LocaleInfo* last = nullptr;
    // The placeholder is already replaced here, so a changed default is noticed at the next call.
    // A failed lookup leaves null, and the next call goes to the cache.
    if (!last || last->id != locale)
        last = FindInCache(locale);
    return last;
}

const LocaleInfo& GetLocale(LCID locale)
{
    const LocaleInfo* info = FindLocale(locale);
    return info ? *info : *FindLocale(LOCALE_USER_DEFAULT);
}

LCID GetUserDefaultLCID()
{
    return g_userDefault;
}

bool SetUserDefaultLCID(LCID locale)
{
    const LocaleInfo* info = FindLocale(locale);
    // Stores the resolved identifier rather than the argument, which may be a placeholder that
    // FindLocale would replace with itself. An unknown locale leaves the default as it was.
    if (info)
        g_userDefault = info->id;
    return info != nullptr;
}

// Takes a language tag and gives 0 when no identifier leads back to the same country: "en-GB"
// gives 0x0809, which names GB again.
LCID LocaleNameToLCID(std::u16string_view name)
{
    UErrorCode status = U_ZERO_ERROR;
    const icu::Locale locale = icu::Locale::forLanguageTag(ToUtf8(name), status);
    if (U_FAILURE(status) || !*locale.getLanguage())
        return 0;
    const LCID id = locale.getLCID();
    const std::optional<icu::Locale> found = IcuLocaleOf(id);
    // ICU answers the nearest identifier, which may be that of another country.
    const bool exact = found && std::string_view(found->getCountry()) == locale.getCountry();
    return exact ? id : 0;
}

std::vector<LCID> SupportedLocales()
{
    std::vector<LCID> ids;
    int32_t count = 0;
    const icu::Locale* available = icu::Locale::getAvailableLocales(count);
    for (const icu::Locale& locale : std::span(available, count)) {
        const LCID id = locale.getLCID();
        const std::optional<icu::Locale> found = IcuLocaleOf(id);
        // Bare languages are left out.
        if (found && *found->getCountry())
            ids.push_back(id);
    }
    // Several ICU locales can share an identifier, and std::unique removes only neighbours, so the
    // sort must come first.
    std::ranges::sort(ids);
    ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
    return ids;
}

}  // namespace velto
