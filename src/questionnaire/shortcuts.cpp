/*
 * Cleans question shortcuts and makes them unique. Cleaning and uniqueness are separate steps:
 * MakeShortcutUnique only shortens and numbers, so forbidden characters have to be removed before
 * it is called. The set of used shortcuts ties successive calls together.
 */
#include <string>

#include "model/question.h"
#include "platform/encoding.h"
#include "questionnaire/questionnaire.h"

namespace velto {
namespace {

constexpr std::u16string_view kForbiddenUnits = u"\t\n\r \"#$%&'()*+,-./:<=>?[]^{|}";
constexpr std::u16string_view kFallbackShortcut = u"Q";
constexpr int kMaxShortcutLength = 50;

bool IsXmlCharacter(char16_t unit)
{
    // Surrogates are refused here, since a single one is no character; StripNonPrintableCharacters
    // accepts them in pairs before it asks.
    return unit == u'\t' || unit == u'\n' || unit == u'\r' || (unit >= 0x20 && unit <= 0xD7FF) ||
           (unit >= 0xE000 && unit <= 0xFFFD);
}

/// Counts in the digits themselves, since a shortcut may end in more of them than an integer holds.
void Increment(CString& digits)
{
    // Carries from the right: "199" becomes "200", "99" becomes "100", and an empty text becomes
    // "1".
    int position = digits.GetLength() - 1;
    for (; position >= 0 && digits[position] == u'9'; --position)
        digits.SetAt(position, u'0');
    if (position < 0)
        digits.Insert(0, u'1');
    else
        digits.SetAt(position, static_cast<char16_t>(digits[position] + 1));
}

CString NextFreeShortcut(const CString& taken, const std::set<CString>& used, int maxLength)
{
    // Splits off the trailing digits without their leading zeros: "Q007" gives "Q" and "7", so
    // "Q8" is tried first.
    CString stem = taken;
    stem.TrimRight(u"0123456789");
    CString number = taken.Mid(stem.GetLength());
    number.TrimLeft(u'0');

    for (bool restarted = false;;) {
        Increment(number);
        // A number that would fill the whole length by itself starts again at 1, but only once, so
        // that counting then goes on upwards.
        if (number.GetLength() >= maxLength && stem.GetLength() + number.GetLength() > maxLength && !restarted) {
            number = u"1";
            restarted = true;
        }
        if (stem.GetLength() + number.GetLength() > maxLength) {
            // The stem gives way to the number: with maxLength 5, "ABCD9" leads to "ABC10".
            stem = LeftWhole(stem, maxLength - number.GetLength());
            if (stem.IsEmpty())
                stem = kFallbackShortcut;
        }
        if (!used.contains(stem + number))
            return stem + number;
    }
}

}  // namespace

CString CQuestionnaire::StripNonPrintableCharacters(const CString& text)
{
    CString kept;
    for (int position = 0; position < text.GetLength(); ++position) {
        // A pair is kept whole, and the extra step of position skips its second half.
        if (IsHighSurrogate(text[position]) && IsLowSurrogate(text[position + 1]))
            kept += text.Mid(position++, 2);
        else if (IsXmlCharacter(text[position]))
            kept += text[position];
    }
    return kept;
}

void CQuestionnaire::RemoveForbiddenCharactersFromShortcut(CString& shortcut)
{
    const CString printable = StripNonPrintableCharacters(shortcut);
    shortcut.Empty();
    // Starting as true drops forbidden characters at the front, and a run elsewhere becomes one
    // underscore: " a - b" gives "a_b", while "a b?" gives "a_b_".
    bool afterForbidden = true;
    for (const char16_t unit : printable) {
        const bool forbidden = kForbiddenUnits.find(unit) != std::u16string_view::npos;
        if (!forbidden)
            shortcut += unit;
        else if (!afterForbidden)
            shortcut += u'_';
        afterForbidden = forbidden;
    }
}

void CQuestionnaire::MakeShortcutUnique(const CString& wanted, CString& result, std::set<CString>& used, int maxLength)
{
    // Both arguments may be the same string, as in the overload below, because wanted is not read
    // again once result is set.
    const CString cut = wanted.IsEmpty() ? CString(kFallbackShortcut) : LeftWhole(wanted, maxLength);
    result = used.contains(cut) ? NextFreeShortcut(cut, used, maxLength) : cut;
    // Recorded at once, so the next call with this set cannot hand out the same shortcut.
    used.insert(result);
}

void CQuestionnaire::MakeShortcutUnique(CString& shortcut, int32_t questionId) const
{
    std::set<CString> used;
    for (const auto& question : m_questions) {
        // The question's own shortcut must not count as taken, or it would be renumbered without
        // need.
        if (!question->IsDeleted() && question->GetCodeQuestion() != questionId)
            used.insert(question->GetShortcut());
    }
    MakeShortcutUnique(shortcut, shortcut, used, kMaxShortcutLength);
}

}  // namespace velto
