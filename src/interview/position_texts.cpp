// Positions and progress as texts for hosts and exports.

#include <algorithm>
#include <optional>

#include "foundation/static_tools.h"
#include "interview/masque_saisie.h"
#include "model/question.h"
#include "platform/numbers.h"
#include "questionnaire/questionnaire.h"
#include "web-pages/internet_options.h"

namespace velto {
namespace {

/// Stands for the item of an iteration that has none.
constexpr std::u16string_view kNoItem = u" ";
/// Clients expect this text, whichever the interview.
constexpr std::u16string_view kChapterMenuId = u"EPUZBALnh";

// Both codes are written as kNoItem, so a text read back cannot tell them apart;
// GetPositionFromString therefore takes them as equal.
bool IsNoItem(int32_t code)
{
    return code == kDontKnowCode || code == kNoResponseCode;
}

/// Takes a shortcut off the front of the pieces. It may itself hold the separator, and so span several.
std::optional<int> TakeQuestion(const CQuestionnaire& questionnaire, CStringArray& pieces)
{
    // The shortest match wins: "A:B:2" is tried as "A", then as "A:B". When none fits, the pieces
    // stay as they were.
    CString shortcut;
    for (auto piece = pieces.begin(); piece != pieces.end(); ++piece) {
        shortcut += *piece;
        if (int index = 0; questionnaire.FindQuestionByShortcut(shortcut, index, true)) {
            pieces.erase(pieces.begin(), piece + 1);
            return index;
        }
        shortcut += u':';
    }
    return std::nullopt;
}

/// Pairs the loops, innermost first, with the pieces from the last, for as long as there are pieces. False when a
/// piece names no item of its loop: the text then names no entry, rather than the iterations of the loops before it.
bool MatchItems(const CQuestionnaire& questionnaire, const std::vector<int>& loops, const CStringArray& pieces,
                std::vector<int>& matchedLoops, CDWordArray& items)
{
    for (size_t i = 0; i < loops.size() && i < pieces.size(); ++i) {
        const CQuestion& loop = questionnaire.GetQuestion(loops[i]);
        // With the loops {inner, outer} and the pieces {"2", "5"}, inner gets "5" and outer "2".
        // Too few pieces leave the outer loops unmatched; surplus ones at the front are ignored.
        const CString& piece = pieces[pieces.size() - 1 - i];
        int32_t item = -1;
        // A loop over free numbers takes the piece as the number itself; any other looks it up as
        // an entry code.
        if (loop.EstNumeriqueLibre() ? !CStaticTools::EstLong(piece, item)
                                     : (item = loop.GetResponseIDFromEntryCode(piece)) == -1)
            return false;
        matchedLoops.push_back(loops[i]);
        items.push_back(static_cast<uint32_t>(item));
    }
    return true;
}

CString AnswerLabel(const CQuestion& question, const CReponse& entry, int32_t languageId)
{
    if (!question.EstAModalite())
        return entry.GetReponse();
    std::vector<int32_t> codes;
    entry.GetReponseAModalite(codes);
    if (codes.size() == 1 && IsNoItem(codes.front()))
        return {};

    CString label;
    for (const int32_t code : codes) {
        const CModalite* response = nullptr;
        // Each caption brings its own comma, and Mid(1) drops the first. A code that the question
        // does not know is shown as a number.
        label += u',';
        label += question.FindModaliteById(code, response) ? response->GetLongCaption(languageId)
                                                           : IntegerText(static_cast<uint32_t>(code));
    }
    return label.Mid(1);
}

}  // namespace

// Writes the shortcut, for an iteration its own item, then the items of the loops around it, as in
// "Q3:2:5". GetPositionFromString relies on this order, so the two must change together. Empty
// when the position has no question.
CString CMasqueSaisie::GetPositionAsString(int position) const
{
    const CQuestion* question = GetQuestionParNroReponse(position);
    if (!question)
        return {};

    CString text = question->GetShortcut();
    if (question->Is(LoopType::Iteration)) {
        const int32_t code = m_entries[position].GetReponseAModalite();
        text += u':';
        // The blank keeps the place of a missing item, so that the loop item after it is not read
        // as this one.
        text += IsNoItem(code) ? CString(kNoItem) : question->GetEntryCodeFromResponseID(code);
    }

    std::vector<int> iterations;
    IsResponseInsideLoop(position, iterations);
    for (auto iteration = iterations.rbegin(); iteration != iterations.rend(); ++iteration) {
        const CQuestion& loop = *GetQuestionParNroReponse(*iteration);
        const CReponse& entry = m_entries[*iteration];
        const CString item = loop.Is(LoopType::Counter) ? entry.GetReponse()
                                                        : loop.GetEntryCodeFromResponseID(entry.GetReponseAModalite());
        // A loop without an item cannot be named, so the whole text is given up instead of leaving
        // a gap in it.
        if (item.IsEmpty())
            return {};
        text += u':' + item;
    }
    return text;
}

// Takes the question off the front of the text, then the item of an iteration, and pairs what is
// left with the loops around it. Gives -1 when one of these steps finds no match.
int CMasqueSaisie::GetPositionFromString(const CString& text) const
{
    CStringArray pieces;
    CStaticTools::LireChaineSeparateurString(text + u':', u':', pieces);
    const std::optional<int> index = TakeQuestion(*m_questionnaire, pieces);
    if (!index)
        return -1;

    const CQuestion& question = m_questionnaire->GetQuestion(*index);
    std::optional<int32_t> ownItem;
    if (question.Is(LoopType::Iteration) && !pieces.empty()) {
        // Stays so for a blank piece, which skips the lookup; the comparison at the end accepts
        // either of the no-item codes.
        ownItem = kDontKnowCode;
        if (pieces.front() != kNoItem && (ownItem = question.GetResponseIDFromEntryCode(pieces.front())) == -1)
            return -1;
        pieces.erase(pieces.begin());
    }

    std::vector<int> loops;
    std::vector<int> matchedLoops;
    CDWordArray items;
    m_questionnaire->IsQuestionInLoop(*index, loops);
    if (!MatchItems(*m_questionnaire, loops, pieces, matchedLoops, items))
        return -1;
    // The text may come from a request: it names an iteration that holds its item, and never gives one an item.
    const int position = FindLoopResponse(*index, items, matchedLoops);
    // Only an item of its own, with all the loops around it named, calls for the search below;
    // otherwise the entry found is the answer.
    if (!ownItem || position == -1 || matchedLoops.size() < loops.size())
        return position;

    for (const int iteration : GetIterationsFrom(position)) {
        const int32_t code = m_entries[iteration].GetReponseAModalite();
        if (code == *ownItem || (IsNoItem(code) && IsNoItem(*ownItem)))
            return iteration;
    }
    return -1;
}

void CMasqueSaisie::SetCurrentPositionFromString(const CString& text)
{
    // Unlike MoveAsRespondentTo, this sets no limit on how far ahead the text may lead. A text
    // that names no entry changes nothing.
    const int position = GetPositionFromString(text);
    if (position != -1)
        SoftReposition(position);
}

void CMasqueSaisie::MoveAsRespondentTo(const CString& text)
{
    const int position = GetPositionFromString(text);
    // The way back is open, the way forward ends at the first entry still to be asked. Once none
    // is left, the limit is the number of entries, and every position found is allowed.
    if (position != -1 && position <= GetFirstEntryToAsk())
        SoftReposition(position);
}

int CMasqueSaisie::GetFirstEntryToAsk() const
{
    for (int position = 0; position < GetNbreReponse(); ++position) {
        const CReponse& entry = m_entries[position];
        // A value that no committed page gave is still to be asked, though its state reads as one gone back over.
        const EntryState state = entry.GetTypeReponse();
        if (entry.EstVisible() &&
            (state == EntryState::ToAsk || (state == EntryState::AskAgain && entry.IsFromUncommittedPage())))
            return position;
    }
    return GetNbreReponse();
}

void CMasqueSaisie::CommitPageValues(const std::set<int>& positions)
{
    // Once the mark is gone, GetFirstEntryToAsk passes over such an entry if its state is
    // AskAgain. Positions outside the list are skipped.
    for (const int position : positions) {
        if (position >= 0 && position < GetNbreReponse())
            GetAdrReponse(position)->SetFromUncommittedPage(false);
    }
}

CString CMasqueSaisie::GetQuestionPosition() const
{
    CString trail;
    // Climbs from the current entry through its parents until a position has no question. Each
    // step goes in front, so the outermost comes first: "CH1 - Q2(Yes)".
    for (int position = m_position; const CQuestion* question = GetQuestionParNroReponse(position);
         position = GetParentEntry(position)) {
        const CString label = AnswerLabel(*question, m_entries[position], m_languageId);
        const CString& shortcut = question->GetShortcut();
        const CString step = label.IsEmpty() ? shortcut : Formatted(u"%s(%s)", shortcut, label);
        trail = trail.IsEmpty() ? step : step + u" - " + trail;
    }
    return trail;
}

double CMasqueSaisie::GetChapterPercentageDone(int position) const
{
    int askable = 0;
    int answered = 0;
    // The entry itself is not counted, only what lies below it, up to and including the last.
    for (int child = position + 1, last = GetSubTreeEnd(position); child <= last; ++child) {
        const CReponse& entry = m_entries[child];
        if (entry.EstTypeReponseARemplir()) {
            ++askable;
            answered += entry.GetTypeReponse() != EntryState::ToAsk;
        }
    }
    // Three answered out of four give 75. Where nothing is to be filled in the result is 100,
    // which also keeps zero out of the division.
    return askable == 0 ? 100 : static_cast<double>(answered) / askable * 100;
}

CString CMasqueSaisie::GetChaptersToJson(int position) const
{
    CString chapters;
    // Jumps from the end of one subtree to the next, so a chapter inside another is not listed.
    for (int top = 0; top < GetNbreReponse(); top = GetSubTreeEnd(top) + 1) {
        const CQuestion* question = GetQuestionParNroReponse(top);
        if (!question || !question->IsChapter() || !question->EstVisible())
            continue;
        const bool current = position >= top && position <= GetSubTreeEnd(top);
        if (!chapters.IsEmpty())
            chapters += u',';
        // Adding a half before the cut rounds the share: 66.7 becomes 67.2 and then 67.
        chapters += Formatted(u"{ done: %d, shortcut:\"%s\", caption: \"%s\"%s}",
                              TruncateTo(GetChapterPercentageDone(top) + 0.5),
                              CInternetOptions::FormatStringForXHTML(question->GetShortcut(), false),
                              CInternetOptions::FormatStringForXHTML(question->GetRunTimeCaption(m_languageId), false),
                              current ? u", current: true" : u"");
    }
    return Formatted(u"{intvwId:\"%s\", chapters: [%s]}", kChapterMenuId, chapters);
}

}  // namespace velto
