/*
 * Checks that a questionnaire survives being saved to a questionnaire file and read back, and that
 * a save or read that fails does no harm. Most tests build a survey, save it to a test file, and
 * compare either the XML of the questionnaire that is read back or the rows that SQL shows. Damage
 * and older layouts are made by SQL straight on the file, past the model, before it is read.
 * Saving also changes the questionnaire in memory, since it hands out codes to new objects and
 * takes them from deleted ones, so several tests look at both sides after a save. The last suites
 * repeat the text lengths and the typed answers on each database engine.
 */
#include <filesystem>
#include <functional>

#include "foundation/property_list.h"
#include "model/language.h"
#include "model/question_class.h"
#include "model/revision.h"
#include "model/survey_tag.h"
#include "model/version.h"
#include "platform/encoding.h"
#include "platform/markup.h"
#include "platform/path.h"
#include "routing/condition.h"
#include "routing/filtre.h"
#include "screens/ecran.h"
#include "screens/element.h"
#include "screens/screen_group.h"
#include "storage/questionnaire-file/file_fixture.h"
#include "storage/questionnaire-file/tbl_ecran_odbc.h"
#include "storage/questionnaire-file/tbl_element_odbc.h"
#include "storage/questionnaire-file/tbl_error_message_odbc.h"
#include "storage/questionnaire-file/tbl_filtre_odbc.h"
#include "storage/questionnaire-file/tbl_generation_settings_odbc.h"
#include "storage/questionnaire-file/tbl_internet_setting_odbc.h"
#include "storage/questionnaire-file/tbl_language_odbc.h"
#include "storage/questionnaire-file/tbl_modalite_odbc.h"
#include "storage/questionnaire-file/tbl_propriete_odbc.h"
#include "storage/questionnaire-file/tbl_question_caption_odbc.h"
#include "storage/questionnaire-file/tbl_question_class_odbc.h"
#include "storage/questionnaire-file/tbl_question_odbc.h"
#include "storage/questionnaire-file/tbl_resource_odbc.h"
#include "storage/questionnaire-file/tbl_response_caption_odbc.h"
#include "storage/questionnaire-file/tbl_revision_odbc.h"
#include "storage/questionnaire-file/tbl_tag_odbc.h"
#include "storage/questionnaire-file/tbl_version_odbc.h"
#include "storage/single/db_structure_single.h"
#include "support/failing_writes.h"
#include "support/interview_walker.h"
#include "support/object_state.h"
#include "support/temporary_folder.h"
#include "support/test_database.h"
#include "web-pages/internet_options.h"

