#pragma once

#include <gtest/gtest.h>

#include "merge/merge_questionnaire.h"
#include "support/printers.h"
#include "support/survey_builder.h"

namespace velto::merge_test {

inline constexpr int32_t kEnglish = SurveyBuilder::kEnglish;
inline constexpr int32_t kFrench = SurveyBuilder::kFrench;

/// The merge as a host that derives from it sees it.
class Merger : public CMergeQuestionnaire {
public:
    using CMergeQuestionnaire::FindUniqueResourceCode;
    using CMergeQuestionnaire::GetFileDirectory;
    using CMergeQuestionnaire::GetFileTitle;
};

}  // namespace velto::merge_test
