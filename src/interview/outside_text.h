#pragma once

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "foundation/text_origin.h"
#include "interview/translate_context.h"
#include "platform/collections.h"
#include "platform/string.h"

// Outside text is what the survey's author did not write: open answers, typed semi-open texts, posted values, link
// parameters, browser, broker and call texts, HTTP responses. No marker in it is run, none forms across its edge, and
// it is escaped once, at the very end, for the target of the translation.

namespace velto {

class CTokenRunValue;
struct SqlReading;

/// A text that knows the origin of each of its units. It costs no more than a CString while all are the author's.
class CMixedText {
public:
    /// The outside unit that stands for an empty value where a translation keeps empty places: it is no character.
    static constexpr char16_t kEmptyPlace = 0xFFFE;

    CMixedText() = default;
    explicit CMixedText(CString text, TextOrigin origin = TextOrigin::Author);
    /// Origins that do not fit the text make all of it outside text, unless they are all the author's.
    CMixedText(CString text, TextOrigins origins);
    static CMixedText Outside(CString text) { return CMixedText(std::move(text), TextOrigin::Outside); }

    /// The units as they are, nothing escaped.
    const CString& Text() const { return m_text; }
    int GetLength() const { return m_text.GetLength(); }
    bool IsEmpty() const { return m_text.IsEmpty(); }
    TextOrigin OriginAt(int index) const { return m_origins.empty() ? TextOrigin::Author : At(m_origins, index); }
    bool IsOutside(int index) const { return OriginAt(index) != TextOrigin::Author; }
    bool HasOutsideText() const { return !m_origins.empty(); }
    /// Empty while every unit is the author's.
    const TextOrigins& Origins() const { return m_origins; }
    /// The end of the stretch from `first` on that is all outside text, or all the author's.
    int StretchEnd(int first) const;
    /// Each unbroken stretch of outside text, for callers that refuse some of them.
    CStringArray OutsideParts() const;

    void Append(std::u16string_view text, TextOrigin origin = TextOrigin::Author);
    void Append(const CMixedText& text) { Append(text, 0, text.GetLength()); }
    /// The units of another text from `first` up to, not including, `end`.
    void Append(const CMixedText& text, int first, int end);
    CMixedText Slice(int first, int end) const;
    /// Find and Replace see only occurrences that are wholly the author's. What was put in is not searched again.
    int Find(std::u16string_view sought, int start = 0) const;
    void Replace(std::u16string_view sought, const CMixedText& replacement);

    /// The finished text. A text that is about to go hands over its own when nothing in it needs escaping.
    CString Escaped(TextTarget target) const&;
    CString Escaped(TextTarget target) &&;
    /// The same, for a script that asked for the text: what was outside text stays so, and what the HTML target
    /// escaped is HTML already.
    CMixedText EscapedWithOrigins(TextTarget target) const;
    /// As Escaped for the HTML target, for the attributes that the page writes inside a tag of its own, a table cell's
    /// say: outside text in a value without quotes there adds no attribute.
    CString EscapedAsAttributes() const;
    /// The same for a script that the page writes in a block of its own.
    CString EscapedAsScript() const;
    /// The same for a text that the page writes between `opening` and `closing`, which it reads as markup of its own.
    CString EscapedBetween(std::u16string_view opening, std::u16string_view closing) const;
    /// Texts that the page writes one after another, each escaped for the HTML target where it lands. The markup that
    /// the page puts between them is whole and leaves a reader where it found it, so they are read as one: a tag, a
    /// value or a script that the author opens in one and ends in another holds outside text of each as what it is.
    static CStringArray EscapedInTurn(std::span<const CMixedText> texts);
    /// The same text, for a value of markup that a script reads for a page: its raw outside units are piped, so that
    /// the page escapes them once, for the place where the value lands, however the script writes it.
    CMixedText Piped() const;
    /// As SplitProgramArguments, but only the author's blanks, quotes and backslashes count, and an empty place
    /// counts as a unit of outside text that is then taken out: so the arguments are the author's in number and order,
    /// whatever the outside text, empty or not.
    CStringArray SplitArguments() const;
    /// Why the address must not be sent, empty when it may. Its scheme and the "//" after it must be the author's, and
    /// outside text in its host or port may hold only letters, digits, "-" and "."; everywhere else the URL target
    /// encodes all of it.
    CString UrlRefusal() const;
    /// The statement as the engine is to receive it on a connection that reads quotes so. Outside text that stands in
    /// a quoted text of the author's is escaped for that text's form, and in bits or bytes must be hexadecimal digits;
    /// anywhere else it must be a number or a comma-separated list of them. Where that fails, or the outside text
    /// would move the end of a quoted text, name or comment of the author's, gives false and says why in `refusal`.
    bool ToSql(const SqlReading& reading, CString& statement, CString& refusal) const;

    /// Whether the text is its own finished form for the target.
    bool IsFinished(TextTarget target) const;

private:
    friend void SetMixedValue(CTokenRunValue& value, CMixedText text);

    /// Appends the finished text to `out`, and when `origins` is not null, the origins of what it appends.
    void EscapeInto(TextTarget target, CString& out, TextOrigins* origins) const;
    /// The same, for a text joined from pieces that begin at `breaks`, in order: no stretch of outside text is taken
    /// across a break, and `offsets` gets where the finished form of each of those pieces begins in `out`.
    void EscapeInto(TextTarget target, CString& out, TextOrigins* origins, std::span<const int> breaks,
                    std::vector<int>* offsets) const;

    CString m_text;
    TextOrigins m_origins;  ///< One for each unit; empty while there is no outside text.
};

/// Escapes a text that comes from outside as a whole.
CString EscapeOutsideText(const CString& text, TextTarget target);

/// The display text of a script value with the origins of its units.
CMixedText MixedTextOf(const CTokenRunValue& value, int32_t locale);
/// Gives a script value the text, with the origins of its units.
void SetMixedValue(CTokenRunValue& value, CMixedText text);
/// Gives a script value an array of these texts, each with the origins of its units.
void SetMixedValues(CTokenRunValue& value, const std::vector<CMixedText>& texts);

/// Doubles the single quotes that are the author's; the SQL target doubles the others.
CMixedText DoubleAuthorsQuotes(CMixedText text);

}  // namespace velto
