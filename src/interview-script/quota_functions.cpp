// What scripts ask the interview's quotas. Without quotas every answer is as if nothing limited the choice.

#include <algorithm>
#include <numeric>

#include "foundation/static_tools.h"
#include "interview-script/answer_reading.h"
#include "interview-script/builtin_functions.h"
#include "interview-script/masque_call.h"
#include "interview/masque_saisie.h"
#include "model/question.h"
#include "questionnaire/questionnaire.h"
#include "quota/quota.h"

namespace velto {
namespace {

/// Some answers, and the questions that they were given for.
struct QuotaQuery {
    // Closed answers and numeric range indexes, both keyed by question id.
    CQuota::Category category;
    // The order counts: the question whose responses are asked for stands last.
    std::vector<int32_t> questionIds;
};

/// `method` chooses the weighing.
std::vector<int> PositionsByNeed(const CQuota& quota, const CQuestion& question, const QuotaQuery& query,
                                 MasqueMethodId method = MasqueMethodId::AvailableQuota)
{
    using enum MasqueMethodId;
    // The method id sets three independent switches. QuotaList sets keepMet alone,
    // BalancedQuotaList sets keepMet and balanced, and OpenBalancedQuota sets balanced and open.
    // AvailableQuota, the default, sets none.
    const bool keepMet = method == QuotaList || method == BalancedQuotaList;
    const bool balanced =
        method == AvailableBalancedQuota || method == BalancedQuotaList || method == OpenBalancedQuota;
    const bool open = method == OpenQuota || method == OpenBalancedQuota;

    // The question's responses go in as candidates, and the quota returns positions with their
    // weights. The weights are dropped here, so the order of the positions is what callers rely
    // on.
    CDWordArray candidates;
    question.DonnerCodeModalites(candidates, true);
    std::vector<int> positions;
    std::vector<double> weights;
    quota.DoQuotaToDo(question.GetCodeQuestion(), candidates, query.questionIds, query.category, keepMet, balanced,
                      open, positions, weights);
    return positions;
}

// Positions start at 1 and include the linked responses: three responses give {1, 2, 3}.
std::vector<int> AllPositions(const CQuestion& question)
{
    std::vector<int> positions(static_cast<size_t>(question.GetNbreModaliteIncludingLinkedQuestions()));
    std::iota(positions.begin(), positions.end(), 1);
    return positions;
}

// The functions

bool ParseOldCategory(CMasqueCall& call, QuotaQuery& query)
{
    // Reads the first operand and fills both parts of the query. On false the callers do not use
    // the query.
    return call.Interview().GetQuota().GetCategoryAndTargetForOldString(
        call.Questionnaire(), call.Dialect(), call.Text(0), query.category, query.questionIds);
}

/// The positions of the last question that the text names, by need. `forgetItsAnswer` drops what the text says of it.
std::vector<int> PositionsOfLastQuestion(CMasqueCall& call, bool forgetItsAnswer)
{
    QuotaQuery query;
    const CQuestion* question = nullptr;
    // The tests run in this order so that the last id is read only from a list that has one. A
    // text that cannot be used gives an empty list.
    if (!ParseOldCategory(call, query) || query.questionIds.empty() ||
        !call.Questionnaire().FindQuestionById(query.questionIds.back(), question))
        return {};
    // Otherwise the answer in the text would narrow the choice that is being asked for. The type
    // of the question is not looked at, so both maps are cleared; erasing a missing id does
    // nothing. The id itself stays in questionIds.
    if (forgetItsAnswer) {
        query.category.closedAnswers.erase(query.questionIds.back());
        query.category.numericAnswers.erase(query.questionIds.back());
    }
    return PositionsByNeed(call.Interview().GetQuota(), *question, query);
}

bool IsQuotaFullFor(CMasqueCall& call)
{
    // An empty text asks about the interview's own answers instead of a category written in the
    // script.
    if (call.Text(0).IsEmpty())
        return call.Dialect().IsQuotaReached(call.Interview());
    QuotaQuery query;
    // A text that cannot be read gives false, the same as a quota that still has room.
    return ParseOldCategory(call, query) &&
           call.Interview().GetQuota().IsQuotaFullFor(true, false, false, query.category, query.questionIds);
}

int32_t QuotaToDo(CMasqueCall& call)
{
    QuotaQuery query;
    // Without quotas, or with a text that cannot be read, one interview is still to do, so a
    // script that tests for zero goes on.
    if (!call.Interview().HasQuota() || !ParseOldCategory(call, query))
        return 1;
    return call.Interview().GetQuota().GetMaximumToDo(query.category, query.questionIds);
}

std::vector<int> AvailableQuota(CMasqueCall& call)
{
    if (call.Interview().HasQuota())
        return PositionsOfLastQuestion(call, false);

    // Without quotas the text is only split to find its last question, and the positions of that
    // question are returned in full. "Q1:2;Q3:1" has the last part "Q3:1", and what stands before
    // the colon, Q3, is the shortcut.
    CStringArray parts;
    CStaticTools::LireChaineSeparateurString(call.Text(0), u';', parts);
    int question = 0;
    if (parts.empty() || parts.back().IsEmpty() ||
        !call.Questionnaire().FindQuestionByShortcut(parts.back().SpanExcluding(u":"), question, false))
        return {};
    return AllPositions(call.Questionnaire().GetQuestion(question));
}

// Gives one position from the list ordered by need, where the optional second operand tells which.
// Unlike AvailableQuota, it disregards what the text says of the last question.
int MaxQuotaToDo(CMasqueCall& call)
{
    if (!call.Interview().HasQuota())
        return 1;
    // A rank of zero or below is read as 1, so the index below cannot be negative.
    const int32_t rank = call.Has(1) ? std::max(RoundToInteger(call.Number(1)), 1) : 1;
    const std::vector<int> positions = PositionsOfLastQuestion(call, true);
    // With positions {4, 1, 3}, rank 2 gives 1 and rank 4 gives -1. An empty list gives -1 for any
    // rank.
    return rank <= CountOf(positions) ? positions[rank - 1] : -1;
}

// The methods

/// The response ids that positions or entry codes name.
std::vector<int32_t> ResponseIdsOf(const CTokenRunValue& value, const CQuestion& question)
{
    // Numbers are positions and are converted by the question itself. Other values are taken as
    // entry codes and matched as texts.
    std::vector<int32_t> ids;
    if (value.GetRunType() == ValueType::Number) {
        question.TransformOrderIntoCode(value.GetNumbers(), ids);
        return ids;
    }

    CStringArray texts;
    value.GetAllValues(texts);
    const CStringArray codes = EntryCodesOf(question);
    std::vector<int32_t> allIds;
    // An entry code and its id share the same place in the two lists. A text without a match, or
    // one whose place has no id, is dropped silently.
    question.GetAllModalityCodes(allIds, true);
    for (const CString& text : texts) {
        if (const int place = IndexOf(codes, text); IsValidIndex(allIds, place))
            ids.push_back(allIds[place]);
    }
    return ids;
}

// The arguments after the object are either one text or pairs of question and value. Both forms
// fill the same query.
QuotaQuery QueryOfArguments(CMasqueCall& call, const CQuota& quota)
{
    QuotaQuery query;
    const bool hasOneText = call.Count() == 2;
    // A text with a bad part is reported to the interview, but the parts that were read stay in
    // the query and the method goes on.
    if (hasOneText && !call.Dialect().CreateQuotaCategoryFromStringParameter(
                          call.Text(1), quota, query.category.closedAnswers, query.questionIds))
        call.Interview().SendInvalidQuotaString(call.Text(1));

    // Pairs stand at operands 1 and 2, then 3 and 4. A single text has no operand 2, so the loop
    // does not run for it.
    for (int operand = 1; call.Has(operand + 1); operand += 2) {
        const CQuestion* question = call.Interview().GetQuestionParNroReponse(call.Entry(operand));
        // A question that is missing or that the quota does not use is passed over together with
        // its value.
        if (!question || !quota.FindQuestionByCode(question->GetCodeQuestion(), true))
            continue;
        query.questionIds.push_back(question->GetCodeQuestion());
        query.category.closedAnswers[question->GetCodeQuestion()] = ResponseIdsOf(call[operand + 1], *question);
    }
    return query;
}

}  // namespace

void RunQuotaFunction(CMasqueCall& call)
{
    const auto id = call.GetId<MasqueFunctionId>();
    CTokenRunValue& result = call.Result();
    // MaxQuotaToDo is picked before the text test that guards the functions below it. The last
    // branch takes the remaining id, so a new function needs its own branch above it.
    if (id == MasqueFunctionId::MaxQuotaToDo)
        result.SetValue(MaxQuotaToDo(call));
    else if (!call[0].IsPlainString())
        result.SetRunError();
    else if (id == MasqueFunctionId::IsQuotaFullFor)
        result.SetValue(IsQuotaFullFor(call));
    else if (id == MasqueFunctionId::QuotaToDo)
        result.SetValue(QuotaToDo(call));
    else
        result.SetValue(AvailableQuota(call));
}

void RunQuotaMethod(CMasqueCall& call)
{
    const CMasqueSaisie& interview = call.Interview();
    const CQuestion* question = interview.GetQuestionParNroReponse(call.Entry(0));
    // Without quotas nothing limits the choice and the question gives its full list of positions.
    // Without a question the list is empty, whether or not there are quotas.
    if (!question || !interview.HasQuota())
        return call.Result().SetValue(question ? AllPositions(*question) : std::vector<int>());

    const CQuota& quota = interview.GetQuota();
    QuotaQuery query = QueryOfArguments(call, quota);
    // The question asked about is added after the arguments, so it stands last in the query.
    query.questionIds.push_back(question->GetCodeQuestion());
    // The interview's information joins the category once the arguments are in it, and before the
    // quota weighs the responses.
    quota.AddMasqueInfoToCategory(interview, query.category, call.QuestionIndex(0));
    // The method id goes along because the methods handled here differ only in how the responses
    // are weighed.
    call.Result().SetValue(PositionsByNeed(quota, *question, query, call.GetId<MasqueMethodId>()));
}

}  // namespace velto
