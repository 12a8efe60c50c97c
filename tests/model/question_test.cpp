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
    EXPECT_EQ(copy.GetModalite(0).GetQuestion(), &copy);
    EXPECT_EQ(copy.GetSemiOpen(0).GetQuestion(), &copy);
    EXPECT_EQ(copy.GetModalite(0).GetLocalisedShortCaption(kFrench), u"court");
    EXPECT_EQ(copy.GetLongCaption(kFrench), u"");

    CModalite response;
    response.SetLocalisedShortCaption(kEnglish, u"old");
    response = original.GetModalite(0);
    EXPECT_EQ(response.GetLocalisedShortCaption(kFrench), u"court");
    EXPECT_EQ(response.GetLocalisedShortCaption(kEnglish), u"");

    CQuestion& assigned = Add(ClosedQuestion({u"x", u"y"}));
    assigned = original;
    EXPECT_EQ(assigned.GetCreatedBy(), 7);
    EXPECT_EQ(assigned.GetQuestionnaire(), &m_questionnaire);
    EXPECT_EQ(assigned.GetNbreModalite(), 1);
}

TEST_F(ModelInQuestionnaire, CaptionsFallBackOnTheDefaultLanguage)
{
    CQuestion& question = Add(ClosedQuestion());
    question.SetLongCaption(kEnglish, u"Age");
    EXPECT_EQ(question.GetRunTimeCaption(kFrench), u"Age");
    question.SetShortCaption(kFrench, u"Ans");
    EXPECT_EQ(question.GetRunTimeCaption(kFrench), u"Ans");

    std::vector<int32_t> languages;
    CStringArray longTexts, shortTexts;
    question.GetAllLocalisedTexts(languages, longTexts, shortTexts);
    EXPECT_THAT(languages, ElementsAre(kEnglish, kFrench));
    EXPECT_EQ(longTexts, (CStringArray{u"Age", u""}));
    EXPECT_EQ(shortTexts, (CStringArray{u"", u"Ans"}));

    auto response = std::make_unique<CModalite>();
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
    EXPECT_EQ(loose.GetRunTimeCaption(kFrench), u"L");
}

TEST(Question, ListsCaptionsInLanguageOrderWhateverOrderTheyWereSetIn)
{
    CQuestion question;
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
    m_questionnaire.SetCodeModaliteMax(4);
    // The first new response takes id 5, which the second one still has in the source.
    CQuestion source = ClosedQuestion({u"new", u"gone", u"first", u"second"}, 2);
    source.GetAdrModalite(1)->SetDeleted(true);
    source.SetShortcut(u"Renamed");
    source.SetNbMaxReponse(3);
    source.SetNbreDecimal(9);

    question.UpdateQuestion(source, &m_questionnaire);

    CStringArray codes;
    std::vector<int32_t> ids;
    question.GetStandardEntryCodes(codes, {}, {}, true);
    question.GetAllModalityCodes(ids, true);
    EXPECT_EQ(codes, (CStringArray{u"kept", u"new", u"first", u"second"}));
    EXPECT_THAT(ids, ElementsAre(1, 2, 5, 6));
    EXPECT_EQ(question.GetModalite(1).GetQuestion(), &question);
    EXPECT_EQ(question.GetCodeQuestion(), 100);
    EXPECT_EQ(question.GetNbMaxReponse(), 3);
    EXPECT_EQ(question.GetNbreDecimal(), 0);
    int index = -1;
    EXPECT_TRUE(m_questionnaire.FindQuestionByShortcut(u"Renamed", index, true));
}

TEST(Question, CombinesTheDatePartsThatItsTypeKeeps)
{
    const COleDateTime date(2021, 3, 4, 5, 6, 7), time(2000, 1, 1, 13, 45, 10), none = COleDateTime::Null();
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
    EXPECT_EQ(question.FormatDateTime(date, kEnglish), u"04/03/2021");
    EXPECT_EQ(question.FormatDateTime(none, kEnglish), u"");
}

TEST(Question, SpreadsItsAnswerSlotsOverTables)
{
    CQuestion question = ClosedQuestion();
    question.SetNroTableReponse(10);
    question.SetNbMaxReponse(4);
    question.SetAdditionalTables(u"10:1,0;12:1,2;bad;7:5,6;x:1,1;15:3,9");
    std::vector<int> tables, slots;
    question.GetTablePerResponse(tables, slots);
    EXPECT_THAT(tables, ElementsAre(10, 12, 15));
    EXPECT_THAT(slots, ElementsAre(0, 1, 1, 2, 2));

    question.SetTablePerResponse({10, 12}, {0, 1, 1, 0});
    EXPECT_EQ(question.GetAdditionalTables(), u"10:1,0;12:1,2;10:3,4");
    question.SetTablePerResponse({10}, {0, 0});
    EXPECT_EQ(question.GetAdditionalTables(), u"");
}

TEST(EntryCodes, FillTheGapsAndAvoidTheNumbersInUse)
{
    CQuestion question = ClosedQuestion({u"5", u"", u"3"}, 11);
    question.SetSemiOuverte(true);
    question.SetNonReponse(true);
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
        CStringArray codes{u"stale"};
        EXPECT_EQ(question.GetStandardEntryCodes(codes, row.dontKnow, row.semiOpen, true), row.numeric);
        EXPECT_EQ(codes, row.expected);
    }

    EXPECT_EQ(question.GetEntryCodeFromResponseID(12), u"2");
    EXPECT_EQ(question.GetEntryCodeFromResponseID(99), u"");
    EXPECT_EQ(question.GetResponseIDFromEntryCode(u"3"), 13);
    EXPECT_EQ(question.GetResponseIDFromEntryCode(u"7"), -1);
    EXPECT_TRUE(question.AreAllEntryCodesNumeric(u"-12", {}, true));
    EXPECT_FALSE(question.AreAllEntryCodesNumeric(u"007", {}, true));
}

TEST(EntryCodes, ArePaddedToOneWidthForExports)
{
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
    EXPECT_EQ(loaded.GetCreatedBy(), -1);
    EXPECT_TRUE(loaded.GetCreatedAt().IsNull());
    EXPECT_FALSE(loaded.IsDeleted());
}

}  // namespace
}  // namespace velto
