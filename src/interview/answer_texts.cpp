/*
 * Turns the entries of an interview into values to show or to compute with: entry codes, numbers,
 * dates, captions and lists of loop responses. An entry stores its answer without knowing how to
 * read it, so the methods look up its question and branch on the question's kind. StoredNumber
 * parses dates and numeric answers, and kEmptyNumber marks a missing number throughout.
 * GetMixedClearAnswer builds a text that remembers which parts came from outside, and
 * DonnerReponseClair turns that into plain text.
 */
#include <algorithm>
#include <optional>

#include "foundation/static_tools.h"
#include "interview/masque_saisie.h"
#include "model/question.h"
#include "platform/numbers.h"
#include "questionnaire/questionnaire.h"
#include "screens/ecran_virtual.h"

namespace velto {

namespace {

// Text that does not parse and text that parses to kEmptyNumber both give nullopt, so callers need
// a single test for a missing value.
std::optional<double> StoredNumber(const CReponse& entry)
{
    double value = 0;
    if (!CStaticTools::EstDouble(entry.GetReponse(), value, true) || value == kEmptyNumber)
        return std::nullopt;
    return value;
}

CString EntryCodesOfAnswer(const CQuestion& question, const CReponse& entry)
{
    std::vector<std::unique_ptr<CModalite>> responses;
    question.DonnerModalites(responses, true);
    // Has to run before the loop below reads the entry codes.
    CMasqueSaisie::GenerateDefaultEntryCodes(responses);
    std::vector<int32_t> places;
    entry.GetReponseAModalite(places);
    // Replaces the response codes in place by one-based places, hence the subtraction of 1 below.
    // Places 1 and 3 give the entry codes of responses[0] and responses[2], joined by a semicolon.
    question.TransformCodeIntoOrder(places);

    CStringArray entryCodes;
    for (const int32_t place : places) {
        // A place outside the list adds nothing, so the text may hold fewer codes than the answer.
        if (IsValidIndex(responses, place - 1))
            entryCodes.push_back(responses[place - 1]->GetEntryCode());
    }
    CString text;
    CStaticTools::WriteTokensString(text, u';', entryCodes);
    return text;
}

// Reads the value as a one-based item number: "2" gives the caption of items[1]. A number outside
// the list comes back as the stored text, while text that is no integer gives an empty string.
CString CounterItemCaption(const CQuestion& loop, const CString& value, int32_t languageId)
{
    int32_t number = 0;
    if (!CStaticTools::EstLong(value, number))
        return {};
    CMasqueSaisie::Responses items;
    loop.GetAdrModalities(items, true);
    return number >= 1 && number <= CountOf(items) ? items[number - 1]->GetLongCaption(languageId) : value;
}

}  // namespace

// The result tells whether a readable entry exists, not whether it holds anything: true with an
// empty text means an entry without a usable value. On false, text keeps what the caller passed.
bool CMasqueSaisie::GetReponseQuestionAsString(int questionIndex, CString& text) const
{
    if (questionIndex < 0 || questionIndex >= m_questionnaire->GetNbreQuestion())
        return false;
    const CQuestion& question = m_questionnaire->GetQuestion(questionIndex);
    std::vector<int> positions;
    DonnerNroSaisieParCodeQuestion(question.GetCodeQuestion(), positions);
    // The positions were looked up by question code, so each is checked against the index asked
    // for. Where several entries match, the first one listed wins.
    const auto found = std::ranges::find_if(positions, [&](int position) {
        return GetReponse(position).GetNroQuestion() == questionIndex && GetReponse(position).EstTypeReponseLisible();
    });
    if (found == positions.end())
        return false;

    const CReponse& entry = GetReponse(*found);
    text.Empty();
    if (question.EstAModalite()) {
        text = EntryCodesOfAnswer(question, entry);
    } else if (question.EstNumeriqueLibre()) {
        double value = kEmptyNumber;
        GetNumericResponse(*found, value);
        if (value != kEmptyNumber)
            text = DoubleText(value);
    } else if (question.EstOuverte()) {
        text = entry.GetReponse();
    } else if (const std::optional<double> date = StoredNumber(entry); date && question.EstDate()) {
        // A fixed month-first layout with a 24-hour clock, whatever the interview's language;
        // GetDateValueFromEntry is the one that follows the language.
        text = COleDateTime(*date).Format(u"%m/%d/%Y %H:%M:%S");
    }
    return true;
}

// A skipped entry gives an empty string even if it still holds a date.
CString CMasqueSaisie::GetDateValueFromEntry(int position) const
{
    const CReponse& entry = GetReponse(position);
    const std::optional<double> date = StoredNumber(entry);
    if (!date || entry.EstTypeReponseSautee())
        return {};
    return COleDateTime(*date).Format(VAR_DATEVALUEONLY, static_cast<LCID>(m_languageId));
}

CString CMasqueSaisie::GetTimeValueFromEntry(int position) const
{
    const CReponse& entry = GetReponse(position);
    const std::optional<double> date = StoredNumber(entry);
    if (!date || entry.EstTypeReponseSautee())
        return {};
    const COleDateTime time(*date);
    // Seconds appear only when they are not zero: 14:05:00 is written as 14:05, but 14:05:30 in
    // full.
    return time.Format(time.GetSecond() == 0 ? u"%H:%M" : u"%H:%M:%S");
}

CString CMasqueSaisie::GetNumericValueFromEntry(int position, bool useNoAnswerText) const
{
    const CReponse& entry = GetReponse(position);
    const CQuestion* question = GetQuestionParNroReponse(position);
    if (!question || entry.EstTypeReponseSautee())
        return {};
    // Counters come before the ToAsk test below because GetNumericResponse can count the items of
    // a loop that is still to be asked.
    if (question->Is(LoopType::Counter)) {
        double count = kEmptyNumber;
        GetNumericResponse(position, count);
        return count == kEmptyNumber ? CString() : DoubleText(count);
    }
    if (!question->Is(QuestionType::Numeric) || entry.GetTypeReponse() == EntryState::ToAsk)
        return {};
    // Skipped and unasked entries have already left with an empty string, so the no-answer text
    // stands only for an entry that was reached and left empty.
    if (entry.GetReponse().IsEmpty())
        return useNoAnswerText ? question->GetNREntry() : CString();
    return CStaticTools::DoubleToLocale(entry.GetReponse(), m_languageId);
}

// Overwrites value in every case. It ends as kEmptyNumber for a position without a question and
// for a question that is neither numeric nor a counter loop.
void CMasqueSaisie::GetNumericResponse(int position, double& value) const
{
    const CReponse& entry = GetReponse(position);
    const CQuestion* question = GetQuestionParNroReponse(position);
    const bool asked = entry.GetTypeReponse() != EntryState::ToAsk;
    value = kEmptyNumber;
    if (question && question->Is(QuestionType::Numeric) && asked) {
        value = StoredNumber(entry).value_or(kEmptyNumber);
    } else if (question && question->Is(LoopType::Counter)) {
        std::vector<int32_t> items;
        GetAllResponsesForLoop(position, items);
        // An empty list means 0 only once the loop has been asked; before that it means no value
        // yet. Three items give 3 in either state.
        if (asked || !items.empty())
            value = CountOf(items);
    }
}

void CMasqueSaisie::GetClosedResponse(int position, std::vector<int32_t>& codes) const
{
    const CQuestion* question = GetQuestionParNroReponse(position);
    if (question && question->Is(LoopType::Preliminary)) {
        // A preliminary loop's answer is gathered from the loop instead of read from its own
        // entry. Clearing first keeps codes left by the caller out of the result.
        codes.clear();
        GetAllResponsesForLoop(position, codes);
    } else {
        GetReponse(position).GetReponseAModalite(codes);
    }
}

void CMasqueSaisie::GetClosedAttributes(int position, int32_t code, bool& multiple, bool& ordered, bool& exclusive,
                                        bool& pendingSemiOpen, bool& other) const
{
    const CQuestion& question = m_questionnaire->GetQuestion(GetReponse(position).GetNroQuestion());
    const CModalite* response = nullptr;
    multiple = question.EstCommeUneMultiple();
    ordered = question.IsLikeOrdered();
    // A code that matches no response of the question is exclusive only if it is kDontKnowCode.
    exclusive = question.FindModaliteById(code, response) ? response->IsExclusive() : code == kDontKnowCode;
    pendingSemiOpen = code == kSemiOpenCode;
    other = false;
}

// False means that there is no value to offer. For a counter loop, or an object that is neither
// question nor loop, codes and isList are then left untouched.
[[gnu::hot]] bool CMasqueSaisie::GetQuestionObjectValue(std::vector<int32_t>& codes, int questionIndex, int position,
                                                        int referencePosition, bool insideLoop, bool& isList,
                                                        const CEcranVirtual* screen) const
{
    const CReponse& entry = GetReponse(position);
    const CQuestion& question = m_questionnaire->GetQuestion(questionIndex);
    if (question.IsQuestion()) {
        isList = question.EstMultiple();
        if (entry.EstTypeReponseAvecInformation())
            entry.GetReponseAModalite(codes);
        return entry.EstTypeReponseAvecInformation();
    }
    if (!question.IsLoop() || question.Is(LoopType::Counter))
        return false;

    std::vector<int> loops;
    if (insideLoop && question.Is(LoopType::Iteration))
        IsResponseLoopOrInsideLoop(referencePosition, loops);
    // Seen from within one of its own iterations, an iteration loop stands for the single code of
    // the entry at position; otherwise it stands for a list. The loops list stays empty in all
    // other cases, and none_of is true for an empty list.
    isList = std::ranges::none_of(loops, [&](int loop) { return GetReponse(loop).GetNroQuestion() == questionIndex; });
    if (!isList) {
        entry.GetReponseAModalite(codes);
        return true;
    }

    std::set<int> shown;
    if (screen)
        screen->FindEntryPositions(shown, *this);
    codes.clear();
    // A null set means that no screen was given, which is not the same as a screen that shows no
    // entries.
    GetLoopAllResponseIds(position, codes, nullptr, screen ? &shown : nullptr);
    return true;
}

CMixedText CMasqueSaisie::GetChosenCaptions(int position, const CQuestion& question) const
{
    Responses responses;
    question.GetAdrModalities(responses, false);
    std::vector<int32_t> codes;
    GetReponse(position).GetReponseAModalite(codes);

    CMixedText text;
    for (const int32_t code : codes) {
        const auto found = std::ranges::find(responses, code, &CModalite::GetCode);
        // What the respondent typed in place of a response stands for itself.
        const std::optional<CString> typed =
            found == responses.end() && question.EstSemiOuverte() ? FindSemiOpenText(question, code) : std::nullopt;
        // Leaves before the separator is added, so an unknown code causes no stray comma: codes 1,
        // 99 and 2, with 99 unknown and nothing typed for it, give "A, B".
        if (found == responses.end() && !typed)
            continue;
        if (!text.IsEmpty())
            text.Append(u", ");
        if (typed) {
            text.Append(*typed, TextOrigin::Outside);
            continue;
        }
        const CModalite& response = **found;
        int typedAt = -1;
        // A response can be in the list above although FindModaliteById does not find its code in
        // the question. For a semi-open one, the typed text is then sought backward from this
        // position, in the entry of its semi-open question; if that is missing or empty, the
        // caption is used.
        if (int own = 0; response.IsSemiOpen() && !question.FindModaliteById(code, own))
            typedAt = TrouverCodeQuestion(response.GetSemiOpenQuestionID(), SearchDirection::Backward, position);
        if (typedAt >= 0 && !GetReponse(typedAt).GetReponse().IsEmpty())
            text.Append(GetReponse(typedAt).GetReponse(), TextOrigin::Outside);
        else
            text.Append(response.GetLongCaption(m_languageId));
    }
    return text;
}

CMixedText CMasqueSaisie::GetMixedClearAnswer(int position) const
{
    const CString& value = GetReponse(position).GetReponse();
    const CQuestion* question = GetQuestionParNroReponse(position);
    if (!question)
        return {};
    // Only chosen responses and counter items become captions. Open, numeric and date answers are
    // returned as stored, without formatting for the language.
    if (question->EstAModalite())
        return GetChosenCaptions(position, *question);
    if (question->Is(LoopType::Counter))
        return CMixedText(CounterItemCaption(*question, value, m_languageId));
    // A number is outside text too: a hidden entry stores whatever was posted for it.
    if (question->EstOuverte() || question->EstNumeriqueLibre() || question->EstDate())
        return CMixedText::Outside(value);
    return {};
}

CString CMasqueSaisie::DonnerReponseClair(int position) const
{
    return GetMixedClearAnswer(position).Escaped(TextTarget::Plain);
}

}  // namespace velto
