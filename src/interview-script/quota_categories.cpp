// The quota categories that scripts build: from the interview's answers, and from a text.

#include "foundation/static_tools.h"
#include "interview-script/masque_language.h"
#include "interview/masque_saisie.h"
#include "model/question.h"
#include "questionnaire/questionnaire.h"
#include "quota/quota.h"

namespace velto {
namespace {

// The ids replace those stored earlier for the same question, while the order gets one more entry
// on each call.
void AddToCategory(const CQuestion& question, std::vector<int32_t> responseIds, CMasqueLanguage::ClosedAnswers& answers,
                   std::vector<int32_t>& questionOrder)
{
    answers[question.GetCodeQuestion()] = std::move(responseIds);
    questionOrder.push_back(question.GetCodeQuestion());
}

// A numeric answer enters a category as the index of its range, and only the first number counts.
// With no number, or no ranges for the question, the index is kNoValue.
int32_t RangeIndexOf(const std::vector<double>& numbers, const CQuota::NumericRanges& ranges, int32_t questionId)
{
    const auto own = ranges.find(questionId);
    return numbers.empty() || own == ranges.end() || own->second.empty()
               ? CQuota::Category::kNoValue
               : CQuota::Category::RangeIndexOf(numbers.front(), own->second);
}

}  // namespace

// Builds a category from the answers as scripts see them and asks the quota whether it is reached.
// Going through RunQuestion means that values already in the context are used again.
bool CMasqueLanguage::IsQuotaReached(const CMasqueSaisie& interview)
{
    const CQuota& quota = interview.GetQuota();
    std::vector<int32_t> questionIds;
    quota.GetAllQuestions(questionIds);
    CQuota::NumericRanges ranges;
    quota.GetNumericRanges(ranges);

    CQuota::Category category;
    for (const int32_t id : questionIds) {
        int index = -1;
        // A quota may name a question that this questionnaire does not have; it is left out of the
        // category.
        if (!m_questionnaire->FindQuestionById(id, index))
            continue;
        // RunQuestion works on tokens, so a question token is made by hand. The index is all that
        // it reads from it.
        CToken token(CKeyword(TokenType::Question, 0));
        token.SetQuestion(index);
        CTokenRunValue value;
        RunQuestion(token, value);
        const std::vector<double> numbers = value.GetNumbers();
        // A question without an answer is left out altogether. An empty list under its id would be
        // a statement about that question.
        if (value.GetRunType() == ValueType::RunError || numbers == std::vector{CTokenRunValue::kEmpty})
            continue;

        const CQuestion& question = m_questionnaire->GetQuestion(index);
        // Numeric answers are stored as range indexes. The others come as positions and must be
        // turned back into response ids, which is how closedAnswers holds them.
        if (question.GetTypeQuestion() == QuestionType::Numeric)
            category.numericAnswers[id] = RangeIndexOf(numbers, ranges, id);
        else
            question.TransformOrderIntoCode(numbers, category.closedAnswers[id]);
    }
    return quota.GetReached(true, false, false, false, category, nullptr);
}

// Reads pairs of shortcut and value, split first at commas and then at colons: "Q1:2,Q3:DK" gives
// the pairs Q1 with 2 and Q3 with DK. A bad pair makes the result false, but the pairs that could
// be read stay in the answers.
bool CMasqueLanguage::CreateQuotaCategoryFromStringParameter(const CString& text, const CQuota& quota,
                                                             ClosedAnswers& answers,
                                                             std::vector<int32_t>& questionOrder)
{
    CStringArray parts;
    CStaticTools::LireChaineSeparateurString(text, u',', parts);
    bool allRead = true;
    for (const CString& part : parts) {
        CStringArray pieces;
        CStaticTools::LireChaineSeparateurString(part, u':', pieces);
        int index = -1;
        // The count is tested first, so both the front and the back piece exist when they are
        // read.
        if (pieces.size() != 2 || !m_questionnaire->FindQuestionByShortcut(Trimmed(pieces.front()), index, false)) {
            allRead = false;
            continue;
        }
        const CQuestion& question = m_questionnaire->GetQuestion(index);
        // A question that the quota does not use is ignored and does not count as an error. For
        // the others, &= still parses the value after an earlier failure, so later pairs are not
        // lost.
        if (quota.FindQuestionByCode(question.GetCodeQuestion(), true))
            allRead &= ParseQuotaValue(Trimmed(pieces.back()), question, answers, questionOrder);
    }
    return allRead;
}

// A value is a quoted entry code, DK, a bare position or a set in braces, tested in that order.
// The form decides whether the value is read as entry codes or as positions.
bool CMasqueLanguage::ParseQuotaValue(CString text, const CQuestion& question, ClosedAnswers& answers,
                                      std::vector<int32_t>& questionOrder)
{
    // The type of the set picks the overload: texts are matched as entry codes, numbers as
    // positions.
    const auto add = [&](const auto& set) { return ParseSetForQuotaCategory(set, question, answers, questionOrder); };
    // The quotes are cut off: 'A1' has length 4, so the two characters from index 1 remain, A1.
    if (text.StartsWith(u"'") && text.EndsWith(u"'"))
        return add(CStringArray{text.Mid(1, text.GetLength() - 2)});
    // This stands before the number test, which would refuse the letters. The code travels as if
    // it were a position, and the overload for positions recognises it.
    if (EqualsNoCase(text, u"DK"))
        return add(std::vector<int32_t>{kDontKnowCode});
    // Without an opening brace the text must be a whole number, or the value fails and nothing is
    // added.
    if (int32_t position = 0; !text.StartsWith(u"{"))
        return CStaticTools::EstLong(text, position) && add(std::vector{position});

    // The whole category is a string of the script, so its own texts stand in single quotes.
    text.Replace(u'\'', u'"');
    CString inside;
    CString literal;
    CString rebuilt;
    TokenType type = TokenType::NumberSet;
    double value = 0;
    std::vector<int32_t> positions;
    bool ok = true;
    int error = 0;
    // Index 1 skips the opening brace. A set without its closing brace, or one that cannot be
    // parsed, adds nothing.
    if (!ExtractDelimitedToken(text, 1, u'}', inside) ||
        !FindTokenSet(inside, type, value, positions, literal, ok, error, ScriptMode::ById, rebuilt))
        return false;
    // An empty set of numbers is refused instead of being stored as an answer without responses.
    if (type == TokenType::NumberSet)
        return !positions.empty() && add(positions);
    CStringArray entryCodes;
    return type != TokenType::StringSet || (CheckStringSet(inside, entryCodes) && add(entryCodes));
}

// Turns positions, which start at 1, into response ids. Unknown positions are dropped and make the
// result false, yet the ids that were found are stored all the same.
bool CMasqueLanguage::ParseSetForQuotaCategory(const std::vector<int32_t>& positions, const CQuestion& question,
                                               ClosedAnswers& answers, std::vector<int32_t>& questionOrder)
{
    std::vector<const CModalite*> responses;
    question.GetAdrModalities(responses, false);
    std::vector<int32_t> ids;
    for (const int32_t position : positions) {
        // Don't know has no place among the responses, so it is tested before the range and keeps
        // its own code.
        if (position == kDontKnowCode)
            ids.push_back(kDontKnowCode);
        else if (position >= 1 && position <= CountOf(responses))
            ids.push_back(At(responses, position - 1)->GetCode());
    }
    // Each dropped position makes the ids fewer than the positions. The sizes must be compared
    // before the ids are moved away.
    const bool allKnown = ids.size() == positions.size();
    AddToCategory(question, std::move(ids), answers, questionOrder);
    return allKnown;
}

// An entry code is found by its place in one list, and that place picks the id in the other. Both
// lists must therefore run in the same order.
bool CMasqueLanguage::ParseSetForQuotaCategory(const CStringArray& entryCodes, const CQuestion& question,
                                               ClosedAnswers& answers, std::vector<int32_t>& questionOrder)
{
    CStringArray knownCodes;
    question.GetStandardEntryCodes(knownCodes, {}, {}, false);
    std::vector<int32_t> responseIds;
    question.GetAllModalityCodes(responseIds, false);
    bool allKnown = true;
    std::vector<int32_t> ids;
    for (const CString& code : entryCodes) {
        const int index = IndexOf(knownCodes, code);
        // Being known and having an id are separate matters. With 3 responses and 5 entry codes, a
        // code at index 3 is known but gives no id, and one at index -1 makes the result false.
        allKnown &= index >= 0;
        // The semi-open and don't-know codes lie past the responses.
        if (IsValidIndex(responseIds, index))
            ids.push_back(At(responseIds, index));
    }
    AddToCategory(question, std::move(ids), answers, questionOrder);
    return allKnown;
}

}  // namespace velto
