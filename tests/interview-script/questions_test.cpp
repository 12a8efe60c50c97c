/*
 * Runs small scripts against one shared survey and checks their values, their compile errors and
 * the translation of the names in them. The fixture builds the survey, and tests that alter
 * questions do so before Start makes the interview from it. After that SetRaw puts stored answers
 * in directly, while ExpectAt evaluates scripts from the place of a named entry, which decides the
 * loop iterations and the current question they see. Entries in loops are named with their
 * iterations, outermost first, so Visits:3:2 is shop 3 and day 2.
 */
#include "foundation/json_parser.h"
#include "interview-script/scripted_interview.h"
#include "model/survey_tag.h"
#include "web-pages/internet_page_state.h"

namespace velto {
namespace {

// The order in which the constructor makes the questions is part of the tests. Ids count up from 1
// in that order, which makes Intro 1, Colour 2, Brands 3 and Age 4, and several scripts expect
// these numbers. A new question belongs after Last, or the ids and siblings move.
class QuestionsInScripts : public ScriptedInterview {
protected:
    QuestionsInScripts()
    {
        survey.BeginChapter(u"Intro");
        colour = &survey.Single(u"Colour", {u"red", u"green", u"blue"});
        brands = &survey.Multiple(u"Brands", {u"a", u"b", u"none"});
        survey.Numeric(u"Age", 18, 99).SetNonReponse(true);
        survey.End();
        // For an open question the 80 is the longest text it accepts: Why.MaxValue reads 80, and a
        // text of 81 characters does not count as valid data.
        survey.Open(u"Why").SetNbreDecimal(80);
        survey.Open(u"Names").SetTableau(true);
        survey.Date(u"Born");
        survey.BeginLoop(u"Shops", LoopType::Table, {u"s1", u"s2", u"s3"});
        survey.Numeric(u"Spent").SetNonReponse(true);
        // Days opens before Shops has ended and is thus nested in it. Each of the 3 shops has its
        // own 2 days, which gives Visits 6 entries.
        survey.BeginLoop(u"Days", LoopType::Table, {u"mon", u"tue"});
        survey.Numeric(u"Visits");
        survey.End();
        survey.End();
        survey.BeginCounterLoop(u"Kids", 3);
        survey.Numeric(u"KidAge");
        survey.End();
        survey.Open(u"Last");

        // Ids, entry codes and factors are set apart from the positions, so a script that takes
        // one for another gives a different result. Green, for example, has position 2, id 70,
        // entry code B and factor 1.5.
        const int32_t ids[] = {30, 70, 90};
        const CString entryCodes[] = {u"10", u"B", u"3"};
        for (int index = 0; index < 3; ++index) {
            colour->GetAdrModalite(index)->SetCode(ids[index]);
            colour->GetAdrModalite(index)->SetEntryCode(entryCodes[index]);
            colour->GetAdrModalite(index)->SetValue(index + 0.5);
        }
        // The scale is what lets $$Colour$$ compile. Brands has none, and $$Brands$$ ends in
        // QuestionNotScaled.
        colour->SetEchelle(true);
        // The third response cannot be combined with another: Brands holding responses 1 and 3 is
        // answered but has no valid data.
        brands->GetAdrModalite(2)->SetExclusive(true);
    }

    // Closed answers are given here by position, unlike in SetRaw, which takes response ids:
    // Colour 2 is green, stored as 70. Born, KidAge and Last stay without an answer.
    void StartAnswered()
    {
        Start({{u"Colour", u"2"},
               {u"Brands", u"2;1"},
               {u"Age", u""},
               {u"Why", u"so"},
               {u"Names", u"Al|Bo"},
               {u"Spent:1", u"10"},
               {u"Spent:2", u""},
               {u"Spent:3", u"30"},
               {u"Kids", u"2"}});
        // The numbers follow the order of the entries, in which days run inside shops: shop 1 gets
        // 1 and 2, shop 2 gets 3 and 4, shop 3 gets 5 and 6. A visit is therefore (shop - 1) * 2 +
        // day.
        int visits = 0;
        for (int entry = 0; entry < Interview().GetNbreReponse(); ++entry) {
            if (Interview().GetQuestionParNroReponse(entry)->GetShortcut() == u"Visits")
                walk->Store(entry, IntegerText(++visits));
        }
    }

    // Writes the text and the state straight to one entry, which lets a test hold an unknown id, a
    // number out of range or an answer in a skipped entry. Closed questions need response ids
    // here, not positions.
    void SetRaw(const CString& entry, const CString& text, EntryState state = EntryState::Answered)
    {
        bool changed = false;
        walk->Entry(entry).SetReponse(text, changed);
        walk->Entry(entry).SetTypeReponse(state);
    }

