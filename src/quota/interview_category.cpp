/*
 * Builds the category of an interview, that is, the answer codes and numeric range indexes that a
 * quota compares with its lines. One way collects the answers of an interview, either as it stands
 * or from a copy moved one screen ahead. The other parses a textual category and completes it
 * through the evaluator it is given. Both rely on EvaluateAnswer, which keeps apart a failed
 * evaluation, an empty answer and real values. Non-empty codes already in the category are not
 * replaced by the interview's answers.
 */
#include <optional>

#include "foundation/static_tools.h"
#include "interview-script/masque_language.h"
#include "interview-script/masque_language_context.h"
#include "interview/masque_saisie.h"
#include "model/question.h"
#include "questionnaire/questionnaire.h"
#include "quota/quota.h"
#include "screens/ecran.h"

namespace velto {
namespace {

constexpr int kNoQuestionIndex = -1;

CToken TokenFor(TokenType type, int questionIndex)
{
    CToken token(CKeyword(type, 0));
    token.SetQuestion(questionIndex);
    return token;
}

/// The numbers of the answer, or its response positions. Empty for no answer; nothing when it cannot be evaluated.
std::optional<std::vector<double>> EvaluateAnswer(CMasqueLanguage& language, int questionIndex)
{
    CTokenRunValue value;
    language.RunQuestion(TokenFor(TokenType::Question, questionIndex), value);
    if (value.GetRunType() == ValueType::RunError)
        return std::nullopt;
    std::vector<double> numbers = value.GetNumbers();
    // A lone kEmptyNumber means no answer. Left in the list, it would be taken for a response
    // position or a numeric value.
    if (numbers.size() == 1 && numbers.front() == kEmptyNumber)
        numbers.clear();
    return numbers;
}

/// Whether the question was skipped or shown, as opposed to still to be asked.
bool WasPassed(CMasqueLanguage& language, const CMasqueSaisie& interview, int questionIndex)
{
    CTokenRunValue entry;
    language.RunQuestionObject(TokenFor(TokenType::QuestionObject, questionIndex), entry);
    // The value is a position among the interview's responses, so its bounds are checked before
    // GetReponse uses it.
    const int position = TruncateTo(entry.GetValue());
    return entry.GetRunType() != ValueType::RunError && position >= 0 && position < interview.GetNbreReponse() &&
           interview.GetReponse(position).GetTypeReponse() != EntryState::ToAsk;
}

// The list "1,3" gives the codes of positions 1 and 3, and "*" gives the no-answer code followed
// by the codes the question supplies. An empty list gives no codes, which line selection reads as
// any answer.
std::vector<int32_t> CodesOfPositionList(const CQuestion& question, const CString& list)
{
    std::vector<int32_t> codes;
    if (list == u"*") {
        CDWordArray ids;
        question.DonnerCodeModalites(ids, true);
        codes.push_back(CQuotaConstants::kNoAnswerCode);
        codes.insert(codes.end(), ids.begin(), ids.end());
    } else if (!list.IsEmpty()) {
        std::vector<double> positions;
        CStaticTools::LireChaineSeparateurDouble(list, u',', positions, true);
        question.TransformOrderIntoCode(positions, codes);
    }
    return codes;
}

// Reads items such as "A:1,3;B", where A and B are question shortcuts: A gets the codes of
// positions 1 and 3, B an empty list. Unknown shortcuts and questions that are not closed are
// passed over. A question named twice is added to the targets twice, while its later list replaces
// the earlier one.
void ReadOldCategory(const CQuestionnaire& questionnaire, const CString& text, CQuota::Category& category,
                     std::vector<int32_t>& targets)
{
    CStringArray items;
    CStaticTools::ReadStringSeparatorString(text, u';', items);
    for (const CString& item : items) {
        const int colon = item.Find(u':');
        int index = 0;
        if (!questionnaire.FindQuestionByShortcut(colon > 0 ? Trimmed(item.Left(colon)) : item, index, false))
            continue;
        const CQuestion& question = questionnaire.GetQuestion(index);
        if (question.GetTypeQuestion() != QuestionType::Closed)
            continue;
        targets.push_back(question.GetCodeQuestion());
        category.closedAnswers[question.GetCodeQuestion()] =
            CodesOfPositionList(question, colon > 0 ? Trimmed(item.Mid(colon + 1)) : CString());
    }
}

}  // namespace

void CQuota::AddMasqueInfoToCategory(const CMasqueSaisie& interview, Category& category, int skippedQuestionIndex) const
{
    const CQuestionnaire* questionnaire = interview.GetQuestionnaire();
    if (!questionnaire)
        return;
    const std::unique_ptr<CMasqueLanguageContext> context = CMasqueLanguageContext::GetMasqueContext(nullptr);
    NumericRanges ranges;
    for (const int32_t id : QuestionIds()) {
        int index = 0;
        // An entry that is present counts as given even if its list is empty, so it is not
        // evaluated again.
        if (category.closedAnswers.contains(id) || category.numericAnswers.contains(id) ||
            !questionnaire->FindQuestionById(id, index) || index == skippedQuestionIndex)
            continue;
        CMasqueLanguage language(interview, interview.GetReponseActive(), 0, context.get(), nullptr);
        const std::optional<std::vector<double>> answer = EvaluateAnswer(language, index);
        if (!answer)
            continue;

        const CQuestion& question = questionnaire->GetQuestion(index);
        if (answer->empty()) {
            // No answer is recorded under closedAnswers for a numeric question too. A question
            // still to be asked stays out of the category, which makes it neutral in line
            // selection instead of a no-answer case.
            if (WasPassed(language, interview, index))
                category.closedAnswers[id] = {CQuotaConstants::kNoAnswerCode};
        } else if (question.GetTypeQuestion() == QuestionType::Closed) {
            question.TransformOrderIntoCode(*answer, category.closedAnswers[id]);
        } else if (question.GetTypeQuestion() == QuestionType::Numeric) {
            if (ranges.empty())
                GetNumericRanges(ranges);
            category.numericAnswers[id] = Category::RangeIndexOf(answer->front(), ranges[id]);
        }
    }
}

bool CQuota::GetCategoryForInterview(const CMasqueSaisie& interview, Category& category, bool moveForward) const
{
    category = {};
    if (!interview.GetQuestionnaire())
        return false;
    if (!moveForward) {
        AddMasqueInfoToCategory(interview, category, kNoQuestionIndex);
        return true;
    }

    CMasqueSaisie ahead(interview);
    std::unique_ptr<CEcran> screen;
    if (!ahead.AvancerEcran(screen, nullptr, nullptr, true) || !screen)
        return false;
    // Marking the new screen's entries as still to be asked makes WasPassed refuse them, so an
    // empty one is not recorded as no answer. This must come before the answers are collected, and
    // it touches the copy alone.
    std::set<int> shown;
    screen->FindEntryPositions(shown, ahead);
    for (const int position : shown) {
        if (position >= 0 && position < ahead.GetNbreReponse())
            ahead.GetAdrReponse(position)->SetTypeReponse(EntryState::ToAsk);
    }
    AddMasqueInfoToCategory(ahead, category, kNoQuestionIndex);
    return true;
}

bool CQuota::GetCategoryAndTargetForOldString(const CQuestionnaire& questionnaire, CMasqueLanguage& language,
                                              const CString& text, Category& category,
                                              std::vector<int32_t>& targets) const
{
    // The category is emptied but the targets are not: parsed ones go behind those passed in, and
    // the first of the list decides which questions are related.
    category = {};
    ReadOldCategory(questionnaire, text, category, targets);

    std::vector<int32_t> related;
    if (targets.empty())
        GetAllQuestions(related);
    else
        GetAllQuestionsRelatedToQuestion(targets.front(), related);
    for (const int32_t id : related) {
        const auto given = category.closedAnswers.find(id);
        int index = 0;
        // A parsed question with an empty list is still evaluated. If that yields no answer
        // either, the empty list stays and stands for any answer.
        if ((given != category.closedAnswers.end() && !given->second.empty()) ||
            !questionnaire.FindQuestionById(id, index))
            continue;
        const std::optional<std::vector<double>> answer = EvaluateAnswer(language, index);
        if (answer && !answer->empty())
            questionnaire.GetQuestion(index).TransformOrderIntoCode(*answer, category.closedAnswers[id]);
    }
    return true;
}

}  // namespace velto
