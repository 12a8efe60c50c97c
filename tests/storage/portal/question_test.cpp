/*
 * Saves questionnaires through the portal store and checks that questions, responses and captions
 * come back unchanged. The broadest test flattens each question into "name=value" lines before and
 * after a round trip and compares the two lists, then checks the raw rows. The others cover
 * captions written by other programs, NUL characters in texts, the functions that fill a single
 * row record, and a save whose caption rows vanish.
 */
#include "model/survey_tag.h"
#include "model/version.h"
#include "storage/portal/portal_fixture.h"

namespace velto {
namespace {

using PortalQuestions = PortalTest;
// The alias gives this suite its own name on the shared fixture, and each test below runs once per
// engine.
INSTANTIATE_TEST_SUITE_P(On, PortalQuestions, EachEngine(), EngineName);

/// Collects "name=value" lines, so that a failure names the value that did not come back.
class Columns {
public:
    // Returns the object itself so that calls can be chained. Lines keep the order of the calls,
    // so both sides of a comparison must be collected by the same code.
    template <class Value>
    Columns& operator()(const char16_t* name, const Value& value)
    {
        m_lines.push_back(CString(name) + u'=' + TextOf(value));
        return *this;
    }

    const std::vector<CString>& Lines() const { return m_lines; }

private:
    template <class Value>
    static CString TextOf(const Value& value)
    {
        // The order of the branches matters. Both char16_t and floating types also count as
        // arithmetic, so after the integer branch a separator '/' would print as 47 and a factor
        // of 2.5 as 2.
        if constexpr (std::is_same_v<Value, CString>) {
            // The quotes make an empty text visible as "" in a failure message.
            return u'"' + value + u'"';
        } else if constexpr (std::is_same_v<Value, char16_t>) {
            return CString() + value;
        } else if constexpr (std::is_floating_point_v<Value>) {
            return Formatted(u"%.15g", value);
        } else if constexpr (std::is_arithmetic_v<Value> || std::is_enum_v<Value>) {
            // Flags print as 0 or 1 and enums as their number.
            return Formatted(u"%d", static_cast<int32_t>(value));
        } else {
            CString text;
            // Containers are written item by item through the same overloads, so the tags {4, 7}
            // become "4 7 ". An item that is a pair takes the overload below and becomes
            // "first:second".
            for (const auto& item : value)
                text += TextOf(item) + u' ';
            return text;
        }
    }
    template <class First, class Second>
    static CString TextOf(const std::pair<First, Second>& pair)
    {
        return TextOf(pair.first) + u':' + TextOf(pair.second);
    }

