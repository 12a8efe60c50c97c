/*
 * Checks which responses an entry offers, in which order, and with which ranks, captions and
 * resources. Most tests build a survey, store answers through InterviewWalker and then read the
 * response list, which the helpers here build anew on every call, so that it reflects the
 * interview as it stands. The ResponseLists tests cover links between questions, hidden responses,
 * posted values and loops. The ResponseOrder tests cover rotations, sorting and scripted orders,
 * including the random generator that scripts share and runs on several threads.
 */
#include <gtest/gtest.h>

#include <thread>

#include "model/media_resource.h"
#include "platform/random.h"
#include "screens/element.h"
#include "support/interview_walker.h"
#include "support/printers.h"
#include "support/survey_builder.h"

namespace velto {
namespace {

// A list that cannot be built is reported as a failure of the running test, but the caller still
// gets the items and goes on.
ResponseItems ItemsAt(const CMasqueSaisie& interview, int position)
{
    ResponseItems items;
    EXPECT_TRUE(interview.CreateResponsesArray(position, items, true, true, -1, -1));
    return items;
}

/// The captions that an entry shows, in their order.
CString Shown(const CMasqueSaisie& interview, int position)
{
    // The captions are joined without a separator, which stays readable because the tests give
    // nearly all responses a single letter: "BDE" means three responses.
    CString captions;
    for (const auto& item : ItemsAt(interview, position))
        captions += item->GetLongCaption(SurveyBuilder::kEnglish);
    return captions;
}

CString Shown(InterviewWalker& walk, const CString& name)
{
    return Shown(walk.Interview(), walk.Position(name));
}

// The source is remembered by its code, not by reference. The limit of 9 answers is above the
// length of any linked list in these tests, so it never cuts one short.
CQuestion& Link(CQuestion& question, LinkType type, const CQuestion& source)
{
    question.SetTypeLiaison(type);
    question.SetCodeQuestionSource(source.GetCodeQuestion());
    question.SetNbMaxReponse(9);
    return question;
}

/// Makes the capitals headers of the small letters that follow them.
void IndentSmallLetters(CQuestion& question, int count)
{
    // Only the first `count` responses are touched, so a caller can leave later ones out, as with
    // "X" below. The test for a small letter relies on capitals coming before u'a' in code order,
    // and it needs a caption that is not empty.
    for (int index = 0; index < count; ++index) {
        CModalite& response = *question.GetAdrModalite(index);
        const bool isChild = response.GetLongCaption(SurveyBuilder::kEnglish)[0] >= u'a';
        response.SetIndent(isChild ? 2 : 1);
        response.SetSelectable(isChild);
    }
}

TEST(ResponseLists, FollowEachKindOfLink)
{
    // "a", "b" and "c" are answered; "X" is exclusive and "O" the linked question's own.
    const std::pair<int, CString> cases[] = {
        {1, u"AabBcdXO"}, {2, u"AabBcO"}, {3, u"BdXO"}, {4, u"AabBcO"}, {6, u"AabBcXO"}, {7, u"BdXO"},
        {9, u"ABXO"},     {10, u"ABO"},   {11, u"BXO"}, {13, u"ABXO"},  {15, u"ABXO"},
    };
    // Kinds up to 7 show single responses under their headers, and a header stays only while one
    // of its children does: for kind 3 just d and X are unanswered, so A goes and B stays. Kinds
    // from 9 on show top-level responses alone: kind 10 keeps the headers with an answered child,
    // A and B, while kind 11 keeps B for its unanswered d. "O" comes last in each row.
    for (const auto& [kind, expected] : cases) {
        SurveyBuilder survey;
        CQuestion& source = survey.Multiple(u"Source", {u"A", u"a", u"b", u"B", u"c", u"d", u"X"});
        IndentSmallLetters(source, 6);
        source.GetAdrModalite(6)->SetExclusive(true);
        Link(survey.Multiple(u"Q", {u"O"}), static_cast<LinkType>(kind), source);
        InterviewWalker walk(survey.Prepare());
        // The numbers are places in the source's list, headers included, so 2, 3 and 5 are a, b
        // and c.
        walk.Store(u"Source", u"2;3;5");
        EXPECT_EQ(Shown(walk, u"Q"), expected) << kind;
    }
}

TEST(ResponseLists, FollowChainsOfLinksAndAnswersGivenAnywhere)
{
    SurveyBuilder survey;
    CQuestion& first = survey.Multiple(u"First", {u"A", u"B", u"C", u"D", u"E"});
    CQuestion& second = Link(survey.Multiple(u"Second", {}), LinkType::NotAnswered, first);
    Link(survey.Multiple(u"Third", {}), LinkType::NotAnswered, second);
    Link(survey.Multiple(u"Any", {}), LinkType::AnsweredAnywhere, first);
    InterviewWalker walk(survey.Prepare());
    // Numbers keep their meaning along the chain: 3 is C for Second too, though its list is only B
    // C D E. Third then shows what neither question has taken, B D E.
    walk.Store(u"First", u"1");
    walk.Store(u"Second", u"3");
    EXPECT_EQ(Shown(walk, u"Third"), u"BDE");
    walk.Store(u"Third", u"5");
    // A was answered at First, C at Second and E at Third, and the link to First collects all
    // three.
    EXPECT_EQ(Shown(walk, u"Any"), u"ACE");

    // The expected list fits Second taking its responses from entry 2, which is Third: without
    // Third's answer E that leaves A B C D, and taking out Second's own answer C gives A B D.
    walk.Entry(u"Second").SetLiaisonReponse(2);
    EXPECT_EQ(Shown(walk, u"Third"), u"ABD");
}

TEST(ResponseLists, HideWhatRoutingsAndTheScenarioIgnore)
{
    SurveyBuilder survey;
    CQuestion& gate = survey.Single(u"Gate", {u"Yes", u"No"});
    CQuestion& question = survey.Multiple(u"Q", {u"A", u"B", u"C", u"D"});
    question.GetAdrModalite(3)->SetVersions({5});
    survey.Routing(RoutingType::IgnoreResponses, gate, Has(gate, {1}), &question).SetIgnoredReponses(u"3;5");
    // Its condition reads, through a link, the very list that it filters.
    Link(survey.Single(u"Linked", {}), LinkType::NotAnswered, question);
    // This routing takes its ignored response from a script, here 2 for B, and runs only while
    // Linked has four responses to offer. As Linked draws on Q, working out the condition leads
    // back to the list being filtered and must neither recurse without end nor see B already gone.
    CFiltre& scripted =
        survey.Routing(RoutingType::IgnoreResponses, gate, ScriptTest(u"^3^.AvailableResponses.Count = 4"), &question);
    scripted.SetIgnoreResponseByGUI(false);
    scripted.SetValueIfTrue(u"2");
    InterviewWalker walk(survey.Prepare());

    // With Gate at 2 only the scripted routing applies: four responses are counted and B is
    // hidden. With Gate at 1 the other routing takes out A and C, the count is no longer 4, and B
    // stays.
    walk.Store(u"Gate", u"2");
    EXPECT_EQ(Shown(walk, u"Q"), u"ACD");
    walk.Store(u"Gate", u"1");
    EXPECT_EQ(Shown(walk, u"Q"), u"BD");
    // D belongs to version 5 alone, so version 6 hides it, and a hidden response is then refused
    // as an answer as well.
    walk->SetVersionId(6);
    EXPECT_EQ(Shown(walk, u"Q"), u"B");
    EXPECT_FALSE(StoreAnswer(walk.Interview(), 1, u"4"));
}

TEST(ResponseLists, JudgeEachAnswerByItsOwnQuestionsHiddenResponses)
{
    SurveyBuilder survey;
    survey.Multiple(u"Filtered", {u"A", u"B", u"C", u"D"}).GetAdrModalite(3)->SetVersions({5});
    survey.Multiple(u"Open", {u"A", u"B", u"C", u"D"});
    InterviewWalker walk(survey.Prepare());
    walk->SetVersionId(6);

    // The same answer 4 is judged for both questions in turn, since only Filtered hides its D.
    // Going round twice makes sure that what was worked out for one question is not reused for the
    // other.
    for (int round = 0; round < 2; ++round) {
        EXPECT_FALSE(StoreAnswer(walk.Interview(), 0, u"4")) << round;
        EXPECT_TRUE(StoreAnswer(walk.Interview(), 1, u"4")) << round;
        EXPECT_TRUE(StoreAnswer(walk.Interview(), 0, u"3")) << round;
    }
}

TEST(ResponseLists, ShowPostedValuesUntilAnAnswerIsStored)
{
    SurveyBuilder survey;
    survey.Multiple(u"Q", {u"A", u"B", u"C"});
    InterviewWalker walk(survey.Prepare());
    // Gives the rank of each of the three responses as one digit, with 0 for a response that is
    // not chosen.
    const auto ranks = [&](const CMasqueSaisie::PreviousEntries& posted) {
        walk->SetPreviousEntries(posted);
        const ResponseItems items = ItemsAt(walk.Interview(), 0);
        walk->ReadDataForResponsesArray(0, items, 0, false, nullptr);
        return Formatted(u"%d%d%d", items[0]->GetRank(), items[1]->GetRank(), items[2]->GetRank());
    };
    // An empty value does not select, and "M01 1" is not taken for entry 0 although it starts
    // alike. In the next row the posted numbers only decide the order: 4 is smaller than
    // 2000000000, so C gets rank 1 and A rank 2, while 9 is no response of the question. In the
    // third, the value posted as "U0" wins over the one posted as "M0 2".
    EXPECT_EQ(ranks({{u"M0 2", u"on"}, {u"M0 3", u""}, {u"M01 1", u"on"}}), u"010");
    EXPECT_EQ(ranks({{u"R0 1", u"2000000000"}, {u"R0 3", u"4"}, {u"R0 9", u"1"}}), u"201");
    EXPECT_EQ(ranks({{u"M0 2", u"on"}, {u"U0", u"3"}}), u"001");
    // From here the stored answer counts and the posted 3 is ignored: B was given first and A
    // second.
    walk.Store(0, u"2;1");
    EXPECT_EQ(ranks({{u"U0", u"3"}}), u"210");
}

TEST(ResponseLists, NumberTheItemsOfACounterLoop)
{
    SurveyBuilder survey;
    survey.Open(u"Before");
    CQuestion& loop = survey.BeginCounterLoop(u"Loop", 3);
    survey.Response(loop, u"First").SetCode(50);
    loop.SetNbMaxReponse(3);
    survey.Open(u"In");
    survey.End();
    InterviewWalker walk(survey.Prepare());
    walk.Store(1, u"2");

    // Three rows are listed although only one response was declared. The named row reports code 1,
    // not the 50 set above, the others have code 0, and the entry code carries the number of the
    // iteration. The stored count of 2 gives ranks to the first two rows.
    const ResponseItems items = ItemsAt(walk.Interview(), 1);
    walk->ReadDataForResponsesArray(1, items, 1, false, nullptr);
    CString text;
    for (const auto& item : items)
        text.AppendFormat(u"%d/%s/%d ", item->GetCode(), item->GetEntryCode(), item->GetRank());
    EXPECT_EQ(text, u"1/1/1 0/2/2 0/3/0 ");
    // Each iteration has a loop entry of its own: 1 and 3, with the question In at 2 and 4. The
    // first reads as the declared caption, the second as its bare number.
    EXPECT_EQ(walk->DonnerReponseClair(1) + walk->DonnerReponseClair(3), u"First2");
    EXPECT_EQ(walk->GetNumericValueFromEntry(1, false), u"2");
}

TEST(ResponseLists, FillComboBoxesWithTheTypedTexts)
{
    SurveyBuilder survey;
    CQuestion& question = survey.Single(u"Q", {u"A"});
    question.SetSemiOuverte(true);
    InterviewWalker walk(survey.Prepare());
    CMasqueSaisie::ErrorPtr error;
    // The typed text is stored under the negative of the identifier that AddSemiOpen returns,
    // which is why its row has the code -100001 further down.
    walk->StockerReponseModalite(0, true, std::vector{-walk->AddSemiOpen(&question, u"Mine")}, error);

    CElement list;
    list.SetPositionSaisie(0);
    walk->FindComboAvailableModalities(question, &list, walk->GetReponse(0));
    CString text;
    for (int index = 0; index < list.GetItemCount(); ++index) {
        const CModaliteItem& item = list.GetItem(index);
        text.AppendFormat(u"%d:%s%s%s|", item.GetCode(), item.GetLongCaption(SurveyBuilder::kEnglish),
                          item.IsSelected() ? u"*" : u"", item.IsCaptionTyped() ? u"!" : u"");
    }
    // The declared response comes first, then the row for other answers, the typed text and a row
    // with code 0 for a new one. The star marks the selected row, the exclamation mark a typed
    // caption.
    EXPECT_EQ(text, u"1:A|-3:Other|-100001:   Mine*!|0:   New...|");
}

TEST(ResponseLists, TakeTheResourceOfTheInterviewsLanguage)
{
    SurveyBuilder survey;
    survey.Single(u"Q", {u"A"}).GetAdrModalite(0)->SetResource(0);
    for (const int32_t language : {SurveyBuilder::kEnglish, SurveyBuilder::kFrench}) {
        auto resource = std::make_shared<CMediaResource>();
        resource->SetPath(Formatted(u"pictures\\%d.png", language));
        resource->SetLanguageID(language);
        survey.Get().AddResource(resource);
        // Both resources end up with the same code, so language and path are what tells them
        // apart.
        resource->SetCode(12);
    }
    survey.Get().SetPrefixResourceUrl(false);
    InterviewWalker walk(survey.Prepare());
    walk->SetLanguageId(SurveyBuilder::kFrench);
    walk->UpdateResourcePath();
    EXPECT_EQ(ItemsAt(walk.Interview(), 0)[0]->GetResourceUrl(), u"pictures/1036.png");
    // The paths are not updated again, so the folder prefix has to come from building the list
    // anew. Backslashes turn into slashes in both cases.
    survey.Get().SetMajorVersion(6);
    EXPECT_EQ(ItemsAt(walk.Interview(), 0)[0]->GetResourceUrl(), u"../Resources/pictures/1036.png");
}

TEST(ResponseOrder, FollowsTheSeedsAndEachResponsesBehaviour)
{
    // Circular rows keep the cycle A B C D and differ only in where it starts, also for negative
    // seeds. In the reversed rows, behaviour 1 holds a response in its place and 2 keeps it behind
    // the one before it: with "0201", D stays last, B follows A, and reversing C and the pair A B
    // gives C A B D.
    const struct {
        RotationType kind;
        int32_t seed;
        int rotationSeed;
        std::string_view behaviours;
        CString expected;
    } cases[] = {
        {RotationType::Random, 1, 0, "0000", u"CADB"},    {RotationType::Circular, -7, 0, "0000", u"DABC"},
        {RotationType::Circular, 1, -1, "0000", u"CDAB"}, {RotationType::Circular, 1, -2, "0000", u"BCDA"},
        {RotationType::Circular, 1, -4, "0000", u"BCDA"}, {RotationType::Reversed, 1, 0, "0000", u"DCBA"},
        {RotationType::Reversed, 1, 0, "1200", u"ABDC"},  {RotationType::Reversed, 1, 0, "0201", u"CABD"},
    };
    for (const auto& each : cases) {
        SurveyBuilder survey;
        CQuestion& question = survey.Single(u"Q", {u"A", u"B", u"C", u"D"});
        question.SetOrdreReponse(each.kind);
        question.SetRotationSeed(each.rotationSeed);
        for (int index = 0; index < 4; ++index)
            question.GetAdrModalite(index)->SetRotationBehaviour(RotationBehaviour(each.behaviours[index] - '0'));
        InterviewWalker walk(survey.Prepare(), each.seed);
        EXPECT_EQ(Shown(walk, u"Q"), each.expected) << each.rotationSeed << " " << each.behaviours;
    }
}

TEST(ResponseOrder, KeepsBlocksTogetherAndSortsByTranslatedCaption)
{
    SurveyBuilder survey;
    CQuestion& blocks = survey.Single(u"Blocks", {u"A", u"a", u"b", u"c", u"B", u"d", u"e", u"f"});
    IndentSmallLetters(blocks, 8);
    blocks.SetOrdreReponse(RotationType::Circular);
    blocks.SetRotationSeed(0);
    survey.Single(u"Sorted", {u"c", u"!!\"z\"!!", u"B", u"a"}).SetOrdreReponse(RotationType::Alphabetical);
    InterviewWalker walk(survey.Prepare());
    // Whole blocks rotate, and the children rotate within their own block: B comes before A, and
    // its d e f start at f. No child leaves its header.
    EXPECT_EQ(Shown(walk, u"Blocks"), u"BfdeAabc");
    // The quoted caption sorts as its translation z, after c, although the list still shows it
    // untranslated. Capitals and small letters sort alike.
    EXPECT_EQ(Shown(walk, u"Sorted"), u"aBc!!\"z\"!!");

    const ResponseItems items = ItemsAt(walk.Interview(), 0);
    EXPECT_EQ(items[0]->GetChildren().size(), 3U);
    // Item 7 is c, the last child of the block whose header A stands at 4, so the parent links
    // have followed the move.
    EXPECT_EQ(items[7]->GetParent(), items[4].get());
}

// Captions that sort alike keep the order of the list, wherever the generator that scripts share stands, so that a
// list is the same at every showing, and so are the iterations of a table loop in both layouts.
TEST(ResponseOrder, KeepsTheListOrderOfCaptionsThatSortAlike)
{
    const CStringArray captions{u"b", u"A", u"c", u"B", u"a", u"b"};
    SurveyBuilder survey;
    survey.Single(u"Sorted", captions).SetOrdreReponse(RotationType::Alphabetical);
    survey.BeginLoop(u"Loop", LoopType::Table, captions).SetOrdreReponse(RotationType::Alphabetical);
    survey.Numeric(u"N");
    survey.End();
    const CQuestionnaire& questionnaire = survey.Prepare();
    for (uint32_t state = 0; state < 40; ++state) {
        // The state is set before the walker exists, because creating an interview may already
        // draw from the shared generator.
        SRand(state);
        InterviewWalker walk(questionnaire);
        EXPECT_EQ(Shown(walk, u"Sorted"), u"AabBbc") << state;
        EXPECT_EQ(walk.Layout(), u"Sorted Loop N:2 Loop N:5 Loop N:1 Loop N:4 Loop N:6 Loop N:3") << state;
    }
}

// The sort still draws its pivot from the generator that scripts share, so that what a script draws afterwards is what
// it drew before captions that sort alike kept their order: three captions alike take the one draw of one pivot.
TEST(ResponseOrder, DrawsThePivotOfAnAlphabeticalRotationFromTheGeneratorThatScriptsShare)
{
    SurveyBuilder listedSurvey;
    listedSurvey.Single(u"Q", {u"a", u"A", u"a"});
    const CQuestionnaire& listed = listedSurvey.Prepare();
    SurveyBuilder sortedSurvey;
    sortedSurvey.Single(u"Q", {u"a", u"A", u"a"}).SetOrdreReponse(RotationType::Alphabetical);
    const CQuestionnaire& sorted = sortedSurvey.Prepare();
    for (uint32_t state = 0; state < 8; ++state) {
        SRand(state);
        // The unsorted twin draws whatever creating an interview takes by itself, and the Rand()
        // after it stands in for the pivot. The braces matter: with parentheses this would declare
        // a variable named `listed`.
        InterviewWalker{listed};
        Rand();
        const int afterOneMore = Rand();
        SRand(state);
        InterviewWalker walk(sorted);
        EXPECT_EQ(Shown(walk, u"Q"), u"aAa") << state;
        EXPECT_EQ(Rand(), afterOneMore) << state;
    }
}

TEST(ResponseOrder, TakesAScriptsOrderPastDeletedResponses)
{
    SurveyBuilder survey;
    CQuestion& question = survey.Single(u"Q", {u"A", u"B", u"C", u"D"});
    question.GetAdrModalite(1)->SetDeleted(true);
    // Script numbers count deleted responses too: 2 is the deleted B and moves nothing, and 4 is
    // D, which goes to the front of A C. The second routing runs only if the deleted response is
    // not among those available.
    survey.Routing(RoutingType::OrderResponses, question, nullptr, &question).SetValueIfTrue(u"2");
    survey.Routing(RoutingType::OrderResponses, question, ScriptTest(u"^1^.AvailableResponses.Count = 3"), &question)
        .SetValueIfTrue(u"4");
    InterviewWalker walk(survey.Prepare());
    EXPECT_EQ(Shown(walk, u"Q"), u"DAC");
}

TEST(ResponseOrder, IsTheSameOnManyThreadsAsOnOne)
{
    SurveyBuilder survey;
    survey.Single(u"Rotated", {u"A", u"B", u"C", u"D", u"E"}).SetOrdreReponse(RotationType::Random);
    CQuestion& scripted = survey.Single(u"Scripted", {u"F", u"G", u"H", u"I"});
    survey.Routing(RoutingType::OrderResponses, scripted, nullptr, &scripted).SetValueIfTrue(u"Shuffle({1;2;3;4})");
    survey.Routing(RoutingType::DoNotAsk, scripted, ScriptTest(u"Random(2) = 1"), &survey.Open(u"Maybe"));
    survey.Open(u"Last");
    const CQuestionnaire& questionnaire = survey.Prepare();

    // Every run creates its own interviews, so the threads share nothing but the constant
    // questionnaire.
    const auto run = [&questionnaire] {
        CString pages;
        for (int32_t seed = 1; seed <= 30; ++seed) {
            InterviewWalker walk(questionnaire, seed);
            // The backslash keeps the question marks and the "!" from forming a trigraph.
            pages += walk.Answer(u"2") + u":" + Shown(walk, u"Rotated") + Shown(walk, u"Scripted") +
                     walk->Translate(u"??Rotated?\?!!Rotated.Value!!", {.position = 1});
            pages += u":" + walk.Finish(u"1") + u"\n";
        }
        return pages;
    };
    // The array has its full size before a thread starts, since each thread writes to an element
    // by reference and growing the array would move them.
    CStringArray results(6);
    std::vector<std::thread> threads;
    for (CString& result : results)
        threads.emplace_back([&] { result = run(); });
    for (std::thread& thread : threads)
        thread.join();
    const CString alone = run();
    // Thirty seeds must produce both outcomes of Random(2); a generator stuck on one value would
    // otherwise pass the comparison below.
    EXPECT_TRUE(alone.Contains(u":Scripted Maybe Last\n") && alone.Contains(u":Scripted Last\n")) << alone;
    EXPECT_EQ(results, CStringArray(results.size(), alone));
}

}  // namespace
}  // namespace velto
