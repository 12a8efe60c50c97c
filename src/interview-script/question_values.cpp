// What a question's name gives when a script runs, and the positions that scripts see in place of response codes.

#include <algorithm>

#include "foundation/static_tools.h"
#include "interview-script/answer_reading.h"
#include "interview-script/masque_language.h"
#include "interview-script/masque_language_context.h"
#include "interview/masque_saisie.h"
#include "model/question.h"
#include "questionnaire/questionnaire.h"
#include "web-pages/internet_page_state.h"

namespace velto {
namespace {

/// The order of every other-specify code.
constexpr int kSemiOpenOrder = kSemiOpenCode;

/// The place of a response, from 0, among those of the link sources and the question's own; -1 when there is none.
int PlaceOfResponse(const CQuestion& question, int32_t code)
{
    // The responses of the link source come before the question's own. The call goes down the
    // whole chain of sources, so the first source in the chain that knows the code gives the
    // place.
    const CQuestion* source = question.GetQuestionSource();
    if (const int place = source ? PlaceOfResponse(*source, code) : -1; place >= 0)
        return place;
    int own = 0;
    if (!question.FindModaliteById(code, own))
        return -1;
    // Own responses start after those of the source, whose count includes its own linked sources.
    // With 5 responses in the source, the own response at place 1 gets place 6.
    return source ? source->GetNbreModaliteIncludingLinkedQuestions() + own : own;
}

/// How the codes of a question's answers turn into orders.
enum class CodeOrders { OfResponses, OfResponsesAndSemiOpen, OfCounter, None };

// This depends on the question alone, so a caller with a list of codes asks once and then needs a
// switch per code. A closed item that is not a question, such as a loop, gets no folding of
// semi-open codes.
CodeOrders CodeOrdersOf(const CQuestion& question)
{
    if (question.EstAModalite())
        return question.IsQuestion() ? CodeOrders::OfResponsesAndSemiOpen : CodeOrders::OfResponses;
    return question.Is(LoopType::Counter) ? CodeOrders::OfCounter : CodeOrders::None;
}

/// -1 when the question has no such code.
int OrderOfCode(const CQuestion& question, CodeOrders orders, int32_t code)
{
    switch (orders) {
    case CodeOrders::OfResponsesAndSemiOpen:
        // Codes at or below kSemiOpenCode share one order. This test must come before the lookup,
        // which would look for them among the responses.
        if (code <= kSemiOpenCode)
            return kSemiOpenOrder;
        // The remaining codes of a closed question are looked up just as those of a closed loop
        // are.
        [[fallthrough]];
    case CodeOrders::OfResponses: {
        // Most questions have no link source, and their place is that of their own response.
        if (question.GetQuestionSource())
            return PlaceOfResponse(question, code);
        int own = 0;
        return question.FindModaliteById(code, own) ? own : -1;
    }
    // A counter has no responses to search, so the code itself tells the order: code 1 gives 0,
    // and code 0 gives -1, which counts as no order. The unsigned subtraction keeps the lowest
    // int32_t from overflowing.
    case CodeOrders::OfCounter: return static_cast<int>(static_cast<uint32_t>(code) - 1);
    case CodeOrders::None: break;
    }
    return -1;
}

// The result says whether the question can have orders, not whether this code was found: a closed
// question with an unknown code returns true with order -1. A loop returns true even when its
// codes have no orders.
bool GetOrder(const CQuestion& question, int32_t code, int& order)
{
    const CodeOrders orders = CodeOrdersOf(question);
    order = OrderOfCode(question, orders, code);
    return orders != CodeOrders::None || question.IsLoop();
}

}  // namespace

// This needs neither an interview nor a context; GetIterationOrder falls back on it when no
// context is set.
bool CMasqueLanguage::GetResponseOrderWithoutContext(const CQuestionnaire& questionnaire, int question, int32_t code,
                                                     int& order)
{
    return GetOrder(questionnaire.GetQuestion(question), code, order);
}

// Rewrites the list in place, from response codes to the positions that scripts see, which start
// at 1. Semi-open codes become 0 and unknown codes are dropped, so the list may get shorter. If
// code 7 has order 2 and code 99 is unknown, {7, 99} becomes {3}.
[[gnu::hot]] void CMasqueLanguage::TransformCodeIntoOrder(std::vector<int32_t>& codes,
                                                          const CQuestionnaire& questionnaire, int question) const
{
    // For the few codes of one answer, the question's own index is quicker than filling the context's.
    const CQuestion& item = questionnaire.GetQuestion(question);
    const CodeOrders orders = CodeOrdersOf(item);
    // The write place moves at most as fast as the read place, so no code is overwritten before it
    // is read.
    auto kept = codes.begin();
    for (const int32_t code : codes) {
        if (const int order = OrderOfCode(item, orders, code); order != -1)
            *kept++ = order == kSemiOpenOrder ? 0 : static_cast<int32_t>(static_cast<uint32_t>(order) + 1);
    }
    // What lies past the last kept position is left over from the old list and must go.
    codes.erase(kept, codes.end());
}

// Gives the order, from 0, of the response that this iteration stands for in its loop. The order
// stays -1 when the code is not known there.
int CMasqueLanguage::GetIterationOrder(int iterationEntry) const
{
    const CReponse& iteration = Interview().GetReponse(iterationEntry);
    const int loop = iteration.GetNroQuestion();
    const int32_t code = iteration.GetReponseAModalite();
    int order = -1;
    // The context and the fallback must give the same order for a code, or a script's arrays would
    // be indexed differently with and without a context.
    if (m_context)
        m_context->GetResponseOrder(*m_questionnaire, loop, code, order);
    else
        GetResponseOrderWithoutContext(*m_questionnaire, loop, code, order);
    return order;
}

// Goes down one level of the value for each loop iteration around the entry, creating sub-values
// on the way. An entry outside loops gets the value itself. Null means that an iteration has no
// usable response, so the entry has no place in the array.
CTokenRunValue* CMasqueLanguage::FindElementOfEntry(CTokenRunValue& value, int entry) const
{
    std::vector<int> iterations;
    Interview().IsResponseInsideLoop(entry, iterations);
    // The iterations are checked before anything is created, so a refused entry leaves no
    // half-built branch in the value.
    const bool allHaveItems = std::ranges::all_of(iterations, [&](int iteration) {
        const CReponse& item = m_interview->GetReponse(iteration);
        return item.EstTypeReponseLisible() && item.GetReponseAModalite() != kNoResponseCode;
    });
    if (!allHaveItems)
        return nullptr;

    CTokenRunValue* element = &value;
    for (const int iteration : iterations) {
        // Each level down has one dimension less than its parent. Starting from dimension 2, two
        // iterations give elements of dimension 1 and then 0.
        const auto dimension = static_cast<int16_t>(element->GetRunDimension() - 1);
        // An order of -1 is raised to 0, so the index is not negative. An element that an earlier
        // entry reached through the same indexes is meant to be reached again here.
        element = element->CreateSubValue(std::max(GetIterationOrder(iteration), 0));
        element->SetRunType(value.GetRunType());
        element->SetRunDimension(dimension);
    }
    return element;
}

// Builds the question's value from its entries in the whole interview, not just the current one.
// The value gets its type and dimension before the entries are read, because FindElementOfEntry
// derives those of the elements from them.
void CMasqueLanguage::GetQuestionValue(const CToken& token, CTokenRunValue* value)
{
    const int index = token.GetQuestion();
    // Without a question the caller's value is left as it was.
    if (index < 0)
        return;
    const CMasqueSaisie& interview = Interview();
    const CQuestion& question = m_questionnaire->GetQuestion(index);
    ValueType type = ValueType::Unset;
    int16_t dimension = kScalar;
    m_questionnaire->GetQuestionTypeAndDimension(index, true, type, dimension, false);
    value->Reinitialize();
    // A scalar closed, numeric or date question starts as the empty number, which remains if no
    // readable entry follows. This has to come after Reinitialize, which would wipe it, and before
    // the type is set.
    if (dimension == kScalar && (question.EstAModalite() || question.EstNumeriqueLibre() || question.EstDate()))
        value->SetValue(kEmptyNumber);
    value->SetRunType(type);
    value->SetRunDimension(dimension);

    std::vector<int32_t> codes;
    const CReponse* previous = nullptr;
    for (const int entry : EntriesOfQuestion(interview, index)) {
        const CReponse& answer = interview.GetReponse(entry);
        // All iterations of one loop have the same value.
        const bool repeats = question.IsLoop() && previous && previous->GetReponseSource() == answer.GetReponseSource();
        // Unreadable entries and repeated iterations of a loop get no target and are passed over.
        CTokenRunValue* target =
            answer.EstTypeReponseLisible() && !repeats ? FindElementOfEntry(*value, entry) : nullptr;
        if (!target)
            continue;
        // This moves on only for entries that gave a value. An unreadable first iteration
        // therefore does not make the next one of the same loop count as a repeat.
        previous = &answer;

        // A loop's value lists the responses of its iterations, gathered from one entry. The list
        // is shared by the turns of the outer for, so it is cleared first.
        if (question.IsLoop()) {
            codes.clear();
            interview.GetAllResponsesForLoop(entry, codes);
        } else if (question.EstAModalite()) {
            answer.GetReponseAModalite(codes);
        } else {
            // Answers that are not closed have no positions and are written straight into the
            // element.
            SetTypedAnswer(*target, question, answer.GetReponse());
            continue;
        }
        // From here on the list holds positions from 1, with 0 for semi-open codes.
        TransformCodeIntoOrder(codes, *m_questionnaire, index);
        // Loops and multiple questions give a list even for a single position; other closed
        // questions give one value.
        SetPositions(*target, codes, question.IsLoop() || question.EstMultiple());
    }
}

// The value is taken from the context when it is there, and stored after it was computed. The
// question's index is enough as a key, because GetQuestionValue uses nothing else of the token.
// Without a context the value is built again on every call.
void CMasqueLanguage::RunQuestion(const CToken& token, CTokenRunValue& result)
{
    if (!m_context || !m_context->FindQuestionValue(token.GetQuestion(), result)) {
        GetQuestionValue(token, &result);
        if (m_context)
            m_context->AddQuestionValue(token.GetQuestion(), result);
    }
}

void CMasqueLanguage::RunQuestionEntryCode(int index, const TokenList& tokens, SlotList& slots)
{
    const CToken& token = *tokens[index];
    RunQuestion(token, *slots[index]);
    // Only closed questions have entry codes; the others keep the value that RunQuestion gave. The
    // index is tested first because GetQuestion needs a valid one.
    if (token.GetQuestion() < 0 || !m_questionnaire->GetQuestion(token.GetQuestion()).EstAModalite())
        return;

    CStringArray texts;
    int width = 0;
    m_questionnaire->GetQuestion(token.GetQuestion()).GetExportEntryCodes(texts, width, {}, {}, true);
    // One number is kept for each text, in the same order, so that a position can still be matched
    // to its entry code.
    std::vector<int32_t> numbers;
    for (const CString& text : texts)
        numbers.push_back(CStaticTools::ToLong(text));
    slots[index]->TransformIntoCodes(numbers);
}

// Gives the number attached to the chosen response, not its position. The slot is left untouched
// when the token has no question.
void CMasqueLanguage::RunQuestionValue(int index, const TokenList& tokens, SlotList& slots)
{
    if (tokens[index]->GetQuestion() < 0)
        return;
    const CMasqueSaisie& interview = Interview();
    const CQuestion& question = m_questionnaire->GetQuestion(tokens[index]->GetQuestion());
    // The search goes back from the entry before the current one, and only then forward from the
    // current one. At entry 12 it tries 11, 10 and so on, then 12 and later, so an earlier answer
    // wins over a later one.
    int entry =
        interview.TrouverCodeQuestion(question.GetCodeQuestion(), SearchDirection::Backward, m_currentEntry - 1);
    if (entry < 0)
        entry = interview.TrouverCodeQuestion(question.GetCodeQuestion(), SearchDirection::Forward, m_currentEntry);

    const CModalite* response = nullptr;
    // The order of the tests matters: the entry is read only once it is known to exist, and the
    // response is used only when the lookup found it.
    const bool chosen = entry >= 0 && interview.GetReponse(entry).EstTypeReponseLisible() && question.EstAModalite() &&
                        question.FindModaliteById(interview.GetReponse(entry).GetReponseAModalite(), response);
    slots[index]->SetValue(chosen ? response->GetValue() : CTokenRunValue::kNotAsked);
}

// A question object runs to the number of its entry in the interview, not to the question's index.
// An entry of -1 means that none was found and still counts as success.
[[gnu::hot]] bool CMasqueLanguage::RunQuestionObject(const CToken& token, CTokenRunValue& result)
{
    const auto isQuestion = [&](int question) {
        return question >= 0 && question < m_questionnaire->GetNbreQuestion();
    };
    const auto give = [&](int entry) {
        result.SetScalar(ValueType::Question, entry);
        return true;
    };
    const auto entryOf = [&](int question) { return isQuestion(question) ? EntryOfQuestion(question) : -1; };

    // A question fixed at compile time wins over the id, so the ids below matter only for tokens
    // without a valid index.
    if (isQuestion(token.GetQuestion()))
        return give(entryOf(token.GetQuestion()));
    switch (token.GetId<QuestionObjectId>()) {
    case QuestionObjectId::CurrentQuestion: return give(entryOf(m_currentQuestion));
    case QuestionObjectId::EndOfSurvey: return give(kEndOfSurveyEntry);
    // Gives the entries shown on the page. Without a page state, or with an empty page, the list
    // holds the current question's entry alone, so scripts do not meet an empty list; that one
    // entry may be -1.
    case QuestionObjectId::CurrentQuestions: {
        std::vector<double> entries;
        if (m_pageState)
            entries.assign(m_pageState->GetEntries().begin(), m_pageState->GetEntries().end());
        if (entries.empty())
            entries.push_back(entryOf(m_currentQuestion));
        result.SetNumbers(ValueType::Question, std::move(entries));
        return true;
    }
    }
    // An id with no case still leaves a defined result, entry -1, before the failure is reported.
    give(-1);
    return false;
}

// The search is relative to the current entry, so inside a loop the result depends on where the
// script runs. The index must be valid, which RunQuestionObject checks beforehand.
[[gnu::hot]] int CMasqueLanguage::EntryOfQuestion(int question) const
{
    return Interview().FindRelatedEntry(m_currentEntry, m_questionnaire->GetQuestion(question), false);
}

// Gives the index of the question behind an entry, or the compiled one when there is no entry. An
// index outside the questionnaire becomes -1, so callers have one value to test.
[[gnu::hot]] int CMasqueLanguage::QuestionIndexOf(int entry, int compiled) const
{
    // The entry comes first: a variable is compiled for the question that it was declared with.
    const int index = entry >= 0 ? Interview().GetReponse(entry).GetNroQuestion() : compiled;
    return index >= 0 && index < m_questionnaire->GetNbreQuestion() ? index : -1;
}

// A question inside a loop is an array when it is seen from outside its innermost loop, since it
// then has one entry per iteration. The front of the list is read only after IsQuestionInLoop has
// reported a loop.
bool CMasqueLanguage::IsQuestionObjectAnArray(int question) const
{
    std::vector<int> loops;
    return question >= 0 && m_questionnaire->IsQuestionInLoop(question, loops) && !IsWithinLoop(loops.front());
}

// True for the loop itself when it is the current question, and for a loop at any depth around the
// current question.
bool CMasqueLanguage::IsWithinLoop(int question) const
{
    std::vector<int> loops;
    return question == m_currentQuestion ||
           (m_questionnaire->IsQuestionInLoop(m_currentQuestion, loops) && IndexOf(loops, question) >= 0);
}

}  // namespace velto
