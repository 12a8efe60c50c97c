/*
 * Covers questions, their responses and question classes as objects in memory, plus the archive
 * form of a class. Copying is checked through two tables whose rows set one value and read it back
 * as text, so a single loop can compare whole objects. The other tests trace rules by example: how
 * types are classified, captions fall back, updates merge responses, dates combine, answer slots
 * map to tables and entry codes are filled in. Tests built on ModelInQuestionnaire add their
 * questions to a questionnaire, which supplies the default language and new response ids.
 */
#include <sstream>
#include <string>
#include <type_traits>

#include "model/question_class.h"
#include "model/sample_questions.h"
#include "support/archives.h"

namespace velto {
namespace {

using testing::ElementsAre;

TEST(Question, AnswersTheTypeTestsByKindAndType)
{
    // The letters stand for: response list, like multiple, date, open, numeric, typed number.
    const struct {
        int kind, type;
        const char* expected;
    } cases[] = {
        {-1, -1, ""}, {0, 1, ""},   {1, 1, "R"}, {1, 2, ""},  {1, 3, "D"}, {1, 4, "O"},  {1, 5, "NT"},
        {1, 6, "RN"}, {1, 7, "RN"}, {1, 8, "R"}, {2, 1, "R"}, {2, 2, "R"}, {2, 3, "RM"}, {2, 4, "T"},
    };
    for (const auto& row : cases) {
        CQuestion q;
        q.SetTypeElement(static_cast<ElementKind>(row.kind));
        q.SetTypeQuestion(static_cast<QuestionType>(row.type));
        // A string built from a bool count and a letter is that letter or nothing, so the true
        // answers spell a word in a fixed order. Kind 1 with type 5 gives NT, a number that is
        // typed in, and type 6 gives RN, numeric values picked from a list. A type number depends
        // on its kind: 3 is a date for kind 1 and a list like a multiple for kind 2.
        const std::string letters = std::string(q.EstAModalite(), 'R') + std::string(q.EstCommeUneMultiple(), 'M') +
                                    std::string(q.EstDate(), 'D') + std::string(q.EstOuverte(), 'O') +
                                    std::string(q.EstNumerique(), 'N') + std::string(q.EstNumeriqueLibre(), 'T');
        EXPECT_EQ(letters, row.expected) << row.kind << " " << row.type;
    }
}

TEST_F(ModelInQuestionnaire, CopyIsDeepAndDetachedWhileAssignmentKeepsTheStamps)
{
    CQuestion& original = Add(ClosedQuestion({u"a"}));
    original.SetCreatedBy(7);
    original.SetQuestionSource(&original);
    original.GetAdrModalite(0)->SetShortCaption(kFrench, u"court");
    original.AddSemiOpen(std::make_unique<CSemiOpen>());

    const CQuestion copy(original);
    EXPECT_EQ(copy.GetCreatedBy(), -1);
    EXPECT_EQ(copy.GetQuestionnaire(), nullptr);
    EXPECT_EQ(copy.GetQuestionSource(), nullptr);
    // Responses and semi-opens point back to their owner. After a deep copy that must be the copy,
    // or the pointers would dangle once the original is gone.
    EXPECT_EQ(copy.GetModalite(0).GetQuestion(), &copy);
    EXPECT_EQ(copy.GetSemiOpen(0).GetQuestion(), &copy);
    EXPECT_EQ(copy.GetModalite(0).GetLocalisedShortCaption(kFrench), u"court");
    EXPECT_EQ(copy.GetLongCaption(kFrench), u"");

    CModalite response;
    response.SetLocalisedShortCaption(kEnglish, u"old");
    response = original.GetModalite(0);
    EXPECT_EQ(response.GetLocalisedShortCaption(kFrench), u"court");
    // Assignment replaces the captions instead of merging them, so the old English text is gone.
    EXPECT_EQ(response.GetLocalisedShortCaption(kEnglish), u"");

    CQuestion& assigned = Add(ClosedQuestion({u"x", u"y"}));
    assigned = original;
    // Unlike the copy constructor, assignment brings the creator along, and it leaves the target
    // in its questionnaire.
    EXPECT_EQ(assigned.GetCreatedBy(), 7);
    EXPECT_EQ(assigned.GetQuestionnaire(), &m_questionnaire);
    EXPECT_EQ(assigned.GetNbreModalite(), 1);
}

// Turns what a getter returns into text, so that getters of different types fit one function
// pointer. The unary plus makes a character print as its number: the separator / becomes 47. A
// list gets a comma after each item, so 1 and 2 give "1,2,".
template <class Value>
std::string Text(const Value& value)
{
    std::ostringstream out;
    if constexpr (std::is_enum_v<Value>)
        out << static_cast<int64_t>(value);
    else if constexpr (std::is_arithmetic_v<Value>)
        out << +value;
    else if constexpr (std::is_same_v<Value, CString>)
        out << value;
    else
        for (const auto item : value)
            out << item << ",";
    return out.str();
}

// One row for each setting: it stores a value other than the default and reads it back.
template <class Object>
struct SettingRow {
    const char* name;
    // A plain function pointer suffices because the lambdas capture nothing; the value is part of
    // the code of the setter.
    void (*set)(Object&);
    std::string (*get)(const Object&);
};

// The macro pastes the value into the body of the lambda. A value with commas in braces needs
// extra parentheses, as in (CDWordArray{1, 2}), because the preprocessor would take the comma as
// the start of another argument.
#define SETTING(Object, setter, getter, value) \
    SettingRow<Object>(                        \
        #getter, [](Object& x) { x.setter(value); }, [](const Object& x) { return Text(x.getter()); })

// A new field of CQuestion gets its copy check through a new row here. The rows run in order on
// one object, and a value is compared with the default straight after its own setter, so a later
// setter that also changes it does not upset that check.
const SettingRow<CQuestion> kQuestionSettings[] = {
    SETTING(CQuestion, SetCodeQuestion, GetCodeQuestion, 41),
    SETTING(CQuestion, SetShortcut, GetShortcut, u"Q41"),
    SETTING(CQuestion, SetIndent, GetIndent, 3),
    SETTING(CQuestion, SetDeleted, IsDeleted, true),
    SETTING(CQuestion, SetTypeElement, GetTypeElement, ElementKind::Question),
    SETTING(CQuestion, SetTypeQuestion, GetTypeQuestion, QuestionType::Numeric),
    SETTING(CQuestion, SetBundleType, GetBundleType, BundleType::Plain),
    SETTING(CQuestion, SetNonReponse, EstNonReponse, true),
    SETTING(CQuestion, SetEchelle, EstEchelle, true),
    SETTING(CQuestion, SetSemiOuverte, EstSemiOuverte, true),
    SETTING(CQuestion, SetSemiOpenMandatory, IsSemiOpenMandatory, true),
    SETTING(CQuestion, SetSemiOpenResponseId, GetSemiOpenResponseId, 7),
    SETTING(CQuestion, SetMultiple, EstMultiple, true),
    SETTING(CQuestion, SetClasse, EstClasse, true),
    SETTING(CQuestion, SetNbMaxReponse, GetNbMaxReponse, 4),
    SETTING(CQuestion, SetNbMinReponse, GetNbMinReponse, 2),
    SETTING(CQuestion, SetNbMinResponseFixed, IsNbMinResponseFixed, true),
    SETTING(CQuestion, SetNbMaxResponseFixed, IsNbMaxResponseFixed, true),
    SETTING(CQuestion, SetNbreDecimal, GetNbreDecimal, 2),
    SETTING(CQuestion, SetBorneMin, GetBorneMin, -1.5),
    SETTING(CQuestion, SetBorneMax, GetBorneMax, 99.5),
    SETTING(CQuestion, SetNREntry, GetNREntry, u"99"),
    SETTING(CQuestion, SetPattern, GetPattern, u"[0-9]+"),
    SETTING(CQuestion, SetTableau, IsTableau, true),
    SETTING(CQuestion, SetUppercase, IsUppercase, true),
    SETTING(CQuestion, SetFastFinderBase, GetFastFinderBase, u"base"),
    SETTING(CQuestion, SetFastFinderQuery, GetFastFinderQuery, u"query"),
    SETTING(CQuestion, SetFastFinderMustMatch, IsFastFinderMustMatch, true),
    SETTING(CQuestion, SetDateType, GetDateType, DateType::DateOnly),
    SETTING(CQuestion, SetVisible, EstVisible, false),
    SETTING(CQuestion, SetArret, EstArret, false),
    SETTING(CQuestion, SetOrdreReponse, GetOrdreReponse, RotationType::Random),
    SETTING(CQuestion, SetRotationSeed, GetRotationSeed, 12),
    SETTING(CQuestion, SetMaxVisibleResponses, GetMaxVisibleResponses, u"5"),
    SETTING(CQuestion, SetHierarchicalType, GetHierarchicalType, static_cast<HierarchicalType>(2)),
    SETTING(CQuestion, SetHierarchicalSeparator, GetHierarchicalSeparator, u'/'),
    SETTING(CQuestion, SetHierarchicalDefaultDisplay, GetHierarchicalDefaultDisplay,
            static_cast<HierarchicalDisplay>(1)),
    SETTING(CQuestion, SetRecording, IsRecording, true),
    SETTING(CQuestion, SetIVRNumber, GetIVRNumber, u"555"),
    SETTING(CQuestion, SetMergingPageElementId, GetMergingPageElementId, 8),
    SETTING(CQuestion, SetTypeLiaison, GetTypeLiaison, LinkType::All),
    SETTING(CQuestion, SetCodeQuestionSource, GetCodeQuestionSource, 9),
    SETTING(CQuestion, SetCodeBoucleSource, GetCodeBoucleSource, 10),
    SETTING(CQuestion, SetLevelLink, IsLevelLink, true),
    SETTING(CQuestion, SetLinkedModalities, GetLinkedModalities, u"1;2"),
    SETTING(CQuestion, SetTypeImportation, GetTypeImportation, ImportType::Panel),
    SETTING(CQuestion, SetChaineImportation, GetChaineImportation, u"key"),
    SETTING(CQuestion, SetBaseImportation, GetBaseImportation, u"connection"),
    SETTING(CQuestion, SetClosedImportationType, GetClosedImportationType, ClosedImportType::ByPosition),
    SETTING(CQuestion, SetInvisibleWhenImported, IsInvisibleWhenImported, true),
    SETTING(CQuestion, SetSaved, IsSaved, false),
    SETTING(CQuestion, SetAnonymity, GetAnonymity, AnonymityType::Anonymous),
    SETTING(CQuestion, SetQuota, EstQuota, true),
    SETTING(CQuestion, SetInAnalyse, IsInAnalyse, false),
    SETTING(CQuestion, SetDevelopperNiveau, IsDevelopperNiveau, false),
    SETTING(CQuestion, SetProbabilityQuestion, IsProbabilityQuestion, true),
    SETTING(CQuestion, SetStraightliningType, GetStraightliningType, static_cast<StraightliningType>(1)),
    SETTING(CQuestion, SetNroTableReponse, GetNroTableReponse, 2),
    SETTING(CQuestion, SetNroTableReponseBoucle, GetNroTableReponseBoucle, 3),
    SETTING(CQuestion, SetNroTableReponseReference, GetNroTableReponseReference, 4),
    SETTING(CQuestion, SetAdditionalTables, GetAdditionalTables, u"1:2,3"),
    SETTING(CQuestion, SetVersions, GetVersions, (CDWordArray{1, 2})),
    SETTING(CQuestion, SetTags, GetTags, (std::vector<int32_t>{3, 4})),
    SETTING(CQuestion, SetQuestionClass, GetQuestionClass, 5),
    SETTING(CQuestion, SetUserData, GetUserData, u"data"),
    SETTING(CQuestion, SetTranslated, IsTranslated, true),
    SETTING(CQuestion, SetSystem, IsSystem, true),
    SETTING(CQuestion, SetIncrementQuestionID, GetIncrementQuestionID, 6),
    SETTING(CQuestion, SetInternalUserData, GetInternalUserData, 11),
    SETTING(CQuestion, SetDansBase, EstDansBase, true),
    SETTING(CQuestion, SetMoved, HasMoved, true),
    SETTING(CQuestion, SetCurrentlyMoving, IsCurrentlyMoving, true),
    SETTING(CQuestion, SetMergeChanged, HasMergeChanged, true),
};

// Selectable and translated are set to false because a fresh response has them true; a question,
// by contrast, starts untranslated.
const SettingRow<CModalite> kResponseSettings[] = {
    SETTING(CModalite, SetCode, GetCode, 41),
    SETTING(CModalite, SetExclusive, IsExclusive, true),
    SETTING(CModalite, SetRotationBehaviour, GetRotationBehaviour, RotationBehaviour::Fixed),
    SETTING(CModalite, SetValue, GetValue, 2.5),
    SETTING(CModalite, SetProbability, GetProbability, 0.25),
    SETTING(CModalite, SetVersions, GetVersions, (CDWordArray{1, 2})),
    SETTING(CModalite, SetTags, GetTags, (std::vector<int32_t>{3, 4})),
    SETTING(CModalite, SetUserData, GetUserData, u"data"),
    SETTING(CModalite, SetEntryCode, GetEntryCode, u"A"),
    SETTING(CModalite, SetSemiOpen, IsSemiOpen, true),
    SETTING(CModalite, SetSemiOpenQuestionID, GetSemiOpenQuestionID, 7),
    SETTING(CModalite, SetSelectable, IsSelectable, false),
    SETTING(CModalite, SetBaseType, GetBaseType, 2),
    SETTING(CModalite, SetTranslated, IsTranslated, false),
    SETTING(CModalite, SetResource, GetResource, 3),
    SETTING(CModalite, SetIndent, GetIndent, 2),
    SETTING(CModalite, SetInternalUserData, GetInternalUserData, 11),
    SETTING(CModalite, SetType, GetType, 5),
    SETTING(CModalite, SetMoved, HasMoved, true),
    SETTING(CModalite, SetCurrentlyMoving, IsCurrentlyMoving, true),
};

#undef SETTING

// The array goes by reference, so its length is deduced and a new row is compared without further
// change. A failure names the getter of the row.
template <class Object, size_t count>
void ExpectSameSettings(const SettingRow<Object> (&rows)[count], const Object& copy, const Object& original)
{
    for (const SettingRow<Object>& row : rows)
        EXPECT_EQ(row.get(copy), row.get(original)) << row.name;
}

TEST(Question, CopiesAndAssignmentsKeepEverySettingAndCaption)
{
    CQuestion original;
    const CQuestion defaults;
    for (const SettingRow<CQuestion>& row : kQuestionSettings) {
        row.set(original);
        // A row that set the default would prove nothing about copying, as a lost value would look
        // the same.
        EXPECT_NE(row.get(original), row.get(defaults)) << row.name << " is set to its default";
    }
    original.SetLocalisedLongCaption(kEnglish, u"long");
    original.SetLocalisedLongCaption(kFrench, u"longue");
    original.SetLocalisedShortCaption(kFrench, u"courte");
    // AddModalite takes ownership and returns the index, so the response is fetched through it
    // before it is filled.
    CModalite& response = *original.GetAdrModalite(original.AddModalite(std::make_unique<CModalite>()));
    const CModalite defaultResponse;
    for (const SettingRow<CModalite>& row : kResponseSettings) {
        row.set(response);
        EXPECT_NE(row.get(response), row.get(defaultResponse)) << row.name << " is set to its default";
    }
    response.SetLocalisedLongCaption(kEnglish, u"yes");
    response.SetLocalisedShortCaption(kFrench, u"oui");

    const CQuestion copy(original);
    CQuestion assigned;
    assigned = original;
    for (const CQuestion* question : std::initializer_list<const CQuestion*>{&copy, &assigned}) {
        ExpectSameSettings(kQuestionSettings, *question, original);
        EXPECT_EQ(question->GetLocalisedLongCaption(kEnglish), u"long");
        EXPECT_EQ(question->GetLocalisedLongCaption(kFrench), u"longue");
        EXPECT_EQ(question->GetLocalisedShortCaption(kFrench), u"courte");
        ASSERT_EQ(question->GetNbreModalite(), 1);
        ExpectSameSettings(kResponseSettings, question->GetModalite(0), response);
        EXPECT_EQ(question->GetModalite(0).GetLocalisedLongCaption(kEnglish), u"yes");
        EXPECT_EQ(question->GetModalite(0).GetLocalisedShortCaption(kFrench), u"oui");
    }

    CModalite responseCopy(response);
    CModalite responseAssigned;
    responseAssigned = response;
    ExpectSameSettings(kResponseSettings, responseCopy, response);
    ExpectSameSettings(kResponseSettings, responseAssigned, response);
}

TEST_F(ModelInQuestionnaire, CaptionsFallBackOnTheDefaultLanguage)
{
    CQuestion& question = Add(ClosedQuestion());
    question.SetLongCaption(kEnglish, u"Age");
    // Nothing is set for French, so the English long caption steps in. The French short caption
    // set next comes before it.
    EXPECT_EQ(question.GetRunTimeCaption(kFrench), u"Age");
    question.SetShortCaption(kFrench, u"Ans");
    EXPECT_EQ(question.GetRunTimeCaption(kFrench), u"Ans");

    std::vector<int32_t> languages;
    CStringArray longTexts, shortTexts;
    // The three arrays run in parallel, with an empty text where a language has one caption but
    // not the other.
    question.GetAllLocalisedTexts(languages, longTexts, shortTexts);
    EXPECT_THAT(languages, ElementsAre(kEnglish, kFrench));
    EXPECT_EQ(longTexts, (CStringArray{u"Age", u""}));
    EXPECT_EQ(shortTexts, (CStringArray{u"", u"Ans"}));

    auto response = std::make_unique<CModalite>();
    // Outside a questionnaire the given language, French, is not kept, and the text is filed under
    // no language. Adding the response moves it to the default language, English, and a later
    // request for French falls back on it.
    response->SetLongCaption(kFrench, u"Yes");
    EXPECT_EQ(response->GetLocalisedLongCaption(kNoLanguage), u"Yes");
    const CModalite& attached = question.GetModalite(question.AddModalite(std::move(response)));
    EXPECT_EQ(attached.GetLocalisedLongCaption(kNoLanguage), u"");
    EXPECT_EQ(attached.GetLocalisedLongCaption(kEnglish), u"Yes");
    EXPECT_EQ(attached.GetLongCaption(kFrench), u"Yes");

    // Without a questionnaire there is no default language, and the captions set without one stand in for it.
    CQuestion loose;
    loose.SetLongCaption(kNoLanguage, u"Loose");
    loose.SetShortCaption(kNoLanguage, u"L");
    EXPECT_EQ(loose.GetLongCaption(kFrench), u"Loose");
    // At run time the short caption is preferred to the long one.
    EXPECT_EQ(loose.GetRunTimeCaption(kFrench), u"L");
}

TEST(Question, ListsCaptionsInLanguageOrderWhateverOrderTheyWereSetIn)
{
    CQuestion question;
    // Setting a language twice keeps the last text, and an empty text removes the caption.
    // Language 3082 disappears entirely, while 1031 remains through the short caption set below.
    for (const auto& [language, text] : {std::pair{3082, u"es"},
                                         {1036, u"fr"},
                                         {1033, u"en"},
                                         {1031, u"de"},
                                         {1036, u"fr, again"},
                                         {1031, u""},
                                         {3082, u""}})
        question.SetLongCaption(language, text);
    question.SetShortCaption(2057, u"uk");
    question.SetShortCaption(1031, u"de");

    const auto expectCaptions = [](const CQuestion& q) {
        std::vector<int32_t> languages;
        CStringArray longTexts, shortTexts;
        q.GetAllLocalisedTexts(languages, longTexts, shortTexts);
        // Languages with a long caption come first in rising order, 1033 and 1036. Those with just
        // a short one follow, again rising, 1031 and 2057.
        EXPECT_THAT(languages, ElementsAre(1033, 1036, 1031, 2057));
        EXPECT_EQ(longTexts, (CStringArray{u"en", u"fr, again", u"", u""}));
        EXPECT_EQ(shortTexts, (CStringArray{u"", u"", u"de", u"uk"}));
        EXPECT_EQ(q.GetLocalisedLongCaption(3082), u"");
        EXPECT_EQ(q.GetLocalisedShortCaption(2057), u"uk");
    };
    expectCaptions(question);
    expectCaptions(CQuestion(question));
    CQuestion loaded;
    RoundTrip(question, loaded, 505);
    expectCaptions(loaded);
}

TEST_F(ModelInQuestionnaire, UpdateMergesResponsesByIdAndKeepsTheOwnId)
{
    CQuestion& question = Add(ClosedQuestion({u"kept", u"old", u"gone"}));
    // The highest response id is set to 4, so the next new one is 5.
    m_questionnaire.SetCodeModaliteMax(4);
    // The first new response takes id 5, which the second one still has in the source.
    CQuestion source = ClosedQuestion({u"new", u"gone", u"first", u"second"}, 2);
    source.GetAdrModalite(1)->SetDeleted(true);
    source.SetShortcut(u"Renamed");
    source.SetNbMaxReponse(3);
    source.SetNbreDecimal(9);

    // The question has the ids 1 to 3, the source 2 to 5. Id 1 is not in the source and stays, id
    // 2 takes the new text, and id 3 is marked deleted in the source and goes. Ids 4 and 5 are new
    // and are added as 5 and 6. Matching the last one against the id 5 just given out would
    // overwrite the first new response with the second.
    question.UpdateQuestion(source, &m_questionnaire);

    CStringArray codes;
    std::vector<int32_t> ids;
    question.GetStandardEntryCodes(codes, {}, {}, true);
    question.GetAllModalityCodes(ids, true);
    EXPECT_EQ(codes, (CStringArray{u"kept", u"new", u"first", u"second"}));
    EXPECT_THAT(ids, ElementsAre(1, 2, 5, 6));
    EXPECT_EQ(question.GetModalite(1).GetQuestion(), &question);
    // The question keeps its own id, and the number of decimals is not taken over either: 9 in the
    // source, still 0 here.
    EXPECT_EQ(question.GetCodeQuestion(), 100);
    EXPECT_EQ(question.GetNbMaxReponse(), 3);
    EXPECT_EQ(question.GetNbreDecimal(), 0);
    // The new shortcut has to reach the lookup of the questionnaire as well.
    int index = -1;
    EXPECT_TRUE(m_questionnaire.FindQuestionByShortcut(u"Renamed", index, true));
}

TEST(Question, CombinesTheDatePartsThatItsTypeKeeps)
{
    const COleDateTime date(2021, 3, 4, 5, 6, 7), time(2000, 1, 1, 13, 45, 10), none = COleDateTime::Null();
    // Without its main part the result is null: date and time need the date, a time alone needs
    // the time. A missing time counts as midnight. A time alone is placed on 30 December 1899, day
    // zero of OLE dates, and an unknown type gives null.
    const struct {
        DateType type;
        COleDateTime date, time, expected;
    } cases[] = {
        {DateType::DateAndTime, date, time, {2021, 3, 4, 13, 45, 10}},
        {DateType::DateAndTime, date, none, {2021, 3, 4, 0, 0, 0}},
        {DateType::DateAndTime, none, time, none},
        {DateType::DateOnly, date, time, {2021, 3, 4, 0, 0, 0}},
        {DateType::TimeOnly, none, time, {1899, 12, 30, 13, 45, 10}},
        {DateType::TimeOnly, date, none, none},
        {static_cast<DateType>(3), date, time, none},
    };
    for (const auto& row : cases)
        EXPECT_EQ(CQuestion::CombineDateTime(row.type, row.date, row.time), row.expected) << &row - cases;

    CQuestion question;
    question.SetDateType(DateType::DateOnly);
    // The day comes first for kEnglish, so 04/03 is 4 March.
    EXPECT_EQ(question.FormatDateTime(date, kEnglish), u"04/03/2021");
    EXPECT_EQ(question.FormatDateTime(none, kEnglish), u"");
}

TEST(Question, SpreadsItsAnswerSlotsOverTables)
{
    CQuestion question = ClosedQuestion();
    question.SetNroTableReponse(10);
    question.SetNbMaxReponse(4);
    // An entry reads table:first,last. 12:1,2 puts slots 1 and 2 into table 12, and 15:3,9 is cut
    // to slots 3 and 4. The entries bad and x:1,1 cannot be read, and 7:5,6 starts beyond the last
    // slot, so none of them adds a table. 10:1,0 is an empty range, and slot 0 falls to table 10.
    question.SetAdditionalTables(u"10:1,0;12:1,2;bad;7:5,6;x:1,1;15:3,9");
    std::vector<int> tables, slots;
    question.GetTablePerResponse(tables, slots);
    // The slots hold positions in the table list, not table numbers: the 2 at the end means table
    // 15.
    EXPECT_THAT(tables, ElementsAre(10, 12, 15));
    EXPECT_THAT(slots, ElementsAre(0, 1, 1, 2, 2));

    question.SetTablePerResponse({10, 12}, {0, 1, 1, 0});
    EXPECT_EQ(question.GetAdditionalTables(), u"10:1,0;12:1,2;10:3,4");
    // When the slots use nothing but the question's own table, no text is needed.
    question.SetTablePerResponse({10}, {0, 0});
    EXPECT_EQ(question.GetAdditionalTables(), u"");
}

TEST(EntryCodes, FillTheGapsAndAvoidTheNumbersInUse)
{
    CQuestion question = ClosedQuestion({u"5", u"", u"3"}, 11);
    question.SetSemiOuverte(true);
    question.SetNonReponse(true);
    // The responses come first, then the semi-open code, then the don't-know code. The blank code
    // becomes 2, its position, although 1 is free too. An extra code that is empty or taken
    // becomes the first free number above the highest response code 5: in the second row the
    // don't-know code 3 is taken and gives 6, in the third the semi-open code 5 is taken and gives
    // 6.
    const struct {
        CString dontKnow, semiOpen;
        CStringArray expected;
        bool numeric;
    } cases[] = {
        {u"", u"", {u"5", u"2", u"3", u"6", u"7"}, true},
        {u"3", u"8", {u"5", u"2", u"3", u"8", u"6"}, true},
        {u"9", u"5", {u"5", u"2", u"3", u"6", u"9"}, true},
        {u"DK", u"", {u"5", u"2", u"3", u"6", u"DK"}, false},
    };
    for (const auto& row : cases) {
        // The stale entry shows that the call empties the array first.
        CStringArray codes{u"stale"};
        EXPECT_EQ(question.GetStandardEntryCodes(codes, row.dontKnow, row.semiOpen, true), row.numeric);
        EXPECT_EQ(codes, row.expected);
    }

    // The filled-in code 2 is found too, though the response itself has none.
    EXPECT_EQ(question.GetEntryCodeFromResponseID(12), u"2");
    EXPECT_EQ(question.GetEntryCodeFromResponseID(99), u"");
    EXPECT_EQ(question.GetResponseIDFromEntryCode(u"3"), 13);
    EXPECT_EQ(question.GetResponseIDFromEntryCode(u"7"), -1);
    // A number may have a sign but no leading zeros.
    EXPECT_TRUE(question.AreAllEntryCodesNumeric(u"-12", {}, true));
    EXPECT_FALSE(question.AreAllEntryCodesNumeric(u"007", {}, true));
}

TEST(EntryCodes, ArePaddedToOneWidthForExports)
{
    // Numbers are padded with zeros, other codes with spaces. With a width of 0 the longest code
    // decides, so 5 becomes 05 next to 12. In the second row the don't-know code 05 meets the
    // response 5 and gives way to 13, one above the highest. In the third row the A makes the
    // result non-numeric, and the don't-know code 12 stays beside the response 12.
    const struct {
        CString first, dontKnow;
        int width;
        CStringArray expected;
        bool numeric;
    } cases[] = {
        {u"5", u"0", 0, {u"05", u"02", u"12", u"00"}, true},
        {u"5", u"05", 3, {u"005", u"002", u"012", u"013"}, true},
        {u"A", u"12", 0, {u" A", u"02", u"12", u"12"}, false},
    };
    for (const auto& row : cases) {
        CQuestion question = ClosedQuestion({row.first, u"", u"12"});
        question.SetNonReponse(true);
        CStringArray codes;
        // The width goes in as a request and comes out as the width used, so a variable is needed.
        int width = row.width;
        EXPECT_EQ(question.GetExportEntryCodes(codes, width, row.dontKnow, {}, true), row.numeric);
        EXPECT_EQ(codes, row.expected);
        EXPECT_EQ(width, row.expected[0].GetLength());
    }
}

TEST(QuestionClass, ArchivesOnlyItsIdAndCaption)
{
    CQuestionClass stored;
    stored.SetId(5);
    stored.SetCaption(u"Hi");
    stored.SetCreatedBy(3);
    stored.SetDeleted(true);
    const std::string bytes = Bytes("05000000 FFFEFF02 'H' 00 'i' 00");
    EXPECT_EQ(Hex(StoredBytes(406, [&](auto& archive) { stored.Serialize(archive); })), Hex(bytes));

    CQuestionClass loaded;
    LoadBytes(bytes, 406, [&](auto& archive) { loaded.Serialize(archive); });
    EXPECT_EQ(loaded.GetId(), 5);
    EXPECT_EQ(loaded.GetCaption(), u"Hi");
    // Creator and deletion mark are not in the bytes, so the loaded object shows its defaults.
    EXPECT_EQ(loaded.GetCreatedBy(), -1);
    EXPECT_TRUE(loaded.GetCreatedAt().IsNull());
    EXPECT_FALSE(loaded.IsDeleted());
}

}  // namespace
}  // namespace velto
