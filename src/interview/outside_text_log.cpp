/*
 * Remembers what outside text a run was given, and uses that memory to tell which units of a value
 * the run hands back may stem from it. Opening a Scope makes its log the current one of the
 * thread; NoteOutsideText and NoteFinishedText then write to it, and with no scope open they do
 * nothing. FinishText notes a text before it escapes it. Classify is the other half: it compares a
 * value with the log, and Written and WrittenEncoded build on its result.
 */
#include <algorithm>
#include <utility>

#include "foundation/static_tools.h"
#include "interview/outside_text.h"

namespace velto {

namespace {

// Null while no scope is open on this thread. The log is not owned here and must outlive its
// scope.
thread_local COutsideTextLog* t_runningLog = nullptr;

/// What the HTML target writes as character references.
constexpr std::u16string_view kEscapedForHtml = u"&<>\"'\\\r\n!?%";

// Sets the word edges for WholeTextLengthAt: a noted "12" is found in "12,3" but not in "123" or
// "a12".
bool IsWordUnit(char16_t unit)
{
    return IsAsciiDigit(unit) || IsLetter(unit) || unit == u'_';
}

/// Whether the unit can make a marker, be code inside one, or mean something to the target.
bool IsSpecial(char16_t unit, TextTarget target)
{
    const auto isOneOf = [unit](std::u16string_view units) { return units.find(unit) != units.npos; };
    if (isOneOf(u"&<>\"'!?%{}()\\"))
        return true;
    // The units tested above count for every target; a case can only add to them. For a URL a
    // letter beyond ASCII, such as "é", counts too.
    switch (target) {
    case TextTarget::Plain: return false;
    case TextTarget::Html: return isOneOf(u"\r\n");
    case TextTarget::Sql: return isOneOf(u";=/*");
    case TextTarget::Url: return !IsAsciiLetter(unit) && !IsAsciiDigit(unit) && !isOneOf(u"-._~");
    case TextTarget::ProgramArgument: return isOneOf(u" \t/;=");
    case TextTarget::JsonString: return unit < u' ';
    }
    return false;
}

}  // namespace

// The exchange comes before the test, so that the destructor has the right log to put back in both
// cases. The log is emptied on entry and not on exit, so what it gathered outlasts the scope.
COutsideTextLog::Scope::Scope(COutsideTextLog& log) : m_outer(std::exchange(t_runningLog, &log))
{
    // A run that re-enters its own dialect goes on with the same log.
    if (m_outer == &log)
        return;
    log.m_read.reset();
    log.m_readAsReference.reset();
    log.m_readBeyondAscii = false;
    log.m_texts.clear();
}

COutsideTextLog::Scope::~Scope()
{
    t_runningLog = m_outer;
}

/// The length of the character reference that starts `text`, when the run received that one; else 0.
int COutsideTextLog::ReferenceLengthAt(std::u16string_view text) const
{
    if (text.front() != u'&' || m_readAsReference.none())
        return 0;
    for (const char16_t unit : kEscapedForHtml) {
        if (!m_readAsReference[unit])
            continue;
        const CString reference = EscapeOutsideText(CString(unit), TextTarget::Html);
        if (text.starts_with(reference))
            return reference.GetLength();
    }
    return 0;
}

/// The length of the longest text that was read and stands at `index` as whole words; else 0.
int COutsideTextLog::WholeTextLengthAt(std::u16string_view value, size_t index) const
{
    if (index > 0 && IsWordUnit(value[index - 1]))
        return 0;
    value.remove_prefix(index);
    int longest = 0;
    for (const CString& text : m_texts) {
        const size_t length = text.View().size();
        // Case is ignored. With "Paris" and "Paris Nord" noted, "x=PARIS NORD;" at index 2 gives
        // 10, not 5.
        if (StartsWithNoCase(value, text) && (length == value.size() || !IsWordUnit(value[length])))
            longest = std::max(longest, text.GetLength());
    }
    return longest;
}

CMixedText COutsideTextLog::Classify(const CString& value, TextTarget target) const
{
    // Every text that is noted leaves an entry in m_texts, if only an empty one, so this test
    // covers m_read as well.
    if (m_texts.empty() && m_readAsReference.none())
        return CMixedText(value);

    // In a query or a path, plain words and dots do harm too.
    const bool wordsCount = target == TextTarget::Sql || target == TextTarget::ProgramArgument;
    const std::u16string_view units = value;
    CMixedText result;
    for (size_t index = 0; index < units.size();) {
        // A reference is tried first, as it is markup already and must stay in one piece.
        TextOrigin origin = TextOrigin::OutsideMarkup;
        int length = ReferenceLengthAt(units.substr(index));
        if (length == 0) {
            length = wordsCount ? WholeTextLengthAt(units, index) : 0;
            const bool outside = length > 0 || (WasRead(units[index]) && IsSpecial(units[index], target));
            origin = outside ? TextOrigin::Outside : TextOrigin::Author;
            // Without a match one unit is taken by itself, so the loop moves on each time.
            length = std::max(length, 1);
        }
        result.Append(units.substr(index, length), origin);
        index += length;
    }
    return result;
}

CMixedText COutsideTextLog::Written(const CString& value, TextTarget target) const
{
    CMixedText text = Classify(value, target);
    if (!text.HasOutsideText())
        return text;
    CMixedText result;
    // Classify keeps every unit in its place, so one index serves both texts. Both outside origins
    // become OutsideMarkup.
    for (int index = 0; index < text.GetLength(); ++index)
        result.Append(value.View().substr(index, 1),
                      text.IsOutside(index) ? TextOrigin::OutsideMarkup : TextOrigin::Author);
    return result;
}

CMixedText COutsideTextLog::WrittenEncoded(const CString& value, TextTarget target) const
{
    const CMixedText text = Classify(value, target);
    CMixedText result;
    if (!text.HasOutsideText())
        result = CMixedText(CStaticTools::MakeHtmlProof(value));
    for (int index = 0; text.HasOutsideText() && index < text.GetLength(); ++index) {
        const std::u16string_view unit = value.View().substr(index, 1);
        const TextOrigin origin = text.OriginAt(index);
        // References that the run received are copied as they stand. A plain outside unit that the
        // encoding changed is now markup; one that it left alone stays Outside, for the target to
        // deal with.
        const CString encoded = origin == TextOrigin::OutsideMarkup ? CString(unit) : CStaticTools::MakeHtmlProof(unit);
        result.Append(encoded, origin == TextOrigin::Outside && encoded != unit ? TextOrigin::OutsideMarkup : origin);
    }
    return target == TextTarget::Sql ? DoubleAuthorsQuotes(std::move(result)) : result;
}

void NoteOutsideText(std::u16string_view text)
{
    COutsideTextLog* const log = t_runningLog;
    if (!log || text.empty())
        return;
    for (const char16_t unit : text) {
        if (unit < log->m_read.size())
            log->m_read.set(unit);
        else
            log->m_readBeyondAscii = true;
    }
    // Kept without its outer blanks, so that it is still found when the run trimmed it, and only
    // once.
    if (const std::u16string_view trimmed = TrimmedView(text); IndexOf(log->m_texts, trimmed) < 0)
        log->m_texts.emplace_back(trimmed);
}

void NoteFinishedText(const CMixedText& text, TextTarget target)
{
    COutsideTextLog* const log = t_runningLog;
    if (log && text.HasOutsideText()) {
        // In HTML the run sees references in place of the raw units, so single units are noted for
        // ReferenceLengthAt and no words. JSON and URL texts leave no note.
        if (target == TextTarget::Html) {
            for (int index = 0; index < text.GetLength(); ++index) {
                const char16_t unit = text.Text()[index];
                if (text.IsOutside(index) && unit < log->m_readAsReference.size())
                    log->m_readAsReference.set(unit);
            }
        } else if (target != TextTarget::JsonString && target != TextTarget::Url) {
            for (const CString& part : text.OutsideParts())
                NoteOutsideText(part);
        }
    }
}

CString FinishText(const CMixedText& text, TextTarget target)
{
    NoteFinishedText(text, target);
    return text.Escaped(target);
}

CString FinishText(CMixedText&& text, TextTarget target)
{
    // Must come before the move, as Escaped may hand over the text's own string.
    NoteFinishedText(text, target);
    return std::move(text).Escaped(target);
}

}  // namespace velto