    CQuestion* colour;
    CQuestion* brands;
};

// A text is compared with the entry code of the answer, and Has is satisfied by one match. With
// green chosen, the long Colour row gives 1 + 0 * 2 + 1 * 4 = 5.
TEST_F(QuestionsInScripts, GiveTheirAnswersAsPositionsNumbersAndTexts)
{
    StartAnswered();
    // A date is stored as a count of days. This one falls in the year 2000, and the script adds
    // the year read in two ways, which gives 4000.
    SetRaw(u"Born", u"36526");
    ExpectAt(u"Last", {
                          {u"Colour.Value", u"2"},
                          {u"Colour + 1", u"3"},
                          {u"??Colour??", u"2"},
                          {u"$$Colour$$", u"1.5"},
                          {u"Colour.ToEntryCodeStr", u"B"},
                          {u"(Colour = \"B\") + (\"10\" = Colour) * 2 + (Colour Has {\"3\";\"B\"}) * 4", u"5"},
                          {u"Brands.Value", u"2;1"},
                          {u"??Brands?? HasAll {1;2}", u"1"},
                          {u"Age.Value = DK", u"1"},
                          {u"Why + ??Why??", u"soso"},
                          {u"Why = \"so\"", u"1"},
                          {u"Names.Value[2] + ??Names??[1]", u"BoAl"},
                          {u"Born.Value.Year + ??Born??.Year", u"4000"},
                          {u"Last.Value + ??Last??", u""},
                          {u"Kids.Value", u"2"},
                          {u"Shops.Value", u"1;2;3"},
                          {u"Dim q = Colour\nq.Value", u"2"},
                      });

    // 90 is the id of the third response, hence position 3.
    SetRaw(u"Colour", u"90");
    ExpectAt(u"Last", {{u"%%Colour%%", u"3"}});
    // No response has the id 31, so Colour compares equal to DK and $$Colour$$ gives -888888.88
    // instead of a factor.
    SetRaw(u"Colour", u"31");
    // An unknown id drops out of a list: 555 leaves nothing behind, while the first item reads as
    // 0 and the known id as its position 2.
    SetRaw(u"Brands", Formatted(u"-100001;%d;555", ResponseId(*brands, 2)));
    ExpectAt(u"Last", {{u"Colour = DK", u"1"}, {u"$$Colour$$", u"-888888.88"}, {u"Brands.Value", u"0;2"}});
}

// A deleted response keeps its position, so id 90 is still the third of Colour. Linked puts the
// three responses of Colour before its own, deleted one included, which moves its own first
// response to position 4.
TEST_F(QuestionsInScripts, CountLinkedAndDeletedResponsesInTheirPositions)
{
    CQuestion& linked = survey.Single(u"Linked", {u"own"});
    linked.SetTypeLiaison(LinkType::All);
    linked.SetCodeQuestionSource(colour->GetCodeQuestion());
    colour->GetAdrModalite(0)->SetDeleted(true);
    Start();
    SetRaw(u"Colour", u"90");
    SetRaw(u"Linked", IntegerText(ResponseId(linked, 1)));
    ExpectAt(u"Last",
             {{u"Colour.Value", u"3"}, {u"??Linked??", u"4"}, {u"Linked.LinkSourceQuestion.Shortcut", u"Colour"}});
}

TEST_F(QuestionsInScripts, HaveOneDimensionForEachLoopWithTheInnermostFirst)
{
    StartAnswered();
    ExpectAt(u"Last", {
                          {u"??Spent??[1] + ??Spent??[3]", u"40"},
                          {u"??Spent??[2] = DK", u"1"},
                          {u"??Visits??[2][3]", u"6"},
                          {u"??Visits??[1][2]", u"3"},
                          {u"??Days??[3]", u"1;2"},
                          {u"Visits.AllValues", u"1;2;3;4;5;6"},
                          {u"Visits.AllIterations[4].Value", u"4"},
                          {u"Visits.Iteration(2, 3).Value", u"6"},
                          {u"Visits.Iteration(Shops: Colour, Days: 1).Value", u"3"},
                          {u"Spent.Iteration(4).InputCode", u"-1"},
                      });
    // A loop left out of Iteration takes the current iteration, so Visits.Iteration(2) is day 2 of
    // shop 3, which is 6. Days has no current iteration at Spent, and naming shop 2 alone leads to
    // its first day, 3. One loop surrounds Spent, so CurrentItem(2) adds 0.
    ExpectAt(u"Spent:3", {
                             {u"Spent.Value", u"30"},
                             {u"CurrentQuestion.Value", u"30"},
                             {u"Visits.Iteration(2).Value", u"6"},
                             {u"Visits.Iteration(Shops: 2).Value", u"3"},
                             {u"CurrentQuestion.Iteration(1).Value", u"10"},
                             {u"Spent.ParentLoop.CurrentIteration.Caption", u"s3"},
                             {u"Shops.IsLastIteration And Not(Shops.IsFirstIteration)", u"true"},
                             {u"CurrentItem(1) * 10 + CurrentItem(2)", u"30"},
                         });
    // The caption is a text, so the three twos are joined to 222 and not added up to 6.
    ExpectAt(u"KidAge:2", {{u"Kids.CurrentIteration.Caption + Kids.CurrentIteration.Index + CI(1)", u"222"}});
}

// An answer can be given without being valid: Age 17 lies below the minimum of 18 and yields
// 00001. An Age that is still to be asked counts as DK, and as valid because the question accepts
// that, hence 10110. A skipped entry reports no data even though its text is still stored.
TEST_F(QuestionsInScripts, TellWhatBecameOfTheirAnswer)
{
    struct Case {
        CString entry;
        CString text;
        EntryState state;
        CString flags;  ///< HasDK, HasNA, HasNoData, HasValidData, HasAnswered
    };
    // Stored answers of Brands hold ids, so the rows that need two responses are put together from
    // ResponseId.
    const CString first = IntegerText(ResponseId(*brands, 1));
    const Case cases[] = {
        {u"Colour", u"70", EntryState::Answered, u"00011"},
        {u"Colour", u"70", EntryState::Skipped, u"01100"},
        {u"Colour", u"70", EntryState::Hidden, u"00011"},
        {u"Colour", u"-1", EntryState::Answered, u"10101"},
        {u"Brands", Formatted(u"%s;%d", first, ResponseId(*brands, 3)), EntryState::AskAgain, u"00001"},
        {u"Brands", first + u";-1", EntryState::Answered, u"00001"},
        {u"Brands", first, EntryState::Answered, u"00011"},
        {u"Age", u"", EntryState::ToAsk, u"10110"},
        {u"Age", u"17", EntryState::Answered, u"00001"},
        {u"Age", u"99", EntryState::Answered, u"00011"},
        {u"Why", CString(u'x', 81), EntryState::Answered, u"00001"},
        {u"Intro", u"", EntryState::Structure, u"00100"},
    };
    Start();
    // The rows share one interview without a reset. That works because each script reads just the
    // entry whose text and state its own row has written.
    for (const Case& row : cases) {
        SetRaw(row.entry, row.text, row.state);
        const CString script =
            u"Dim q = " + row.entry + u"\n\"\" + q.HasDK + q.HasNA + q.HasNoData + q.HasValidData + q.HasAnswered";
        ExpectAt(u"Last", {{script, row.flags}});
    }
}

// A relation that leads nowhere gives an empty question and no error: its InputCode is -1, so two
// of them add up to -2, its Id is DK and it counts as skipped. Counts go by entries: below one
// shop lie Spent and two Days, which are 3 children, and with two Visits 5 questions, hence 35.
TEST_F(QuestionsInScripts, DescribeTheirDesignAndTheirPlace)
{
    auto tag = std::make_unique<CSurveyTag>();
    tag->SetCaption(u"core");
    // The id 77 belongs to no tag added here, and Brands.Tags lists core alone.
    brands->SetTags({survey.Get().GetTag(survey.Get().AddTag(std::move(tag))).GetId(), 77});
    brands->SetLongCaption(SurveyBuilder::kEnglish, u"After ??Colour??");
    Start({{u"Colour", u"2"}});
    // Several rows join numbers into one text: 18, 99, 80 and 1 become 1899801. Range(Intro, Why)
    // leaves Brands, Age and Why as unanswered, and a range written backwards is empty. In a list
    // of positions, one without a response keeps its place: {2;9;1} becomes B;;10.
    ExpectAt(u"Last",
             {
                 {u"Intro.Type + Brands.Type + Born.Type + Shops.Type + Kids.Type",
                  u"chaptermultipledatetimeloopnumeric-loop"},
                 {u"\"\" + Age.MinValue + Age.MaxValue + Why.MaxValue + Colour.MinValue", u"1899801"},
                 {u"\"\" + Intro.Visibility + Age.Visibility + Age.HasParentChapter + Visits.HasParentLoop", u"1211"},
                 {u"Brands.LongCaption", u"After green"},
                 {u"Brands.Tags", u"core"},
                 {u"Brands.NextSibling.Shortcut + Brands.PreviousSibling.Shortcut + Why.PreviousSibling.Shortcut",
                  u"AgeColourIntro"},
                 {u"Age.NextSibling.InputCode + Colour.PreviousSibling.InputCode", u"-2"},
                 {u"Age.NextSibling.IsSkipped", u"true"},
                 {u"Age.NextSibling.Id = DK", u"1"},
                 {u"Age.ParentChapter.Shortcut + Visits.ParentQuestion.Shortcut", u"IntroDays"},
                 {u"Shops.ChildQuestions.Count * 10 + Shops.Questions.Count", u"35"},
                 {u"Intro.Questions.FilterByTag({\"x\";\"core\"})[1].Shortcut", u"Brands"},
                 {u"Range(Intro, Why).FilterUnanswered().Count", u"3"},
                 {u"Range(Why, Intro).Count + Range(2, 3).Count", u"2"},
                 {u"Intro.Questions.FindByShortcut(\"Age\").Id", u"4"},
                 {u"Survey.Questions.FindByShortcut(\"Age\").Id", u"4"},
                 {u"CurrentQuestions[1].Shortcut", u"Last"},
                 {u"Colour.TypeOf() + Colour.Responses.TypeOf()", u"questionresponses"},
                 {u"Colour.EntryCodeToIndex(2.5)", u"3"},
                 {u"Colour.EntryCodeToIndex({\"B\";\"Z\"})", u"2"},
                 {u"Colour.EntryCodeToIndex({10;99})[2] = DK", u"1"},
                 {u"Colour.IndexToEntryCodeStr({2;9;1})", u"B;;10"},
                 {u"Colour.IndexToEntryCode(1) + Colour.IndexToEntryCode(9)", u"10"},
                 {u"Colour.AvailableQuota(Brands: {1}, Age: 3)", u"1;2;3"},
             });
}

// Errors reach a script through the page state. Both entries of the page have one and Why has
// none, which gives 2 * 10 + 1 + 0 = 21.
TEST_F(QuestionsInScripts, SeeThePageThatIsBeingBuilt)
{
    brands->SetLongCaption(SurveyBuilder::kEnglish, u"<i>??Why??.</i>");
    Start({{u"Why", u"<b>"}});
    EntryErrorList errors;
    const std::vector<int> entries = {walk->Position(u"Brands"), walk->Position(u"Age")};
    // The entry's name serves as the message, so all[2].Message shows that the second error is
    // Age's.
    for (const int entry : entries)
        errors.push_back(std::make_unique<CMasqueEntryError>(entry, walk->Name(entry), MessageCode::AnswerExpected));
    const CInternetPageState page(&errors, &entries, nullptr, nullptr, nullptr, nullptr, nullptr);
    ExpectAt(u"Brands",
             {
                 {u"CurrentQuestions.Errors.Count * 10 + Age.Errors.Count + Why.Errors.Count", u"21"},
                 {u"Dim all = CurrentQuestions.Errors\nall[2].Message", u"Age"},
                 {u"Brands.LongCaption", u"<i><b>.</i>"},
             },
             &page);
    // Without a page state the caption is the same. Plain evaluation leaves the piped answer as
    // typed, and the escaping checked below belongs to the Html target.
    ExpectAt(u"Brands", {{u"Brands.LongCaption", u"<i><b>.</i>"}});
    // The answer that the caption pipes is escaped where the page puts it, also where a block writes it as markup.
    EXPECT_EQ(
        Interview().Translate(u"{%:= Brands.LongCaption %}",
                              {.position = walk->Position(u"Brands"), .pageState = &page, .target = TextTarget::Html}),
        u"<i>&lt;b&gt;.</i>");
    // The JSON of a question holds its captions as the page shows them, which a page's script may set as markup.
    const CString json =
        Interview().Translate(u"<script>var q = {%:= Brands.ToString() %};</script>",
                              {.position = walk->Position(u"Brands"), .pageState = &page, .target = TextTarget::Html});
    EXPECT_TRUE(json.Contains(u"\"longCaption\":\"<i>&lt;b&gt;.</i>\"")) << ToUtf8(json);
}

TEST_F(QuestionsInScripts, AreWrittenAsJsonThatAPostedValueCannotBreak)
{
    StartAnswered();
    // Visits has no limits, and both are written as -999999.99. Days lies in no chapter, so its
    // ParentChapter is written as an empty object. The input name ends in the position of the
    // entry in the interview.
    ExpectAt(
        u"Visits:3:2",
        {
            {u"Days.ParentChapter.ToString()", u"{}"},
            {u"Visits.ToString()",
             Formatted(
                 uR"({"shortcut":"Visits","shortCaption":"","longCaption":"Visits","type":"numeric",)"
                 uR"("minValue":-999999.99,"maxValue":-999999.99,"isAllowDK":false,"isOrdered":false,"isInLoop":true,)"
                 uR"("iterations":{"Shops":3,"Days":2},"inputName":"C%d","inputValue":"6"})",
                 walk->Position(u"Visits:3:2"))},
        });

    // The quote, the backslash and the line break would each break a JSON string, and the closing
    // tag would end a script element around it.
    const CString posted = u"\"a\\\n</script>";
    CMasqueLanguage dialect(Interview(), 0, 0, nullptr, nullptr);
    // A value posted under the input's name takes precedence over the stored answer, so InputValue
    // gives it although Why still holds its own text.
    Interview().SetPreviousEntries({{Evaluate(dialect, u"Why.InputName()"), posted}});
    EXPECT_EQ(Evaluate(dialect, u"Why.InputValue()"), posted);
    const CString json = Evaluate(dialect, u"Why.ToString()");
    // The tag may not appear as it stands, yet the parser must give back the same text, so it has
    // to be escaped and not dropped.
    EXPECT_FALSE(json.Contains(u"</script>"));
    CDataObject parsed;
    ASSERT_TRUE(CJSONParser().Parse(json, parsed));
    EXPECT_EQ(parsed[u"inputValue"].GetString({}), posted);
}

TEST_F(QuestionsInScripts, AreCheckedByTheCompiler)
{
    using namespace ScriptError;
    Start();
    ExpectErrorsAt(u"Last", {
                                {u"1 + ??Nope??", UnknownQuestion, 5, 8},
                                {u"??Intro??", ChapterNotAllowed},
                                {u"$$Brands$$", QuestionNotScaled},
                                {u"Spent.Value", OutsideParentLoop},
                                {u"Spent > 1", OutsideParentLoop},
                                {u"Shops.CurrentIteration", OutsideParentLoop},
                                {u"Age.Responses", QuestionNotClosed},
                                {u"Age.ParentLoop", QuestionNotInLoop},
                                {u"Age.IsLastIteration", QuestionNotALoop},
                                {u"\"a\".Value", UnsupportedMember},
                                {u"Dim v As Variant\nCurrentQuestion = v", CannotCompare},
                                {u"Age.Iteration(1)", QuestionNotInLoop},
                                {u"Spent.Iteration()", ValueExpected},
                                {u"Spent.Iteration(\"a\")", NumberExpected},
                                {u"Spent.Iteration(1, 2)", TooManyParameters},
                                {u"Spent.Iteration(Days: 1)", ParentLoopExpected},
                                {u"Visits.Iteration(Shops: 1, 2)", LoopItemRepeated},
                                {u"Colour.AvailableQuota(3)", MissingParameter},
                                {u"Colour.QuotaList(Age, 3)", MissingParameter},
                                {u"Colour.QuotaList(1: 3)", InvalidQuestion},
                                {u"Colour.QuotaList(Age: Now)", SetExpected},
                                {u"Write(1, 2)", TooManyParameters},
                                {u"Age.SetValue(1)", UnknownWord},
                            });
}

// Ids keep a stored script valid when a shortcut changes, so the translation has to give back the
// written text exactly.
TEST_F(QuestionsInScripts, AreNamedByIdInStoredScriptsAndByShortcutForAuthors)
{
    // This shortcut is also a word of the script language, so it keeps its carets in the written
    // form, while Age goes without. It is the fifteenth question made, hence ^15^.
    survey.Numeric(u"Survey");
    const CQuestionnaire& questionnaire = survey.Prepare();
    const CString written = u"??Colour?? + %%Colour%% + $$Colour$$ + Age + ^Survey^";
    const CString stored = u"??2?? + %%2%% + $$2$$ + ^4^ + ^15^";
    EXPECT_EQ(CFiltre::TranslateConditionFromShortcut(written, questionnaire, -1), stored);
    EXPECT_EQ(CFiltre::TranslateCondition(stored, questionnaire, -1), written);

    // TranslateScript changes its argument in place. The unknown id 99 makes it return false and
    // stays as it is, but the rest is still translated.
    CString broken = u"??99?? + ^4^";
    EXPECT_FALSE(CMasqueLanguage(questionnaire, -1).TranslateScript(broken, ScriptMode::ById));
    EXPECT_EQ(broken, u"??99?? + Age");
}

}  // namespace
}  // namespace velto
