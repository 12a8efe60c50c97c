/*
 * Tests the portal store on whole surveys and on their parts: questions, responses, captions,
 * messages, elements, tags, classes and revisions. RichSurvey supplies a questionnaire that fills
 * many of the tables, and AsXml, Outline and the row queries turn the outcome into text that can
 * be compared. Repeated saves show which rows keep their ids and who is recorded as having changed
 * them, and broken tables or failing writes show that a save can be tried again. Hand-written rows
 * stand for what other programs may leave in the database.
 */
#include "model/language.h"
#include "model/question_class.h"
#include "model/revision.h"
#include "model/survey_tag.h"
#include "model/version.h"
#include "platform/markup.h"
#include "screens/dom_element.h"
#include "storage/portal/portal_fixture.h"
#include "support/failing_writes.h"
#include "web-pages/internet_options.h"
#include "web-pages/internet_theme.h"

namespace velto {
namespace {

using PortalSurvey = PortalTest;
INSTANTIATE_TEST_SUITE_P(On, PortalSurvey, EachEngine(), EngineName);

// AddTag of the questionnaire takes the tag over and returns its index, not its id. The id is
// therefore read from the tag once it has its place.
int32_t AddTag(CQuestionnaire& questionnaire, const CString& caption)
{
    auto tag = std::make_unique<CSurveyTag>();
    tag->SetCaption(caption);
    return questionnaire.GetTag(questionnaire.AddTag(std::move(tag))).GetId();
}

uint32_t AddVersion(CQuestionnaire& questionnaire, const CString& name)
{
    auto version = std::make_unique<CVersion>();
    version->SetShortCaption(name);
    return questionnaire.GetVersion(questionnaire.AddVersion(std::move(version))).GetId();
}

// The questionnaire owns the element; the parent merely refers to it. The index -1 appends it to
// the children, and without a parent it stands at the top.
CDOMElement& AddElement(CQuestionnaire& questionnaire, CDOMElement::Type type, CDOMElement* parent)
{
    CDOMElement& element =
        *questionnaire.GetAdrDOMElement(questionnaire.AppendDOMElement(std::make_unique<CDOMElement>()));
    element.SetType(type);
    if (parent)
        parent->RawAdoptChild(-1, &element);
    return element;
}

// One text for a whole survey, so that two states can be compared at once. It leaves some fields
// out, which the tests that need them compare on their own.
CString AsXml(const CQuestionnaire& questionnaire)
{
    CMarkup xml;
    questionnaire.GetQuestionsAsXML(xml, true, true);
    return xml.GetDoc();
}

// Builds the survey that several tests share. They address its parts by index and count its rows,
// so a question, version or element added in the middle shifts what they expect.
std::unique_ptr<CQuestionnaire> RichSurvey()
{
    SurveyBuilder survey;
    CQuestionnaire& questionnaire = survey.Get();
    survey.Language(SurveyBuilder::kFrench);
    questionnaire.SetMajorVersion(6);
    questionnaire.SetMinorVersion(4);
    questionnaire.SetName(u"Rich");
    questionnaire.SetPortalId(77);
    const int32_t tag = AddTag(questionnaire, u"Key");
    AddVersion(questionnaire, u"North");
    const uint32_t south = AddVersion(questionnaire, u"South");
    questionnaire.SetDescription(u"Nested, looped and linked");
    questionnaire.GetAdrVersion(1)->SetLongCaption(u"Southern towns");
    questionnaire.SetQuestionTypeDefaultControlId(1, 41);
    // Type 1 has a default control and keeps its property. The property of type 2, which has none,
    // is not expected back.
    questionnaire.SetDefaultControlProperty(1, u"columns", u"2");
    questionnaire.SetDefaultControlProperty(2, u"without control", u"x");
    questionnaire.GetInternetOptions().GetAdrTheme()->SetPropValue(u"PrimaryColor", u"#336699");

    // The questions get these indexes: 0 Outer, 1 Inner, 2 Brands, 3 Which, 4 Best, 5 Days, 6
    // Cups, 7 Code.
    survey.BeginChapter(u"Outer");
    survey.BeginChapter(u"Inner").SetBundleType(BundleType::OfLoop);
    CQuestion& brands = survey.Multiple(u"Brands", {u"A", u"B"});
    // Holds what storage and XML could spoil: outer blanks, a CDATA end mark, a line break,
    // markup, an entity and a character outside Latin script.
    brands.SetLongCaption(SurveyBuilder::kEnglish, u" a]]>b\r\n<i>&amp;</i> 中 ");
    brands.SetLongCaption(SurveyBuilder::kFrench, u"Marques");
    brands.SetShortCaption(SurveyBuilder::kFrench, u"M");
    brands.SetHierarchicalSeparator(u'/');
    brands.SetTags({tag});
    brands.SetVersions({south});
    CModalite& second = *brands.GetAdrModalite(1);
    second.SetIndent(2);
    second.SetValue(0);
    second.SetExclusive(true);
    second.SetTags({tag});
    second.SetVersions({south});
    second.SetLongCaption(SurveyBuilder::kFrench, u"Bé");
    survey.SemiOpen(brands, u"Other", u"Which");
    survey.End();
    auto revision = std::make_unique<CRevision>(1, u"Ann", COleDateTime(2020, 1, 2, 0, 0, 0), u"");
    revision->SetDescription(u"First draft");
    // The revision refers to question and response by code, so both must exist before it is
    // filled.
    revision->ModifyQuestion(brands.GetCodeQuestion());
    revision->ModifyModality(second.GetCode());
    questionnaire.AddRevision(std::move(revision));
    CQuestion& best = survey.Single(u"Best", {});
    best.SetTypeLiaison(LinkType::Answered);
    best.SetCodeQuestionSource(brands.GetCodeQuestion());
    // Best shows the answered brands, and the link to the second brand is hidden. The map of these
    // links is compared separately after the read.
    best.AddLinkedModalite(second.GetCode(), LinkedVisibility::Hidden);
    survey.End();
    survey.BeginLoop(u"Days", LoopType::Table, {u"Mon", u"Tue"});
    survey.Numeric(u"Cups", 0, 9).SetNbreDecimal(2);
    survey.End();
    CQuestion& code = survey.Open(u"Code");
    code.SetPattern(u"[A-Z]+");
    code.SetNbreDecimal(5);
    code.SetTypeImportation(ImportType::WebParameter);
    code.SetChaineImportation(u"code");
    code.SetInvisibleWhenImported(true);

    // The page comes first, so it is element 0 and its caption element 1, in the read survey as
    // well.
    CDOMElement& page = AddElement(questionnaire, CDOMElement::Type::Page, nullptr);
    page.SetQuestionId(code.GetCodeQuestion());
    page.SetThemeProperty(u"BaseFS", u"12px");
    CDOMElement& caption = AddElement(questionnaire, CDOMElement::Type::Caption, &page);
    caption.SetQuestionId(code.GetCodeQuestion());
    caption.SetLanguageCaption(SurveyBuilder::kFrench, u"Titre");
    caption.SetExtensionProperty(u"size", u"2");
    caption.SetClasses(u"big");

    questionnaire.SetAdditionalOption(AdditionalOptionTypes::FinalPage, u"<p>Bye</p>");
    questionnaire.GetInternetOptions().SetQmpProperty(u"logo", u"none");
    questionnaire.SetCustomErrorMessage(SurveyBuilder::kFrench, 3, u"Oups");
    return survey.Release();
}

// Ids are unique within one survey only. Another survey with the same ids is stored first, and
// must be neither mixed into the read nor changed by the saves.
TEST_P(PortalSurvey, ComesBackAsSavedBesideAnotherWithTheSameIds)
{
    SurveyBuilder other;
    other.Single(u"Stranger", {u"X"}).SetTags({AddTag(other.Get(), u"Theirs")});
    Save(other.Get());
    const CString otherRows = RowsOfSurvey(other.Get().GetId());
    const CString otherBefore = AsXml(*Load(other.Get().GetId()));

    const auto saved = RichSurvey();
    // The save by connection text gets no user, so the user has to be set on the questionnaire.
    // The second save, through the fixture, is made as user 2.
    saved->SetContextUserId(1);
    ASSERT_TRUE(saved->SaveToZevFormat(m_database.ConnectionText(), DataBaseType::Portal));
    const CString counts = RowCounts();
    const CString captions = Query(u"SELECT Id, CreatedAt FROM Captions ORDER BY Id");
    Save(*saved, 2);
    EXPECT_EQ(RowCounts(), counts);
    // Equal ids and creation dates show that the second save updated the captions in place. Equal
    // row counts alone would not tell that from deleting and inserting them.
    EXPECT_EQ(Query(u"SELECT Id, CreatedAt FROM Captions ORDER BY Id"), captions);

    CQuestionnaire read;
    // The survey is looked up by its portal id alone; its own id is a result of the read.
    read.SetPortalId(77);
    ASSERT_TRUE(read.Read(m_database.ConnectionText(), true, true, true, false, true, DataBaseType::Portal, 0, true));
    EXPECT_EQ(read.GetId(), saved->GetId());
    // The major version counts in hundreds: 6 and 4 give 604.
    EXPECT_EQ(read.GetVersion(), 604);
    EXPECT_EQ(read.GetUpdatedBy(), 2);
    EXPECT_EQ(Outline(read), Outline(*saved));
    // The smaller count keeps the loop in range if a question is missing, a case that the outline
    // above reports already.
    for (int i = 0; i < std::min(read.GetNbreQuestion(), saved->GetNbreQuestion()); ++i) {
        const auto xmlOf = [i](const CQuestionnaire& questionnaire) {
            CMarkup xml;
            xml.AddElem(u"Question");
            questionnaire.GetQuestion(i).ToXML(xml, -1);
            return xml.GetDoc();
        };
        EXPECT_EQ(xmlOf(read), xmlOf(*saved));
        // What the XML does not hold.
        const CQuestion& question = read.GetQuestion(i);
        EXPECT_EQ(question.GetPattern(), saved->GetQuestion(i).GetPattern());
        EXPECT_EQ(question.IsInvisibleWhenImported(), saved->GetQuestion(i).IsInvisibleWhenImported());
        EXPECT_EQ(question.GetHierarchicalSeparator(), saved->GetQuestion(i).GetHierarchicalSeparator());
    }
    EXPECT_EQ(read.GetQuestion(7).GetPattern(), u"[A-Z]+");
    EXPECT_EQ(read.GetQuestion(2).GetHierarchicalSeparator(), u'/');
    EXPECT_EQ(read.GetQuestion(4).AccessLinkedModalitiesVisibility(),
              saved->GetQuestion(4).AccessLinkedModalitiesVisibility());
    ASSERT_EQ(read.GetDOMElementCount(), 2);
    EXPECT_TRUE(read.GetDOMElement(0).IsPropertiesEqual(saved->GetDOMElement(0)));
    EXPECT_TRUE(read.GetDOMElement(1).IsPropertiesEqual(saved->GetDOMElement(1)));
    // Compared with an element of the read questionnaire, as the parent must be its own object and
    // not that of the saved one.
    EXPECT_EQ(read.GetDOMElement(1).GetParent(), read.GetAdrDOMElement(0));
    EXPECT_EQ(read.GetAdditionalOptions(), saved->GetAdditionalOptions());
    EXPECT_EQ(read.GetInternetOptions().GetQMPValues(), saved->GetInternetOptions().GetQMPValues());
    EXPECT_EQ(read.GetCustomErrorMessage(kFrench, 3), u"Oups");
    EXPECT_EQ(read.GetTagCount(), 1);
    EXPECT_EQ(AsXml(*Load(other.Get().GetId())), otherBefore);
    EXPECT_EQ(RowsOfSurvey(other.Get().GetId()), otherRows);
}

// Makes the writes of a save fail one after another. No failure may leave half a save behind, nor
// make the questionnaire believe that something is already stored.
TEST_P(PortalSurvey, ASaveThatFailsAtAnyWriteLeavesEverySurveyAsItWas)
{
    SurveyBuilder other;
    other.Single(u"Stranger", {u"X"}).SetTags({AddTag(other.Get(), u"Theirs")});
    Save(other.Get());
    const auto saved = RichSurvey();
    Save(*saved);
    const int32_t id = saved->GetId();

    // The next save changes, adds and removes rows of most tables.
    CQuestion& brands = *saved->GetAdrQuestion(2);
    brands.SetLongCaption(kFrench, u"Les marques");
    brands.GetAdrModalite(0)->SetLongCaption(kFrench, u"Ah");
    saved->GetAdrVersion(0)->SetShortCaption(u"Nord");
    saved->SetCustomErrorMessage(kFrench, 3, u"Zut");
    // An empty text removes the row of the option, which adds a deletion to the writes that can
    // fail.
    saved->SetAdditionalOption(AdditionalOptionTypes::FinalPage, u"");
    AddTag(*saved, u"Later");

    FailingWrites failing(m_connection);
    // The first function makes the attempt, the second supplies the error that it reported. The
    // result counts the failures, and more than 20 shows that the save was broken at many places.
    const int failures =
        failing.FailEachWrite([&] { return saved->SaveToZevFormat(&m_store); }, [&] { return saved->GetLastError(); });
    EXPECT_GT(failures, 20);
    EXPECT_EQ(saved->GetId(), id);
    EXPECT_THAT(ToUtf8(RowCounts()), testing::HasSubstr("Surveys:2 "));
    const auto read = Load(id);
    // The new text is there, so the attempts ended with one that succeeded.
    EXPECT_EQ(read->GetQuestion(2).GetModalite(0).GetLongCaption(kFrench), u"Ah");
    // What a save that never failed would have stored.
    const CString stored = AsXml(*read);
    // Nothing has changed since, so a further save must give the same survey. A difference would
    // be a change that the failed attempts had lost.
    Save(*saved);
    EXPECT_EQ(AsXml(*Load(id)), stored);
}

// An id handed out inside a transaction is worth nothing after the rollback. If the questionnaire
// kept it, its next save could overwrite the survey that got the same id meanwhile.
TEST_P(PortalSurvey, ARolledBackSaveGivesBackItsIdAndNoSaveWritesOverAnotherSurvey)
{
    // Returned by pointer, so that the builder and its questionnaire stay at one address while the
    // store may still refer to them.
    const auto named = [](const CString& name) {
        auto survey = std::make_unique<SurveyBuilder>();
        survey->Single(name, {u"A"});
        survey->Get().SetName(name);
        survey->Get().SetContextUserId(1);
        return survey;
    };
    const auto first = named(u"First");
    for (const bool outerToo : {false, true}) {
        SCOPED_TRACE(outerToo ? "rolled back around a savepoint" : "rolled back");
        // BeginTrans returns the depth: 1 for the transaction, 2 for the savepoint inside it.
        ASSERT_EQ(m_store.BeginTrans(), 1);
        if (outerToo)
            ASSERT_EQ(m_store.BeginTrans(), 2);
        ASSERT_TRUE(first->Get().SaveToZevFormat(&m_store));
        EXPECT_NE(first->Get().GetId(), -1);
        if (outerToo)
            ASSERT_TRUE(m_store.CommitTrans());
        // With a savepoint the inner commit came first, yet the outer rollback undoes it too.
        // Either way the id must return to -1, the value of a survey that was not saved.
        ASSERT_TRUE(m_store.RollbackTrans());
        EXPECT_EQ(first->Get().GetId(), -1);
    }

    // SQLite gives the next survey the id that the first had.
    const auto second = named(u"Second");
    Save(second->Get());
    const CString secondRows = RowsOfSurvey(second->Get().GetId());
    // Having lost its id, the first survey is inserted as a new one and leaves the rows of the
    // second alone.
    Save(first->Get());
    EXPECT_NE(first->Get().GetId(), second->Get().GetId());
    EXPECT_EQ(RowsOfSurvey(second->Get().GetId()), secondRows);
    EXPECT_EQ(Load(first->Get().GetId())->GetName(), u"First");
    EXPECT_EQ(Load(second->Get().GetId())->GetName(), u"Second");

    // Kept work keeps its id, and a save that fails by itself gives it back.
    const int32_t kept = first->Get().GetId();
    Save(first->Get());
    EXPECT_EQ(first->Get().GetId(), kept);
    const auto third = named(u"Third");
    FailingWrites failing(m_connection);
    EXPECT_GT(failing.FailEachWrite(
                  [&] {
                      // Runs at the start of every attempt, and so checks that the failure before
                      // it gave the id back.
                      EXPECT_EQ(third->Get().GetId(), -1);
                      return third->Get().SaveToZevFormat(&m_store);
                  },
                  [&] { return third->Get().GetLastError(); }),
              5);
    EXPECT_EQ(Load(third->Get().GetId())->GetName(), u"Third");
}

TEST_P(PortalSurvey, KeepsTheSurveyRowAndItsSettings)
{
    const auto saved = RichSurvey();
    saved->SetContextUserId(1);
    ASSERT_TRUE(saved->SaveToZevFormat(m_database.ConnectionText(), DataBaseType::Portal));
    Save(*saved, 2);
    const CString scenarios = Formatted(
        u"SELECT Name, Description, CreatedBy, UpdatedBy, IsDeleted, DeletedBy FROM Scenarios WHERE SurveyId = %ld "
        u"ORDER BY Id",
        saved->GetId());
    // The second save, by user 2, left the version rows as they were: both still name user 1 as
    // the last to update them.
    EXPECT_EQ(Query(scenarios), u"North,,1,1,0,NULL;South,Southern towns,1,1,0,NULL");
    // A local name longer than its column is cut: 90 characters are stored as 85, and the save
    // succeeds.
    saved->GetAdrLanguage(0)->SetName(std::u16string(90, u'e'));
    ASSERT_TRUE(m_store.SaveLanguages(*saved));
    EXPECT_EQ(Query(u"SELECT Id, LENGTH(LocalName) FROM Languages WHERE Id = 2057"), u"2057,85");
    EXPECT_EQ(Query(u"SELECT COUNT(*) FROM Languages"), u"2");

    const auto read = Load(saved->GetId());
    EXPECT_EQ(read->GetName(), u"Rich");
    EXPECT_EQ(read->GetDescription(), saved->GetDescription());
    EXPECT_EQ(read->GetPortalId(), 77);
    EXPECT_EQ(read->GetType(), SurveyType::Survey);
    EXPECT_EQ(read->GetDefaultLanguageId(), kEnglish);
    // A set, as the order in which the languages come back does not matter here.
    std::set<uint32_t> languages;
    for (int i = 0; i < read->GetLanguageCount(); ++i)
        languages.insert(read->GetLanguage(i).GetId());
    EXPECT_EQ(languages, (std::set<uint32_t>{kEnglish, kFrench}));
    EXPECT_EQ(read->AccessMapQuestionTypeToDefaultControlId(), (std::map<int32_t, int32_t>{{1, 41}}));
    // One entry and not two: the property for type 2 is gone because that type has no default
    // control.
    ASSERT_EQ(read->AccessMapQuestionTypeDefaultControlProperties().size(), 1U);
    EXPECT_EQ(read->AccessMapQuestionTypeDefaultControlProperties().at(1),
              saved->AccessMapQuestionTypeDefaultControlProperties().at(1));
    EXPECT_TRUE(*read->GetInternetOptions().GetAdrTheme() == *saved->GetInternetOptions().GetAdrTheme());
    ASSERT_EQ(read->GetVersionCount(), 2);
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(read->GetVersion(i).GetId(), saved->GetVersion(i).GetId());
        EXPECT_EQ(read->GetVersion(i).GetShortCaption(), saved->GetVersion(i).GetShortCaption());
        EXPECT_EQ(read->GetVersion(i).GetLongCaption(), saved->GetVersion(i).GetLongCaption());
    }
    ASSERT_EQ(read->GetTagCount(), 1);
    EXPECT_EQ(read->GetTag(0).GetCaption(), u"Key");
    ASSERT_EQ(read->GetRevisionCount(), 1);
    const CRevision& revision = read->GetRevision(0);
    EXPECT_EQ(revision.GetDescription(), u"First draft");
    EXPECT_EQ(revision.GetAuthor(), u"Ann");
    EXPECT_EQ(revision.GetQuestionsAsString(), saved->GetRevision(0).GetQuestionsAsString());
    EXPECT_EQ(revision.GetModalitiesAsString(), saved->GetRevision(0).GetModalitiesAsString());
}

// Reading replaces the settings that the questionnaire had before. The result is compared with a
// read of the same survey into a new questionnaire.
TEST_P(PortalSurvey, ReadsIntoAQuestionnaireThatHeldAnotherSurveyOnlyTheSettingsThatItKeeps)
{
    // One survey with settings of its own, one with the defaults.
    SurveyBuilder styled;
    styled.Open(u"Styled");
    CInternetOptions& own = styled.Get().GetInternetOptions();
    own.GetAdrTheme()->SetPropValue(CInternetTheme::PropId::FontFamily, u"Serif");
    own.SetQmpProperty(u"colour", u"blue");
    styled.Get().SetAdditionalOption(AdditionalOptionTypes::FinalPage, u"Thanks");
    Save(styled.Get());
    SurveyBuilder plain;
    plain.Open(u"Plain");
    Save(plain.Get());

    // Gives a new document on every call: the styled survey with further changes on top. Its theme
    // and properties then differ from both surveys that are read over it.
    const auto held = [&] {
        auto document = Load(styled.Get().GetId());
        CInternetOptions& options = document->GetInternetOptions();
        options.GetAdrTheme()->SetPropValue(CInternetTheme::PropId::BaseFS, u"20px");
        options.SetQmpProperty(u"width", u"wide");
        options.SetPausePage(u"Come back");
        return document;
    };
    // The styled survey must bring back its stored values, the plain one its defaults. In both
    // cases nothing of the old document may shine through.
    for (const int32_t id : {styled.Get().GetId(), plain.Get().GetId()}) {
        SCOPED_TRACE(id);
        const auto fresh = Load(id);
        const auto over = held();
        // Read takes the id from the questionnaire, so this chooses the survey that overwrites the
        // old content.
        over->SetId(id);
        ASSERT_TRUE(over->Read(true, true, true, false, true, &m_store, 0, true)) << ToUtf8(over->GetLastError());
        const CInternetOptions& read = over->GetInternetOptions();
        EXPECT_TRUE(*read.GetAdrTheme() == *fresh->GetInternetOptions().GetAdrTheme());
        EXPECT_EQ(read.GetQMPValues(), fresh->GetInternetOptions().GetQMPValues());
        EXPECT_EQ(over->GetAdditionalOptions(), fresh->GetAdditionalOptions());
    }
}

TEST_P(PortalSurvey, WritesAnOptionAloneAndNoSurveyOfAnotherKind)
{
    SurveyBuilder other;
    other.Get().SetType(SurveyType::Other);
    EXPECT_FALSE(m_store.SaveSurvey(other.Get(), 1));
    // The refusal of a type is no database error, so false comes back with an empty message.
    EXPECT_EQ(m_store.GetLastError(), u"");

    SurveyBuilder survey;
    CQuestionnaire& questionnaire = survey.Get();
    questionnaire.SetAdditionalOption(AdditionalOptionTypes::PausePage, u"Later");
    // The survey has no row yet, so this call saves it first. That is why it has an id afterwards
    // and why the pause page, set on the questionnaire alone, is stored as well.
    ASSERT_TRUE(m_store.SaveAdditionalOption(questionnaire, AdditionalOptionTypes::FinalPage, u"Bye"));
    ASSERT_NE(questionnaire.GetId(), -1);
    const CString options = u"SELECT OptionType, Text FROM SurveyAdditionalOptions ORDER BY OptionType";
    EXPECT_EQ(Query(options), u"0,Bye;1,Later");

    const CString surveys = Query(u"SELECT * FROM Surveys");
    ASSERT_TRUE(m_store.SaveAdditionalOption(questionnaire, AdditionalOptionTypes::FinalPage, u""));
    EXPECT_EQ(Query(options), u"1,Later");
    // All columns are compared, so removing the option must not even touch the record of the last
    // change.
    EXPECT_EQ(Query(u"SELECT * FROM Surveys"), surveys);
}

// Reads rows that the store itself would not write: missing or equal positions, parents that are 0
// or deleted, a NULL in IsDeleted and the id 0.
TEST_P(PortalSurvey, OrdersRowsByPositionAndSurvivesOddOnes)
{
    SurveyBuilder survey;
    // Gives the survey its row, with id 1, which the statements below use.
    Save(survey.Get());
    // Position orders the questions below one parent, and the id decides between equals, so B
    // stands before Twin. A ParentId of 0 counts as none, like NULL, and a NULL in IsDeleted
    // counts as not deleted. Child has position 0 but stays behind its parent A, which is at 30.
    m_connection->Execute(
        u"INSERT INTO Questions(SurveyId, Id, Shortcut, ParentId, Position, IsDeleted, Type, Visibility) VALUES "
        u"(1,1,'A',NULL,30,0,0,2), (1,2,'B',0,10,0,1,0), (1,3,'C',NULL,20,0,1,0), (1,99,'Gone',NULL,1,1,0,0), "
        u"(1,4,'Orphan',99,0,0,1,0), (1,5,'Twin',NULL,10,NULL,1,0), (1,0,'Zero',NULL,40,0,1,0), "
        u"(1,6,'Child',1,0,0,0,0), (1,7,'Grandchild',6,0,0,1,0)");
    // The same rules for responses. 13 has no position and comes first, then 0, then 10 with its
    // child 12, and last 11, which shares the position of 10.
    m_connection->Execute(
        u"INSERT INTO Responses(SurveyId, Id, QuestionId, ParentId, Position, IsDeleted) VALUES (1,10,2,NULL,1,0), "
        u"(1,11,2,0,1,0), (1,0,2,NULL,0,0), (1,12,2,10,0,0), (1,13,2,0,NULL,0), (1,40,2,NULL,9,1)");
    m_connection->Execute(u"INSERT INTO Captions(SurveyId, EntityType, EntityId, Type) VALUES (1,0,2,0), (1,0,5,0), "
                          u"(1,1,10,0), (1,1,11,0)");
    m_connection->Execute(u"INSERT INTO Translations(CaptionId, LanguageId, Text) VALUES (1,2057,'b'), (2,2057,'t'), "
                          u"(3,2057,'ten'), (4,2057,'eleven')");
    m_connection->Execute(u"INSERT INTO Categories(SurveyId, Id, Name, IsDeleted) VALUES (1,3,'x',0), (1,7,'y',0)");
    // Two categories for one question, of which the questionnaire keeps a single class.
    m_connection->Execute(u"INSERT INTO QuestionCategories(SurveyId, QuestionId, CategoryId) VALUES (1,2,7), (1,2,3)");

    const auto read = Load(1);
    // A deleted question is no one's parent: what stands below it keeps its place and its indent.
    ASSERT_EQ(Outline(*read), u"Orphan/2 B/1 Twin/1 C/1 A/1 Child/2 Grandchild/3 Zero/1 ");
    // The deleted question 99 still counts for the highest code, so its code is not given out
    // again while its row exists.
    EXPECT_EQ(read->GetCodeQuestionMax(), 99);
    EXPECT_EQ(read->GetQuestion(1).GetLongCaption(kEnglish), u"b");
    EXPECT_EQ(read->GetQuestion(2).GetLongCaption(kEnglish), u"t");
    EXPECT_EQ(read->GetQuestion(1).GetQuestionClass(), 1);
    // Child and Grandchild both have Visibility 0. It hides Child, which has Type 0, but not
    // Grandchild, which has Type 1.
    EXPECT_FALSE(read->GetQuestion(5).EstVisible());
    EXPECT_TRUE(read->GetQuestion(6).EstVisible());

    CString responses;
    const CQuestion& withResponses = read->GetQuestion(1);
    for (int i = 0; i < withResponses.GetNbreModalite(); ++i) {
        const CModalite& response = withResponses.GetModalite(i);
        responses.AppendFormat(u"%d/%d/%s ", response.GetCode(), response.GetIndent(),
                               response.GetLongCaption(kEnglish));
    }
    EXPECT_EQ(responses, u"13/1/ 0/1/ 10/1/ten 12/2/ 11/1/eleven ");
    // As with the questions, the deleted response 40 counts for the highest code.
    EXPECT_EQ(read->GetCodeModaliteMax(), 40);
}

// DeletedBy names the user who deleted the row, not the one who saved it last. Later saves by
// others keep it, and restoring the row clears it.
TEST_P(PortalSurvey, KeepsWhoDeletedFirst)
{
    SurveyBuilder survey;
    CQuestionnaire& questionnaire = survey.Get();
    CQuestion& first = survey.Open(u"First");
    survey.Open(u"Second");
    questionnaire.AddRevision(std::make_unique<CRevision>(1, u"Ann", COleDateTime(2020, 1, 2, 0, 0, 0), u""));
    AddTag(questionnaire, u"Old");
    Save(questionnaire);

    first.SetDeleted(true);
    questionnaire.GetAdrRevision(0)->SetDeleted(true);
    questionnaire.GetAdrTag(0)->SetDeleted(true);
    // The parts are saved one by one as user 1, and then the whole survey as user 2. Only
    // UpdatedBy may follow the second user.
    ASSERT_TRUE(m_store.SaveQuestion(first, 1));
    ASSERT_TRUE(m_store.SaveRevision(questionnaire, *questionnaire.GetAdrRevision(0), 1));
    ASSERT_TRUE(m_store.SaveTag(questionnaire, questionnaire.GetAdrTag(0), 1));
    Save(questionnaire, 2);
    const CString questions = u"SELECT Position, IsDeleted, DeletedBy, UpdatedBy FROM Questions ORDER BY Id";
    // A deleted question takes up no place, so Second is at 0 as well. Once First is restored,
    // Second moves to 1.
    EXPECT_EQ(Query(questions), u"0,1,1,2;0,0,NULL,2");
    EXPECT_EQ(Query(u"SELECT IsDeleted, DeletedBy FROM SurveyRevisions"), u"1,1");
    EXPECT_EQ(Query(u"SELECT IsDeleted, DeletedBy, UpdatedBy FROM Tags"), u"1,1,2");

    first.SetDeleted(false);
    questionnaire.GetAdrTag(0)->SetDeleted(false);
    // Restoring empties both DeletedBy and DeletedAt, so a later deletion starts with clean
    // columns.
    Save(questionnaire, 3);
    EXPECT_EQ(Query(questions), u"0,0,NULL,3;1,0,NULL,3");
    EXPECT_EQ(Query(u"SELECT DeletedAt FROM Questions"), u"NULL;NULL");
    EXPECT_EQ(Query(u"SELECT IsDeleted, DeletedBy, DeletedAt FROM Tags"), u"0,NULL,NULL");
}

// The caption of an element is recognised by its type. A caption of another type for the same
// element must be neither overwritten nor read as the element's own.
TEST_P(PortalSurvey, KeepsTheCaptionOfAnElementApartFromItsOtherCaptions)
{
    SurveyBuilder survey;
    CQuestionnaire& questionnaire = survey.Get();
    const CQuestion& code = survey.Open(u"Code");
    CDOMElement& page = AddElement(questionnaire, CDOMElement::Type::Page, nullptr);
    page.SetQuestionId(code.GetCodeQuestion());
    CDOMElement& caption = AddElement(questionnaire, CDOMElement::Type::Caption, &page);
    caption.SetQuestionId(code.GetCodeQuestion());
    caption.SetLanguageCaption(kEnglish, u"Title");
    // Stores a caption row, which the next statements turn into one of another type with another
    // text.
    Save(questionnaire);
    // Another program's caption of the element, which comes before the element's own.
    Query(u"UPDATE Captions SET Type = 99 WHERE EntityType = 6");
    Query(u"UPDATE Translations SET Text = 'Other' WHERE Text = 'Title'");

    // Finds no caption of type 0 any more and inserts one, beside the row of type 99.
    Save(questionnaire);
    EXPECT_EQ(Query(u"SELECT c.Type, t.Text FROM Captions c JOIN Translations t ON t.CaptionId = c.Id "
                    u"WHERE c.EntityType = 6 ORDER BY 1"),
              u"0,Title;99,Other");
    const auto read = Load(questionnaire.GetId());
    ASSERT_EQ(read->GetDOMElementCount(), 2);
    // The other caption has the lower id, so a read that took the first caption of the element
    // would give Other.
    EXPECT_EQ(read->GetDOMElement(1).GetLanguageCaption(kEnglish), u"Title");
}

// The saves of places write position, parent and removal of rows that exist already. They leave
// other columns alone and add no rows.
TEST_P(PortalSurvey, SavesPlacesAloneAndRepeatsASaveThatFailed)
{
    SurveyBuilder survey;
    CQuestionnaire& questionnaire = survey.Get();
    survey.BeginChapter(u"Chapter");
    survey.End();
    CQuestion& colour = survey.Single(u"Colour", {u"Red", u"Green", u"Blue"});
    Save(questionnaire);

    // Indent 2 puts Colour below Chapter, the question before it.
    colour.SetIndent(2);
    colour.SetMoved(true);
    colour.SetShortcut(u"NotSaved");
    colour.RemoveModalite(1);
    // Green is gone already, leaving Red and Blue. Index 1 is therefore Blue, which moves to the
    // front.
    colour.InsertModalite(0, colour.RemoveModalite(1));
    colour.GetAdrModalite(0)->SetMoved(true);
    colour.GetAdrModalite(1)->SetMoved(true);
    // Without the table the first attempt fails. The marks and the removal of Green must survive
    // that, or the second attempt would have nothing to write.
    m_connection->Execute(u"ALTER TABLE Responses RENAME TO Away");
    EXPECT_FALSE(m_store.SaveAllModalityLocations(colour, 1));
    m_connection->Execute(u"ALTER TABLE Away RENAME TO Responses");
    ASSERT_TRUE(m_store.SaveAllModalityLocations(colour, 1));
    ASSERT_TRUE(m_store.SaveAllQuestionsLocation(questionnaire, 1));
    // The marks are cleared once the places are stored.
    EXPECT_FALSE(colour.HasMoved() || colour.GetModalite(0).HasMoved());

    const auto read = Load(questionnaire.GetId());
    // Colour has its new indent and its old shortcut, so NotSaved was left out.
    ASSERT_EQ(Outline(*read), u"Chapter/1 Colour/2 ");
    ASSERT_EQ(read->GetQuestion(1).GetNbreModalite(), 2);
    EXPECT_EQ(read->GetQuestion(1).GetModalite(0).GetLongCaption(kEnglish), u"Blue");

    // The way back: without a parent the question returns to the top level.
    colour.SetIndent(1);
    colour.SetMoved(true);
    ASSERT_TRUE(m_store.SaveAllQuestionsLocation(questionnaire, 1));
    EXPECT_EQ(Outline(*Load(questionnaire.GetId())), u"Chapter/1 Colour/1 ");

    const CString counts = RowCounts();
    // This question knows its questionnaire but was not added to it, so it cannot be saved.
    CQuestion stranger;
    stranger.SetQuestionnaire(&questionnaire);
    EXPECT_FALSE(m_store.SaveQuestion(stranger, 1));
    // Question and response are new and have no row whose place could be changed. The call for the
    // response that is stored succeeds, and the row counts show that nothing was inserted.
    EXPECT_FALSE(m_store.SaveQuestionLocation(survey.Open(u"New"), 1));
    EXPECT_FALSE(m_store.SaveModaliteLocation(survey.Response(colour, u"New"), 1));
    EXPECT_TRUE(m_store.SaveModaliteLocation(*colour.GetAdrModalite(0), 1));
    EXPECT_EQ(RowCounts(), counts);
}

// A survey's own message goes before the global one of the same code. Keys join language and code:
// 205750 is language 2057 and code 50.
TEST_P(PortalSurvey, OwnMessagesHideGlobalOnesAndAreUpdatedInPlace)
{
    m_connection->Execute(u"INSERT INTO Captions(EntityType, EntityId, Type) VALUES (4,0,50), (4,0,51)");
    m_connection->Execute(
        u"INSERT INTO Translations(CaptionId, LanguageId, Text) VALUES (1,2057,'g50'), (1,1036,'f50'), (2,2057,'g51')");
    SurveyBuilder survey;
    survey.Language(kFrench);
    CQuestionnaire& questionnaire = survey.Get();
    // Codes 50, 52 and 53 are ordinary ones, while 99 is a code that is not read back.
    questionnaire.SetErrorMessages({{205750, u"own"}, {205752, u"old"}, {205753, u"gone"}, {205799, u"odd"}});
    Save(questionnaire);
    const CString changed = Query(u"SELECT CaptionId, LanguageId FROM Translations WHERE Text = 'old'");

    // 50 and 99 stay as they were, 52 gets another text, 53 is dropped and French gets the new
    // code 54.
    questionnaire.SetErrorMessages({{205750, u"own"}, {205752, u"new"}, {103654, u"added"}, {205799, u"odd"}});
    ASSERT_TRUE(m_store.SaveErrorMessages(questionnaire));
    // The global g51 fills the gap at 51. The French global f50 is missing, as the survey's own
    // message for code 50 hides the global one in every language, and 99 is stored but not read.
    const std::map<int32_t, CString> expected{{205750, u"own"}, {205751, u"g51"}, {205752, u"new"}, {103654, u"added"}};
    EXPECT_EQ(Load(questionnaire.GetId())->GetErrorMessages(), expected);
    // The new text stands in the row where the old one stood, with the same caption and language.
    EXPECT_EQ(Query(u"SELECT CaptionId, LanguageId FROM Translations WHERE Text = 'new'"), changed);
    const CString ownCaptions = u"SELECT Type, SurveyId FROM Captions WHERE EntityType = 5 ORDER BY Id";
    // The caption of 53 remains although its message is gone, and that of 54 has the highest id.
    // SurveyId is NULL in all of them.
    EXPECT_EQ(Query(ownCaptions), u"50,NULL;52,NULL;53,NULL;99,NULL;54,NULL");

    questionnaire.SetErrorMessages({});
    ASSERT_TRUE(m_store.SaveErrorMessages(questionnaire));
    // Removing all messages takes their texts and leaves the captions.
    EXPECT_EQ(Query(ownCaptions), u"50,NULL;52,NULL;53,NULL;99,NULL;54,NULL");
    // A code that is no message code is only known while the survey has a message of it.
    EXPECT_EQ(Query(u"SELECT Text FROM Translations WHERE CaptionId IN (SELECT Id FROM Captions WHERE EntityType = 5)"),
              u"odd");

    std::map<int32_t, std::map<int32_t, CString>> global;
    ASSERT_TRUE(m_store.ReadAllGlobalErrorMessages(global));
    // The outer key is the message code, the inner one the language.
    EXPECT_EQ(global[50][kFrench], u"f50");
}

TEST_P(PortalSurvey, ChildrenOfAPageComeBackInTheirOrder)
{
    CMediaResource control;
    control.SetType(ResourceType::Control);
    control.SetName(u"Grid");
    // Stores the control first, so that it has the portal id to which the elements refer.
    ASSERT_TRUE(m_store.SaveControl(control, 1));
    SurveyBuilder survey;
    CQuestionnaire& questionnaire = survey.Get();
    CDOMElement& page = AddElement(questionnaire, CDOMElement::Type::Page, nullptr);
    for (int i = 0; i < 3; ++i) {
        CDOMElement& child = AddElement(questionnaire, CDOMElement::Type::Control, nullptr);
        child.SetControlId(control.GetPortalId());
        // Index 0 puts each child in front of those before it, so the order of the children is the
        // reverse of their creation.
        page.RawAdoptChild(0, &child);
    }
    Save(questionnaire);
    // Three more children of the page, written by hand: one without a position, one with a
    // negative position and one that continues after 0 to 2.
    m_connection->Execute(
        u"INSERT INTO Elements(SurveyId, Id, ParentId, Position) VALUES (1,20,1,NULL), (1,21,1,-5), (1,22,1,3)");

    const auto read = Load(questionnaire.GetId());
    ASSERT_EQ(read->GetDOMElementCount(), 7);
    const auto element = [&](int index) { return read->GetAdrDOMElement(index); };
    // The read has the elements by id, so 4, 5 and 6 are the rows 20, 21 and 22. Positions 0 to 3
    // order the first four children; the rows with NULL and -5 have no usable position and follow
    // at the end by id.
    EXPECT_THAT(read->GetDOMElement(0).GetChildren(),
                testing::ElementsAre(element(3), element(2), element(1), element(6), element(4), element(5)));
    EXPECT_EQ(read->GetCodeDOMElementMax(), 22);
    // Three elements use the control, but it is loaded as one resource.
    ASSERT_EQ(read->GetResourceCount(), 1);
    EXPECT_EQ(read->GetResource(0).GetPath(), u"Grid.qmc");

    // Without this table LireControles fails, and its error must reach the questionnaire as well.
    m_connection->Execute(u"DROP TABLE SurveyDefaultControls");
    EXPECT_FALSE(m_store.LireControles(*read));
    EXPECT_EQ(read->GetLastError().Find(u"Error accessing database in CDBStructurePortal::LireControles : ["), 0);
}

TEST_P(PortalSurvey, ElementRowsKeepTheirPlacesAndTheirCaption)
{
    SurveyBuilder survey;
    CQuestionnaire& questionnaire = survey.Get();
    CDOMElement& page = AddElement(questionnaire, CDOMElement::Type::Page, nullptr);
    // A deleted element keeps its row but takes no position, so the caption after it is at 0 too.
    AddElement(questionnaire, CDOMElement::Type::Container, &page).SetDeleted(true);
    CDOMElement& caption = AddElement(questionnaire, CDOMElement::Type::Caption, &page);
    // Language 0 is no language, so this text is not stored; the French one is the single
    // translation expected below.
    caption.SetLanguageCaption(0, u"none");
    caption.SetLanguageCaption(kFrench, u"Titre");
    Save(questionnaire);
    const CString elements = u"SELECT ParentId, Position, QuestionId, ControlId, CaptionType, UpdatedBy FROM Elements";
    EXPECT_EQ(Query(elements), u"NULL,NULL,NULL,NULL,NULL,1;1,0,NULL,NULL,NULL,1;1,0,NULL,NULL,NULL,1");
    const CString captions = u"SELECT Id, EntityType, EntityId, Type FROM Captions";
    const CString stored = Query(captions);
    // Leaves out the caption's own id and compares the rest: entity type 6, element 3, caption
    // type 0. The full text, id included, is compared after the next save.
    EXPECT_EQ(stored.Mid(stored.Find(u',')), u",6,3,0");

    caption.SetLanguageCaption(kFrench, u"Nouveau");
    ASSERT_TRUE(m_store.SaveDOMElement(questionnaire, caption, 2));
    EXPECT_EQ(Query(captions), stored);
    EXPECT_EQ(Query(u"SELECT LanguageId, Text FROM Translations"), u"1036,Nouveau");
    // Saves the listed elements only, here the page without its children.
    ASSERT_TRUE(m_store.SaveDOMElements(questionnaire, {&page}, 3));
    // The caption still shows user 1 although user 2 saved it: its text changed, but its own row
    // did not.
    EXPECT_EQ(Query(u"SELECT UpdatedBy FROM Elements ORDER BY Id"), u"3;1;1");
}

TEST_P(PortalSurvey, QuestionClassesAreUpdatedInPlaceAndKeepWhoDeletedThem)
{
    SurveyBuilder survey;
    CQuestionnaire& questionnaire = survey.Get();
    for (const char16_t* caption : {u"Brand", u"Gone"}) {
        auto questionClass = std::make_unique<CQuestionClass>();
        questionClass->SetCaption(caption);
        questionnaire.AddQuestionClass(std::move(questionClass));
    }
    CQuestionClass& brand = *questionnaire.GetAdrQuestionClass(0);
    // Deleted before the first save, so the row is inserted as deleted by user 1.
    questionnaire.GetAdrQuestionClass(1)->SetDeleted(true);
    Save(questionnaire, 1);
    brand.SetCaption(u"Brands");
    Save(questionnaire, 2);
    const CString rows = u"SELECT Name, CreatedBy, UpdatedBy, IsDeleted, DeletedBy FROM Categories ORDER BY Id";
    // User 2 saved both rows, but the deletion stays with user 1.
    EXPECT_EQ(Query(rows), u"Brands,1,2,0,NULL;Gone,1,2,1,1");
    EXPECT_EQ(brand.GetUpdatedBy(), 2);

    brand.SetCaption(u"Makes");
    // Saves this class alone: the row of Gone still names user 2 as the last to update it.
    ASSERT_TRUE(m_store.SaveQuestionClass(questionnaire, brand, 3));
    EXPECT_EQ(Query(rows), u"Makes,1,3,0,NULL;Gone,1,2,1,1");
    const auto read = Load(questionnaire.GetId());
    // The deleted class is stored but not read.
    ASSERT_EQ(read->GetQuestionClassCount(), 1);
    EXPECT_EQ(read->GetQuestionClass(0).GetCaption(), u"Makes");

    // This store was given a connection text and not opened. Its saves return false without an
    // error text, as no database call was made that could fail.
    CDBStructurePortal closed(m_database.ConnectionText());
    EXPECT_FALSE(closed.SaveQuestionClasses(questionnaire));
    EXPECT_FALSE(closed.SaveQuestionClass(questionnaire, brand, 3));
    EXPECT_EQ(closed.GetLastError(), u"");
}

// HardDeleteSurvey empties a survey but leaves its row in Surveys, so it can still be listed
// afterwards. Another survey with the same ids must not lose anything.
TEST_P(PortalSurvey, HardDeleteLeavesTheRowAndTheOtherSurvey)
{
    const auto kept = RichSurvey();
    Save(*kept);
    const CString before = AsXml(*Load(kept->GetId()));
    // The expected counts are those of the kept survey alone, with one more row in Surveys for the
    // emptied one.
    CString counts = RowCounts();
    counts.Replace(u"Surveys:1", u"Surveys:2");

    const auto doomed = RichSurvey();
    // RichSurvey gives every copy the portal id 77. A different one keeps the two surveys apart.
    doomed->SetPortalId(78);
    Save(*doomed);
    ASSERT_TRUE(m_store.HardDeleteSurvey(*doomed));
    EXPECT_EQ(RowCounts(), counts);
    EXPECT_EQ(AsXml(*Load(kept->GetId())), before);

    // The keys are portal ids. A known one gets a questionnaire, an unknown one keeps its null.
    CDBStructureVirtual::QuestionnairesById catalogue{{78, nullptr}, {79, nullptr}};
    ASSERT_TRUE(m_store.ReadSurveysInformation(catalogue, true));
    ASSERT_TRUE(catalogue[78]);
    EXPECT_EQ(catalogue[78]->GetName(), u"Rich");
    EXPECT_FALSE(catalogue[79]);
    // Here the keys are survey ids. Both flags start with the wrong value, so the call has to
    // write true for 2 and false for 3.
    std::map<int32_t, bool> exists{{2, false}, {3, true}};
    ASSERT_TRUE(m_store.CheckSurveysExist(exists, false));
    EXPECT_TRUE(exists[2] && !exists[3]);
    CDBStructureVirtual::Questionnaires templates;
    // Having no templates is a success with an empty result, not a failure.
    EXPECT_TRUE(m_store.ReadAllSurveyTemplates(templates) && templates.empty());
}

}  // namespace
}  // namespace velto