namespace velto {
namespace {

// The XML of the questions serves as a fingerprint: two questionnaires are taken as equal when
// these texts are equal. What a test must be sure of beyond that it asks for by itself.
CString XmlOf(const CQuestionnaire& questionnaire)
{
    CMarkup xml;
    questionnaire.GetQuestionsAsXML(xml, true, true);
    return xml.GetDoc();
}

// Adds a version, a tag and a question class and makes the question refer to them. The question
// must have at least one response, as the tag goes on its first.
void AddDictionaries(CQuestionnaire& questionnaire, CQuestion& question)
{
    auto version = std::make_unique<CVersion>();
    version->SetId(4);
    version->SetShortCaption(u"North");
    questionnaire.AddVersion(std::move(version));
    question.SetVersions({4});

    auto tag = std::make_unique<CSurveyTag>();
    tag->SetId(6);
    tag->SetCaption(u"Core");
    questionnaire.AddTag(std::move(tag));
    question.GetAdrModalite(0)->SetTags({6});

    auto questionClass = std::make_unique<CQuestionClass>();
    questionClass->SetId(8);
    questionClass->SetCaption(u"Profile");
    // A question refers to its class by the index that adding it returns, not by the id 8. Files
    // number classes anew, so an id would not survive a save, while the index does.
    question.SetQuestionClass(questionnaire.AddQuestionClass(std::move(questionClass)));
}

// Fills many parts of the model with texts in several scripts, saves, and compares. A second save
// then starts from the questionnaire that was read, which shows that its rows are found and
// updated again.
TEST(QuestionnaireFile, GivesBackWhatWasSaved)
{
    TestQuestionnaireFile file;
    SurveyBuilder survey;
    CQuestionnaire& saved = survey.Get();
    survey.Language(kFrench);
    CQuestion& drinks = survey.Multiple(u"Drinks", {u"Τσάι", u"Καφές"});
    drinks.SetLongCaption(kFrench, u"飲み物");
    drinks.SetNbMinReponse(2);
    drinks.GetAdrModalite(1)->SetLongCaption(kFrench, u"コーヒー");
    drinks.GetAdrModalite(1)->SetShortCaption(kFrench, u"珈琲");
    drinks.GetAdrModalite(1)->SetResource(AddResource(saved, 3, file.Folder().PathOf(u"cup.png")));
    survey.BeginLoop(u"Brands", LoopType::Table, {u"A", u"B"});
    CQuestion& score = survey.Numeric(u"Score", 0, 10);
    survey.End();
    // A block of two conditions cannot be held as one flat condition, so this routing also takes
    // the stored form for blocks through the file.
    survey.Routing(RoutingType::Message, drinks, Block(BlockLogicType::Or, Has(drinks, {2}), ScriptTest(u"1 > 2")))
        .SetMessage(kFrench, u"Non");
    survey.Screen({&drinks}).GetAdrElement(0)->SetLibelle(u"Ποτά");
    survey.BlockScreen({&score});
    AddDictionaries(saved, drinks);
    saved.SetCustomErrorMessage(kFrench, 5, u"Trop");
    saved.GetInternetOptions().SetId(1);
    saved.GetInternetOptions().SetName(u"Spring");
    saved.GetInternetOptions().SetHeader(u"<h1>春</h1>");
    auto revision = std::make_unique<CRevision>(1, u"Ζωή", COleDateTime(2026, 3, 4, 5, 6, 7), u"2.1");
    revision->ModifyQuestion(drinks.GetCodeQuestion());
    // The revision refers to questions and responses by code. It is built after the survey so that
    // these codes exist.
    revision->ModifyModality(drinks.GetModalite(1).GetCode());
    saved.AddRevision(std::move(revision));
    Save(saved, file);

    const auto read = ReadWhole(file.Path());
    EXPECT_EQ(XmlOf(*read), XmlOf(saved));
    EXPECT_EQ(read->GetQuestion(0).GetNbMinReponse(), 2);
    // This is the index of the class in the questionnaire, so 0 stands for the first class and not
    // for none, which is -1.
    EXPECT_EQ(read->GetQuestion(0).GetQuestionClass(), 0);
    EXPECT_EQ(read->GetInternetOptions().GetName(), u"Spring");
    ASSERT_EQ(read->GetRevisionCount(), 1);
    EXPECT_TRUE(read->GetRevision(0) == saved.GetRevision(0));

    // The second element of the screen, since a question puts two on it. Its code in the file is
    // 2, and the save below must keep that code.
    CElement& element = *read->GetAdrEcran(0)->GetAdrElement(1);
    element.SetHTMLInputType(u"email");
    element.SetDynamicResource(u"^1^");
    element.SetPolice(CPolice(u"Mincho", 12, true, false, false, 128));
    Save(*read, file);
    const auto again = ReadWhole(file.Path());
    const CElement& stored = again->GetEcran(0).GetElement(1);
    EXPECT_EQ(stored.GetCodeElement(), 2);
    EXPECT_EQ(stored.GetHTMLInputType(), u"email");
    EXPECT_EQ(stored.GetDynamicResource(), u"^1^");
    EXPECT_TRUE(stored.GetPolice() == element.GetPolice());
}

// Saves once, changes the questionnaire, and then makes the second save fail at one write after
// another. A failed attempt must leave both the file and the questionnaire in memory as they were.
TEST(QuestionnaireFile, ASaveThatFailsAtAnyWriteLeavesTheFileAsItWas)
{
    TestQuestionnaireFile file;
    SurveyBuilder survey;
    CQuestionnaire& questionnaire = survey.Get();
    survey.Language(kFrench);
    CQuestion& drinks = survey.Multiple(u"Drinks", {u"Tea", u"Coffee", u"Milk"});
    drinks.SetLongCaption(kFrench, u"Boissons");
    CQuestion& age = survey.Numeric(u"Age", 0, 99);
    survey.Routing(RoutingType::Message, drinks, Has(drinks, {2})).SetMessage(kFrench, u"Non");
    survey.Routing(RoutingType::Message, age).SetMessage(kFrench, u"Âge");
    survey.Screen({&drinks});
    survey.Screen({&age});
    AddDictionaries(questionnaire, drinks);
    questionnaire.SetCustomErrorMessage(kFrench, 5, u"Trop");
    questionnaire.GetInternetOptions().SetId(1);
    Save(questionnaire, file);

    // The next save changes, adds and removes rows of most tables.
    drinks.SetLongCaption(kFrench, u"Boire");
    drinks.GetAdrModalite(1)->SetLongCaption(kFrench, u"Café");
    survey.Response(drinks, u"Water");
    survey.Screen({&survey.Open(u"Why")});
    // Drops the routing at the age question, so the next save has a row to remove besides those it
    // changes and adds.
    questionnaire.RemoveRouting(1);
    questionnaire.SetCustomErrorMessage(kFrench, 5, u"Beaucoup trop");
    questionnaire.GetAdrVersion(0)->SetShortCaption(u"South");
    // Taken before the failing saves, since a failed save could change the questionnaire itself
    // and a later copy would hide that.
    const CString expected = XmlOf(questionnaire);

    FailingWrites failing(file.Store().GetConnection());
    const int failures = failing.FailEachWrite(
        [&] { return questionnaire.SaveToZevFormat(file.Path(), DataBaseType::QuestionnaireFile); },
        [&] { return questionnaire.GetLastError(); });
    // Guards the test itself: if the save made hardly any writes, or they were not made to fail,
    // the comparisons below would pass without proving much.
    EXPECT_GT(failures, 20);
    EXPECT_EQ(XmlOf(questionnaire), expected);
    // The attempts end with a save that goes through, so the file must now hold the changed
    // questionnaire in full.
    EXPECT_EQ(XmlOf(*ReadWhole(file.Path())), expected);
}

// A save through the host's store, taken back by the host's rollback or by its own failure at any write, leaves the
// ids that the file numbers screens, their elements and the settings of screen groups with as they were, those that it
// gave the new ones and those that it took from the deleted ones alike, so that a retry does what a first save does.
TEST(QuestionnaireFile, ASaveTakenBackLeavesTheIdsOfScreensAsTheyWere)
{
    TestQuestionnaireFile file;
    SurveyBuilder survey;
    CQuestionnaire& questionnaire = survey.Get();
    CQuestion& drinks = survey.Multiple(u"Drinks", {u"Tea", u"Coffee"});
    CQuestion& age = survey.Numeric(u"Age", 0, 99);
    CQuestion& why = survey.Open(u"Why");
    survey.Screen({&drinks});
    survey.Screen({&why});
    questionnaire.GetInternetOptions().SetId(1);
    Save(questionnaire, file);

    // New objects with no id yet, such as a Survey XML without ids gives, and a deleted screen.
    survey.ScreenGroup(u"Second");
    // The group just added is the last one. Its settings get an id of -1, so the save has to
    // number them.
    questionnaire.GetSettingsFromScreenGroup(questionnaire.GetScreenGroupCount() - 1)->SetID(-1);
    CEcran& added = survey.Screen({&age});
    // A code of 0 marks the screen and its first element as new, so the save has to find numbers
    // for them.
    added.SetCodeEcran(0);
    added.GetAdrElement(0)->SetCodeElement(0);
    // This screen has a row from the first save. The next save must delete that row and take the
    // code from the object, which a rollback has to give back.
    questionnaire.GetAdrEcran(1)->SetDeleted(true);
    CDBStructureAdo& store = file.Store();
    // The store is opened here, and not by the save, because the host's transaction has to be
    // around the save on the same connection.
    ASSERT_TRUE(store.Open(false)) << store.GetLastError();
    FailingWrites failing(store.GetConnection());
    failing.SetHost([&] { store.BeginTrans(); }, [&] { store.RollbackTrans(); });
    // The state is compared over the whole object, as the ids at stake would not necessarily show
    // in the XML.
    failing.TakeBackEachWay([&] { return questionnaire.SaveToZevFormat(&store); },
                            [&] { return StateOf(questionnaire); }, [&] { return questionnaire.GetLastError(); });
    // The codes 1 and 2 went to the first two screens, so the new one gets 3. Had a save that was
    // taken back used up numbers, it would be higher.
    EXPECT_EQ(added.GetCodeEcran(), 3);
    EXPECT_EQ(added.GetElement(0).GetCodeElement(), 6);
    // The deleted screen has lost its code in memory. In the file it is gone, so the added screen
    // is read at index 1 in the next line.
    EXPECT_EQ(questionnaire.GetEcran(1).GetCodeEcran(), -1);
    EXPECT_EQ(ReadWhole(file.Path())->GetEcran(1).GetElement(0).GetCodeElement(), 6);
}

/// A value that the column does not have yet, as SQL.
CString OtherValueFor(const TableColumn& column, int number)
{
    // The value has to differ from the present one, or a column that is not carried would go
    // unnoticed. A null counts as not 0 in the CASE and becomes 0.
    switch (column.type) {
    case ColumnType::Boolean:
    // Flags and small integers stay within 0 and 1, which are values that an enumeration can take
    // too: 0 becomes 1, and 5 becomes 0.
    case ColumnType::Integer: return Formatted(u"CASE WHEN [%s]=0 THEN 1 ELSE 0 END", column.name);
    case ColumnType::Long:
    case ColumnType::Double: return Formatted(u"%d", number);
    // A single character fits even the shortest text column, and one outside Latin also tests the
    // encoding. The number 1 gives "あ", the character after "ぁ".
    default: return Formatted(u"'%c'", static_cast<char16_t>(u'ぁ' + number));
    }
}

/// The settings of a screen group are lists of properties in a text.
CString PropertyListFor(int number)
{
    // A plain character would not do here: the text is parsed as a list when it is read, so it
    // must be a valid one.
    CPropertyList list(CString(), false);
    list.SetProperty(u"Colour", number);
    return Formatted(u"'%s'", list.GetString());
}

// Sets column after column of a saved file to a new value by SQL, reads the file, saves it to a
// second one, and compares the two by the same queries. As the columns come from the table
// layouts, a newly added column is tested without a change here, unless it is listed as left out.
TEST(QuestionnaireFile, CarriesEveryPlainColumnThroughTheModel)
{
    // Left out are keys, references, texts with a syntax, and the columns that hold nothing.
    const std::pair<const FileTable&, CString> tables[] = {
        {CTblQuestionOdbc::Table(),
         u" OrdreQuestion CodeQuestion LibelleLong EstSupprime ExpDebut ExpLongueur ExpEspacement Versions "
         u"QuestionClassId Tags "},
        {CTblModaliteOdbc::Table(),
         u" CodeModalite CodeQuestion OrdreModalite LibelleModalite EstSupprime SemiOuverte LibelleLongModalite "
         u"Versions ResourceId Tags "},
        {CTblFiltreOdbc::Table(), u" CodeFiltre TypeCondition ModalitesFiltres Condition Message Versions Name "},
        {CTblEcranOdbc::Table(),
         u" CodeEcran HelpText ResourceId ToolboxResourceId InternetSettings IsUsingDefault refNextPic refPreviousPic "
         u"refPausePic IsPauseButton IsHeaderColumn strColumn MaxSubForms IsUseHTMLTable GroupID "},
        {CTblElementOdbc::Table(),
         u" CodeElement CodeEcran CodeBitmap IsVisible ResponseBlock CustomProperties HTMLClass "},
        {CTblResourceOdbc::Table(), u" ResourceId ResourcePath Versions "},
        {CTblGenerationSettingsOdbc::Table(), u" SettingId IsDeleted InternetSettings "},
        {CTblInternetSettingOdbc::Table(), u" SettingId isHTMLTable QmxPropertiesAsXML "},
        {CTblRevisionOdbc::Table(), u" RevisionId Date Questions Modalities Routings "},
        {CTblVersionOdbc::Table(), u" VersionId "},
        {CTblTagOdbc::Table(), u" TagId "},
        {CTblQuestionClassOdbc::Table(), u" QuestionClassId "},
    };
    // The source needs a row in each table above. The updates and queries have no WHERE, and on an
    // empty table they would compare nothing with nothing.
    TestQuestionnaireFile source;
    SurveyBuilder survey;
    CQuestion& question = survey.Single(u"Q", {u"A"});
    survey.Routing(RoutingType::SetValue, question);
    survey.Screen({&question});
    AddResource(survey.Get(), 1, source.Folder().PathOf(u"a.png"));
    AddDictionaries(survey.Get(), question);
    survey.Get().AddRevision(std::make_unique<CRevision>());
    Save(survey.Get(), source);

    std::vector<CString> queries;
    for (const auto& [table, leftOut] : tables) {
        const CString& name = table.layout.GetName();
        int number = 0;
        for (const TableColumn& column : table.layout.GetColumns()) {
            // The screens' own web options of older files lie in these; Ecran no longer writes them.
            const bool isLegacy = name == u"Ecran" && column.name.starts_with(u"html");
            // Skipping comes before the number is raised, so numbers are handed out just to the
            // columns that are tested. Long, double and text columns of a table thus get different
            // values, and two swapped columns show up.
            if (leftOut.Contains(Formatted(u" %s ", column.name)) || isLegacy)
                continue;
            const bool isList = name == u"GenerationSettings" && column.type == ColumnType::Memo;
            const CString value = isList ? PropertyListFor(++number) : OtherValueFor(column, ++number);
            // Sets the value behind the model's back, so it can reach the copy only by being read
            // and saved.
            source.Query(Formatted(u"UPDATE [%s] SET [%s]=%s", name, column.name, value));
            queries.push_back(Formatted(u"SELECT [%s] FROM [%s]", column.name, name));
        }
    }
    // A new file, so that a value that the save does not write cannot be there already.
    TestQuestionnaireFile copy;
    Save(*ReadWhole(source.Path()), copy);
    for (const CString& query : queries)
        EXPECT_EQ(copy.Query(query), source.Query(query)) << query;
}

// Feeds the reader rows that a save would not write: nulls, gaps in the order, and references to
// things that do not exist.
TEST(QuestionnaireFile, ReadsRowsWrittenByHand)
{
    TestQuestionnaireFile file(506);
    for (const CString statement : {
             u"INSERT INTO Language(LanguageId,IsDefault) VALUES(1036,1)",
             u"INSERT INTO Questionnaire(OrdreQuestion,CodeQuestion,LibelleCourt,EstSupprime,EstOrthographe,EstEntete,"
             u"ExpressionCalculee) VALUES(2,1,'B',0,0,0,''),(1,2,'A',0,1,1,'3'),(3,9,'Gone',1,0,0,'')",
             u"INSERT INTO Modalite(CodeModalite,CodeQuestion,OrdreModalite,LibelleModalite,SemiOpenQuestionId) "
             u"VALUES(1,2,2,'Second',1),(2,2,1,'First',NULL),(7,9,1,'Orphan',0)",
             u"INSERT INTO ResponseCaption VALUES(2,2,2057,'Old',''),(1,1,2057,'','Of another question')",
             u"INSERT INTO Filtre(TypeFiltre,CodeQuestionDepart,TypeCondition) VALUES(0,2,10)",
             u"INSERT INTO Ecran(GroupID) VALUES(5)",
             u"INSERT INTO Element(CodeEcran) VALUES(1),(99)",
         })
        file.Query(statement);

    const auto read = ReadWhole(file.Path());
    // The question marked as deleted is left out. The order column decides the sequence, so "A"
    // with order 1 comes before "B", although its row and its code come later.
    ASSERT_EQ(read->GetNbreQuestion(), 2);
    const CQuestion& question = read->GetQuestion(0);
    EXPECT_EQ(question.GetShortcut(), u"A");
    EXPECT_NE(question.GetAnonymity(), AnonymityType::None);
    EXPECT_TRUE(question.IsInvisibleWhenImported());
    EXPECT_EQ(question.GetMaxVisibleResponses(), u"3");
    // The insert gives no value for these columns, so the expectations show what a null becomes:
    // an empty number, a backslash as separator, and -1 for no class.
    EXPECT_EQ(question.GetBorneMin(), kEmptyNumber);
    EXPECT_EQ(question.GetHierarchicalSeparator(), u'\\');
    EXPECT_EQ(question.GetQuestionClass(), -1);
    const CModalite& first = question.GetModalite(0);
    // French is the default language of this file, so the caption in the response's own row is the
    // French one. English comes from the row for 2057.
    EXPECT_EQ(first.GetLocalisedLongCaption(kFrench), u"First");
    EXPECT_EQ(first.GetLocalisedLongCaption(kEnglish), u"Old");
    EXPECT_EQ(first.GetValue(), kEmptyNumber);
    // A null reference and a 0 differ from the 1 that the other response has there; this one is
    // null and means not semi-open.
    EXPECT_FALSE(first.IsSemiOpen());
    EXPECT_TRUE(question.GetModalite(1).IsSemiOpen());
    // The caption row with code 1 belongs to question 1, while this response 1 belongs to question
    // 2. Matching by response code alone would give it that caption.
    EXPECT_EQ(question.GetModalite(1).GetLocalisedLongCaption(kEnglish), u"");
    // The highest codes also count the deleted question 9 and the response 7 that belongs to it.
    // If they did not, a new question could take the code of an old one.
    EXPECT_EQ(read->GetCodeQuestionMax(), 9);
    EXPECT_EQ(read->GetCodeModaliteMax(), 7);
    // The insert does not say when the routing runs, and it then reads as running at both times.
    EXPECT_TRUE(read->GetFiltre(0).IsDuring() && read->GetFiltre(0).IsAfter());
    // Group 5 is not in the file, so the screen is kept without a group. The element of the screen
    // 99, which does not exist either, is dropped, and one element remains.
    EXPECT_EQ(read->GetEcran(0).GetGroup(), -1);
    EXPECT_EQ(read->GetEcran(0).GetNbreElement(), 1);

    // With false, both calls read codes and order but no captions. The first response is the one
    // with code 2, because its order is 1.
    CQuestionnaire codesOnly;
    EXPECT_TRUE(file.Store().LireQuestions(codesOnly, false) && file.Store().LireModalites(codesOnly, false));
    EXPECT_EQ(codesOnly.GetQuestion(0).GetModalite(0).GetCode(), 2);
    EXPECT_EQ(codesOnly.GetQuestion(0).GetModalite(0).GetLongCaption(0), u"");
}

// Older files keep the web options of a screen in its own row, and positions of elements are not
// stored in the oldest. The reader has to work both out from the columns that are there.
TEST(QuestionnaireFile, ReadsTheScreensOfOlderFilesFromTheColumnsOfTheirTime)
{
    TestQuestionnaireFile file(500);
    file.Query(u"INSERT INTO Language(LanguageId,IsDefault) VALUES(2057,1)");
    // The first screen follows the defaults, so its header text must be ignored. The second has
    // its own options, so its text is used.
    file.Query(u"INSERT INTO Ecran(IsUsingDefault,htmlHeader,IsUseHTMLTable,IsPreviousButton) "
               u"VALUES(1,'unused',1,0),(0,'own',0,1)");
    const auto read = ReadWhole(file.Path());
    ASSERT_EQ(read->GetNbreEcran(), 2);
    const CInternetOptions& byDefault = read->GetEcran(0).GetInternetOptions();
    EXPECT_TRUE(byDefault.IsUseDefaultHeader() && byDefault.IsUseDefaultBodyTag());
    EXPECT_EQ(byDefault.GetHeader(), u"");
    const CEcran& own = read->GetEcran(1);
    EXPECT_FALSE(own.GetInternetOptions().IsUseDefaultHeader());
    EXPECT_EQ(own.GetInternetOptions().GetHeader(), u"own");
    // The second row has 0 for the HTML table, which reads as a flowing layout.
    EXPECT_EQ(own.GetInternetOptions().GetPageLayout(), CInternetOptions::PageLayout::Flow);
    // One column feeds two places, the screen and its web options, and both must agree.
    EXPECT_TRUE(own.IsPreviousButton() && own.GetInternetOptions().IsPreviousButton());

    // Before form positions, an element of a question stood in the band.
    TestQuestionnaireFile older(309);
    older.Query(u"INSERT INTO Ecran(LibelleEcran) VALUES('S')");
    // The first element has no question and must become fixed; the second has question 4 and must
    // go in the band.
    older.Query(u"INSERT INTO Element(CodeEcran,CodeQuestion) VALUES(1,0),(1,4)");
    const auto fromOlder = ReadWhole(older.Path());
    const CEcran& screen = fromOlder->GetEcran(0);
    ASSERT_EQ(screen.GetNbreElement(), 2);
    EXPECT_EQ(screen.GetElement(0).GetFormPosition(), FormPosition::Fixed);
    EXPECT_EQ(screen.GetElement(1).GetFormPosition(), FormPosition::Band);
}

// Saves the same survey at several versions and checks what comes back where the version cannot
// hold a value. The questionnaire itself must stay usable in each case.
TEST(QuestionnaireFile, KeepsToWhatAnOlderVersionHolds)
{
    for (const int version : {309, 400, 409, 501, 504}) {
        SCOPED_TRACE(version);
        TestQuestionnaireFile file(version);
        SurveyBuilder survey;
        survey.Language(kFrench);
        // Raises the highest response code before the responses are made, which shows whether a
        // version goes on from it.
        survey.Get().SetCodeModaliteMax(40);
        CQuestion& question = survey.Single(u"Q", {u"Yes", u"No"});
        question.GetAdrModalite(0)->SetLongCaption(kFrench, u"Oui");
        survey.Routing(RoutingType::GoTo, question).SetRoutingOrder(7);
        survey.Screen({&question}).SetMaxSubForms(u"12");
        survey.Get().SetCustomErrorMessage(kFrench, 2, u"Manque");
        Save(survey.Get(), file);

        const auto read = ReadWhole(file.Path());
        const CModalite& response = read->GetQuestion(0).GetModalite(0);
        // Before 401 the codes start at 1; from 401 on they continue after the maximum, 40 + 1 =
        // 41.
        EXPECT_EQ(response.GetCode(), version < 401 ? 1 : 41);
        // The save may renumber responses, and it has to do so in memory as well, or the
        // questionnaire would no longer match its file.
        EXPECT_EQ(response.GetCode(), question.GetModalite(0).GetCode());
        EXPECT_EQ(response.GetLongCaption(kEnglish), u"Yes");
        // Before 401 there is no place for a second language's caption, and French then shows the
        // text of the main language.
        EXPECT_EQ(response.GetLongCaption(kFrench), version < 401 ? u"Yes" : u"Oui");
        // The order 7 is kept from 502 on. Earlier versions read back 1, the place of the one
        // routing in the list.
        EXPECT_EQ(read->GetFiltre(0).GetRoutingOrder(), version < 502 ? 1 : 7);
        EXPECT_EQ(read->GetEcran(0).GetMaxSubForms(), version < 310 ? u"-1" : u"12");
        EXPECT_EQ(read->GetScreenGroup(0).GetScreensCount(), 1u);
        EXPECT_EQ(read->GetEcran(0).GetElement(0).GetFormPosition(), FormPosition::Band);
        // The message was set under number 2 and is looked for under 27, where it is found for
        // files from 310 up to 501. Of the versions tested these are 400, 409 and 501; in 309 and
        // 504 it must not stand there.
        EXPECT_EQ(read->GetCustomErrorMessage(kFrench, 27) == u"Manque", version >= 310 && version < 502);
    }
}

// A question removed from the questionnaire keeps its row with a mark, so that its code stays
// taken.
TEST(QuestionnaireFile, MarksRemovedQuestionsAndNeverReusesTheirCodes)
{
    TestQuestionnaireFile file;
    SurveyBuilder survey;
    // 60 characters, of which the column keeps 50, as the length in the marks below shows.
    survey.Single(CString(u'x', 60), {u"A"});
    survey.Single(u"Last", {u"B"});
    Save(survey.Get(), file);
    // Ownership passes to the test, which adds the same question again further down.
    std::unique_ptr<CQuestion> removed = survey.Get().RemoveQuestion(1);
    Save(survey.Get(), file);
    const CString marks =
        u"SELECT Q.EstSupprime, M.EstSupprime<>0, LENGTH(LibelleCourt) FROM Questionnaire Q, Modalite M "
        u"WHERE Q.CodeQuestion=M.CodeQuestion ORDER BY Q.CodeQuestion";
    // One row per question and response: the first is unmarked, and "Last", four letters long, is
    // marked both in its own row and in that of its response.
    EXPECT_EQ(file.Query(marks), u"0,0,50;1,1,4");

    const auto read = ReadWhole(file.Path());
    // The marked question still holds code 2, so the next one gets 3.
    EXPECT_EQ(read->GetQuestion(read->AppendQuestion(std::make_unique<CQuestion>())).GetCodeQuestion(), 3);

    // The question returns with its old code 2. The save must find the marked row and clear its
    // marks instead of adding a second one.
    survey.Get().AddQuestion(std::move(removed));
    Save(survey.Get(), file);
    EXPECT_EQ(file.Query(marks), u"0,0,50;0,0,4");
}

// Here the questions and responses stay in the questionnaire with a deleted flag, inside a
// chapter, so the test also shows that leaving them out does not shift the end of the chapter.
TEST(QuestionnaireFile, MarksDeletedQuestionsAndResponsesAndReadsWithoutThem)
{
    TestQuestionnaireFile file;
    SurveyBuilder survey;
    survey.BeginChapter(u"Part");
    survey.Single(u"Gone", {u"a"}).SetDeleted(true);
    survey.Single(u"Kept", {u"b", u"c"}).GetAdrModalite(1)->SetDeleted(true);
    survey.End();
    survey.Single(u"Last", {u"d"});
    Save(survey.Get(), file);
    const CString marks =
        u"SELECT Q.LibelleCourt, Q.EstSupprime, M.LibelleModalite, M.EstSupprime<>0 "
        u"FROM Questionnaire Q, Modalite M WHERE Q.CodeQuestion=M.CodeQuestion ORDER BY M.CodeModalite";
    // The mark is on the object that carries the flag: the response of "Gone" is not marked, as
    // just its question is. The chapter has no responses and so does not appear in this join.
    EXPECT_EQ(file.Query(marks), u"Gone,1,a,0;Kept,0,b,0;Kept,0,c,1;Last,0,d,0");

    // Writes each question as its shortcut, its parent in angle brackets ("-" for none) and its
    // responses, so that order, nesting and content are compared in one text.
    const auto outline = [](const CQuestionnaire& questionnaire) {
        CString text;
        for (int index = 0; index < questionnaire.GetNbreQuestion(); ++index) {
            const CQuestion& question = questionnaire.GetQuestion(index);
            const int parent = questionnaire.GetParentQuestion(index);
            text += question.GetShortcut() + u"<" +
                    (parent < 0 ? CString(u"-") : questionnaire.GetQuestion(parent).GetShortcut()) + u">";
            for (int at = 0; at < question.GetNbreModalite(); ++at)
                text += u" " + question.GetModalite(at).GetLongCaption(kEnglish);
            text += u";";
        }
        return text;
    };
    const auto read = ReadWhole(file.Path());
    // "Last" must stay outside the chapter. If the chapter still counted the deleted question, it
    // would reach one question too far and take "Last" in.
    EXPECT_EQ(outline(*read), u"Part<->;Kept<Part> b;Last<-> d;");
    // The chapter and the three questions have the codes 1 to 4, the deleted one included, so a
    // new question gets 5.
    EXPECT_EQ(read->GetQuestion(read->AppendQuestion(std::make_unique<CQuestion>())).GetCodeQuestion(), 5);

    // What was read leaves the rows of the deleted ones marked, and it reads the same again.
    read->RemoveQuestion(read->GetNbreQuestion() - 1);
    Save(*read, file);
    // The response of "Gone" is now marked too. The questionnaire that was read has neither the
    // question nor its response, so the save treats both as removed.
    EXPECT_EQ(file.Query(marks), u"Gone,1,a,1;Kept,0,b,0;Kept,0,c,1;Last,0,d,0");
    EXPECT_EQ(outline(*ReadWhole(file.Path())), outline(*read));
}

// The error has to say where the save stopped, as the user cannot find one bad response among many
// otherwise.
TEST(QuestionnaireFile, NamesTheResponseAtWhichASaveFailed)
{
    TestQuestionnaireFile file;
    SurveyBuilder survey;
    // Gives the first response the code 2 that "Twin" already has, so the second row of the same
    // question and code is refused.
    survey.Single(u"Q", {u"A", u"Twin"}).GetAdrModalite(0)->SetCode(2);
    // Saves directly, because the shared helper expects success.
    EXPECT_FALSE(survey.Get().SaveToZevFormat(&file.Store()));
    const CString& error = survey.Get().GetLastError();
    EXPECT_TRUE(error.View().starts_with(u"Error accessing database in CDBStructureAdo::DoSaveQuestionnaire")) << error;
    EXPECT_TRUE(error.View().ends_with(u"(Q Twin)")) << error;
}

// Routings are stored under their code. Two with the same code must not overwrite each other, and
// codes that were once given are not used again.
TEST(QuestionnaireFile, GivesEachRoutingARowOfItsOwn)
{
    TestQuestionnaireFile file;
    SurveyBuilder survey;
    CQuestionnaire& questionnaire = survey.Get();
    CQuestion& question = survey.Single(u"Q", {u"A"});
    survey.SemiOpen(question, u"Other", u"Text");
    for (const CString description : {u"kept", u"deleted", u"removed"})
        survey.Routing(RoutingType::GoTo, question).SetDescription(description);
    Save(questionnaire, file);

    questionnaire.AddRevision(std::make_unique<CRevision>());
    // One routing is flagged as deleted and the other is taken out of the list; both must lose
    // their rows.
    questionnaire.GetAdrFiltre(1)->SetDeleted(true);
    questionnaire.RemoveRouting(2);
    CFiltre& twin = survey.Routing(RoutingType::GoTo, question);
    // The new routing claims the code 1 of the one that is kept, as a copied routing could.
    twin.SetCodeFiltre(1);
    twin.SetDescription(u"twin");
    Save(survey.Prepare(), file);
    // The twin gets a new code. The numbers 2 and 3 belonged to the deleted ones, so it becomes 4,
    // and the kept row stays unchanged.
    EXPECT_EQ(file.Query(u"SELECT CodeFiltre, Description FROM Filtre"), u"1,kept;4,twin");
    EXPECT_EQ(twin.GetCodeFiltre(), 4);
    // The revision names the routing by the code under which it was stored, not by the 1 that it
    // had before the save.
    EXPECT_EQ(file.Query(u"SELECT RevisionId, Routings FROM Revisions"), u"1,4");
}

/// A GoTo to C without a condition object, from `start`: "A", "N" or a special list.
struct RoutingWithoutCondition {
    SurveyBuilder survey;
    // Points into the survey above, which owns the routing, so it is valid as long as this object
    // is.
    CFiltre* routing = nullptr;

