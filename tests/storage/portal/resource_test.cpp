/*
 * Checks what the portal store does with media files, routing modules, controls and themes. Images
 * and modules travel with a questionnaire through Save and Load, while library items are saved and
 * read directly on the store. The tests cover repeated saves, which must update rows instead of
 * adding them, reads that fail halfway, names that contain SQL, and ids after a rollback.
 */
#include "model/media_resource.h"
#include "platform/encoding.h"
#include "platform/markup.h"
#include "storage/portal/portal_fixture.h"
#include "web-pages/internet_theme.h"

namespace velto {
namespace {

using PortalResources = PortalTest;
INSTANTIATE_TEST_SUITE_P(On, PortalResources, EachEngine(), EngineName);

// The returned reference is good only as long as the questionnaire holds the image, because the
// local pointer ends here.
CMediaResource& AddImage(CQuestionnaire& questionnaire, int code, int32_t languageId, uint8_t content)
{
    const auto image = std::make_shared<CMediaResource>();
    image->SetCode(code);
    image->SetLanguageID(languageId);
    // The first byte tells the files apart. The zero after it would be lost if the content were
    // handled as terminated text.
    image->SetFile({content, 0});
    questionnaire.AddResource(image);
    return *image;
}

TEST_P(PortalResources, FilesKeepTheirBytesResponsesAndVersions)
{
    SurveyBuilder survey;
    CQuestionnaire& questionnaire = survey.Get();
    CQuestion& question = survey.Single(u"Pictures", {u"A", u"B", u"C"});
    // The two images with code 0 get a resource each, whereas the two with code 5 are one resource
    // in two languages. That makes three rows in Resources and four in ResourceFiles.
    CMediaResource& first = AddImage(questionnaire, 0, 0, 10);
    AddImage(questionnaire, 0, 0, 11);
    AddImage(questionnaire, 5, kEnglish, 12).SetName(u"Flag");
    AddImage(questionnaire, 5, kFrench, 13).SetName(u"Drapeau");
    // The number is an index into the questionnaire's resource list, not a resource code.
    for (int i = 0; i < 3; ++i)
        question.GetAdrModalite(i)->SetResource(i);
    Save(questionnaire);
    // Taken while the first image has no versions, the state to which the last pass of the loop
    // returns.
    const CString counts = RowCounts();

    // Each pass must replace the versions of the pass before. If they piled up, the row counts at
    // the end would differ.
    for (const CDWordArray& versions : {CDWordArray{3}, CDWordArray{4}, CDWordArray{}}) {
        first.SetVersions(versions);
        const auto read = SaveAndLoad(questionnaire);
        EXPECT_EQ(Query(u"SELECT COUNT(*) FROM Resources"), u"3");
        EXPECT_EQ(Query(u"SELECT COUNT(*) FROM ResourceFiles"), u"4");
        ASSERT_EQ(read->GetResourceCount(), 4);
        EXPECT_EQ(read->GetResource(0).GetVersions(), versions);
        EXPECT_EQ(read->GetResource(3).GetFileBytes(), (CByteArray{13, 0}));
        // The French file was named Drapeau, but both files of code 5 share one resource row and
        // with it the name of the first.
        EXPECT_EQ(read->GetResource(3).GetName(), u"Flag");
        // Follows each response to its file: responses 0, 1 and 2 must lead to contents starting
        // with 10, 11 and 12, even if the indexes were renumbered by the read.
        for (uint8_t i = 0; i < 3; ++i)
            EXPECT_EQ(read->GetResource(read->GetQuestion(0).GetModalite(i).GetResource()).GetFileBytes()[0], 10 + i);
    }
    EXPECT_EQ(RowCounts(), counts);
}

TEST_P(PortalResources, AFileStaysOneWhenItsCodeOrLanguageChanges)
{
    SurveyBuilder survey;
    CQuestionnaire& questionnaire = survey.Get();
    CMediaResource& image = AddImage(questionnaire, 5, kEnglish, 12);
    AddImage(questionnaire, 7, kEnglish, 14);
    Save(questionnaire);

    // Changes the same image object and saves again. The first file row must take the new values,
    // and two rows must remain; a third would mean that the file was added anew under its new key.
    const auto change = [&](int code, int32_t languageId) {
        image.SetCode(code);
        image.SetLanguageID(languageId);
        const auto read = SaveAndLoad(questionnaire);
        EXPECT_EQ(Query(u"SELECT ResourceId,LanguageId FROM ResourceFiles ORDER BY Id"),
                  Formatted(u"%d,%ld;7,2057", code, languageId));
        ASSERT_EQ(read->GetResourceCount(), 2);
        EXPECT_EQ(read->GetResource(0).GetCode(), code);
        EXPECT_EQ(read->GetResource(0).GetLanguageID(), languageId);
        EXPECT_EQ(read->GetResource(0).GetFileBytes(), (CByteArray{12, 0}));
    };
    // The code changes first and the language afterwards, so each part of the key is checked
    // alone.
    change(6, kEnglish);
    change(6, kFrench);
}

TEST_P(PortalResources, ModulesAreSharedAndSurviveAReadByPath)
{
    const auto module = std::make_shared<CMediaResource>();
    module->SetType(ResourceType::Duz);
    module->SetName(u"Quotas");
    module->SetFile({'a', 'b'});
    ASSERT_TRUE(m_store.SaveRoutingModule(*module, 1));
    // Reads into the object that was just saved, replacing its bytes with the stored form.
    ASSERT_TRUE(m_store.ReadRoutingModule(*module));
    // The two single-byte characters come back as little-endian UTF-16: the byte order mark FF FE,
    // then two bytes for each letter.
    EXPECT_EQ(module->GetFileBytes(), (CByteArray{0xFF, 0xFE, 'a', 0, 'b', 0}));
    module->SetFile(CQuestionnaire::GetMemoryFromScript(u"' αβγ"));
    // Saves the module a second time with other content; the count of one row further down shows
    // that this updates the first row.
    ASSERT_TRUE(m_store.SaveRoutingModule(*module, 1));

    SurveyBuilder survey;
    survey.Get().AddResource(module);
    Save(survey.Get());
    CQuestionnaire read;
    read.SetId(survey.Get().GetId());
    // Reads through the connection text instead of the fixture's store, so the module has to be
    // found without anything that store may remember.
    ASSERT_TRUE(read.Read(m_database.ConnectionText(), true, true, true, false, true, DataBaseType::Portal, 0, true));
    ASSERT_EQ(read.GetResourceCount(), 1);
    EXPECT_EQ(read.GetResource(0).GetPath(), u"Quotas.duz");
    EXPECT_EQ(read.GetResource(0).GetFileBytes(), module->GetFileBytes());
    EXPECT_EQ(Query(u"SELECT COUNT(*) FROM RoutingModules"), u"1");

    // Saving what was read must reuse the module and its link, leaving a single row that joins
    // survey 1 to module 1.
    Save(read);
    EXPECT_EQ(Query(u"SELECT SurveyId, RoutingModuleId FROM SurveyRoutingModules"), u"1,1");
}

TEST_P(PortalResources, AReadThatCannotTakeThemFailsWithItsReasonAndLeavesTheQuestionnaireAsItWas)
{
    SurveyBuilder survey;
    CQuestionnaire& questionnaire = survey.Get();
    AddImage(questionnaire, 0, 0, 10);
    const auto module = std::make_shared<CMediaResource>();
    module->SetType(ResourceType::Duz);
    module->SetName(u"Quotas");
    module->SetFile({'a', 'b'});
    ASSERT_TRUE(m_store.SaveRoutingModule(*module, 1));
    questionnaire.AddResource(module);
    survey.Single(u"Q", {u"A"});
    Save(questionnaire);

    // Turns a questionnaire into one text, so that a single comparison covers its content.
    const auto xmlOf = [](const CQuestionnaire& document) {
        CMarkup xml;
        document.GetQuestionsAsXML(xml, true, true);
        return xml.GetDoc();
    };
    // A table that a read cannot take: the resource files, the modules that the survey uses, its questions.
    for (const CString table : {u"ResourceFiles", u"SurveyRoutingModules", u"RoutingModules", u"Questions"}) {
        SCOPED_TRACE(ToUtf8(table));
        // A questionnaire with content of its own, so that a failed read which had already cleared
        // or partly filled it would be noticed.
        SurveyBuilder bystander;
        bystander.Single(u"Kept", {u"a", u"b"});
        const CString kept = xmlOf(bystander.Get());
        // Renaming the table makes statements that use it fail while its rows are kept for the
        // second read.
        m_connection->Execute(u"ALTER TABLE " + table + u" RENAME TO Away");
        CQuestionnaire& read = bystander.Get();
        read.SetId(questionnaire.GetId());
        EXPECT_FALSE(read.Read(true, true, true, false, true, &m_store, 0, true));
        EXPECT_THAT(ToUtf8(read.GetLastError()), testing::HasSubstr("Error accessing database"));
        // The test itself changed the id, so it is set back before the content is compared.
        read.SetId(-1);
        EXPECT_TRUE(xmlOf(read) == kept);
        m_connection->Execute(u"ALTER TABLE Away RENAME TO " + table);
        // The reason of the failed read goes.
        read.SetId(questionnaire.GetId());
        EXPECT_TRUE(read.Read(true, true, true, false, true, &m_store, 0, true));
        EXPECT_EQ(read.GetLastError(), u"");
    }
    // The image and the module; the renames have cost the survey nothing.
    EXPECT_EQ(Load(questionnaire.GetId())->GetResourceCount(), 2);
    // A read of the survey's row alone reads its modules too.
    for (const CString table : {u"SurveyRoutingModules", u"RoutingModules"}) {
        SCOPED_TRACE(ToUtf8(table));
        m_connection->Execute(u"ALTER TABLE " + table + u" RENAME TO Away");
        CQuestionnaire read;
        read.SetId(questionnaire.GetId());
        EXPECT_FALSE(m_store.ReadSurvey(read));
        EXPECT_THAT(ToUtf8(read.GetLastError()), testing::HasSubstr("Error accessing database"));
        m_connection->Execute(u"ALTER TABLE Away RENAME TO " + table);
    }
    // A module that the library no longer holds is no part of the survey that a read could miss.
    m_connection->Execute(u"DELETE FROM RoutingModules");
    const auto read = Load(questionnaire.GetId());
    EXPECT_EQ(read->GetLastError(), u"");
    // Only the image remains, and the missing module is not reported as an error.
    EXPECT_EQ(read->GetResourceCount(), 1);
}

TEST_P(PortalResources, ControlsAreFoundByTheirLiteralName)
{
    // The second name contains quotes and an OR condition, so it is found again only if the store
    // compares it as plain text.
    for (const CString name : {u"Plain", u"O'Brien' OR 1=1"}) {
        CMediaResource control;
        control.SetType(ResourceType::Control);
        control.SetName(name);
        control.SetVersion(u"1.2");
        ASSERT_TRUE(m_store.SaveControl(control, 1));
        // Saves the same control through the other function. The row count at the end shows that
        // this adds no row to any table.
        ASSERT_TRUE(m_store.SavePageTemplate(control, 1));
    }
    CMediaResource wanted;
    // Nothing matches a control without a name.
    EXPECT_FALSE(m_store.ReadControl(wanted));
    // Pasted into a statement between quotes this would match every control; taken literally it
    // matches none.
    wanted.SetName(u"x' OR '1'='1");
    EXPECT_FALSE(m_store.ReadControl(wanted));
    // Not finding a control returns false but is no error, so callers have to look at the error
    // text to tell the two apart.
    EXPECT_EQ(m_store.GetLastError(), u"");
    wanted.SetName(u"O'Brien' OR 1=1");
    ASSERT_TRUE(m_store.ReadControl(wanted));
    // The control saved second, which shows that the lookup did not simply take the first row.
    EXPECT_EQ(wanted.GetPortalId(), 2);
    EXPECT_EQ(wanted.GetVersion(), u"1.2");
    EXPECT_EQ(RowCounts(), u"Controls:2 ");
}

TEST_P(PortalResources, ALibraryItemWhoseNewRowWasRolledBackIsSavedAnewAndOverwritesNoOther)
{
    const auto control = [](const CString& name) {
        CMediaResource item;
        item.SetType(ResourceType::Control);
        item.SetName(name);
        return item;
    };
    CMediaResource first = control(u"First");
    CInternetTheme firstTheme;
    firstTheme.SetName(u"First");
    ASSERT_EQ(m_store.BeginTrans(), 1);
    ASSERT_TRUE(m_store.SaveControl(first, 1));
    ASSERT_TRUE(m_store.SaveTheme(firstTheme, 1));
    ASSERT_TRUE(m_store.RollbackTrans());
    // RollbackTrans is given no items and yet resets their ids, so the store keeps track of what
    // was saved within the transaction. The value -1 makes the next save add a row.
    EXPECT_EQ(first.GetPortalId(), -1);
    EXPECT_EQ(firstTheme.GetId(), -1);

    // SQLite gives the next new rows the ids that the rolled-back ones had.
    CMediaResource second = control(u"Second");
    CInternetTheme secondTheme;
    secondTheme.SetName(u"Second");
    ASSERT_TRUE(m_store.SaveControl(second, 1));
    ASSERT_TRUE(m_store.SaveTheme(secondTheme, 1));
    // With its old id, which on SQLite may now belong to Second, this save would overwrite that
    // row instead of adding one.
    ASSERT_TRUE(m_store.SaveControl(first, 1));
    ASSERT_TRUE(m_store.SaveTheme(firstTheme, 1));
    EXPECT_EQ(Query(u"SELECT Name FROM Controls ORDER BY Name"), u"First;Second");
    EXPECT_EQ(Query(u"SELECT Name FROM Themes ORDER BY Name"), u"First;Second");
    EXPECT_NE(first.GetPortalId(), second.GetPortalId());
    EXPECT_NE(firstTheme.GetId(), secondTheme.GetId());

    // Kept work keeps its id.
    const int32_t kept = first.GetPortalId();
    // Outside a rollback the id stays, so this save updates the existing row and the count remains
    // 2.
    ASSERT_TRUE(m_store.SaveControl(first, 1));
    EXPECT_EQ(first.GetPortalId(), kept);
    EXPECT_EQ(Query(u"SELECT COUNT(*) FROM Controls"), u"2");
}

TEST_P(PortalResources, ThemesAreUpdatedInPlace)
{
    CInternetTheme theme;
    theme.SetName(u"Night");
    ASSERT_TRUE(m_store.SaveTheme(theme, 1));
    theme.SetPropValue(u"FontFamily", u"serif");
    // Deletion is only a mark on the row: the theme is saved like any other change and
    // ReadAllThemes still returns it.
    theme.SetDeleted(true);
    ASSERT_TRUE(m_store.SaveTheme(theme, 2));

    std::vector<std::unique_ptr<CInternetTheme>> themes;
    ASSERT_TRUE(m_store.ReadAllThemes(themes));
    ASSERT_EQ(themes.size(), 1U);
    EXPECT_TRUE(*themes[0] == theme);
    // The second save was made by user 2. It must leave the creator at 1 and record user 2 as the
    // one who deleted the theme.
    EXPECT_EQ(themes[0]->GetCreatedBy(), 1);
    EXPECT_EQ(themes[0]->GetDeletedBy(), 2);
}

}  // namespace
}  // namespace velto
