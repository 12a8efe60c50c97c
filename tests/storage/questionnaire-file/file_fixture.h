/*
 * Lets the tests here save a questionnaire to a test file, read a file into a new questionnaire
 * and add a media resource, with failures reported as expectations that let the calling test run
 * on.
 */
#pragma once

#include "model/media_resource.h"
#include "support/printers.h"
#include "support/questionnaire_file.h"
#include "support/survey_builder.h"

namespace velto {

inline constexpr int32_t kEnglish = SurveyBuilder::kEnglish;
inline constexpr int32_t kFrench = SurveyBuilder::kFrench;

/// Saves as the version that the file has.
inline void Save(CQuestionnaire& questionnaire, TestQuestionnaireFile& file)
{
    // Must come before the save, as it brings the file's version into the questionnaire, which
    // then saves for it.
    EXPECT_TRUE(file.Store().LirePropriete(questionnaire));
    EXPECT_TRUE(questionnaire.SaveToZevFormat(file.Path(), DataBaseType::QuestionnaireFile))
        << questionnaire.GetLastError();
}

inline std::unique_ptr<CQuestionnaire> ReadWhole(const CString& path,
                                                 DataBaseType type = DataBaseType::QuestionnaireFile)
{
    auto questionnaire = std::make_unique<CQuestionnaire>();
    EXPECT_TRUE(questionnaire->Read(path, true, true, true, false, true, type, kEnglish, true))
        << questionnaire->GetLastError();
    // Returned after a failed read too, so it is not null.
    return questionnaire;
}

/// Gives its index.
inline int AddResource(CQuestionnaire& questionnaire, int32_t id, const CString& path)
{
    const auto resource = std::make_shared<CMediaResource>();
    resource->SetId(id);
    resource->SetPath(path);
    return questionnaire.AddResource(resource);
}

}  // namespace velto
