/*
 * Writes and reads single rows through the portal's record classes, without a questionnaire. A
 * caption is added with some columns null, a translation with an empty text is attached to it, and
 * both are checked by SQL or by reading the record back.
 */
#include "storage/portal/entity_records.h"
#include "storage/portal/portal_fixture.h"
#include "storage/portal/portal_rows.h"
#include "storage/portal/survey_records.h"

namespace velto {
namespace {

using PortalRecords = PortalTest;
INSTANTIATE_TEST_SUITE_P(On, PortalRecords, EachEngine(), EngineName);

TEST_P(PortalRecords, ExchangeTheirColumnsWithNullsAndEmptyTexts)
{
    EXPECT_EQ(CTblTagPortal().GetDefaultSQL(), u"[Tags]");
    EXPECT_EQ(CTblSurveyThemePropertiesPortal().GetDefaultSQL(), u"[SurveyThemeProperties]");

    // Passing false leaves Id out of the field list, so the database assigns the id itself.
    CTblCaptionsPortal withoutId(nullptr, false);
    EXPECT_EQ(withoutId.GetFields(), u"[EntityType], [SurveyId], [EntityId], [Type], [CreatedBy], [CreatedAt], "
                                     u"[UpdatedBy], [UpdatedAt], [IsDeleted], [DeletedBy], [DeletedAt]");
    OpenForAdding(withoutId, m_connection, LockType::Optimistic);
    withoutId.ADOAddNew();
    // Has no effect on the row, because Id is not among the fields: the caption gets id 1.
    withoutId.m_id = 99;
    withoutId.m_entityType = 5;
    CADORecordset::SetNull(withoutId.m_surveyId);
    withoutId.m_entityId = 7;
    withoutId.m_type = 3;
    withoutId.StampCreated(4, COleDateTime(2021, 3, 4, 15, 6, 7));
    withoutId.ADOUpdate();
    withoutId.ADOClose();
    EXPECT_EQ(Query(u"SELECT Id, EntityType, SurveyId, EntityId, Type, CreatedBy, IsDeleted, DeletedBy, DeletedAt "
                    u"FROM Captions"),
              u"1,5,NULL,7,3,4,0,NULL,NULL");

    // The translation belongs to caption 1. Its empty text must be stored as '' and not as NULL,
    // which the condition below would not match.
    AddRows<CTblTranslationsPortal>(m_connection, [](auto& rows) { rows.Add(1, kFrench, u""); });
    EXPECT_EQ(Query(u"SELECT COUNT(*) FROM Translations WHERE Text = ''"), u"1");

    const auto caption = ReadFirstRow<CTblCaptionsPortal>(m_connection, u"EntityId = 7");
    ASSERT_TRUE(caption);
    EXPECT_EQ(caption->m_id, 1);
    // Null columns must come back as the record's null value, not as 0, which would pass for a
    // real id.
    EXPECT_TRUE(CADORecordset::IsNull(caption->m_surveyId) && CADORecordset::IsNull(caption->m_deletedBy));
    EXPECT_EQ(caption->m_createdAt, COleDateTime(2021, 3, 4, 15, 6, 7));
    EXPECT_EQ(caption->m_deletedAt.GetStatus(), COleDateTime::null);
}

}  // namespace
}  // namespace velto
