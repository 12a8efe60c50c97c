/*
 * Reads a date, a time or both from free text and gives them as an OLE date. The text first
 * becomes a short list of numbers, month names and AM or PM marks; words that carry no value are
 * dropped on the way. The time is then cut out of that list, so what remains must be the date, and
 * anything left that does not fit makes the parse fail. The order of these steps matters, because
 * each works on what the one before has left. The validity of the resulting COleDateTime settles
 * doubtful orders of day and month.
 */
#include <algorithm>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "platform/numbers.h"
#include "platform/ole_date_time.h"

namespace velto {
namespace {

constexpr int kLastTwoDigitYear = 2049;
/// Scripts from here on put no blanks between words.
constexpr char16_t kFirstUnspacedLetter = 0x2E80;

// Filler marks a known word without a value, such as a weekday. Tokenize drops it, so the later
// steps never meet it.
enum class Kind { Number, Month, Am, Pm, Filler };

struct Token {
    Kind kind = Kind::Filler;
    int value = 0;
    // The length as written, so "05" has 2 digits though its value is 5. It stays 0 for words.
    int digits = 0;
    char16_t separator = 0;  ///< The punctuation before the token, if any.

    bool IsNumberAfter(char16_t unit) const { return kind == Kind::Number && separator == unit; }
    bool IsHalfOfDay() const { return kind == Kind::Am || kind == Kind::Pm; }
    // The written length decides, not the value: "0099" is the year 99, while "99" still needs a
    // century.
    bool IsFullYear() const { return digits > 2; }
};

/// Finds the longest word at the start of a text; among equals, the first that was offered.
class WordMatcher {
public:
    explicit WordMatcher(std::u16string_view text) : m_text(text) {}

    void OfferMonthsOf(const LocaleInfo& locale)
    {
        for (int month = 0; month < 12; ++month) {
            for (const auto* names : {&locale.monthNames, &locale.monthNamesInDate, &locale.shortMonthNames})
                Offer((*names)[month], {Kind::Month, month + 1});
        }
    }

    void OfferOtherWordsOf(const LocaleInfo& locale)
    {
        Offer(locale.am, {Kind::Am});
        Offer(locale.pm, {Kind::Pm});
        for (int day = 0; day < 7; ++day) {
            Offer(locale.dayNames[day], {});
            Offer(locale.shortDayNames[day], {});
        }
        OfferLiteralsOf(locale.shortDatePattern);
        OfferLiteralsOf(locale.longDatePattern);
    }

    void Offer(std::u16string_view word, Token meaning)
    {
        // A locale's "jan." then matches "jan" as well. A point in the text is left for Tokenize.
        if (word.ends_with(u'.'))
            word.remove_suffix(1);
        // An empty word is turned away here too, since the length starts at 0; word.back() below
        // relies on that.
        if (word.size() <= m_length || !StartsWithNoCase(m_text, word))
            return;
        // Keeps "Mar" from matching the start of "Marble". A digit may follow directly, as after
        // the "T" in "T10:30".
        if (word.size() < m_text.size() && IsLetter(m_text[word.size()]) && word.back() < kFirstUnspacedLetter)
            return;
        m_length = word.size();
        m_meaning = meaning;
    }

    size_t Length() const { return m_length; }
    Token Meaning() const { return m_meaning; }

private:
    /// The words that stand between the fields, such as the Spanish "de".
    void OfferLiteralsOf(const CString& pattern)
    {
        CString word;
        bool quoted = false;
        // The added blank ends the last word, so it is offered too.
        for (const char16_t unit : pattern + u' ') {
            quoted ^= unit == u'\'';
            // Unquoted letters are fields such as "d" or "MMMM" and end a word; quoted ones are
            // collected. "d 'de' MMMM" thus offers "de".
            const bool isField = !quoted && IsAsciiLetter(unit);
            if (isField || std::u16string_view(u"' .,/-").find(unit) != std::u16string_view::npos) {
                Offer(word, {});
                word.Empty();
            } else {
                word += unit;
            }
        }
    }

