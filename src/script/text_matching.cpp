#include "script/text_matching.h"

#include <unicode/unorm2.h>

#include <boost/locale/collator.hpp>
#include <boost/locale/generator.hpp>
#include <boost/regex.hpp>
#include <exception>
#include <locale>
#include <string>

#include "platform/collections.h"
#include "platform/encoding.h"

namespace velto {
namespace {

/// Unit by unit, so that a pattern counts characters as the rest of the language does.
std::wstring Widened(const CString& text)
{
    return {text.begin(), text.end()};
}

/// Letter classes and case folding have to reach beyond ASCII whatever the locale of the process is.
const std::locale& UnicodeLocale()
{
    static const std::locale locale = [] {
        try {
            return std::locale(std::locale::classic(), "C.UTF-8", std::locale::ctype);
        } catch (const std::runtime_error&) {
            return std::locale::classic();
        }
    }();
    return locale;
}

boost::wregex CompilePattern(const CString& pattern, boost::wregex::flag_type flags)
{
    boost::wregex expression;
    expression.imbue(UnicodeLocale());
    expression.assign(Widened(pattern), flags);
    return expression;
}

class CCollationLocales : public boost::locale::generator {
public:
    CCollationLocales()
    {
        categories(boost::locale::category_t::collation);
        characters(boost::locale::char_facet_t::char_f);
        locale_cache_enabled(true);
    }
};

bool IsInWindows1252(char16_t unit)
{
    return unit == u'?' || ToWindows1252({&unit, 1}) != "?";
}

char16_t PlainForm(char16_t unit)
{
    // Letters whose stroke Unicode does not take for an accent.
    constexpr std::u16string_view kStroked = u"\u0110\u0111\u0126\u0127\u0131\u0141\u0142\u0166\u0167";
    constexpr std::u16string_view kUnstroked = u"\u00D0dHhiLlTt";
    if (const size_t found = kStroked.find(unit); found != kStroked.npos)
        return kUnstroked[found];

    UErrorCode status = U_ZERO_ERROR;
    const UNormalizer2* normalizer = unorm2_getNFKDInstance(&status);
    char16_t parts[4] = {};
    const int32_t count = unorm2_getDecomposition(normalizer, unit, parts, CountOf(parts), &status);
    const bool isOneLetter = count == 1 || (count > 1 && !IsInWindows1252(parts[1]));
    return U_SUCCESS(status) && isOneLetter && IsInWindows1252(parts[0]) ? parts[0] : u'?';
}

}  // namespace

bool MatchesPattern(const CString& text, const CString& pattern)
{
    try {
        return boost::regex_search(Widened(text), CompilePattern(pattern, boost::wregex::perl | boost::wregex::nosubs));
    } catch (const std::exception&) {
        return false;
    }
}

CString ReplacePattern(const CString& text, const CString& pattern, const CString& replacement, bool all,
                       bool ignoreCase)
{
    try {
        const boost::wregex expression =
            CompilePattern(pattern, ignoreCase ? boost::wregex::icase : boost::wregex::perl);
        const std::wstring replaced = boost::regex_replace(Widened(text), expression, Widened(replacement),
                                                           all ? boost::format_default : boost::format_first_only);
        return std::u16string(replaced.begin(), replaced.end());
    } catch (const std::exception&) {
        return text;
    }
}

std::optional<int> Collate(const CString& left, const CString& right, int level, const LocaleInfo& locale)
{
    try {
        static const CCollationLocales locales;
        const std::locale generated =
            locales.generate(std::locale::classic(), ToUtf8(locale.isoLanguage + u'_' + locale.isoCountry) + ".UTF-8");
        const int order = std::use_facet<boost::locale::collator<char>>(generated).compare(
            static_cast<boost::locale::collate_level>(level - kPrimaryCollation), ToUtf8(left), ToUtf8(right));
        return order < 0 ? -1 : order > 0 ? 1 : 0;
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

CString NearestWindows1252(const CString& text)
{
    CString nearest;
    for (const char16_t unit : text)
        nearest += IsInWindows1252(unit) ? unit : PlainForm(unit);
    return nearest;
}

}  // namespace velto