    std::vector<CString> m_lines;
};

// Works for questions and responses alike. The languages and texts are parallel lists, so a
// caption that moves to another language shows up as well as one that is lost.
template <class Object>
void AddCaptions(Columns& columns, const Object& object)
{
    std::vector<int32_t> languages;
    CStringArray longTexts;
    CStringArray shortTexts;
    object.GetAllLocalisedTexts(languages, longTexts, shortTexts);
    columns(u"Languages", languages)(u"LongCaptions", longTexts);
    // Short texts are fetched for responses too, but only those of questions are compared.
    if constexpr (std::is_same_v<Object, CQuestion>)
        columns(u"ShortCaptions", shortTexts);
}

/// All that the portal keeps of a question, its responses and their links.
std::vector<CString> ColumnsOf(const CQuestion& q)
{
    // The lines of the responses follow those of their question in one list, so a missing, extra
    // or reordered response also makes the lists differ.
    Columns columns;
    columns(u"Id", q.GetCodeQuestion())(u"Shortcut", q.GetShortcut())(u"Indent", q.GetIndent());
    columns(u"Element", q.GetTypeElement())(u"Bundle", q.GetBundleType());
    // For a chapter the question type is left out, since the portal identifies it by its bundle
    // type and the type need not come back the same.
    if (!q.IsChapter())
        columns(u"Type", q.GetTypeQuestion());
    columns(u"Multiple", q.EstMultiple())(u"NoResponse", q.EstNonReponse())(u"NREntry", q.GetNREntry());
    columns(u"Scaled", q.EstEchelle())(u"Ranked", q.EstClasse())(u"Visible", q.EstVisible())(u"Stop", q.EstArret());
    columns(u"Decimals", q.GetNbreDecimal())(u"Pattern", q.GetPattern());
    columns(u"Min", q.GetBorneMin())(u"Max", q.GetBorneMax());
    columns(u"MinCount", q.GetNbMinReponse())(u"MaxCount", q.GetNbMaxReponse());
    columns(u"MinFixed", q.IsNbMinResponseFixed())(u"MaxFixed", q.IsNbMaxResponseFixed());
    columns(u"MaxVisible", q.GetMaxVisibleResponses())(u"LinkType", q.GetTypeLiaison());
    columns(u"LinkSource", q.GetCodeQuestionSource())(u"LevelLink", q.IsLevelLink());
    columns(u"Rotation", q.GetOrdreReponse())(u"Seed", q.GetRotationSeed())(u"DateType", q.GetDateType());
    columns(u"MergingPage", q.GetMergingPageElementId())(u"InAnalyse", q.IsInAnalyse());
    columns(u"LevelDeveloped", q.IsDevelopperNiveau())(u"Array", q.IsTableau())(u"Uppercase", q.IsUppercase());
    columns(u"Recording", q.IsRecording())(u"Probability", q.IsProbabilityQuestion());
    columns(u"Translated", q.IsTranslated())(u"Increment", q.GetIncrementQuestionID());
    columns(u"IVR", q.GetIVRNumber())(u"UserData", q.GetUserData());
    columns(u"Anonymity", q.GetAnonymity())(u"Straightlining", q.GetStraightliningType());
    columns(u"Importation", q.GetTypeImportation())(u"ImportString", q.GetChaineImportation());
    columns(u"ImportBase", q.GetBaseImportation())(u"ClosedImport", q.GetClosedImportationType());
    columns(u"InvisibleImported", q.IsInvisibleWhenImported())(u"FinderBase", q.GetFastFinderBase());
    columns(u"FinderQuery", q.GetFastFinderQuery())(u"FinderMatch", q.IsFastFinderMustMatch());
    columns(u"Hierarchy", q.GetHierarchicalType())(u"Separator", q.GetHierarchicalSeparator());
    columns(u"HierarchyDisplay", q.GetHierarchicalDefaultDisplay());
    columns(u"LinkedVisibility", q.AccessLinkedModalitiesVisibility());
    columns(u"Versions", q.GetVersions())(u"Tags", q.GetTags());
    AddCaptions(columns, q);
    for (int i = 0; i < q.GetNbreModalite(); ++i) {
        const CModalite& r = q.GetModalite(i);
        columns(u"Response", r.GetCode())(u"Indent", r.GetIndent())(u"Type", r.GetType());
        columns(u"BaseType", r.GetBaseType())(u"RotationBehaviour", r.GetRotationBehaviour());
        columns(u"EntryCode", r.GetEntryCode())(u"Factor", r.GetValue())(u"Exclusive", r.IsExclusive());
        columns(u"Selectable", r.IsSelectable())(u"Translated", r.IsTranslated());
        columns(u"SemiOpen", r.GetSemiOpenQuestionID())(u"UserData", r.GetUserData());
        columns(u"Versions", r.GetVersions())(u"Tags", r.GetTags());
        AddCaptions(columns, r);
    }
    return columns.Lines();
}

// Needs a question with at least three responses and a questionnaire that has French. The first
// response gets no values of its own except a link, the second gets nearly all of them, and the
// third only a factor, so set and unset columns are checked side by side.
void SetEveryColumn(CQuestion& q, int32_t source, int32_t tag, uint32_t version)
{
    q.SetNonReponse(true);
    q.SetNREntry(u"99");
    q.SetEchelle(true);
    q.SetClasse(true);
    q.SetNbMinReponse(1);
    q.SetNbMaxReponse(2);
    q.SetNbMinResponseFixed(true);
    q.SetNbMaxResponseFixed(true);
    q.SetMaxVisibleResponses(u"5");
    q.SetTypeLiaison(LinkType::NotAnswered);
    q.SetCodeQuestionSource(source);
    q.SetLevelLink(true);
    q.SetOrdreReponse(RotationType::Circular);
    q.SetRotationSeed(12);
    q.SetMergingPageElementId(40);
    q.SetInAnalyse(false);
    q.SetDevelopperNiveau(false);
    q.SetTableau(true);
    q.SetUppercase(true);
    q.SetRecording(true);
    q.SetProbabilityQuestion(true);
    q.SetTranslated(true);
    q.SetIncrementQuestionID(source);
    q.SetIVRNumber(u"7#");
    q.SetUserData(u"<data a='1'/>");
    q.SetAnonymity(AnonymityType::Anonymous);
    q.SetStraightliningType(static_cast<StraightliningType>(2));
    q.SetTypeImportation(ImportType::Database);
    q.SetChaineImportation(u"col");
    q.SetBaseImportation(u"base");
    q.SetClosedImportationType(ClosedImportType::ByEntryCode);
    q.SetInvisibleWhenImported(true);
    q.SetFastFinderBase(u"finder");
    // The single quotes must arrive unchanged, which they do only if the text is handled as a
    // value and not as part of the SQL statement.
    q.SetFastFinderQuery(u"SELECT 'x'");
    q.SetFastFinderMustMatch(true);
    q.SetHierarchicalType(static_cast<HierarchicalType>(1));
    q.SetHierarchicalSeparator(u'/');
    q.SetHierarchicalDefaultDisplay(static_cast<HierarchicalDisplay>(3));
    q.SetTags({tag});
    q.SetVersions({version});
    q.SetLongCaption(SurveyBuilder::kFrench, u"Quelles marques ?");
    // An empty text must come back for French as an empty text, beside a long caption that has
    // one.
    q.SetShortCaption(SurveyBuilder::kFrench, u"");

    CModalite& child = *q.GetAdrModalite(1);
    // Indent 2 places this response below the first one, which becomes its ParentId in the row.
    child.SetIndent(2);
    child.SetType(3);
    child.SetBaseType(-2);
    child.SetRotationBehaviour(RotationBehaviour::FollowsPrevious);
    child.SetEntryCode(u"B1");
    // Zero is a real factor and must stay distinct from none: this response is stored with Factor
    // 0, the first one with NULL.
    child.SetValue(0);
    child.SetExclusive(true);
    child.SetSelectable(false);
    child.SetTranslated(false);
    child.SetUserData(u"u");
    child.SetTags({tag});
    child.SetVersions({version});
    child.SetLongCaption(SurveyBuilder::kFrench, u"");
    q.GetAdrModalite(2)->SetValue(2.5);
    // Links are keyed by response code. One visible and one hidden entry show that the kind of
    // link is kept for each response.
    q.AddLinkedModalite(q.GetModalite(0).GetCode(), LinkedVisibility::Visible);
    q.AddLinkedModalite(child.GetCode(), LinkedVisibility::Hidden);
}

TEST_P(PortalQuestions, KeepEveryColumnOfEachKind)
{
    SurveyBuilder survey;
    CQuestionnaire& questionnaire = survey.Get();
    survey.Language(SurveyBuilder::kFrench);
    auto tag = std::make_unique<CSurveyTag>();
    tag->SetCaption(u"Key");
    // AddTag returns an index, not an id, so the id is asked of the tag once the questionnaire
    // owns it. The version below is handled the same way.
    const int32_t tagId = questionnaire.GetTag(questionnaire.AddTag(std::move(tag))).GetId();
    auto version = std::make_unique<CVersion>();
    version->SetShortCaption(u"North");
    const uint32_t versionId = questionnaire.GetVersion(questionnaire.AddVersion(std::move(version))).GetId();

    const CQuestion& source = survey.Single(u"Source", {u"S1", u"S2"});
    CQuestion& chapter = survey.BeginChapter(u"Bundle");
    chapter.SetBundleType(BundleType::OfQuestions);
    // Cleared before the save so that the original already equals what a read returns.
    chapter.SetArret(false);
    CQuestion& brands = survey.Multiple(u"Brands", {u"A", u"B", u"C"});
    SetEveryColumn(brands, source.GetCodeQuestion(), tagId, versionId);
    // Adds a fourth response and the open question that belongs to it; the response row refers to
    // that question through SemiOpenQuestionId.
    survey.SemiOpen(brands, u"Other", u"Which");
    // For an open question this number ends up in ArrayColumnsCount, while for the numeric
    // question below it goes to DecimalPrecision.
    survey.Open(u"Code").SetNbreDecimal(3);
    CQuestion& cups = survey.Numeric(u"Cups", 0, 9.5);
    cups.SetNbreDecimal(2);
    survey.Date(u"When", DateType::TimeOnly);
    survey.End();
    // The portal knows a preliminary loop as multiple, and a chapter by its bundle type alone.
    CQuestion& days = survey.BeginLoop(u"Days", LoopType::Preliminary, {u"Mon", u"Tue"});
    days.SetArret(false);
    days.SetMultiple(true);
    survey.End();
    // Nor does the portal keep the stop flag of what is hidden.
    CQuestion& count = survey.BeginCounterLoop(u"Count", 3);
    count.SetVisible(false);
    count.SetArret(false);
    survey.End();

    const auto read = SaveAndLoad(questionnaire);
    // Asserted, because the loop below uses the original's indexes on the questionnaire that was
    // read.
    ASSERT_EQ(Outline(*read), Outline(questionnaire));
    for (int i = 0; i < questionnaire.GetNbreQuestion(); ++i) {
        SCOPED_TRACE(testing::PrintToString(questionnaire.GetQuestion(i).GetShortcut()));
        EXPECT_EQ(ColumnsOf(read->GetQuestion(i)), ColumnsOf(questionnaire.GetQuestion(i)));
    }

    // These properties are stored as one name and value row each, with flags as 1 and enums as
    // their number.
    const CString settings =
        u"SELECT Name, Value FROM QuestionSettings WHERE QuestionId = " + Formatted(u"%ld", brands.GetCodeQuestion());
    EXPECT_EQ(Query(settings),
              u"FastFinderBase,finder;FastFinderMustMatch,1;FastFinderQuery,SELECT 'x';HierarchicalDefaultDisplay,3;"
              u"HierarchicalSeparator,/;HierarchicalType,1;ImportationBase,base;ImportationClosedType,2;"
              u"ImportationString,col;ImportationType,2;IsInvisibleWhenImported,1");
    // Source took response ids 1 and 2, so Brands starts at 3. Position counts among siblings: B
    // (4) is number 0 below A (3), so C (5) is number 1 at the top level and Other (6) number 2.
    // Other points to question 4, its open question.
    EXPECT_EQ(Query(u"SELECT Id, ParentId, Position, Factor, ResourceId, SemiOpenQuestionId FROM Responses WHERE "
                    u"QuestionId = " +
                    Formatted(u"%ld", brands.GetCodeQuestion())),
              u"3,NULL,0,NULL,NULL,NULL;4,3,0,0,NULL,NULL;5,NULL,1,2.5,NULL,NULL;6,NULL,2,NULL,NULL,4");
    // The rows are Source, Bundle, Brands, Which, Code, Cups, When, Days and Count. Code has its 3
    // in ArrayColumnsCount and Cups its 2 in DecimalPrecision. Visibility is 1 for the chapter and
    // the preliminary loop, and 2 for the hidden counter loop.
    EXPECT_EQ(Query(u"SELECT Type, DecimalPrecision, ArrayColumnsCount, Visibility FROM Questions ORDER BY Id"),
              u"1,0,0,0;12,0,0,1;2,0,0,0;4,0,0,0;4,0,3,0;3,2,0,0;5,0,0,0;8,0,0,1;9,0,0,2");
}

// A second save of the same survey must leave captions of a type it does not use as they are,
// together with their translations.
TEST_P(PortalQuestions, KeepTheTextsOfCaptionTypesThatOnlyOtherProgramsWrite)
{
    SurveyBuilder survey;
    const CQuestion& colour = survey.Single(u"Colour", {u"Red"});
    Save(survey.Get());
    // Entity type 0 stands for a question and 1 for a response, so each kind of owner gets one
    // foreign caption.
    for (const auto& [entityType, entityId] :
         {std::pair(0, colour.GetCodeQuestion()), {1, colour.GetModalite(0).GetCode()}}) {
        Query(Formatted(u"INSERT INTO Captions (EntityType,SurveyId,EntityId,Type) VALUES (%d,%ld,%ld,99)", entityType,
                        survey.Get().GetId(), entityId));
        // Selecting from Captions finds the id that the database has just given to the new row,
        // without the test having to know it.
        Query(Formatted(u"INSERT INTO Translations (CaptionId,LanguageId,Text) SELECT Id,2057,'Other %d' FROM Captions "
                        u"WHERE Type=99 AND EntityType=%d",
                        entityType, entityType));
    }
    const CString others = u"SELECT c.EntityType,t.Text FROM Captions c JOIN Translations t ON t.CaptionId=c.Id "
                           u"WHERE c.Type=99 ORDER BY 1";
    // Checked before the second save too; otherwise a failed insert could be mistaken for a text
    // lost by the save.
    ASSERT_EQ(Query(others), u"0,Other 0;1,Other 1");

    const auto read = SaveAndLoad(survey.Get());
    EXPECT_EQ(Query(others), u"0,Other 0;1,Other 1");
    // Two are the foreign texts and three the survey's own, so the second save has neither removed
    // nor doubled one.
    EXPECT_EQ(Query(u"SELECT count(*) FROM Translations"), u"5");
    EXPECT_EQ(Outline(*read), Outline(survey.Get()));
}

TEST_P(PortalQuestions, KeepCaptionsThatHoldANulCharacter)
{
    // The length is given because a constructor that stops at the first NUL would keep only "a".
    // The seven characters also include "]]>", which ends a CDATA section in XML.
    const CString english(u"a\0b]]>c", 7);
    // A text that is a single NUL must not be taken for an empty one.
    const CString french(u"\0", 1);
    SurveyBuilder survey;
    survey.Language(kFrench);
    CQuestion& colour = survey.Single(u"Colour", {u"Red"});
    colour.SetLongCaption(kEnglish, english);
    colour.SetLongCaption(kFrench, french);
    colour.GetAdrModalite(0)->SetLongCaption(kEnglish, english);
    Save(survey.Get());

    // No text of a PostgreSQL server can hold a NUL, so it stores U+FFFD, as it does for every text.
    const auto stored = [&](CString text) {
        if (GetParam() == DatabaseEngine::PostgreSql)
            text.Replace(u'\0', u'\uFFFD');
        return text;
    };
    // The first round reads what inserting the rows stored, the second what saving over existing
    // rows stored.
    for (int round = 0; round < 2; ++round) {
        const auto read = Load(survey.Get().GetId());
        EXPECT_EQ(read->GetQuestion(0).GetLongCaption(kEnglish), stored(english));
        EXPECT_EQ(read->GetQuestion(0).GetLongCaption(kFrench), stored(french));
        EXPECT_EQ(read->GetQuestion(0).GetModalite(0).GetLongCaption(kEnglish), stored(english));
        Save(survey.Get());
    }
}

/// Lets a test call what derived stores may call.
class RowWriter : public CDBStructurePortal {
public:
    using CDBStructurePortal::CDBStructurePortal;
    using CDBStructurePortal::SaveModaliteInTbl;
    using CDBStructurePortal::SaveQuestionInTbl;
};

// Calls the row writers directly on records that are not opened, so the expectations look only at
// the fields the writers fill in.
TEST_P(PortalQuestions, RowWritersStampAndPlaceOneRow)
{
    SurveyBuilder survey;
    const CQuestion& chapter = survey.BeginChapter(u"Chapter");
    // A deleted sibling in front of Colour: it must not take up a position, so Colour is expected
    // at 0 and not at 1.
    survey.Open(u"Gone").SetDeleted(true);
    CQuestion& colour = survey.Single(u"Colour", {u"Red", u"Green", u"Blue", u"Navy"});
    survey.End();
    CModalite& red = *colour.GetAdrModalite(0);
    red.SetDeleted(true);
    // Blue and Navy become children of Green, the nearest response before them with a lower
    // indent. Blue is number 0 there and Navy number 1.
    colour.GetAdrModalite(2)->SetIndent(2);
    colour.GetAdrModalite(3)->SetIndent(2);
    RowWriter writer(m_connection);
    const TIMESTAMP_STRUCT now{2024, 5, 6, 7, 8, 9, 0};

    CTblQuestionsPortal question;
    // Stands for a value left from an earlier deletion. As Colour is live, the writer must set it
    // back to null.
    question.m_deletedBy = 8;
    writer.SaveQuestionInTbl(&survey.Get(), &colour, -1, question, 3, now);
    EXPECT_EQ(question.m_parentId, chapter.GetCodeQuestion());
    EXPECT_EQ(question.m_position, 0);
    EXPECT_EQ(question.m_updatedBy, 3);
    EXPECT_TRUE(!question.m_isDeleted && CADORecordset::IsNull(question.m_deletedBy));

    CTblResponsesPortal response;
    writer.SaveModaliteInTbl(&survey.Get(), &colour, colour.GetAdrModalite(3), -1, response, 3, now);
    EXPECT_EQ(response.m_parentId, colour.GetModalite(1).GetCode());
    EXPECT_EQ(response.m_position, 1);
    // Reuses the record that still holds Navy's values, so the parent must be reset to null as
    // well as the deletion stamped with user 3.
    writer.SaveModaliteInTbl(&survey.Get(), &colour, &red, -1, response, 3, now);
    EXPECT_TRUE(CADORecordset::IsNull(response.m_parentId));
    EXPECT_TRUE(response.m_isDeleted && response.m_deletedBy == 3);
}

TEST_P(PortalQuestions, FailWhenACaptionCannotBeReadBack)
{
    SurveyBuilder survey;
    CQuestion& colour = survey.Single(u"Colour", {u"Red"});
    // Saved before the trigger exists, so the survey and its first captions are stored normally
    // and only later inserts are affected.
    Save(survey.Get());
    if (GetParam() == DatabaseEngine::Sqlite) {
        // The insert itself succeeds and the row is gone right after it, so the failure appears
        // only when the store looks for the caption again.
        m_connection->ExecuteNative(
            u"CREATE TRIGGER LoseCaptions AFTER INSERT ON Captions BEGIN DELETE FROM Captions WHERE Id = NEW.Id; END");
    } else {
        // PostgreSQL needs a function for the trigger to call. The NULL it returns has no effect,
        // since the result of a row trigger that runs after the event is ignored.
        m_connection->ExecuteNative(u"CREATE FUNCTION lose_captions() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN "
                                    u"DELETE FROM captions WHERE id = NEW.id; RETURN NULL; END $$");
        m_connection->ExecuteNative(u"CREATE TRIGGER lose_captions AFTER INSERT ON captions FOR EACH ROW "
                                    u"EXECUTE FUNCTION lose_captions()");
    }

    // Without a text, so that nothing but the caption row is missing.
    CQuestion& added = survey.Open(u"Added");
    added.SetLongCaption(kEnglish, u"");
    added.SetShortCaption(kEnglish, u"");
    EXPECT_FALSE(m_store.SaveQuestion(added, 1));
    // A result of 0 means that the error text begins with these words, so details may follow them.
    EXPECT_EQ(m_store.GetLastError().Find(u"Error accessing database in CDBStructurePortal::SaveQuestions"), 0);
    CModalite& response = survey.Response(colour, u"Green");
    EXPECT_FALSE(m_store.SaveModalite(response, 1));
    // Here the reason is read from the questionnaire, whereas the failed question above left it in
    // the store.
    EXPECT_EQ(survey.Get().GetLastError().Find(u"Error accessing database in CDBStructurePortal::SaveModalities"), 0);
}

}  // namespace
}  // namespace velto