    std::u16string_view m_text;
    size_t m_length = 0;
    Token m_meaning;
};

/// The length of the word at the start of the text, or 0. English is understood in every locale.
size_t ReadWord(std::u16string_view text, const LocaleInfo& locale, Token& token)
{
    WordMatcher matcher(text);
    const LocaleInfo& english = GetLocale(kLocaleEnglishUS);
    // Months go first: "Mar" is also short for a weekday in several languages.
    matcher.OfferMonthsOf(locale);
    matcher.OfferMonthsOf(english);
    matcher.OfferOtherWordsOf(locale);
    matcher.OfferOtherWordsOf(english);
    // "Sep" fails on "Sept" because a letter follows it, and "September" is too long.
    matcher.Offer(u"Sept", {Kind::Month, 9});
    for (const auto* word : {u"a", u"a.m"})
        matcher.Offer(word, {Kind::Am});
    for (const auto* word : {u"p", u"p.m"})
        matcher.Offer(word, {Kind::Pm});
    // The letters of ISO 8601.
    matcher.Offer(u"T", {});
    matcher.Offer(u"Z", {});
    token = matcher.Meaning();
    return matcher.Length();
}

size_t ReadNumber(std::u16string_view text, Token& token)
{
    const ScannedNumber<int32_t> number = ScanInt32(text);
    token = {Kind::Number, number.value, static_cast<int>(number.length)};
    return number.length;
}

bool Tokenize(std::u16string_view text, const LocaleInfo& locale, std::vector<Token>& tokens)
{
    constexpr size_t kMaxTokens = 8;
    // Waits for the next token. Blanks and commas do not clear it, so "10 : 30" reads like
    // "10:30".
    char16_t separator = 0;
    while (!text.empty()) {
        const char16_t unit = text.front();
        size_t length = 1;
        if (std::u16string_view(u"/-.:").find(unit) != std::u16string_view::npos) {
            // The point of an abbreviation may be followed by a separator.
            if (tokens.empty() || (separator && separator != u'.'))
                return false;
            // After a point the later mark wins: in "Jan./2024" the year gets the slash. "5--3" is
            // refused above.
            separator = unit;
        } else if (!IsSpace(unit) && unit != u',' && unit != u'\u060C') {
            Token token;
            length = IsAsciiDigit(unit) ? ReadNumber(text, token) : ReadWord(text, locale, token);
            // A length of 0 means an unknown word and would also keep the loop from moving on.
            if (length == 0 || tokens.size() == kMaxTokens)
                return false;
            // A filler uses up the separator before it as well, so the mark does not pass to the
            // token after the filler.
            token.separator = std::exchange(separator, 0);
            if (token.kind != Kind::Filler)
                tokens.push_back(token);
        }
        text.remove_prefix(length);
    }
    // A closing point may belong to an abbreviation, as in "5 Jan."; another mark at the end is an
    // unfinished text.
    return !tokens.empty() && (!separator || separator == u'.');
}

struct TimeOfDay {
    int hour = 0;
    int minute = 0;
    int second = 0;
};

/// Takes the time, if there is one, out of the tokens. False for AM or PM without an hour.
bool ExtractTime(std::vector<Token>& tokens, TimeOfDay& time)
{
    std::optional<Kind> half;
    auto hour = tokens.end();
    if (const auto marker = std::ranges::find_if(tokens, &Token::IsHalfOfDay); marker != tokens.end()) {
        half = marker->kind;
        // The hour is the token before the marker, or the one after it when the marker came first,
        // as in "AM 10". The iterator from erase is used because the old ones are no longer valid.
        const auto behind = tokens.erase(marker);
        hour = behind == tokens.begin() ? behind : behind - 1;
    }
    // A colon overrules the marker's guess: in "10:30 AM" the token before the marker is 30, but
    // the hour is 10.
    const auto minute = std::ranges::find_if(tokens, [](const Token& token) { return token.IsNumberAfter(u':'); });
    if (minute != tokens.end() && minute != tokens.begin())
        hour = minute - 1;
    if (hour == tokens.end() || hour->kind != Kind::Number)
        return !half;

    auto next = hour + 1;
    // Moves next only on a match, so the range from hour to next holds exactly the tokens of the
    // time.
    const auto take = [&](char16_t separator, int& field) {
        if (next == tokens.end() || !next->IsNumberAfter(separator))
            return false;
        field = (next++)->value;
        return true;
    };
    // The fraction is read only so that its token is erased with the time; left in the list, it
    // would count as part of the date.
    int droppedFraction = 0;
    if (take(u':', time.minute) && take(u':', time.second))
        take(u'.', droppedFraction);
    time.hour = hour->value;
    // 12 AM becomes 0, 12 PM stays 12 and 3 PM becomes 15. An hour above 12 is kept and the marker
    // has no effect.
    if (half && time.hour <= 12)
        time.hour = time.hour % 12 + (half == Kind::Pm ? 12 : 0);
    tokens.erase(hour, next);
    return true;
}

/// "10.30" is a time, unless the locale writes its dates with points and a date may be meant.
void ReadPointAsColon(std::vector<Token>& tokens, const LocaleInfo& locale, uint32_t flags)
{
    // Must run before ExtractTime, which looks only for colons. A second number of three or more
    // digits, as in "10.2024", keeps its point and is read as a year.
    const bool isPair = tokens.size() == 2 || (tokens.size() == 3 && tokens[2].IsHalfOfDay());
    if (!isPair || tokens[0].kind != Kind::Number || !tokens[1].IsNumberAfter(u'.') || tokens[1].IsFullYear())
        return;
    const bool dateIsMeant = (flags & VAR_DATEVALUEONLY) || locale.shortDatePattern.Contains(u'.');
    if ((flags & VAR_TIMEVALUEONLY) || tokens.size() == 3 || !dateIsMeant)
        tokens[1].separator = u':';
}

int YearOf(const Token& token)
{
    if (token.IsFullYear())
        return token.value;
    // "49" gives 2049; "50" gives 2050, which is past the limit, and so becomes 1950.
    const int year = 2000 + token.value;
    return year > kLastTwoDigitYear ? year - 100 : year;
}

int CurrentYear()
{
    return COleDateTime::GetCurrentTime().GetYear();
}

COleDateTime Day(int year, int month, int day)
{
    return COleDateTime(year, month, day, 0, 0, 0);
}

COleDateTime DayInEitherOrder(int year, const Token& first, const Token& second, DateOrder order)
{
    const COleDateTime dayFirst = Day(year, second.value, first.value);
    const COleDateTime monthFirst = Day(year, first.value, second.value);
    // The locale decides only when both readings exist. "13/5" is 13 May even where the month
    // comes first, as there is no month 13. If neither is valid, the result is invalid.
    if (dayFirst.IsValid() && monthFirst.IsValid())
        return order == DateOrder::DayMonthYear ? dayFirst : monthFirst;
    return dayFirst.IsValid() ? dayFirst : monthFirst;
}

bool StartsWithYear(std::span<const Token> numbers, DateOrder order)
{
    // "2024-01-02" starts with its year in every locale, "24/01/02" only where the order is year
    // first. The span must not be empty.
    return numbers.front().IsFullYear() || (order == DateOrder::YearMonthDay && !numbers.back().IsFullYear());
}

COleDateTime DayOfNumbers(std::span<const Token> numbers, DateOrder order)
{
    if (numbers.size() == 3) {
        if (StartsWithYear(numbers, order))
            return Day(YearOf(numbers[0]), numbers[1].value, numbers[2].value);
        return DayInEitherOrder(YearOf(numbers[2]), numbers[0], numbers[1], order);
    }
    if (numbers.size() != 2)
        return COleDateTime::Invalid();
    // A full year beside one number leaves no day, so "2024-05" and "5/2024" both mean the first
    // of May.
    if (numbers[0].IsFullYear())
        return Day(numbers[0].value, numbers[1].value, 1);
    if (numbers[1].IsFullYear())
        return Day(numbers[1].value, numbers[0].value, 1);
    return DayInEitherOrder(CurrentYear(), numbers[0], numbers[1], order);
}

COleDateTime DayOfNamedMonth(int month, std::span<const Token> numbers, DateOrder order)
{
    if (numbers.size() == 1) {
        // "May 2024" is the first of that month; "May 20" is a day in the current year.
        const bool isYear = numbers[0].IsFullYear();
        return isYear ? Day(numbers[0].value, month, 1) : Day(CurrentYear(), month, numbers[0].value);
    }
    if (numbers.size() != 2)
        return COleDateTime::Invalid();
    const size_t year = StartsWithYear(numbers, order) ? 0 : 1;
    return Day(YearOf(numbers[year]), month, numbers[1 - year].value);
}

COleDateTime DayOf(std::vector<Token> tokens, DateOrder order)
{
    // The text held only a time, so the default date stands in.
    if (tokens.empty())
        return {};
    int month = 0;
    if (const auto name = std::ranges::find(tokens, Kind::Month, &Token::kind); name != tokens.end()) {
        month = name->value;
        tokens.erase(name);
    }
    // Leftovers such as a second month name, a second AM or a stray ":30" end here.
    for (const Token& token : tokens) {
        if (token.kind != Kind::Number || token.separator == u':')
            return COleDateTime::Invalid();
    }
    return month ? DayOfNamedMonth(month, tokens, order) : DayOfNumbers(tokens, order);
}

}  // namespace

bool VarDateFromStr(std::u16string_view text, LCID locale, uint32_t flags, DATE* date)
{
    const LocaleInfo& info = GetLocale(locale);
    std::vector<Token> tokens;
    if (!Tokenize(text, info, tokens))
        return false;
    ReadPointAsColon(tokens, info, flags);

    TimeOfDay time;
    SYSTEMTIME day;
    // The time must be taken out before the tokens are moved into DayOf; the || keeps that order.
    if (!ExtractTime(tokens, time) || !DayOf(std::move(tokens), info.dateOrder).GetAsSystemTime(day))
        return false;
    // Built from all parts whatever the flags say, so a bad hour fails the call even when only the
    // date is wanted.
    COleDateTime result(day.wYear, day.wMonth, day.wDay, time.hour, time.minute, time.second);
    if (!result.IsValid())
        return false;
    if (flags & VAR_DATEVALUEONLY)
        result = COleDateTime(day);
    else if (flags & VAR_TIMEVALUEONLY)
        result.SetTime(time.hour, time.minute, time.second);
    *date = result.m_dt;
    return true;
}

}  // namespace velto
