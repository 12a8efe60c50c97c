#pragma once

#include <gmock/gmock.h>

#include "storage/portal/db_structure_portal.h"
#include "storage/portal/portal_schema.h"
#include "support/printers.h"
#include "support/survey_builder.h"
#include "support/test_database.h"

namespace velto {

/// An empty portal database with a store on it.
class PortalTest : public OnEachEngine {
protected:
    static constexpr int32_t kEnglish = SurveyBuilder::kEnglish;
    static constexpr int32_t kFrench = SurveyBuilder::kFrench;

    PortalTest() { CreatePortalSchema(*m_connection); }

    void Save(CQuestionnaire& questionnaire, int32_t userId = 1)
    {
        questionnaire.SetContextUserId(userId);
        ASSERT_TRUE(questionnaire.SaveToZevFormat(&m_store)) << testing::PrintToString(questionnaire.GetLastError());
    }

    std::unique_ptr<CQuestionnaire> Load(int32_t surveyId)
    {
        auto questionnaire = std::make_unique<CQuestionnaire>();
        questionnaire->SetId(surveyId);
        EXPECT_TRUE(questionnaire->Read(true, true, true, false, true, &m_store, 0, true))
            << testing::PrintToString(questionnaire->GetLastError());
        return questionnaire;
    }

    std::unique_ptr<CQuestionnaire> SaveAndLoad(CQuestionnaire& questionnaire)
    {
        Save(questionnaire);
        return Load(questionnaire.GetId());
    }

    /// "Table:count " for each table that has rows.
    CString RowCounts() const
    {
        CString counts;
        for (const TableLayout* table : PortalTables()) {
            if (const CString count = Query(u"SELECT COUNT(*) FROM [" + table->GetName() + u"]"); count != u"0")
                counts += table->GetName() + u':' + count + u' ';
        }
        return counts;
    }

    CDBStructurePortal m_store{m_connection};
};

/// "Shortcut/indent " for each question.
inline CString Outline(const CQuestionnaire& questionnaire)
{
    CString outline;
    for (int i = 0; i < questionnaire.GetNbreQuestion(); ++i) {
        const CQuestion& question = questionnaire.GetQuestion(i);
        outline.AppendFormat(u"%s/%d ", question.GetShortcut(), question.GetIndent());
    }
    return outline;
}

}  // namespace velto
