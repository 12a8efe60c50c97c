/*
 * Gives the merge tests direct access to single merge steps, a lookup from shortcut to question,
 * and one check of a survey's soundness. A test builds its surveys, merges through Merger, then
 * looks questions up in the result and hands it to ExpectSoundStructure. The helpers keep no state
 * of their own.
 */
#pragma once

#include <gtest/gtest.h>

#include "merge/merge_questionnaire.h"
#include "model/question.h"
#include "questionnaire/check_result.h"
#include "support/printers.h"
#include "support/survey_builder.h"

namespace velto::merge_test {

inline constexpr int32_t kEnglish = SurveyBuilder::kEnglish;
inline constexpr int32_t kFrench = SurveyBuilder::kFrench;

/// The merge as a host that derives from it sees it.
class Merger : public CMergeQuestionnaire {
public:
    using CMergeQuestionnaire::AddQuestions;
    using CMergeQuestionnaire::AddRoutings;
    using CMergeQuestionnaire::CleanCaption;
    using CMergeQuestionnaire::FindUniqueResourceCode;
    using CMergeQuestionnaire::GetFileDirectory;
    using CMergeQuestionnaire::GetFileTitle;
    using CMergeQuestionnaire::IsAnyEntryCodeDefined;
    using CMergeQuestionnaire::MatchResponsesByCaption;
    using CMergeQuestionnaire::MatchResponsesByCode;
    using CMergeQuestionnaire::MergeLanguages;
    using CMergeQuestionnaire::MergeTags;
    using CMergeQuestionnaire::MergeVersions;
    using CMergeQuestionnaire::RemoveModalities;
    using CMergeQuestionnaire::ReplaceWithinModuleMarkers;
    using CMergeQuestionnaire::TransformFilterCodeItems;
    using CMergeQuestionnaire::TranslateFilterCondition;
    using CMergeQuestionnaire::TranslateTagsOrVersions;
    using CMergeQuestionnaire::UpdateAllScripts;
};

// The reference points into the survey. An unknown shortcut throws, which fails the test at the
// lookup instead of letting it go on with question 0, the starting value of index.
inline CQuestion& Question(const CQuestionnaire& survey, const CString& shortcut)
{
    int index = 0;
    if (!survey.FindQuestionByShortcut(shortcut, index, false))
        throw std::invalid_argument("no such question");
    return *survey.GetAdrQuestion(index);
}

/// Fails the test for every finding of the structure and routing checks, and for every repeated id.
inline void ExpectSoundStructure(CQuestionnaire& survey)
{
    CQuestionnaire::CheckResults findings;
    survey.CheckStructure(findings);
    survey.CheckRoutings(findings);
    // ADD_FAILURE does not stop the test, so each finding is reported and the id check below still
    // runs.
    for (const auto& finding : findings)
        ADD_FAILURE() << "finding " << static_cast<int>(finding.GetCheckResultType()) << " on "
                      << finding.GetObjectId();
    EXPECT_EQ(survey.CheckQuestionAndResponseIDs(), 0);
}

}  // namespace velto::merge_test