    explicit RoutingWithoutCondition(const CString& start)
    {
        const CQuestion& first = survey.Single(u"A", {u"Yes", u"No"});
        const CQuestion& numeric = survey.Numeric(u"N");
        survey.Single(u"B", {u"Yes", u"No"});
        const CQuestion& last = survey.Single(u"C", {u"Yes", u"No"});
        // A start other than "A" or "N", such as the empty text of the tests, gives a routing
        // without a start question.
        const int32_t id = start == u"A"   ? first.GetCodeQuestion()
                           : start == u"N" ? numeric.GetCodeQuestion()
                                           : kNoStartQuestion;
        routing = &survey.Routing(RoutingType::GoTo, id, nullptr, &last);
        // Removes whatever condition object the builder may have set, as its absence is what is
        // being tested.
        routing->SetConditionObject(nullptr);
    }
};

// Prepares the questionnaire, which builds what the interview needs, and answers "1" until the
// end. The questions passed tell whether the routing ran: "A N B C" means it did not, and a
// missing "N" or "B" means a jump.
CString PathThrough(CQuestionnaire& questionnaire)
{
    questionnaire.PrepareSurveyForCollection(true);
    InterviewWalker walk(questionnaire);
    return walk.Finish(u"1");
}

TEST(QuestionnaireFile, KeepsWhatARoutingWithoutAConditionDoesInEveryForm)
{
    // Without a condition object a routing runs as the leaf that preparing it builds from its flat form: one at a
    // question never runs, one without a start question always does, and one read with a condition runs by it.
    struct Case {
        const char16_t* start;
        const char16_t* path;
    };
    // From "A" or "N" the routing must not run, so the interview passes through all four
    // questions. Without a start question it runs at once and leads straight to "C".
    const Case cases[] = {{u"A", u"A N B C"}, {u"N", u"A N B C"}, {u"", u"C"}};
    const TemporaryFolder folder;
    // Filled by the file form alone, as the other forms have no table to look at; the check below
    // is therefore limited to that form.
    CString stored;
    using Form = std::function<std::unique_ptr<CQuestionnaire>(CQuestionnaire&)>;
    // Each form saves the questionnaire, reads it into a new one and returns that, so the same
    // cases run over all three.
    const std::pair<const char*, Form> forms[] = {
        {"file",
         [&](CQuestionnaire& saved) {
             TestQuestionnaireFile file;
             Save(saved, file);
             stored = file.Query(u"SELECT TypeCondition, ModalitesFiltres FROM Filtre");
             return ReadWhole(file.Path());
         }},
        {"archive",
         [&](CQuestionnaire& saved) {
             auto read = std::make_unique<CQuestionnaire>();
             EXPECT_TRUE(saved.SaveToExchangeFormat(folder.PathOf(u"survey.qex"), {}, -1));
             EXPECT_TRUE(read->ReadFromExchangeFormat(folder.PathOf(u"survey.qex"), folder.Path()));
             return read;
         }},
        {"xml",
         [](CQuestionnaire& saved) {
             auto read = std::make_unique<CQuestionnaire>();
             CMarkup xml(XmlOf(saved));
             EXPECT_TRUE(read->FromXML(xml));
             return read;
         }},
    };
    for (const auto& [name, form] : forms) {
        for (const Case& test : cases) {
            SCOPED_TRACE(testing::Message() << name << " from " << ToUtf8(test.start));
            RoutingWithoutCondition survey(test.start);
            const auto read = form(survey.survey.Get());
            if (name == std::string_view("file")) {
                // The file keeps the flat form: condition type 0 for a routing at a question, 10
                // for one without a start question, with no responses listed in either case.
                EXPECT_EQ(stored, *test.start ? u"0," : u"10,");
            }
            EXPECT_EQ(PathThrough(*read), test.path);
            // Walking has prepared the questionnaire by now, so this second trip tests saving
            // after the condition has been built, which must not alter what the routing does.
            EXPECT_EQ(PathThrough(*form(*read)), test.path);
            // The original comes last, since walking through it prepares it, and the first trip
            // above is meant to save it unprepared.
            EXPECT_EQ(PathThrough(survey.survey.Get()), test.path);
        }
        // A routing read with a condition and then left without one runs by the condition that it was read with.
        RoutingWithoutCondition survey(u"A");
        CString error;
        // Stores the condition "has response 1" in its flat form. The object is dropped again
        // right after, so just the flat form is left to decide.
        ASSERT_TRUE(survey.routing->SetStoredCondition(ConditionType::Has, {}, u"1", survey.survey.Get(), error));
        survey.routing->SetConditionObject(nullptr);
        SCOPED_TRACE(name);
        // The walker answers "1" at "A", which fulfils the condition, and the jump to "C" leaves
        // out "N" and "B".
        EXPECT_EQ(PathThrough(*form(survey.survey.Get())), u"A C");
    }
}

// Unlike questions, screens, elements and resources are not kept with a mark: their rows are
// deleted.
TEST(QuestionnaireFile, RemovesTheRowsOfWhatIsDeletedFromScreens)
{
    TestQuestionnaireFile file;
    SurveyBuilder survey;
    const CQuestion& question = survey.Open(u"Q");
    CEcran& kept = survey.Screen({&question});
    CEcran& deleted = survey.Screen({&question});
    AddResource(survey.Get(), 1, u"removed.png");
    AddResource(survey.Get(), 2, u"deleted.png");
    Save(survey.Get(), file);

    kept.GetAdrElement(0)->SetSupprime(true);
    deleted.SetDeleted(true);
    // Removing the first resource moves the second to index 0, which the next line then flags. One
    // is thus taken out of the list and the other flagged, and both rows must go.
    survey.Get().RemoveResource(0);
    survey.Get().GetAdrResource(0)->SetDeleted(true);
    Save(survey.Get(), file);
    EXPECT_EQ(file.Query(u"SELECT CodeEcran FROM Ecran"), u"1");
    // The kept screen had the elements 1 and 2, and the first was deleted. The elements of the
    // deleted screen must go with it, or they would stay without a screen.
    EXPECT_EQ(file.Query(u"SELECT CodeEcran, CodeElement FROM Element"), u"1,2");
    EXPECT_EQ(file.Query(u"SELECT COUNT(*) FROM Resource"), u"0");
    // The deleted objects lose their codes in memory, so a later save does not take them for
    // stored ones.
    EXPECT_EQ(kept.GetElement(0).GetCodeElement(), -1);
    EXPECT_EQ(deleted.GetCodeEcran(), -1);
}

// A file can name a group that it does not hold, and a group can be deleted while its screens stay.
TEST(QuestionnaireFile, KeepsEveryScreenThatItHoldsWhateverItsGroup)
{
    TestQuestionnaireFile file;
    SurveyBuilder survey;
    const CQuestion& question = survey.Open(u"Q");
    survey.Screen({&question});
    // Three screens end up without a usable group: one has none, one names the group 7 that does
    // not exist, and one is in a group that is deleted below.
    survey.Screen({&question}).SetGroup(-1);
    survey.Screen({&question}).SetGroup(7);
    CScreenGroup& dropped = survey.ScreenGroup(u"Dropped");
    survey.Screen({&question});
    dropped.SetDeleted(true);

    // Four screens with two elements each must stay under the same codes. A lost screen would
    // leave a gap, and one written twice would add a row.
    const auto expectEveryRow = [&](const char* after) {
        SCOPED_TRACE(after);
        EXPECT_EQ(file.Query(u"SELECT CodeEcran FROM Ecran ORDER BY 1"), u"1;2;3;4");
        EXPECT_EQ(file.Query(u"SELECT CodeEcran, CodeElement FROM Element ORDER BY 2"),
                  u"1,1;1,2;2,3;2,4;3,5;3,6;4,7;4,8");
    };
    Save(survey.Get(), file);
    // The second save meets rows that exist already, where a screen without a group could be taken
    // for a removed one.
    Save(survey.Get(), file);
    expectEveryRow("two saves");

    auto read = ReadWhole(file.Path());
    for (const char* after : {"a read and a save", "two reads and saves"}) {
        ASSERT_EQ(read->GetNbreEcran(), 4);
        // The deleted group is gone from the file, and its screen reads like the other two, with
        // -1 for no group.
        EXPECT_EQ(read->GetScreenGroupCount(), 1);
        for (const int screen : {1, 2, 3}) {
            EXPECT_EQ(read->GetEcran(screen).GetGroup(), -1);
            EXPECT_EQ(read->GetEcran(screen).GetNbreElement(), 2);
        }
        Save(*read, file);
        expectEveryRow(after);
        // Reads again from what was just saved, so the second round starts from the result of the
        // first.
        read = ReadWhole(file.Path());
    }
    EXPECT_EQ(read->GetNbreEcran(), 4);
}

// The column of a screen's caption holds 255 characters and no flag: a default caption cut to it still shows the
// shortcuts of all the screen's questions, and a longer caption of the designer's own is kept cut.
TEST(QuestionnaireFile, TellsADefaultCaptionCutToItsColumnFromACustomOne)
{
    TestQuestionnaireFile file;
    SurveyBuilder survey;
    std::vector<const CQuestion*> questions;
    CString shortcuts;
    for (int number = 1; number <= 30; ++number) {
        questions.push_back(&survey.Numeric(Formatted(u"Question%02d", number)));
        // Ten characters for each of 30 shortcuts and two for each of 29 separators make 358, well
        // over the 255 of the column.
        shortcuts += (number > 1 ? u", " : u"") + questions.back()->GetShortcut();
    }
    survey.Screen(questions).SetCaption(u"", false);
    // 200 characters of the default text and 100 of "x" make 300, of which 255 are kept, so 55 of
    // the "x" remain. They differ from the default text and show that the caption is custom.
    survey.Screen(questions).SetCaption(shortcuts.Left(200) + CString(u'x', 100), true);
    survey.Screen(questions).SetCaption(shortcuts.Left(255), true);
    // If the list fitted the column, nothing would be cut and the test would prove nothing.
    ASSERT_GT(shortcuts.GetLength(), 255);
    Save(survey.Get(), file);

    const auto read = ReadWhole(file.Path());
    const auto shown = [&](int screen) {
        return std::tuple(read->GetEcran(screen).IsUseDefaultCaption(), read->GetEcran(screen).GetCaption(*read));
    };
    // The stored text has 255 characters, but the caption is built anew from the questions and is
    // shown in full.
    EXPECT_EQ(shown(0), std::tuple(true, shortcuts));
    EXPECT_EQ(shown(1), std::tuple(false, shortcuts.Left(200) + CString(u'x', 55)));
    // Cut, a text of the designer's own reads as the default one that it cannot be told from.
    EXPECT_EQ(shown(2), std::tuple(true, shortcuts));
}

// Ids in the questionnaire need not follow its order, so references must be carried over when
// things are numbered, and paths must follow the file when it is moved.
TEST(QuestionnaireFile, FollowsRenumberedGroupsAndResourcesToAnotherFolder)
{
    TestQuestionnaireFile file;
    SurveyBuilder survey;
    CQuestion& question = survey.Single(u"Q", {u"A"});
    // The ids are given in reverse, so that a mix-up of id and position would put a screen in the
    // wrong group.
    for (const int32_t id : {2, 1}) {
        survey.ScreenGroup(Formatted(u"Group %d", id)).GetAdrSettings()->SetID(id);
        survey.Screen({&question}).SetCaption(Formatted(u"Screen %d", id), true);
    }
    AddResource(survey.Get(), 9, u"https://example.org/a.png");
    // The response refers to the resource by the index that adding it returns, here the second
    // place, while its id is 5.
    question.GetAdrModalite(0)->SetResource(AddResource(survey.Get(), 5, file.Folder().PathOf(u"media/b.png")));
    Save(survey.Get(), file);

    const TemporaryFolder moved;
    // Copies the folder with the questionnaire. The picture need not exist, since the test
    // compares just the path.
    std::filesystem::copy(NativePath(file.Folder().Path()), NativePath(moved.Path()));
    const auto read = ReadWhole(moved.PathOf(u"survey.zev"));
    ASSERT_EQ(read->GetScreenGroupCount(), 2);
    EXPECT_EQ(read->GetScreenGroup(0).GetName(), u"Group 2");
    EXPECT_EQ(read->GetScreenGroup(0).GetEcran(0).GetLibelle(), u"Screen 2");
    EXPECT_EQ(read->GetScreenGroup(1).GetEcran(0).GetLibelle(), u"Screen 1");
    // A web address does not depend on the folder and stays as it is, while the path inside the
    // folder is rebuilt for the new one.
    EXPECT_EQ(read->GetResource(0).GetPath(), u"https://example.org/a.png");
    EXPECT_EQ(read->GetResource(read->GetQuestion(0).GetModalite(0).GetResource()).GetPath(),
              moved.PathOf(u"media/b.png"));
}

// A table that is there but cannot be read is an error; a table that is not there means that the
// file has no resources. Taking the first for the second would lose the resources at the next
// save.
TEST(QuestionnaireFile, FailsAtATableOfResourcesThatItCannotReadAndReadsNoneFromAFileWithoutOne)
{
    TestQuestionnaireFile file;
    SurveyBuilder survey;
    survey.Single(u"Q", {u"A"});
    AddResource(survey.Get(), 9, u"https://example.org/a.png");
    survey.Screens();
    Save(survey.Get(), file);

    // Renaming a column makes the query for it fail while the table itself still exists.
    file.Query(u"ALTER TABLE Resource RENAME COLUMN ResourcePath TO Lost");
    CQuestionnaire read;
    // Reads directly, as the shared helper expects a read to succeed.
    EXPECT_FALSE(
        read.Read(file.Path(), true, true, true, false, true, DataBaseType::QuestionnaireFile, kEnglish, true));
    EXPECT_TRUE(read.GetLastError().Contains(u"ReadResources")) << ToUtf8(read.GetLastError());
    // The questions could be read, but they must not stay behind in a questionnaire whose reading
    // failed.
    EXPECT_EQ(read.GetNbreQuestion(), 0);

    // A file whose screens were never saved has no table of resources. The reason of the failed read goes.
    file.Query(u"DROP TABLE Resource");
    // Uses the same object as the failed read, which shows that it can be used again and that the
    // old error text is cleared.
    EXPECT_TRUE(read.Read(file.Path(), true, true, true, false, true, DataBaseType::QuestionnaireFile, kEnglish, true));
    EXPECT_EQ(read.GetLastError(), u"");
    EXPECT_EQ(read.GetResourceCount(), 0);
}

// Makes an SQL literal: single quotes are doubled, so "it's" becomes 'it''s'. The XML written here
// could hold such quotes and would end the literal early.
CString SqlText(const CString& text)
{
    CString quoted = text;
    quoted.Replace(u"'", u"''");
    return u"'" + quoted + u"'";
}

// Damages each of the two columns in three ways, and each read must fail with a reason that names
// the column. Reading damaged settings as none would wipe them at the next save.
TEST(QuestionnaireFile, RefusesAThemeOrPageTemplateColumnThatCannotBeReadAndTakesAnEmptyOneForNone)
{
    TestQuestionnaireFile file;
    SurveyBuilder survey;
    CEcran& screen = survey.Screen({&survey.Single(u"Q", {u"A"})});
    screen.SetThemeProperty(CInternetTheme::PropId::BaseFS, u"12", false);
    screen.SetQmpProperty(u"logo", u"a&b", false);
    CInternetOptions& options = survey.Get().GetInternetOptions();
    options.SetMainCss(u"p {}");
    options.SetMainQmp(u"main");
    options.SetQmpProperty(u"width", u"80%");
    Save(survey.Get(), file);

    // Each entry has the start of an update, the text that the writer gives for that column, and
    // the start of the expected error.
    const struct {
        CString update;
        CString text;
        const char16_t* reason;
    } columns[] = {
        {u"UPDATE InternetSettings SET QmxPropertiesAsXML=", options.BuildThemeAndQmxProperties(),
         u"The column QmxPropertiesAsXML of the web settings cannot be read: "},
        {u"UPDATE Ecran SET HelpText=", screen.GetThemeAndQmpAsString(),
         u"The column HelpText of the screen 1 cannot be read: "},
    };
    // Already holds a question of its own, which a failed read must leave in place.
    SurveyBuilder bystander;
    bystander.Open(u"Kept");
    CQuestionnaire& read = bystander.Get();
    for (const auto& [update, text, reason] : columns) {
        // With an empty text, the first two kinds of damage would hardly damage anything.
        ASSERT_FALSE(text.IsEmpty());
        // The text cut in half is no longer well-formed, the second has text before its root, and
        // the third is proper XML with a root that does not belong there.
        for (const CString& damaged : {text.Left(text.GetLength() / 2), u"x" + text, CString(u"<Other/>")}) {
            SCOPED_TRACE(ToUtf8(damaged));
            file.Query(update + SqlText(damaged));
            EXPECT_FALSE(
                read.Read(file.Path(), true, true, true, false, true, DataBaseType::QuestionnaireFile, kEnglish, true));
            EXPECT_TRUE(read.GetLastError().Contains(reason)) << ToUtf8(read.GetLastError());
            EXPECT_EQ(std::tuple(read.GetNbreQuestion(), read.GetQuestion(0).GetShortcut()),
                      std::tuple(1, CString(u"Kept")));
        }
        // Empties the column before the next one is tried; otherwise its damage would still stop
        // the read, and the reason found would be of the wrong column. Both are then empty for the
        // read at the end.
        file.Query(update + u"''");
    }
    const auto whole = ReadWhole(file.Path());
    EXPECT_EQ(whole->GetInternetOptions().BuildThemeAndQmxProperties(), u"");
    EXPECT_EQ(whole->GetEcran(0).GetThemeAndQmpAsString(), u"");
}

// Two columns of the routing table hold XML: that of a web service and that of a block of
// conditions. If either is not well-formed, the read must fail and name the routing.
TEST(QuestionnaireFile, RefusesAWebServiceOrAConditionBlockColumnThatIsNoXml)
{
    TestQuestionnaireFile file;
    SurveyBuilder survey;
    const CQuestion& question = survey.Single(u"Q", {u"A", u"B"});
    CFiltre& service = survey.Routing(RoutingType::WebService, question);
    // The ampersand here and the angle brackets in the header need escaping in XML, so the
    // undamaged column is a test for that as well.
    service.SetWsURL(u"https://example.org/a?b&c");
    service.SetWsHeaders({u"X-Key"}, {u"<secret>"});
    const CFiltre& skip = survey.Routing(RoutingType::DoNotAsk, question,
                                         Block(BlockLogicType::Or, Has(question, {1}), Has(question, {2})));
    Save(survey.Get(), file);
    const struct {
        CString update;
        CString reason;
    } columns[] = {
        {Formatted(u"UPDATE Filtre SET SpecifierValeur=%%s WHERE CodeFiltre=%ld", service.GetCodeFiltre()),
         Formatted(u"The column SpecifierValeur of the routing %ld cannot be read: it is not well-formed XML",
                   service.GetCodeFiltre())},
        {Formatted(u"UPDATE Filtre SET Condition=%%s WHERE CodeFiltre=%ld", skip.GetCodeFiltre()),
         Formatted(u"The column Condition of the routing %ld cannot be read: it is not well-formed XML",
                   skip.GetCodeFiltre())},
    };
    // Kept to prove at the end that saving again restores the columns exactly.
    const CString whole = file.Query(u"SELECT SpecifierValeur, Condition FROM Filtre ORDER BY CodeFiltre");
    for (const auto& [update, reason] : columns) {
        // These already have their SQL quotes. The first is a tag that is not closed, the second
        // has text before the root.
        for (const char16_t* damaged : {u"'<WebService URL'", u"'x<ConditionBlock/>'"}) {
            SCOPED_TRACE(ToUtf8(damaged));
            file.Query(Formatted(update, damaged));
            SurveyBuilder bystander;
            bystander.Open(u"Kept");
            CQuestionnaire& read = bystander.Get();
            EXPECT_FALSE(
                read.Read(file.Path(), true, true, true, false, true, DataBaseType::QuestionnaireFile, kEnglish, true));
            EXPECT_TRUE(read.GetLastError().Contains(reason)) << ToUtf8(read.GetLastError());
            // The bystander's own question is still there, and no routing of the failed read was
            // left in it.
            EXPECT_EQ(std::tuple(read.GetNbreQuestion(), read.GetNbreFiltre()), std::tuple(1, 0));
        }
        // Writes the undamaged texts from memory again, so that the next column is tested with the
        // other one intact.
        Save(survey.Get(), file);
    }
    EXPECT_EQ(file.Query(u"SELECT SpecifierValeur, Condition FROM Filtre ORDER BY CodeFiltre"), whole);
    // An empty service still reads as none.
    file.Query(Formatted(columns[0].update, u"''"));
    const auto read = ReadWhole(file.Path());
    EXPECT_EQ(read->GetNbreFiltre(), 2);
}

// Here the column is valid XML, but a name or a value in it is wrong. Each such change must stop
// the read, since a block that loses a condition would send interviews another way.
TEST(QuestionnaireFile, RefusesAConditionBlockColumnThatIsXmlButNoBlockThatItsWriterGives)
{
    TestQuestionnaireFile file;
    SurveyBuilder survey;
    const CQuestion& question = survey.Single(u"Q", {u"A", u"B"});
    const CQuestion& skipped = survey.Single(u"S", {u"A", u"B"});
    const CFiltre& skip = survey.Routing(RoutingType::DoNotAsk, question,
                                         Block(BlockLogicType::Or, Has(question, {1}), Has(skipped, {2})), &skipped);
    Save(survey.Get(), file);
    const CString select = Formatted(u"SELECT Condition FROM Filtre WHERE CodeFiltre=%ld", skip.GetCodeFiltre());
    const CString whole = file.Query(select);
    // The replacements below depend on this element being there. The space at the end of the name
    // keeps the replacement away from "ConditionBlock", which starts alike.
    ASSERT_TRUE(whole.Contains(u"<Condition ")) << ToUtf8(whole);
    // Each still XML, and each read before as a routing without its condition.
    const struct {
        CString from;
        CString to;
        CString reason;
    } changes[] = {
        {u"<Condition ", u"<Conditiom ", u"the element \"Conditiom\" stands where a condition must"},
        {u"QuestionID=", u"QuestionId=", u"a condition has no QuestionID"},
        {u"\"OR\"", u"\"or\"", u"the LogicalType \"or\" of a block is neither AND nor OR"},
    };
    for (const auto& [from, to, reason] : changes) {
        // Each round starts from the undamaged text, so just one thing is wrong at a time and the
        // reason must be the one for it.
        CString damaged = whole;
        damaged.Replace(from, to);
        SCOPED_TRACE(ToUtf8(damaged));
        file.Query(
            Formatted(u"UPDATE Filtre SET Condition=%s WHERE CodeFiltre=%ld", SqlText(damaged), skip.GetCodeFiltre()));
        // A new questionnaire for each round, so what is left in it afterwards can come from this
        // read alone.
        SurveyBuilder bystander;
        bystander.Open(u"Kept");
        CQuestionnaire& read = bystander.Get();
        EXPECT_FALSE(
            read.Read(file.Path(), true, true, true, false, true, DataBaseType::QuestionnaireFile, kEnglish, true));
        EXPECT_TRUE(read.GetLastError().Contains(
            Formatted(u"The column Condition of the routing %ld cannot be read: %s", skip.GetCodeFiltre(), reason)))
            << ToUtf8(read.GetLastError());
        EXPECT_EQ(std::tuple(read.GetNbreQuestion(), read.GetNbreFiltre(), read.GetQuestion(0).GetShortcut()),
                  std::tuple(1, 0, CString(u"Kept")));
    }
    Save(survey.Get(), file);
    const auto read = ReadWhole(file.Path());
    // After the save from memory the block reads with both of its conditions.
    EXPECT_EQ(CountOf(read->GetFiltre(0).GetConditionObject()->GetLeaves()), 2);
}

// The same rule as for resources, for the table of answers that were typed in: unreadable is an
// error, absent means none.
TEST(QuestionnaireFile, FailsAtATableOfTypedAnswersThatItCannotReadAndReadsNoneFromAFileWithoutOne)
{
    TestQuestionnaireFile file;
    SurveyBuilder survey;
    survey.Single(u"Q", {u"A"});
    Save(survey.Get(), file);
    // Saving a questionnaire does not make this table, so the test has it made before it can
    // damage it.
    ASSERT_TRUE(file.Store().VerifySemiOpenTable(survey.Get().GetVersion()));

    file.Query(u"ALTER TABLE [VEL SemiOuverte] RENAME COLUMN LibelleSO TO Lost");
    CQuestionnaire read;
    EXPECT_FALSE(
        read.Read(file.Path(), true, true, true, false, true, DataBaseType::QuestionnaireFile, kEnglish, true));
    EXPECT_TRUE(read.GetLastError().Contains(u"LireModalitesSemiOuvertes")) << ToUtf8(read.GetLastError());
    // The table of answers is needed for a whole read, so its failure leaves no questions behind.
    EXPECT_EQ(read.GetNbreQuestion(), 0);

    // The table comes with the response tables, which a file may not have yet.
    file.Query(u"DROP TABLE [VEL SemiOuverte]");
    EXPECT_EQ(ReadWhole(file.Path())->GetNbreQuestion(), 1);
}

// A save brings the small tables in line with the lists in memory: entries that are gone lose
// their rows, and changed ones are updated.
TEST(QuestionnaireFile, BringsItsListsInLineWithTheQuestionnaire)
{
    TestQuestionnaireFile file;
    SurveyBuilder survey;
    CQuestionnaire& questionnaire = survey.Get();
    survey.Language(kFrench);
    AddDictionaries(questionnaire, survey.Single(u"Q", {u"A"}));
    questionnaire.SetCustomErrorMessage(kFrench, 5, u"Old");
    questionnaire.SetCustomErrorMessage(kFrench, 7, u"Dropped");
    questionnaire.AddRevision(std::make_unique<CRevision>(20, u"Ann", COleDateTime(), u"1.0"));
    Save(questionnaire, file);

    questionnaire.RemoveLanguage(1);
    questionnaire.GetAdrLanguage(0)->SetIETFName("en-GB-oxendict");
    questionnaire.DeleteVersions();
    // The key of a message is the language times 100 plus the number: French 1036 and message 5
    // give 103605. The new list replaces the old one, so message 7 is gone.
    questionnaire.SetErrorMessages({{kFrench * 100 + 5, u"A"}, {kEnglish * 100 + 5, u"B"}});
    Save(questionnaire, file);
    // The name has 14 characters, of which the column keeps 10.
    EXPECT_EQ(file.Query(u"SELECT LanguageId, IETFName FROM Language"), u"2057,en-GB-oxen");
    EXPECT_EQ(file.Query(u"SELECT COUNT(*) FROM Versions"), u"0");
    // The class was made with id 8, but the file numbers its classes from 1.
    EXPECT_EQ(file.Query(u"SELECT * FROM QuestionClasses"), u"1,Profile");
    // The French message stays although French was removed, since messages follow their own list
    // and not that of the languages.
    EXPECT_EQ(file.Query(u"SELECT * FROM ErrorMessages ORDER BY 2"), u"5,1036,A;5,2057,B");

    // This change must not reach the file: saving the last revision writes that one alone.
    questionnaire.GetAdrRevision(0)->SetAuthor(u"Unsaved");
    questionnaire.AddRevision(std::make_unique<CRevision>(30, u"Bob", COleDateTime(), u"1.1"));
    // The second call finds the revision stored already and must not add a row for it again.
    EXPECT_TRUE(file.Store().SaveLastRevision(questionnaire) && file.Store().SaveLastRevision(questionnaire));
    // The ids 20 and 30 are replaced by the numbers of the file, 1 and 2. "Ann" shows that the
    // first revision was not written again.
    EXPECT_EQ(file.Query(u"SELECT RevisionId, Author FROM Revisions"), u"1,Ann;2,Bob");
}

TEST(QuestionnaireFile, GivesStoredAnswersByShortcut)
{
    TestQuestionnaireFile file;
    SurveyBuilder survey;
    survey.Open(u"Name");
    survey.BeginLoop(u"Brands", LoopType::Table, {u"A"});
    survey.Open(u"InLoop");
    survey.End();
    Save(survey.Get(), file);
    // Makes the tables for answers, which saving the questionnaire does not, and which the
    // interview needs below.
    ASSERT_TRUE(file.Store().VerifyResponseStructure(survey.Get())) << file.Store().GetLastError();
    InterviewWalker walker(survey.Prepare());
    walker.Answer(u"Ann");
    // Set by the write to the key of the stored interview, which the reads then ask for.
    int32_t key = 0;
    ASSERT_TRUE(file.Store().WriteMasque(survey.Get(), walker.Interview(), key, 0, 0, false, false, nullptr));

    // The entry that is there beforehand shows that answers are added at the end and that the list
    // is not cleared.
    CStringArray answers = {u"untouched"};
    // The call succeeds when at least one shortcut gives an answer. The unknown one and the one
    // inside a loop add nothing, not even an empty entry, so places in the two lists need not
    // match.
    EXPECT_TRUE(file.Store().ReadInterviewResponses(survey.Get(), key, {u"Unknown", u"Name", u"InLoop"}, answers));
    EXPECT_EQ(answers, (CStringArray{u"untouched", u"Ann"}));
    EXPECT_EQ(file.Store().GetLastError(), u"No Question found for InLoop");
    // With no shortcut found the call fails.
    EXPECT_FALSE(file.Store().ReadInterviewResponses(survey.Get(), key, {u"Unknown"}, answers));
}

using DesignersTexts = OnEachEngine;
INSTANTIATE_TEST_SUITE_P(On, DesignersTexts, EachEngine(), EngineName);

// Sends texts that are too long through the whole way of saving and reading, on each engine. A
// server may refuse a long text where a file database takes it, so they have to be cut before they
// are written.
TEST_P(DesignersTexts, AreCutToTheirColumnsOnEveryEngineBeforeAPairThatWouldNotFit)
{
    // The tables of a questionnaire file, on a server too.
    CDBStructureAdo store(m_connection, CDBStructureAdo::kNoSurvey, true);
    store.OpenCatalog();
    // The columns that the last step adds belong to the first table of the list, so it has to come
    // after that one.
    for (const auto create :
         {CTblProprieteOdbc::CreateTable, CTblQuestionOdbc::CreateTable, CTblModaliteOdbc::CreateTable,
          CTblFiltreOdbc::CreateTable, CTblErrorMessageOdbc::CreateTable, CTblLanguageOdbc::CreateTable,
          CTblQuestionCaptionOdbc::CreateTable, CTblResponseCaptionOdbc::CreateTable, CTblVersionOdbc::CreateTable,
          CTblInternetSettingOdbc::CreateTable, CTblQuestionClassOdbc::CreateTable, CTblRevisionOdbc::CreateTable,
          CTblTagOdbc::CreateTable, CTblProprieteOdbc::AddPropriete1})
        ASSERT_TRUE(create(&store)) << store.GetLastError();
    const TemporaryFolder folder;
    SurveyBuilder survey;
    CQuestionnaire& saved = survey.Get();
    // The emoji takes the units 50 and 51 and would be split by a cut at 50, so the name must come
    // back with 49 letters.
    const CString pairAt50 = CString(u'q', 49) + u"😀tail";
    CQuestion& question = survey.Single(pairAt50, {u"A"});
    CElement& element = *survey.Screen({&question}).GetAdrElement(0);
    // Nine letters and a pair make 11 units. The nine letters alone must be stored, without half
    // of the pair.
    element.SetCodeSaisie(CString(u'e', 9) + u"😀");
    CPolice font = element.GetPolice();
    font.SetNom(CString(u'f', 300));
    element.SetPolice(font);
    saved.GetAdrScreenGroup(0)->SetName(CString(u'g', 60));
    saved.GetInternetOptions().SetName(CString(u'w', 60));
    // The file is really written, and the MIME type is set to 60 characters, of which 50 are kept.
    saved.GetAdrResource(AddResource(saved, 3, folder.Write(u"cup.png", "png")))->SetMimeType(CString(u'm', 60));
    auto version = std::make_unique<CVersion>();
    version->SetId(4);
    // 254 letters and a pair make 256 units. The pair would straddle the end at 255, so the
    // letters alone are kept.
    version->SetShortCaption(CString(u'v', 254) + u"😀");
    saved.AddVersion(std::move(version));
    saved.AddRevision(std::make_unique<CRevision>(1, CString(u'a', 300), COleDateTime(45000.0), u"6"));
    // Reads the version from the store first, as the save writes the columns of that version.
    ASSERT_TRUE(store.LirePropriete(saved));
    ASSERT_TRUE(saved.SaveToZevFormat(&store)) << testing::PrintToString(saved.GetLastError());

    CQuestionnaire read;
    ASSERT_TRUE(read.Read(true, true, true, false, true, &store, kEnglish, true))
        << testing::PrintToString(read.GetLastError());
    EXPECT_EQ(read.GetQuestion(0).GetShortcut(), CString(u'q', 49));
    ASSERT_EQ(read.GetScreenGroupCount(), 1);
    EXPECT_EQ(read.GetScreenGroup(0).GetName(), CString(u'g', 50));
    EXPECT_EQ(read.GetInternetOptions().GetName(), CString(u'w', 50));
    EXPECT_EQ(read.GetAdrResource(0)->GetMimeType(), CString(u'm', 50));
    EXPECT_EQ(read.GetAdrVersion(0)->GetShortCaption(), CString(u'v', 254));
    EXPECT_EQ(read.GetAdrRevision(0)->GetAuthor(), CString(u'a', 255));
    // The screen's other element keeps the default font and is left out, so the query gives one
    // row: nine letters for the code and 255 of the 300 for the font.
    EXPECT_EQ(Query(u"SELECT CodeSaisie, PoliceNom FROM Element WHERE PoliceNom <> 'Times New Roman'"),
              CString(u'e', 9) + u',' + CString(u'f', 255));
}

using SemiOpenAnswers = OnEachEngine;
INSTANTIATE_TEST_SUITE_P(On, SemiOpenAnswers, EachEngine(), EngineName);

TEST_P(SemiOpenAnswers, TakeTheIdOfTheirRowAndKeepTheirCoding)
{
    CDBStructureSingle store(m_connection, 42);
    store.OpenCatalog();
    ASSERT_TRUE(store.VerifySemiOpenTable(506));
    SurveyBuilder survey;
    CQuestion& question = survey.Single(u"Q", {u"A"});
    // An answer that is in memory but not in the table. Reading replaces the list of the question,
    // so it must be gone afterwards.
    question.AddSemiOpen(std::make_unique<CSemiOpen>());
    EXPECT_TRUE(store.LireModalitesSemiOuvertes(survey.Get()));
    EXPECT_EQ(question.GetSemiOpenCount(), 0);

    CSemiOpen answer;
    // A negative code for an answer that has no row yet. The save puts the id of the row in its
    // place and keeps the -7 as the code in the database.
    answer.SetCode(-7);
    answer.SetCodeQuestion(question.GetCodeQuestion());
    answer.SetLongCaption(kEnglish, u"茶");
    answer.SetCodeInto(1);
    CSemiOpen ofNoQuestion;
    // The first answer belongs to no question. It is passed over without making the save fail and
    // uses up no id, so the other gets 11, the first after the ten reserved ones.
    ASSERT_TRUE(store.SaveSemiOpenResponses({&ofNoQuestion, &answer}, survey.Get())) << store.GetLastError();
    EXPECT_EQ(answer.GetCode(), 11);
    EXPECT_EQ(answer.GetCodeInDB(), -7);

    EXPECT_TRUE(store.LireModalitesSemiOuvertes(survey.Get()));
    // This works on the answer that was read from the table, so the next save has to update its
    // row and not add another.
    question.GetAdrSemiOpen(0)->SetState(SemiOpenState::Kept);
    EXPECT_TRUE(store.SaveSemiOpenResponses({question.GetAdrSemiOpen(0)}, survey.Get()));
    // The ten reserved rows are left out by the id. One row remains, with the new state as 2 and
    // the coding 1 still in place.
    EXPECT_EQ(
        Query(u"SELECT [SemiOpenID],[Caption],[Confirmed],[CodeInto] FROM [Velto0042SemiOpen] WHERE [SemiOpenID]>10"),
        u"11,茶,2,1");
}

}  // namespace
}  // namespace velto
