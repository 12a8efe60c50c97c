// The properties that read a question's answers and iterations. The compiler types those that are bound to no object
// (reduction.cpp).

#include <algorithm>

#include "foundation/static_tools.h"
#include "interview-script/answer_reading.h"
#include "interview-script/masque_call.h"
#include "interview-script/response_objects.h"
#include "interview/masque_saisie.h"
#include "model/question.h"
#include "questionnaire/questionnaire.h"

namespace velto {
namespace {

using Id = MasquePropertyId;

constexpr TokenType kProperty = TokenType::Property;

constexpr KeywordRow kRows[] = {
    {u"Value", kProperty, Id::Value},
    {u"AllValues", kProperty, Id::AllValues},
    {u"ToEntryCodeStr", kProperty, Id::ToEntryCodeStr},
    {u"ParentLoop", kProperty, Id::ParentLoop},
    {u"ParentChapter", kProperty, Id::ParentChapter},
    {u"ParentQuestion", kProperty, Id::ParentQuestion},
    {u"IsFirstIteration", kProperty, Id::IsFirstIteration},
    {u"IsLastIteration", kProperty, Id::IsLastIteration},
    {u"AllIterations", kProperty, Id::AllIterations, ObjectType::Question, {}, ObjectType::QuestionArray},
    {u"HasDK", kProperty, Id::HasDK, ObjectType::Question, {}, ObjectType::Number},
    {u"HasNA", kProperty, Id::HasNA, ObjectType::Question, {}, ObjectType::Number},
    {u"HasNoData", kProperty, Id::HasNoData, ObjectType::Question, {}, ObjectType::Number},
    {u"HasValidData", kProperty, Id::HasValidData, ObjectType::Question, {}, ObjectType::Number},
    {u"HasAnswered", kProperty, Id::HasAnswered, ObjectType::Question, {}, ObjectType::Number},
    {u"InputCode", kProperty, Id::InputCode, ObjectType::Question, {}, ObjectType::Number},
};

// Values

/// A buffer for the codes of one answer. Conditions run by the thousand, and nothing that reads an answer runs a
/// script. In a shared library every access to a thread's own storage is a call, so it is found once for each answer.
[[gnu::noinline, gnu::hot]] std::vector<int32_t>& ReusedCodes()
{
    thread_local std::vector<int32_t> codes;
    return codes;
}

void RunClosedValue(const CMasqueLanguage& dialect, int index, const CQuestion& question, int entry, bool isNamed,
                    Id id, CTokenRunValue& result)
{
    std::vector<int32_t>& positions = ReusedCodes();
    positions.clear();

    bool isArray = question.IsLoop() || question.EstMultiple();
    if (entry >= 0) {
        dialect.Interview().GetQuestionObjectValue(positions, index, entry, dialect.GetCurrentEntry(), isNamed, isArray,
                                                   nullptr);
        dialect.TransformCodeIntoOrder(positions, *dialect.GetQuestionnaire(), index);
    }
    if (id == Id::Value)
        return SetPositions(result, positions, isArray);

    const CStringArray codes = EntryCodesOf(question);
    CStringArray chosen;
    for (const int32_t position : positions)
        chosen.push_back(EntryCodeAt(codes, position));
    if (isArray)
        result.SetValue(chosen);
    else
        result.SetValue(EntryCodeAt(chosen, 1));
}

int32_t LastCounterItem(const CMasqueSaisie& interview, int entry)
{
    std::vector<int32_t> items;
    if (entry >= 0)
        interview.GetLoopAllResponseIds(entry, items, nullptr, nullptr);
    return items.empty() ? 0 : items.back();
}

/// "Value" and "ToEntryCodeStr".
void RunValue(CMasqueCall& call)
{
    const int entry = call.Entry(0);
    call.Dialect().ReadValue(entry, call.QuestionIndexOfEntry(0, entry), call.IsNamedQuestion(0), call.GetId<Id>(),
                             call.Result());
}

void RunAllValues(CMasqueCall& call)
{
    CTokenRunValue& result = call.Result();
    const int index = call.QuestionIndex(0);
    if (index < 0)
        return result.SetValue(kEmptyNumber);
    const CQuestion& question = call.Questionnaire().GetQuestion(index);
    if (!question.IsQuestion())
        return result.Reinitialize();

    std::vector<double> numbers;
    CStringArray texts;
    std::vector<int32_t> positions;
    for (const int entry : EntriesOfQuestion(call.Interview(), index)) {
        const CReponse& answer = call.Interview().GetReponse(entry);
        if (!answer.EstTypeReponseLisible())
            continue;
        if (question.EstOuverte()) {
            texts.push_back(answer.GetReponse());
        } else if (question.EstAModalite()) {
            answer.GetReponseAModalite(positions);
            call.Dialect().TransformCodeIntoOrder(positions, call.Questionnaire(), index);
            numbers.insert(numbers.end(), positions.begin(), positions.end());
        } else {
            numbers.push_back(NumberOfAnswer(answer.GetReponse()));
        }
    }
    if (question.EstOuverte())
        result.SetValue(texts, TextOrigin::Outside);
    else
        result.SetNumbers(question.EstDate() ? ValueType::Date : ValueType::Number, std::move(numbers));
}

// Tests of the answer

enum class Data { None, DontKnow, Given };

/// A skipped entry and one that cannot be answered have none.
Data DataOf(const CReponse* answer, const CQuestion* question)
{
    if (!answer || !question || answer->GetTypeReponse() == EntryState::Skipped)
        return Data::None;
    if (question->EstAModalite() && answer->GetReponseAModalite() == kDontKnowCode)
        return Data::DontKnow;
    if (!question->EstAModalite() && !question->EstNumeriqueLibre() && !question->EstOuverte() && !question->EstDate())
        return Data::None;
    return answer->GetReponse().IsEmpty() ? Data::DontKnow : Data::Given;
}

bool IsValidSelection(const CReponse& answer, const CQuestion& question)
{
    std::vector<int32_t> codes;
    answer.GetReponseAModalite(codes);
    const auto standsAlone = [&](int32_t code) {
        const CModalite* response = nullptr;
        return code == kDontKnowCode || (question.FindModaliteById(code, response) && response->IsExclusive());
    };
    const int count = CountOf(codes);
    return (count == 1 || std::ranges::none_of(codes, standsAlone)) && count <= question.GetNbMaxReponse() &&
           count >= question.GetNbMinReponse();
}

bool IsWithinBounds(const CString& text, const CQuestion& question)
{
    double number = 0;
    const double lower = question.GetBorneMin();
    const double upper = question.GetBorneMax();
    return CStaticTools::EstDouble(text, number, true) && (lower == kEmptyNumber || number >= lower) &&
           (upper == kEmptyNumber || number <= upper);
}

bool HasValidData(const CReponse* answer, const CQuestion* question)
{
    if (const Data data = DataOf(answer, question); data != Data::Given)
        return data == Data::DontKnow && question->EstNonReponse();
    if (question->EstAModalite())
        return !question->EstMultiple() || IsValidSelection(*answer, *question);
    if (!question->EstOuverte())
        return IsWithinBounds(answer->GetReponse(), *question);
    const int maxLength = question->GetNbreDecimal();
    return maxLength == 0 || answer->GetReponse().GetLength() <= maxLength;
}

bool TestAnswer(CMasqueCall& call)
{
    const CReponse* answer = call.Answer(0);
    const CQuestion* question = call.Question(0);
    const EntryState state = answer ? answer->GetTypeReponse() : EntryState::ToAsk;
    switch (call.GetId<Id>()) {
    case Id::HasDK: return DataOf(answer, question) == Data::DontKnow && !question->IsLoop();
    case Id::HasNA: return state == EntryState::Skipped;
    case Id::HasNoData: return DataOf(answer, question) != Data::Given;
    case Id::HasValidData: return HasValidData(answer, question);
    default: return state == EntryState::Answered || state == EntryState::AskAgain || state == EntryState::Hidden;
    }
}

// Iterations and ancestors

/// Whether the entry is the first, or with `last` the last, iteration that its loop gives the respondent.
bool IsFirstOrLastIteration(const CMasqueSaisie& interview, int entry, bool last)
{
    const CQuestion* question = interview.GetQuestionParNroReponse(entry);
    if (!question || !question->IsLoop())
        return false;
    std::vector<int32_t> items;
    interview.GetAllResponsesForLoop(entry, items);
    return !items.empty() && interview.GetReponse(entry).GetReponseAModalite() == (last ? items.back() : items.front());
}

int NearestAncestor(const CMasqueSaisie& interview, int entry, ElementKind kind)
{
    for (int ancestor = interview.GetParentEntry(entry); ancestor >= 0; ancestor = interview.GetParentEntry(ancestor)) {
        const CQuestion* question = interview.GetQuestionParNroReponse(ancestor);
        if (question && question->GetTypeElement() == kind)
            return ancestor;
    }
    return -1;
}

void RunPlaceProperty(CMasqueCall& call)
{
    const CMasqueSaisie& interview = call.Interview();
    const int entry = call.Entry(0);
    switch (call.GetId<Id>()) {
    case Id::InputCode: return call.Result().SetValue(call.Number(0));
    case Id::IsFirstIteration: return call.Result().SetBoolean(IsFirstOrLastIteration(interview, entry, false));
    case Id::IsLastIteration: return call.Result().SetBoolean(IsFirstOrLastIteration(interview, entry, true));
    case Id::AllIterations: return call.ReturnQuestions(EntriesOfQuestion(interview, call.QuestionIndex(0)));
    case Id::ParentLoop: return call.ReturnQuestion(NearestAncestor(interview, entry, ElementKind::Loop));
    case Id::ParentChapter: return call.ReturnQuestion(NearestAncestor(interview, entry, ElementKind::Chapter));
    case Id::ParentQuestion:
        return call.ReturnQuestion(entry >= 0 || call[0].IsArray() ? interview.GetParentEntry(entry) : call.Integer(0));
    default: return;
    }
}

}  // namespace

[[gnu::hot]] void CMasqueLanguage::ReadValue(int entry, int index, bool isNamed, MasquePropertyId id,
                                             CTokenRunValue& result) const
{
    if (index < 0)
        return result.SetValue(kEmptyNumber);
    const CQuestion& question = m_questionnaire->GetQuestion(index);
    if (question.EstAModalite())
        return RunClosedValue(*this, index, question, entry, isNamed, id, result);
    if (question.Is(LoopType::Counter))
        return result.SetValue(LastCounterItem(Interview(), entry));

    const CReponse* answer = entry >= 0 ? &Interview().GetReponse(entry) : nullptr;
    const bool holdsAnswer = answer && answer->EstTypeReponseAvecInformation();
    if (!SetTypedAnswer(result, question, holdsAnswer ? answer->GetReponse() : CQuestion::EmptyString()))
        result.Reinitialize();
}

void CMasqueLanguage::AddAnswerProperties(CKeywordMap& keywords)
{
    keywords.AddKeywords(kRows);
}

[[gnu::hot]] bool CMasqueLanguage::RunProperty(int index, const TokenList& tokens, SlotList& slots, int& error)
{
    if (tokens[index]->GetRunFunction())
        return CVeltoLanguage::RunProperty(index, tokens, slots, error);

    CMasqueCall call(this, index, tokens, slots);
    switch (call.GetId<Id>()) {
    case Id::Value:
        if (call[0].GetRunType() == ValueType::QmxProperty)
            return RunPropertyQMCProperty(this, index, tokens, slots, error);
        [[fallthrough]];
    case Id::ToEntryCodeStr: RunValue(call); break;
    case Id::AllValues: RunAllValues(call); break;

    case Id::HasDK:
    case Id::HasNA:
    case Id::HasNoData:
    case Id::HasValidData:
    case Id::HasAnswered: call.Result().SetValue(TestAnswer(call)); break;

    case Id::Responses:
    case Id::AvailableResponses:
    case Id::Answers:
    case Id::AvailableAnswers: RunResponseList(call); break;
    case Id::CurrentIteration: RunCurrentIteration(call); break;

    case Id::Caption:
    case Id::EntryCodeStr:
    case Id::ResourceURL:
    case Id::EntryCode:
    case Id::Index:
    case Id::Factor: RunPropertyOfEachResponse(call); break;

    default: RunPlaceProperty(call);
    }
    return true;
}

}  // namespace velto
