/*
 * Gives each portal test a fresh schema, one store and helpers that turn rows into comparable
 * text. A test builds a questionnaire, sends it through Save and Load, then compares the object
 * that comes back or the rows that Query returns. The saves, loads and queries share one database,
 * so a second save in a test meets the rows of the first.
 */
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

    // The store member is constructed before this body runs, so its constructor must not need the
    // tables created here.
    PortalTest() { CreatePortalSchema(*m_connection); }

    // A failed assertion ends only this function; the calling test goes on.
    void Save(CQuestionnaire& questionnaire, int32_t userId = 1)
    {
        questionnaire.SetContextUserId(userId);
        ASSERT_TRUE(questionnaire.SaveToZevFormat(&m_store)) << testing::PrintToString(questionnaire.GetLastError());
    }

    // Expects rather than asserts, because it returns a value: after a failed read the caller
    // still gets a questionnaire, not null.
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
        // The id is taken after the save, so an id that the save assigns is the one loaded.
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

    /// "Table:id " for each live question or response of a survey whose parent row is deleted, which the portal
    /// application does not show: it leaves out every row below a deleted one.
    CString LiveRowsBelowDeletedOnes(int32_t surveyId) const
    {
        CString rows;
        for (const CString table : {u"Questions", u"Responses"}) {
            // The join looks at the direct parent only, which is enough: if a live row has a
            // deleted ancestor, some live row on the way up has a deleted parent and is listed.
            // Rows without a parent drop out of the join.
            const CString found =
                Query(u"SELECT Child.Id FROM " + table + u" Child JOIN " + table +
                      u" Parent ON Parent.SurveyId = Child.SurveyId AND Parent.Id = Child.ParentId "
                      u"WHERE Child.SurveyId = " +
                      Formatted(u"%ld", surveyId) + u" AND Child.IsDeleted = 0 AND Parent.IsDeleted <> 0");
            if (!found.IsEmpty())
                rows += table + u':' + found + u' ';
        }
        return rows;
    }

    /// Every row that belongs to one survey, table by table.
    CString RowsOfSurvey(int32_t surveyId) const
    {
        const CString id = Formatted(u"%ld", surveyId);
        // A caption of entity type 5 is also matched by EntityId, because its SurveyId may be
        // NULL.
        const CString captions = u"SurveyId = " + id + u" OR (EntityType = 5 AND EntityId = " + id + u')';
        CString rows = u"Surveys: " + Query(u"SELECT * FROM Surveys WHERE Id = " + id);
        for (const TableLayout* table : PortalTables()) {
            const auto& columns = table->GetColumns();
            // Tables without a SurveyId column cannot be filtered this way; Surveys and
            // Translations are queried separately by their own keys.
            if (std::ranges::none_of(columns, [](const TableColumn& column) { return column.name == u"SurveyId"; }))
                continue;
            const CString filter = table->GetName() == u"Captions" ? captions : u"SurveyId = " + id;
            rows +=
                u'\n' + table->GetName() + u": " + Query(u"SELECT * FROM [" + table->GetName() + u"] WHERE " + filter);
        }
        return rows + u"\nTranslations: " +
               Query(u"SELECT * FROM Translations WHERE CaptionId IN (SELECT Id FROM Captions WHERE " + captions +
                     u')');
    }

    CDBStructurePortal m_store{m_connection};
};

/// "Shortcut/indent " for each question.
inline CString Outline(const CQuestionnaire& questionnaire)
{
    CString outline;
    for (int i = 0; i < questionnaire.GetNbreQuestion(); ++i) {
        const CQuestion& question = questionnaire.GetQuestion(i);
        // A question Brands at indent 2 gives "Brands/2 ".
        outline.AppendFormat(u"%s/%d ", question.GetShortcut(), question.GetIndent());
    }
    return outline;
}

}  // namespace velto
