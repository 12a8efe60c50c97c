// The methods of a question and of a question array.

#include <algorithm>
#include <optional>
#include <utility>

#include "foundation/static_tools.h"
#include "interview-script/answer_reading.h"
#include "interview-script/builtin_functions.h"
#include "interview-script/masque_call.h"
#include "interview/masque_saisie.h"
#include "model/question.h"
#include "questionnaire/questionnaire.h"
#include "web-pages/internet_options.h"

namespace velto {
namespace {

using Id = MasqueMethodId;

/// Gives an array for an array argument, and otherwise the one value, or `missing` when there is none.
template <class Value>
void ReturnLikeArgument(CMasqueCall& call, const std::vector<Value>& values, const Value& missing)
{
    // The argument, not the number of results, decides the shape: an array of one gives an array
    // of one.
    if (call[1].IsArray())
        call.Result().SetValue(values);
    else
        call.Result().SetValue(values.empty() ? missing : values.front());
}

// Positions count from 1. Texts and numbers follow different rules for duplicate and unknown
// codes, so the two branches cannot be merged.
void RunEntryCodeToIndex(CMasqueCall& call, const CStringArray& codes)
{
    std::vector<double> positions;
    if (call[1].GetRunType() == ValueType::String) {
        CStringArray texts;
        call[1].GetAllValues(texts);
        for (const CString& text : texts) {
            // The search runs from the end, so of equal codes the last one wins. An unknown text
            // is left out, which can make the result shorter than the argument.
            if (const auto last = std::find(codes.rbegin(), codes.rend(), text); last != codes.rend())
                positions.push_back(static_cast<double>(codes.rend() - last));
        }
    } else {
        for (const double number : call[1].GetNumbers()) {
            // Codes are compared as whole numbers and the first match wins: 7 among 5, 7, 9 gives
            // 2. An unknown number gives an empty number, so results stay aligned with the
            // argument.
            const auto first = std::ranges::find(codes, RoundToInteger(number), CStaticTools::ToLong);
            positions.push_back(first != codes.end() ? static_cast<double>(first - codes.begin() + 1) : kEmptyNumber);
        }
    }
    // A single text that was not found leaves the list empty and so returns the empty number too.
    ReturnLikeArgument(call, positions, kEmptyNumber);
}

// Serves both the number and the text method. The numbers are derived from the code texts, so both
// answer from the same lookup.
void RunIndexToEntryCode(CMasqueCall& call, const CStringArray& codes)
{
    CStringArray texts;
    std::vector<double> numbers;
    for (const double position : call[1].GetNumbers()) {
        texts.push_back(EntryCodeAt(codes, RoundToInteger(position)));
        numbers.push_back(CStaticTools::ToLong(texts.back()));
    }
    // The fallback value is used only when a single argument yielded no position at all.
    if (call.GetId<Id>() == Id::IndexToEntryCodeStr)
        ReturnLikeArgument(call, texts, CString());
    else
        ReturnLikeArgument(call, numbers, 0.0);
}

/// The code of a loop's item from 1.
std::optional<uint32_t> ItemCodeAt(const CQuestion& loop, int32_t position)
{
    // A counter has no list of codes: the position is the code, and no range is checked here.
    if (loop.Is(LoopType::Counter))
        return static_cast<uint32_t>(position);
    CDWordArray codes;
    loop.DonnerCodeModalites(codes, true);
    // Positions outside the list give nothing. For codes 10, 20, 30, position 2 gives 20, while 0
    // and 4 give none.
    if (position < 1 || position > CountOf(codes))
        return std::nullopt;
    return codes[position - 1];
}

/// The arguments choose an item of each loop, from the innermost on. A loop without one stays in the object's
/// iteration.
int FindIteration(CMasqueCall& call)
{
    // Operand 0 is the question itself and the loop arguments start at operand 1, which is why one
    // is subtracted from the count below.
    const int question = call.QuestionIndex(0);
    std::vector<int> loops;
    call.Questionnaire().IsQuestionInLoop(question, loops);
    // More arguments than enclosing loops cannot be matched, so no iteration is found.
    if (question < 0 || call.Count() - 1 > CountOf(loops))
        return -1;
    std::vector<int> iterations;
    // The iterations around the object's entry are used by the same level as `loops`, to fill in
    // levels that have no argument.
    call.Interview().IsResponseInsideLoop(call.Entry(0), iterations);

    CDWordArray items;
    for (int level = 0; level < CountOf(loops); ++level) {
        const int operand = level + 1;
        std::optional<uint32_t> item;
        // An operand with a negative parameter counts as left out. For a question in two loops, a
        // single argument 2 picks the second item of the innermost loop and keeps the object's
        // iteration of the outer one.
        if (call.Has(operand) && call.Token().GetParameter(operand) >= 0)
            item = ItemCodeAt(call.Questionnaire().GetQuestion(loops[level]), call.Integer(operand));
        else if (level < CountOf(iterations))
            item = static_cast<uint32_t>(call.Interview().GetReponse(iterations[level]).GetReponseAModalite());
        // Reached when the position is out of range, or when there is neither an argument nor an
        // iteration to take over. A partial list of items would not identify an entry.
        if (!item)
            return -1;
        items.push_back(*item);
    }
    // `items` and `loops` run in parallel, one item for each loop from the innermost on.
    return call.Interview().FindLoopResponse(question, items, loops);
}

}  // namespace

// A method that accepts several argument types has one row for each, all with the same id. The row
// gives the declared result type, and the argument decides at run time between one value and an
// array.
void CMasqueLanguage::AddQuestionMethods(CKeywordMap& keywords)
{
    using Object = ObjectType;
    using Takes = ParameterCode;
    constexpr TokenType kMethod = TokenType::Method;
    constexpr Object kOne = Object::Question;
    constexpr Object kList = Object::QuestionArray;

    // Rows without a run function are carried out by the branches of RunMethod; the others name
    // the function that does the work.
    static constexpr KeywordRow kRows[] = {
        {u"EntryCodeToIndex", kMethod, Id::EntryCodeToIndex, kOne, {Takes::Number}, Object::Number},
        {u"EntryCodeToIndex", kMethod, Id::EntryCodeToIndex, kOne, {Takes::NumberArray}, Object::NumberArray},
        {u"EntryCodeToIndex", kMethod, Id::EntryCodeToIndex, kOne, {Takes::String}, Object::Number},
        {u"EntryCodeToIndex", kMethod, Id::EntryCodeToIndex, kOne, {Takes::StringArray}, Object::NumberArray},
        {u"IndexToEntryCode", kMethod, Id::IndexToEntryCode, kOne, {Takes::Number}, Object::Number},
        {u"IndexToEntryCode", kMethod, Id::IndexToEntryCode, kOne, {Takes::NumberArray}, Object::NumberArray},
        {u"IndexToEntryCodeStr", kMethod, Id::IndexToEntryCodeStr, kOne, {Takes::Number}, Object::String},
        {u"IndexToEntryCodeStr", kMethod, Id::IndexToEntryCodeStr, kOne, {Takes::NumberArray}, Object::StringArray},

        // The compiler reads the arguments of these itself (reduction.cpp).
        {u"Iteration", kMethod, Id::Iteration},
        {u"AvailableQuota", kMethod, Id::AvailableQuota},
        {u"AvailableBalancedQuota", kMethod, Id::AvailableBalancedQuota},
        {u"QuotaList", kMethod, Id::QuotaList},
        {u"BalancedQuotaList", kMethod, Id::BalancedQuotaList},
        {u"OpenQuota", kMethod, Id::OpenQuota},
        {u"OpenBalancedQuota", kMethod, Id::OpenBalancedQuota},

        {u"InputName", kMethod, Id::InputName, kOne, {Takes::OptionalString}, Object::String, RunMethodQuestion},
        {u"InputValue", kMethod, Id::InputValue, kOne, {Takes::OptionalString}, Object::String, RunMethodQuestion},
        {u"GotoURL", kMethod, Id::GotoURL, kOne, {}, Object::String, RunMethodQuestion},

        {u"FilterByTag", kMethod, Id::FilterByTag, kList, {Takes::StringArray}, kList, RunMethodQuestions},
        {u"FilterByTag", kMethod, Id::FilterByTag, kList, {Takes::String}, kList, RunMethodQuestions},
        {u"FilterUnanswered", kMethod, Id::FilterUnanswered, kList, {}, kList, RunMethodQuestions},
        {u"FindByShortcut", kMethod, Id::FindByShortcut, kList, {Takes::String}, kOne, RunMethodQuestions},
    };
    keywords.AddKeywords(kRows);
}

// The base class gets the first try. What it does not handle, and what has no run function, is
// dispatched here by id. False means that the method did not run.
bool CMasqueLanguage::RunMethod(int index, const TokenList& tokens, SlotList& slots, int& error)
{
    // Cleared first, so that a flag left by an earlier call does not mark this result as outside
    // text.
    m_jsonShowsOutsideText = false;
    if (CVeltoLanguage::RunMethod(index, tokens, slots, error)) {
        // The JSON of a question or a response is built from many texts, and keeps no track of which of its units
        // came from where: when any of them was outside text, all of it counts as such, as JSON whose strings hold
        // those texts escaped, which a script on a page may take as code.
        if (std::exchange(m_jsonShowsOutsideText, false))
            slots[index]->MarkAllOutside(TextOrigin::OutsideJson);
        return true;
    }
    // A method with a run function of its own gets no second try here, so its failure stands.
    if (tokens[index]->GetRunFunction())
        return false;

    CMasqueCall call(this, index, tokens, slots);
    const auto id = call.GetId<Id>();
    if (IsQuotaMethod(id)) {
        RunQuotaMethod(call);
    } else if (id == Id::Iteration) {
        call.ReturnQuestion(FindIteration(call));
    } else if (id != Id::EntryCodeToIndex && id != Id::IndexToEntryCode && id != Id::IndexToEntryCodeStr) {
        return false;
    } else if (const CQuestion* question = call.Question(0); !question) {
        // Without a question there are no codes to look in. The result is reset and the method
        // still counts as run.
        call.Result().Reinitialize();
    } else if (id == Id::EntryCodeToIndex) {
        RunEntryCodeToIndex(call, EntryCodesOf(*question));
    } else {
        RunIndexToEntryCode(call, EntryCodesOf(*question));
    }
    return true;
}

// A value found under the field's input name takes precedence over the one worked out from the
// interview. The name must therefore come from the same GetInputName that "InputName" gives to
// scripts.
CString CMasqueLanguage::GetFieldValue(int entry, const CString& kind, CMasqueLanguageContext* context) const
{
    CString posted;
    if (Interview().IsPreviousEntryFor(CInternetOptions::GetInputName(entry, Interview(), kind), posted))
        return posted;
    return CInternetOptions::GetInputValue(entry, Interview(), kind, context);
}

bool CMasqueLanguage::RunMethodQuestion(CVeltoLanguage* language, int index, const TokenList& tokens, SlotList& slots,
                                        int&)
{
    CMasqueCall call(language, index, tokens, slots);
    const CMasqueSaisie& interview = call.Interview();
    const int entry = call.Entry(0);
    // An object without an entry gives an empty text for all three methods handled here.
    if (!interview.GetQuestionParNroReponse(entry))
        call.Result().SetValue(CString());
    else if (call.GetId<Id>() == Id::InputName)
        call.Result().SetValue(CInternetOptions::GetInputName(entry, interview, call.OptionalText(1)));
    else if (call.GetId<Id>() == Id::InputValue)
        call.ReturnOutsideText(call.Dialect().GetFieldValue(entry, call.OptionalText(1), call.Dialect().GetContext()));
    else
        call.Result().SetValue(interview.GetGotoURL(entry));
    return true;
}

bool CMasqueLanguage::RunMethodQuestions(CVeltoLanguage* language, int index, const TokenList& tokens, SlotList& slots,
                                         int&)
{
    CMasqueCall call(language, index, tokens, slots);
    const CMasqueSaisie& interview = call.Interview();
    // Filters a list of the object's entries and keeps their order. The predicate gets the
    // question and its answer.
    const auto entriesThat = [&](auto passes) {
        std::vector<int> entries = call.Entries(0);
        std::erase_if(entries, [&](int entry) {
            return !passes(*interview.GetQuestionParNroReponse(entry), interview.GetReponse(entry));
        });
        return entries;
    };

    if (call.GetId<Id>() == Id::FilterByTag) {
        const std::vector<int32_t> tags = call.TagIds(1);
        call.ReturnQuestions(entriesThat([&](const CQuestion& question, const CReponse&) {
            // One shared tag is enough. When the argument names no tag, nothing passes.
            return std::ranges::find_first_of(tags, question.GetTags()) != tags.end();
        }));
    } else if (call.GetId<Id>() == Id::FilterUnanswered) {
        call.ReturnQuestions(entriesThat([](const CQuestion& question, const CReponse& answer) {
            // Chapters and table loops are left out even when their state is still to be asked, as
            // are entries that are not visible.
            return answer.GetTypeReponse() == EntryState::ToAsk && answer.EstVisible() && !question.IsChapter() &&
                   !question.Is(LoopType::Table);
        }));
    } else {
        const CString& shortcut = call.Text(1);
        // The shortcut must match exactly. Of several matches the first in the array is returned,
        // and -1 stands for none.
        const std::vector<int> found =
            entriesThat([&](const CQuestion& question, const CReponse&) { return question.GetShortcut() == shortcut; });
        call.ReturnQuestion(found.empty() ? -1 : found.front());
    }
    return true;
}

}  // namespace velto
