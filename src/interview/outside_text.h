#pragma once

#include <bitset>
#include <cstdint>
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

/// A text that knows the origin of each of its units. It costs no more than a CString while all are the author's.
class CMixedText {
public:
    CMixedText() = default;
    explicit CMixedText(CString text, TextOrigin origin = TextOrigin::Author);
    static CMixedText Outside(CString text) { return CMixedText(std::move(text), TextOrigin::Outside); }

    /// The units as they are, nothing escaped.
    const CString& Text() const { return m_text; }
    int GetLength() const { return m_text.GetLength(); }
    bool IsEmpty() const { return m_text.IsEmpty(); }
    TextOrigin OriginAt(int index) const { return m_origins.empty() ? TextOrigin::Author : At(m_origins, index); }
    bool IsOutside(int index) const { return OriginAt(index) != TextOrigin::Author; }
    bool HasOutsideText() const { return !m_origins.empty(); }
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
    /// As SplitProgramArguments, but only the author's blanks, quotes and backslashes count.
    CStringArray SplitArguments() const;
    /// Whether all outside text stands in a quoted SQL literal, or else is a number or a comma-separated list of them.
    bool IsSafeAsSql() const;

private:
    /// Whether the text is its own finished form for the target.
    bool IsFinished(TextTarget target) const;

    CString m_text;
    std::vector<TextOrigin> m_origins;  ///< One for each unit; empty while there is no outside text.
};

/// Escapes a text that comes from outside as a whole.
CString EscapeOutsideText(const CString& text, TextTarget target);

/// The outside text that one script run has read. Script values carry no origin, so in what the run yields or writes,
/// the special characters that it read count as outside text wherever they stand.
class COutsideTextLog {
public:
    /// Empties the log and makes it the one that this thread's NoteOutsideText writes to, until the scope ends. A
    /// dialect holds one for the length of each run.
    class Scope {
    public:
        explicit Scope(COutsideTextLog& log);
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;
        ~Scope();

    private:
        COutsideTextLog* m_outer;
    };

    /// A value that the run computed: that of an expression, or an argument that is to be translated.
    CMixedText Classify(const CString& value, TextTarget target) const;
    /// What "Write" and "WriteEncoded" put out for a computed value. A string constant that is given to "Write" is the
    /// author's whatever was read, and does not come here.
    CMixedText Written(const CString& value, TextTarget target) const;
    CMixedText WrittenEncoded(const CString& value, TextTarget target) const;

private:
    friend void NoteOutsideText(std::u16string_view text);
    friend void NoteFinishedText(const CMixedText& text, TextTarget target);

    bool WasRead(char16_t unit) const { return unit < m_read.size() ? m_read[unit] : m_readBeyondAscii; }
    int ReferenceLengthAt(std::u16string_view text) const;
    int WholeTextLengthAt(std::u16string_view value, size_t index) const;

    std::bitset<128> m_read;
    std::bitset<128> m_readAsReference;  ///< Reached the run escaped for HTML already.
    bool m_readBeyondAscii = false;
    CStringArray m_texts;
};

/// To be called with every outside text that is handed to a script. Does nothing while no script runs on this thread.
void NoteOutsideText(std::u16string_view text);

/// `text.Escaped(target)`, which also tells the script that is running, if any, about the outside text in the result.
/// CMasqueSaisie::Translate ends with it, so a script that asks for a translation has nothing more to note.
CString FinishText(const CMixedText& text, TextTarget target);
CString FinishText(CMixedText&& text, TextTarget target);

/// Doubles the single quotes that are the author's; the SQL target doubles the others.
CMixedText DoubleAuthorsQuotes(CMixedText text);

}  // namespace velto
