#pragma once

#include <algorithm>
#include <vector>

#include "model/question.h"
#include "questionnaire/check_result.h"
#include "questionnaire/questionnaire.h"

// What the checks of a questionnaire have in common.

namespace velto {

using FindingType = CompatibilityCheckResultType;

/// Appends the findings of one check to the caller's list, and knows whether there were any.
class CCheckReport {
public:
    explicit CCheckReport(CQuestionnaire::CheckResults& results) : m_results(results), m_countBefore(results.GetCount())
    {}

    /// A finding that names a question.
    void Add(FindingType type, const CQuestion& question, int32_t parentId = -1, const CString& parentName = {})
    {
        m_results.Add(type, question.GetCodeQuestion(), question.GetShortcut(), parentId, parentName);
    }
    /// Whether the list has not grown, by whatever means.
    bool IsClean() const { return m_results.GetCount() == m_countBefore; }

private:
    CQuestionnaire::CheckResults& m_results;
    int m_countBefore;
};

/// For each item of the question list, whether it and all its ancestors are visible.
inline std::vector<bool> InheritedVisibility(const CQuestionnaire& questionnaire)
{
    std::vector<bool> byItem;
    std::vector<bool> byLevel{true};
    for (int index = 0; index < questionnaire.GetNbreQuestion(); ++index) {
        const CQuestion& item = questionnaire.GetQuestion(index);
        const size_t level = static_cast<size_t>(std::max<int>(item.GetIndent(), 1));
        byLevel.resize(std::max(byLevel.size(), level + 1));
        byLevel[level] = byLevel[level - 1] && item.EstVisible();
        byItem.push_back(byLevel[level]);
    }
    return byItem;
}

/// The indexes of the descendants of an item that are questions, not chapters or loops.
inline CDWordArray QuestionsInside(const CQuestionnaire& questionnaire, int index)
{
    CDWordArray inside;
    questionnaire.TrouverSousQuestions(inside, index, false);
    std::erase_if(inside,
                  [&](uint32_t item) { return !questionnaire.GetQuestion(static_cast<int>(item)).IsQuestion(); });
    return inside;
}

/// The indexes of the loops around an item, innermost first.
inline std::vector<int> LoopsAround(const CQuestionnaire& questionnaire, int index)
{
    std::vector<int> loops;
    questionnaire.IsQuestionInLoop(index, loops);
    return loops;
}

}  // namespace velto
