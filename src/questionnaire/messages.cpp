/*
 * Picks the text of a questionnaire's error messages and captions for a language. A lookup tries
 * the author's own text first, held in m_errorMessages under a key made of language and code, and
 * falls back to the string table, which has a block of kCodesPerLanguage ids for each language.
 * The captions for don't know and other go through the same lookup, so an author can reword them
 * too.
 */
#include <array>
#include <utility>

#include "foundation/string_table.h"
#include "model/language.h"
#include "platform/locale.h"
#include "questionnaire/questionnaire.h"
#include "questionnaire/text_helpers.h"

namespace velto {
namespace {

constexpr int32_t kFirstBlock = 10;

/// How the abbreviation of each block's language begins. The position is the block.
constexpr std::array<std::u16string_view, 8> kBlockLanguages = {u"EN", u"FR", u"DE", u"IT", u"ES", u"NL", u"DA", u"NO"};

constexpr int32_t kResponseExpected = 2;
constexpr int32_t kOther = 16;
constexpr int32_t kOtherSpecify = 18;
constexpr int32_t kDontKnow = 19;
constexpr int32_t kFirstMissingAnswer = 27;
constexpr int32_t kLastMissingAnswer = 33;
constexpr int32_t kUnexpectedAnswer = 9;
constexpr int32_t kExclusiveWithOthers = 65;

/// The messages that say more precisely what an older one said, with the older one.
constexpr std::pair<int32_t, int32_t> kRefinedMessages[] = {
    {kExclusiveWithOthers, kUnexpectedAnswer},
};

}  // namespace

CString CQuestionnaire::GetErrorMessage(int32_t languageId, int32_t code) const
{
    const CString custom = GetAuthorsErrorMessage(languageId, code);
    return custom.IsEmpty() ? GetStandardErrorMessage(languageId, code) : custom;
}

CString CQuestionnaire::GetAuthorsErrorMessage(int32_t languageId, int32_t code) const
{
    CString custom = GetCustomErrorMessage(languageId, code);
    // A text that the author wrote for the older message wins over the standard text of the
    // refined one: code 65 without a text of its own takes the author's text for 9.
    for (const auto& [refined, older] : kRefinedMessages) {
        if (custom.IsEmpty() && code == refined)
            custom = GetCustomErrorMessage(languageId, older);
    }
    return custom;
}

CString CQuestionnaire::GetCustomErrorMessage(int32_t languageId, int32_t code) const
{
    const auto found = m_errorMessages.find(MessageKey(languageId, code));
    return found == m_errorMessages.end() ? CString() : found->second;
}

void CQuestionnaire::SetCustomErrorMessage(int32_t languageId, int32_t code, const CString& text)
{
    // GetErrorMessage takes an empty text for a missing one, so an empty text removes the entry
    // instead of being stored.
    if (text.IsEmpty())
        m_errorMessages.erase(MessageKey(languageId, code));
    else
        m_errorMessages[MessageKey(languageId, code)] = text;
}

CString CQuestionnaire::GetStandardErrorMessage(int32_t languageId, int32_t code)
{
    // A code outside this range could land on an id in another language's block.
    if (code < 0 || code >= kCodesPerLanguage)
        return {};
    const int32_t block = GetErrorLanguageFromLanguage(languageId) + kFirstBlock;
    return TableString(static_cast<uint32_t>(block * kCodesPerLanguage + code));
}

int16_t CQuestionnaire::GetErrorLanguageFromLanguage(int32_t languageId)
{
    const CString start = ToUpper(CLanguage(static_cast<uint32_t>(languageId)).GetAbbreviation().Left(2));
    // An abbreviation that starts with none of the listed pairs gives -1, which max turns into 0,
    // the English block. One that starts with DE gives 2, so its messages are in block 12.
    return static_cast<int16_t>(std::max(IndexOf(kBlockLanguages, start.View()), 0));
}

void CQuestionnaire::ApplyCustomErrorMessagesBackcompatibility()
{
    for (const auto& [key, text] : m_errorMessages) {
        if (key % kCodesPerLanguage != kResponseExpected)
            continue;
        // The text for code 2 is copied to codes 27 to 33 of the same language and replaces any
        // text already there.
        for (int32_t code = kFirstMissingAnswer; code <= kLastMissingAnswer; ++code)
            SetCustomErrorMessage(LanguageOfMessageKey(key), code, text);
    }
}

CString CQuestionnaire::GetShortDateFormat(int32_t languageId) const
{
    CString pattern = GetLocale(static_cast<LCID>(languageId == 0 ? m_defaultLanguageId : languageId)).shortDatePattern;
    // The longer form goes first: replacing MMM inside MMMM would leave MMM instead of MM.
    pattern.Replace(u"MMMM", u"MM");
    pattern.Replace(u"MMM", u"MM");
    return pattern;
}

CString CQuestionnaire::GetDKCaption(int32_t languageId) const
{
    return GetErrorMessage(languageId, kDontKnow);
}

CString CQuestionnaire::GetOTHERCaption(int32_t languageId) const
{
    return GetErrorMessage(languageId, kOther);
}

CString CQuestionnaire::GetOtherSpecifyCaption(int32_t languageId) const
{
    return GetErrorMessage(languageId, kOtherSpecify);
}

CString CQuestionnaire::GetRANGECaption(double low, double high) const
{
    return Formatted(u"%.10g %s %.10g", low, u"\u279C", high);
}

}  // namespace velto
