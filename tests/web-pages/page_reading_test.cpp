/*
 * Posts form bodies to the current screen of an interview and checks what is stored, refused,
 * shown again or sent back to the client. Tests add elements to one screen, then call Post for a
 * new interview or Read to go on with the present one. Both lead to ReadEntryFromWeb, which fills
 * `errors` and yields the action. Html() renders with the same `errors`, so a page asked for after
 * a refused post shows what went wrong. The randomised tests use fixed seeds, so a failure can be
 * repeated, and work out the expected result by themselves.
 */
#include <array>
#include <random>

#include "foundation/data_object.h"
#include "foundation/static_tools.h"
#include "page_fixture.h"
#include "platform/locale.h"
#include "platform/markup.h"
#include "platform/numbers.h"
#include "support/memory_host.h"
#include "web-pages/field_names.h"
#include "web-pages/masque_ajax_impact.h"

namespace velto {
namespace {

using testing::AllOf;
using testing::ElementsAre;
using testing::Not;

/// One screen, to which the tests add the elements.
class PageReading : public PageTest {
protected:
    CElement& Add(Type type, const CQuestion& question, int32_t responseCode = 0)
    {
        return SurveyBuilder::Element(screen, type, &question, responseCode);
    }
    // Radio buttons, check boxes and ranks need one element per response. Positions count from 1,
    // while the codes run on from one question to the next, so ResponseId has to translate.
    void AddEach(Type type, const CQuestion& question)
    {
        for (int position = 1; position <= question.GetNbreModalite(); ++position)
            Add(type, question, ResponseId(question, position));
    }
    // Three rows of a single question, drawn as one block. The loop is closed before returning, so
    // questions added later stand outside it. In a survey that holds nothing else the loop takes
    // entry 0 and its rows entries 1 to 3.
    CElement& AddGrid()
    {
        survey.BeginLoop(u"Rows", LoopType::Table, three);
        CElement& block = Add(Type::ResponseBlock, survey.Single(u"Grid", three));
        block.SetRBVerticalLoop(1);
        survey.End();
        return block;
    }

    // Builds a new screen on each call and hands it over to the caller. `walk` must already hold
    // an interview, since an empty optional may not be dereferenced.
    std::unique_ptr<CEcran> CurrentScreen()
    {
        std::unique_ptr<CEcran> shown;
        (*walk)->AvancerEcran(shown, nullptr, nullptr, true);
        return shown;
    }

    /// Into the interview as it stands.
    NavigationAction Read(const CString& body)
    {
        CIsapiParameter parameters;
        parameters.Parse(body);
        NavigationAction action = NavigationAction::Stay;
        CStringArray routingErrors;
        std::set<int> entries;
        std::set<int> routed;
        // Errors left from an earlier post would otherwise be counted with the new ones and shown
        // by the next Html().
        errors.clear();
        // The temporary screen lives until the end of this statement, which is long enough for the
        // call.
        Options::ReadEntryFromWeb(parameters, CurrentScreen().get(), walk->Interview(), action, routingErrors, errors,
                                  entries, routed, movedBack, nullptr);
        return action;
    }
    /// Into a new interview.
    NavigationAction Post(const CString& body)
    {
        // Replaces the interview, so whatever a test set on the old one, such as its language, is
        // gone. A test that needs such a setting calls Start and then Read.
        Start();
        return Read(body);
    }
    CString Answer(const CString& name) const { return walk->Entry(name).GetReponse(); }

    const CStringArray three = {u"A", u"B", u"C"};
    CEcran& screen = survey.Screen({});
    bool movedBack = false;
};

TEST_F(PageReading, StoresWhatEveryKindOfInputShowsInEveryLayout)
{
    AddEach(Type::OptionButton, survey.Single(u"Single", three));
    AddEach(Type::CheckBox, survey.Multiple(u"Multiple", three));
    Add(Type::ListBox, survey.Multiple(u"List", three));
    Add(Type::ComboBox, survey.Single(u"DropDown", three));
    // Both questions keep the order of choice and differ in the kind of input that shows them, so
    // "3;1" must not come back as "1;3".
    for (const Type type : {Type::Ranking, Type::CheckBox}) {
        CQuestion& ordered = survey.Multiple(type == Type::Ranking ? u"Ranking" : u"Ordered", three);
        ordered.SetClasse(true);
        AddEach(type, ordered);
    }
    Add(Type::Numeric, survey.Numeric(u"Number"));
    Add(Type::Open, survey.Open(u"Text"));
    const CQuestion& moment = survey.Date(u"Moment", DateType::DateAndTime);
    Add(Type::Date, moment);
    Add(Type::Time, moment);
    AddGrid();
    // The text holds characters with a meaning in HTML, in form encoding and in the survey's own
    // placeholders, and must survive all three.
    const std::pair<CString, CString> answers[] = {
        {u"Single", u"2"},   {u"Multiple", u"1;3"},    {u"List", u"2;3"},
        {u"DropDown", u"3"}, {u"Ranking", u"3;1"},     {u"Ordered", u"3;2"},
        {u"Number", u"42"},  {u"Text", u"é&\"?? 50%"}, {u"Moment", u"03/04/2020 10:30"},
        {u"Grid:1", u"3"},   {u"Grid:2", u"1"},        {u"Grid:3", u"2"}};

    for (const auto layout : {Options::PageLayout::Table, Options::PageLayout::Fixed, Options::PageLayout::Flow}) {
        options.SetPageLayout(layout);
        Start();
        std::map<CString, CString> stored;
        for (const auto& [name, answer] : answers) {
            Enter(name, answer);
            // The interview may keep an answer in another form than it was given, a date as a
            // number for instance, so the comparison uses what it holds.
            stored[name] = Answer(name);
        }
        const CString html = Html();

        // The fields of the rendered page are posted unchanged into a new interview. Whatever is
        // found there afterwards must have come through the page.
        EXPECT_EQ(Post(EncodeForm(ParsedPage(html).FormFields())), NavigationAction::Next);
        EXPECT_THAT(errors, ElementsAre());
        for (const auto& [name, answer] : stored) {
            EXPECT_EQ(Answer(name), answer) << name;
            EXPECT_EQ(walk->State(name), EntryState::Answered) << name;
            // Marks the entry as still to be asked, so that the interview stays on this screen and
            // the page can be rendered once more.
            walk->Entry(name).SetTypeReponse(EntryState::AskAgain);
        }
        EXPECT_THAT(Html(), AllOf(testing::Eq(html), Not(Holds(u"??"))));
    }
}

TEST_F(PageReading, NamesAndValuesTheFieldsOfEachKindOfEntry)
{
    const CQuestion& many = survey.Multiple(u"Many", three);
    survey.Single(u"One", three);
    survey.Numeric(u"Number");
    survey.Open(u"Text");
    survey.Date(u"Moment", DateType::DateAndTime);
    // A date type that has no field: its name and its value both come out empty.
    survey.Date(u"Odd").SetDateType(DateType{3});
    Start();
    const CString third = IntegerText(ResponseId(many, 3));
    const CString first = IntegerText(ResponseId(many, 1));
    bool changed = false;
    // Code 99 belongs to no response and is left out of the value, whereas the repeated third
    // response stays: the field holds third, first, third.
    walk->Entry(u"Many").SetReponse(third + u";99;" + first + u';' + third, changed);
    walk->Store(u"Moment", u"03/04/2020 10:30");
    const CMasqueSaisie& interview = walk->Interview();
    const CString codes = third + u',' + first + u',' + third;
    const auto name = [&](int entry, const CString& type) { return Options::GetInputName(entry, interview, type); };
    const auto value = [&](int entry, const CString& type) {
        return Options::GetInputValue(entry, interview, type, nullptr);
    };

    // The letter follows the kind of question, and the control type changes it where the two fit:
    // "LIST", in whatever case, turns M0 into L0, but "ranking" leaves a single question at U1 and
    // "list" leaves a text at S3.
    const struct {
        CString shortcut;
        CString controlType;
        CString name;
        CString value;
    } cases[] = {
        {u"Many", u"", u"M0", codes},          {u"Many", u"LIST", u"L0", codes}, {u"One", u"ranking", u"U1", u""},
        {u"Number", u"", u"C2", u""},          {u"Text", u"list", u"S3", u""},   {u"Moment", u"", u"D4", u"03/04/2020"},
        {u"Moment", u"Time", u"T4", u"10:30"}, {u"Odd", u"", u"", u""},
    };
    for (const auto& each : cases) {
        EXPECT_EQ(name(walk->Position(each.shortcut), each.controlType), each.name) << each.shortcut;
        EXPECT_EQ(value(walk->Position(each.shortcut), each.controlType), each.value) << each.shortcut;
    }
    // An entry below zero gives empty texts for both instead of failing.
    EXPECT_EQ(name(-1, {}) + value(-1, {}), u"");
    // With a response code, the name of a multiple question or a ranking gets the code after a
    // space. The inputs of a single question share one name, so its code is left out.
    EXPECT_EQ(Options::GetInputName(0, interview, 12, u"") + u'|' +
                  Options::GetInputName(0, interview, 12, u"Ranking") + u'|' +
                  Options::GetInputName(1, interview, 12, u""),
              u"M0 12|R0 12|U1");
    CString single;
    CString multiple;
    CString ranking;
    // The prefixes of the multiple question and the ranking end in the space that the code
    // follows; that of the single question is already the full name.
    Options::GetInputNamePrefixesForClosed(3, single, multiple, ranking);
    EXPECT_EQ(single + u'|' + multiple + u'|' + ranking, u"U3|M3 |R3 ");
}

TEST_F(PageReading, CollectsTheCodesOfAClosedEntry)
{
    CQuestion& question = survey.Multiple(u"Q", {u"A", u"B", u"C", u"D"});
    question.SetSemiOuverte(true);
    AddEach(Type::CheckBox, question);
    // A plus sign is a space in a form body. Repeated lists are joined, and their zeros and gaps
    // are skipped. Numbers posted for check boxes are ranks: response 3 with rank 1 comes before
    // response 1 with rank 2, and an empty rank counts as not chosen even if its chk field is on.
    // Multiple fields win over a drop-down, and ranks win over a radio button. Names that do not
    // parse, such as U-1 or U0x, are ignored.
    const std::pair<CString, CString> cases[] = {
        {u"L0=2&L0=4,0,,1", u"2;4;1"},
        {u"M0+1=2&M0+3=1&chkM0+1=on&chkM0+3=on&M0+2=", u"3;1"},
        {u"M0+1=&chkM0+1=on&M0_2=on", u"2"},
        {u"B0=1&M0=3,2&M0+4=on", u"3;2;4"},
        {u"R0+4=1&R0+2=2&U0=1", u"4;2"},
        {u"U0=3&U=1&U-1=1&U0x=1&S99999=x&M0+1+2=on&H0=1", u"3"},
        // A response that the page shows twice is posted twice, and chosen once.
        {u"U0=1&M0+4=on&M0+4=on&M0+2=on&M0+4=on", u"2;4;1"},
    };
    for (const auto& [body, codes] : cases) {
        Post(body);
        EXPECT_THAT(errors, ElementsAre()) << body;
        EXPECT_EQ(Answer(u"Q"), codes) << body;
    }
    // -3 says that the answer is the typed text of the field O0. The first such text is stored
    // under a negative code built from kSemiOpenCodeBase.
    Post(u"U0=-3&O0=Tea");
    EXPECT_EQ(Answer(u"Q"), IntegerText(-(kSemiOpenCodeBase + 1)));
}

// A value that the page did not offer is no answer: the page is refused with the question's message, and nothing of
// it is stored, however the rest of the page was filled.
TEST_F(PageReading, RefusesAPageThatPostsAValueItDidNotOffer)
{
    const CQuestion& single = survey.Single(u"Single", three);
    AddEach(Type::OptionButton, single);
    CQuestion& many = survey.Multiple(u"Many", three);
    AddEach(Type::CheckBox, many);
    Add(Type::Numeric, survey.Numeric(u"Number"));
    CQuestion& ranking = survey.Multiple(u"Ranking", three);
    ranking.SetClasse(true);
    AddEach(Type::Ranking, ranking);
    // The codes of Single are 1 to 3, those of Many 4 to 6 and those of Ranking 7 to 9.
    const CString cases[] = {
        u"U0=99",   u"U0=-5",    u"U0=x",    u"U0=5",   u"U0=-3&O0=Tea",      u"U0=-100001",        u"B0=1.5",
        u"L1=5,99", u"M1+99=on", u"M1+1=on", u"M1=4,x", u"M1+4=x&chkM1+4=on", u"M1+4=0&chkM1+4=on", u"R3+99=1",
        u"M1=4,99", u"M1=1",
    };
    // A value can be wrong in several ways: code 5 exists but belongs to Many, -3 needs a question
    // that takes typed texts, and x is no number. Where a list mixes a good code with a bad one,
    // as in 4,99, the good one does not save it.
    for (const CString& body : cases) {
        Start();
        // A valid post comes first, so that there are answers which the refused post could damage.
        Read(u"U0=1&M1+5=on&C2=7&R3+7=1");
        ASSERT_THAT(errors, ElementsAre()) << body;
        // Keeps the interview on this page for the second post.
        for (const CString name : {u"Single", u"Many", u"Number", u"Ranking"})
            walk->Entry(name).SetTypeReponse(EntryState::AskAgain);
        const CString before = Answer(u"Single") + u'|' + Answer(u"Many") + u'|' + Answer(u"Number");
        // The other fields hold valid values that differ from the stored ones. If the page were
        // stored in part, one of them would show.
        Read(u"M1+6=on&C2=8&R3+8=1&Next=1&" + body);
        // One error for the page, however many good values surround the bad one.
        ASSERT_EQ(errors.size(), 1u) << body;
        EXPECT_THAT(errors[0]->GetCode(), testing::AnyOf(MessageCode::SingleExpected, MessageCode::MultipleExpected))
            << body;
        EXPECT_EQ(Answer(u"Single") + u'|' + Answer(u"Many") + u'|' + Answer(u"Number"), before) << body;
    }
}

// Random posts to a page of closed questions of every kind, shown first or again after an answer that skipped one of
// them. A post that holds a value the page did not offer leaves the interview as it was; any other post stores only
// codes that the page offered.
TEST_F(PageReading, StoresOnlyWhatThePageOffered)
{
    const CQuestion& single = survey.Single(u"Single", three);
    AddEach(Type::OptionButton, single);
    const CQuestion& many = survey.Multiple(u"Many", three);
    AddEach(Type::CheckBox, many);
    const CQuestion& listed = survey.Multiple(u"Listed", three);
    Add(Type::ListBox, listed);
    CQuestion& dropDown = survey.Single(u"DropDown", three);
    // The code of a typed text is thus valid for this question and wrong for the other four.
    dropDown.SetSemiOuverte(true);
    Add(Type::ComboBox, dropDown);
    CQuestion& ranking = survey.Multiple(u"Ranking", three);
    ranking.SetClasse(true);
    AddEach(Type::Ranking, ranking);
    const CQuestion* questions[] = {&single, &many, &listed, &dropDown, &ranking};
    const CString names[] = {u"Single", u"Many", u"Listed", u"DropDown", u"Ranking"};
    // The third response of Single skips Many, which a post that answers Single otherwise brings back.
    survey.Routing(RoutingType::DoNotAsk, single, Has(single, {3}), &many);

    std::mt19937 random(41);
    // One code in four is a special or foreign number. The rest are real codes of one of the five
    // questions, so that many of them are valid but posted to the wrong entry.
    const auto anyCode = [&] {
        switch (random() % 4) {
        case 0: return std::array{-1, 0, -3, -5, 99, 2147483647}[random() % 6];
        default: return ResponseId(*questions[random() % 5], 1 + static_cast<int>(random() % 3));
        }
    };
    const auto isOwn = [](const CQuestion& question, int32_t code) {
        return std::ranges::any_of(std::array{1, 2, 3}, [&](int place) { return ResponseId(question, place) == code; });
    };
    for (int post = 0; post < 800; ++post) {
        std::vector<std::pair<CString, CString>> fields;
        bool offered = true;
        std::vector<std::vector<int32_t>> offeredCodes(5);
        // Works out the rule independently of the reader. A value is offered if it is a response
        // of the question, the don't-know code, the 0 of a prompt where the control has one, or
        // the typed-text code of a question that takes texts. A single value outside this spoils
        // the whole post.
        const auto take = [&](int entry, int32_t code, bool takesPrompt) {
            const CQuestion& question = *questions[entry];
            const bool own = isOwn(question, code);
            const bool ok = own || code == kDontKnowCode || (takesPrompt && code == 0) ||
                            (code == kSemiOpenCode && question.EstSemiOuverte());
            offered = offered && ok;
            if (own)
                offeredCodes[entry].push_back(code);
        };
        for (int count = static_cast<int>(random() % 6); count > 0; --count) {
            const int entry = static_cast<int>(random() % 5);
            const int32_t code = anyCode();
            switch (entry) {
            case 0:
            case 3:
                // A browser posts one value of a radio group or a drop-down.
                if (std::ranges::any_of(fields, [&](const auto& field) {
                        // If the field is already there, the break below leaves the switch and
                        // this round adds nothing.
                        return field.first == FieldName(entry == 0 ? FieldKind::Single : FieldKind::DropDown, entry);
                    }))
                    break;
                // Now and then the value is not even a number, which must count as not offered.
                if (random() % 8 == 0) {
                    fields.emplace_back(FieldName(entry == 0 ? FieldKind::Single : FieldKind::DropDown, entry), u"x");
                    offered = false;
                } else {
                    fields.emplace_back(FieldName(entry == 0 ? FieldKind::Single : FieldKind::DropDown, entry),
                                        IntegerText(code));
                    take(entry, code, true);
                }
                break;
            case 1:
                // A check box has no prompt, so the code 0 is not posted for it.
                if (code != 0) {
                    fields.emplace_back(FieldName(FieldKind::Multiple, entry, code), u"on");
                    take(entry, code, false);
                }
                break;
            case 2: {
                // Two codes in one field, possibly the same one twice. Both have to be offered.
                const int32_t second = anyCode();
                fields.emplace_back(FieldName(FieldKind::List, entry), IntegerText(code) + u',' + IntegerText(second));
                take(entry, code, true);
                take(entry, second, true);
                break;
            }
            default:
                // Ranks may repeat, which is not counted as a wrong value. The code must be a
                // response of the ranking itself; here the don't-know code is not accepted.
                fields.emplace_back(FieldName(FieldKind::Rank, entry, code), IntegerText(1 + random() % 3));
                offered = offered && isOwn(ranking, code);
                break;
            }
        }
        const CString body = EncodeForm(fields) + u"&Next=1";
        SCOPED_TRACE(body);
        Start();
        // In about a third of the rounds the post meets an interview in which Many has been
        // skipped. Marking Single to be asked again brings the page back.
        if (random() % 3 == 0) {
            Read(u"U0=" + IntegerText(ResponseId(single, 3)) + u"&Next=1");
            walk->Entry(u"Single").SetTypeReponse(EntryState::AskAgain);
        }
        // Taken after the preparing post, because a refused post must leave the interview as that
        // one left it and not as it was at the start.
        std::vector<std::pair<CString, EntryState>> before;
        for (const CString& name : names)
            before.emplace_back(Answer(name), walk->State(name));
        Read(body);
        for (int entry = 0; entry < 5; ++entry) {
            const CString& answer = Answer(names[entry]);
            // States are compared besides the answers: a refused post may not turn a skipped entry
            // into an answered one, or the reverse.
            if (!offered) {
                EXPECT_EQ(answer, before[entry].first) << names[entry];
                EXPECT_EQ(walk->State(names[entry]), before[entry].second) << names[entry];
                continue;
            }
            std::vector<int32_t> stored;
            CStaticTools::FindTokensLong(answer, u';', stored);
            // Codes below kSemiOpenCode are let through because typed texts are stored under
            // negative codes of their own.
            for (const int32_t code : stored)
                EXPECT_TRUE(isOwn(*questions[entry], code) || code == kDontKnowCode || code < kSemiOpenCode ||
                            (code == kSemiOpenCode && questions[entry]->EstSemiOuverte()))
                    << names[entry] << " " << code;
        }
        // Nothing is claimed about errors for the other posts, since a page without wrong values
        // can still be refused, for instance for a question left empty.
        if (!offered) {
            EXPECT_THAT(errors, Not(ElementsAre()));
        }
    }
}

// An entry that a routing of the page skipped comes back when the same post changes the answer that skipped it, and
// what is posted for it is judged as the page's other values are.
TEST_F(PageReading, RefusesAValueNotOfferedForAnEntryThatThePostBringsBack)
{
    const CQuestion& gate = survey.Single(u"Gate", three);
    AddEach(Type::OptionButton, gate);
    const CQuestion& follow = survey.Multiple(u"Follow", three);
    AddEach(Type::CheckBox, follow);
    // Follow is shown both as check boxes and as a list, so that both ways of posting can be tried
    // on the same entry.
    Add(Type::ListBox, follow);
    survey.Routing(RoutingType::DoNotAsk, gate, Has(gate, {3}), &follow);
    const CString offered = IntegerText(ResponseId(follow, 1));
    // Each body pairs an offered code with one that is not, so a reader that merely dropped the
    // bad value would store the good one.
    for (const CString& body : {u"M1+" + offered + u"=on&M1+99=on", u"L1=" + offered + u",x"}) {
        Start();
        Read(u"U0=3&Next=1");
        // Makes sure that the entry really is skipped, without which the rest would prove nothing.
        ASSERT_EQ(walk->State(u"Follow"), EntryState::Skipped);
        walk->Entry(u"Gate").SetTypeReponse(EntryState::AskAgain);
        // Response 1 of Gate lifts the skip within this very post, so the value for Follow has to
        // be judged after the routing is worked out anew.
        Read(u"U0=1&Next=1&" + body);
        ASSERT_EQ(errors.size(), 1u) << body;
        EXPECT_EQ(errors[0]->GetCode(), MessageCode::MultipleExpected) << body;
        // The answer to Gate falls with the rest of the page: it stays 3, and Follow stays empty.
        EXPECT_EQ(Answer(u"Gate") + u'|' + Answer(u"Follow"), u"3|") << body;
    }
}

// The drop-down of a question that takes typed texts offers "New..." with the value of its prompt; a text typed beside
// it becomes the answer.
TEST_F(PageReading, TakesANewTextChosenInADropDown)
{
    CQuestion& pet = survey.Single(u"Pet", three);
    pet.SetSemiOuverte(true);
    Add(Type::ComboBox, pet);
    // 0 is what the prompt itself posts, so the typed text beside it decides whether there is an
    // answer.
    Post(u"B0=0&O0=brand new pet");
    EXPECT_THAT(errors, ElementsAre());
    EXPECT_EQ(Answer(u"Pet"), IntegerText(-(kSemiOpenCodeBase + 1)));
    // The answer is a code; the text is kept by the interview and found again through the question
    // and that code.
    EXPECT_EQ((*walk)->FindSemiOpenText(pet, -(kSemiOpenCodeBase + 1)), u"brand new pet");
    // With an empty text the same 0 means that nothing was chosen.
    Post(u"B0=0&O0=");
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0]->GetCode(), MessageCode::SingleExpected);
}

TEST_F(PageReading, RefusesAnExclusiveResponseTickedBesideAnother)
{
    CQuestion& question = survey.Multiple(u"Q", three);
    // Added after the three others, so it has code 4.
    survey.Response(question, u"None").SetExclusive(true);
    AddEach(Type::CheckBox, question);
    Post(u"M0+1=on&M0+4=on");
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0]->GetCode(), MessageCode::ExclusiveWithOthers);
    EXPECT_EQ(errors[0]->GetMessage(),
              u"You cannot give response 'None' together with other responses to question 'Q'.");
    // The question is not settled by a refused answer and will be asked again.
    EXPECT_EQ(walk->State(u"Q"), EntryState::AskAgain);

    // Alone, the exclusive response is an ordinary answer.
    Post(u"M0+4=on");
    EXPECT_THAT(errors, ElementsAre());
    EXPECT_EQ(walk->State(u"Q"), EntryState::Answered);
}

TEST_F(PageReading, SaysThatAnExclusiveResponseCannotGoWithOthersInEveryFormOfPost)
{
    // Responses 4 and 5 of each question are exclusive; "Boxes" posts check boxes, "Listed" a list and "Ranked" ranks.
    const CStringArray captions = {u"Sales", u"Research", u"Support", u"None of these", u"No answer"};
    CQuestion* questions[] = {&survey.Multiple(u"Boxes", captions), &survey.Multiple(u"Listed", captions),
                              &survey.Multiple(u"Ranked", captions)};
    for (CQuestion* question : questions) {
        // The index counts from 0 here, so 3 and 4 are the fourth and fifth responses, whereas
        // ResponseId counts from 1.
        question->GetAdrModalite(3)->SetExclusive(true);
        question->GetAdrModalite(4)->SetExclusive(true);
    }
    questions[2]->SetClasse(true);
    AddEach(Type::CheckBox, *questions[0]);
    Add(Type::ListBox, *questions[1]);
    AddEach(Type::Ranking, *questions[2]);

    std::mt19937 random(47);
    for (int post = 0; post < 300; ++post) {
        const bool french = random() % 2 == 0;
        std::vector<std::pair<CString, CString>> fields;
        std::vector<std::vector<int>> chosen(3);
        for (int entry = 0; entry < 3; ++entry) {
            for (int place = 1; place <= 5; ++place) {
                if (random() % 3 == 0)
                    chosen[entry].push_back(place);
            }
            // Each question asks for an answer, and one left empty is refused for that.
            if (chosen[entry].empty())
                chosen[entry].push_back(1 + static_cast<int>(random() % 5));
            // The order is shuffled so that the exclusive response can stand first, last or
            // between the others, in the list as well as in the ranks.
            std::ranges::shuffle(chosen[entry], random);
            CString listed;
            int rank = 0;
            for (const int place : chosen[entry]) {
                // The same choice is written in the form its input would post: one field per box,
                // one list with commas, or one field per response with ranks counted up from 1.
                const int32_t code = ResponseId(*questions[entry], place);
                if (entry == 0)
                    fields.emplace_back(FieldName(FieldKind::Multiple, entry, code), u"on");
                else if (entry == 1)
                    listed += (listed.IsEmpty() ? u"" : u",") + IntegerText(code);
                else
                    fields.emplace_back(FieldName(FieldKind::Rank, entry, code), IntegerText(++rank));
            }
            if (!listed.IsEmpty())
                fields.emplace_back(FieldName(FieldKind::List, entry), listed);
        }
        // The error language is set on the new interview, so Start has to come before it and Read
        // has to be used in place of Post.
        Start();
        if (french)
            walk->Interview().SetCurrentErrorLanguage(SurveyBuilder::kFrench);
        const CString body = EncodeForm(fields);
        SCOPED_TRACE(ToUtf8(body) + (french ? " in French" : ""));
        Read(body);

        size_t refused = 0;
        for (int entry = 0; entry < 3; ++entry) {
            const std::vector<int>& places = chosen[entry];
            // Two exclusive responses contradict each other too, so it is enough that one of
            // several chosen responses is exclusive.
            const bool contradicts =
                places.size() > 1 && std::ranges::any_of(places, [](int place) { return place >= 4; });
            const CString name = questions[entry]->GetShortcut();
            // Looks the error up by its entry, so the test does not depend on the order in which
            // the errors are reported.
            const auto error =
                std::ranges::find_if(errors, [&](const auto& each) { return each->GetPosition() == entry; });
            if (!contradicts) {
                EXPECT_EQ(error, errors.end()) << ToUtf8(name);
                EXPECT_EQ(walk->State(name), EntryState::Answered) << ToUtf8(name);
                continue;
            }
            ++refused;
            ASSERT_NE(error, errors.end()) << ToUtf8(name);
            EXPECT_EQ((*error)->GetCode(), MessageCode::ExclusiveWithOthers) << ToUtf8(name);
            // The message names an exclusive response that was chosen, and says that the others go against it.
            const bool namesOne = std::ranges::any_of(places, [&](int place) {
                const CString& caption = captions[static_cast<size_t>(place - 1)];
                return place >= 4 && (*error)->GetMessage() ==
                                         (french ? u"Vous ne pouvez pas donner la réponse '" + caption +
                                                       u"' avec d'autres réponses à la question '" + name + u"'."
                                                 : u"You cannot give response '" + caption +
                                                       u"' together with other responses to question '" + name + u"'.");
            });
            EXPECT_TRUE(namesOne) << ToUtf8((*error)->GetMessage());
            EXPECT_EQ(walk->State(name), EntryState::AskAgain) << ToUtf8(name);
        }
        // Rules out a second error for the same question as well as errors for questions that were
        // answered properly.
        EXPECT_EQ(errors.size(), refused);
    }
}

TEST_F(PageReading, TellsTheButtonAndChecksOnlyWhenMovingOn)
{
    Add(Type::Numeric, survey.Numeric(u"Q"));
    // A post without a button counts as moving on. Image buttons post their name with .x or .y,
    // names match in whatever case, and going back wins over Next while staying wins over going
    // back.
    const std::pair<CString, NavigationAction> cases[] = {
        {u"", NavigationAction::Next},
        {u"Next.x=1&Previous=1", NavigationAction::Previous},
        {u"Pause.y=1", NavigationAction::Pause},
        {u"VELTOSTAY=1&previous=1", NavigationAction::Stay},
        {u"Action=goto&Next=1", NavigationAction::Previous},
    };
    for (const auto& [body, action] : cases) {
        EXPECT_EQ(Post(body), action) << body;
        // The question is left empty in these posts, which is an error when moving on and of no
        // matter otherwise.
        EXPECT_EQ(errors.size(), action == NavigationAction::Next ? 1u : 0u) << body;
    }
}

TEST_F(PageReading, ReportsOneErrorForAGridInTheWordsOfItsOrientation)
{
    CElement& block = AddGrid();
    // Answers the third row alone. Rows 1 and 2 are both missing, yet one error is reported,
    // placed at the first of them.
    Post(u"U3=4");
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0]->GetPosition(), 1);
    EXPECT_EQ(errors[0]->GetCode(), MessageCode::SingleExpectedInRow);

    PackageBuilder::Control("Grid")
        .Output("main")
        .Property("velto-gridOrientation", "string", "vertical")
        .AddTo(survey.Get());
    // The control package is the first resource of the survey, so its number is 0. Linking the
    // block to it gives the grid its orientation property.
    block.SetResource(0);
    Post(u"U3=4");
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0]->GetCode(), MessageCode::SingleExpectedInColumn);
}

TEST_F(PageReading, TakesTheOrientationOfAGridFromTheAuthorAndNotFromAnAnswer)
{
    CElement& block = AddGrid();
    survey.Open(u"Way");
    // The author's own text decides, even where an answer chooses it; the answer's text itself counts as no value.
    PackageBuilder::Control("Grid")
        .Output("main")
        .Property("velto-gridOrientation", "string",
                  "{% If Way.Value = \"h\" Then %}horizontal{% Else %}??Way??{% EndIf %}")
        .AddTo(survey.Get());
    block.SetResource(0);
    // The answer "h" makes the script choose the author's word, and the message speaks of rows.
    // The answer "horizontal" leads to the Else branch, where the word would come from the
    // respondent, and the message speaks of columns.
    for (const auto& [way, code] : {std::pair{u"h", MessageCode::SingleExpectedInRow},
                                    std::pair{u"horizontal", MessageCode::SingleExpectedInColumn}}) {
        Start();
        walk->Store(u"Way", way);
        Read(u"U3=4");
        ASSERT_EQ(errors.size(), 1u) << ToUtf8(way);
        EXPECT_EQ(errors[0]->GetCode(), code) << ToUtf8(way);
    }
}

TEST_F(PageReading, WantsATextOrTheDontKnowBoxUnlessTheQuestionIsSkipped)
{
    const CQuestion& gate = survey.Single(u"Gate", three);
    AddEach(Type::OptionButton, gate);
    CQuestion& text = survey.Open(u"Text");
    text.SetNonReponse(true);
    // The text field and the don't-know box belong to the same entry, number 1, so either of them
    // can satisfy it.
    Add(Type::Open, text);
    Add(Type::ExclusiveCheckBox, text, kDontKnowCode);
    survey.Routing(RoutingType::Invisible, gate, Has(gate, {3}), &text);

    Post(u"U0=1&S1=");
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0]->GetCode(), MessageCode::AnswerExpected);
    // In the second case the don't-know box wins over the typed text, which is dropped. In the
    // third, Gate makes the question invisible, so its empty field is no error.
    const std::pair<CString, CString> cases[] = {
        {u"U0=1&S1=a0D0Ab", u"a\r\nb"}, {u"U0=1&S1=a&M1+-1=on", u""}, {u"U0=3&S1=", u""}};
    for (const auto& [body, answer] : cases) {
        Post(body);
        EXPECT_THAT(errors, ElementsAre()) << body;
        EXPECT_EQ(Answer(u"Text"), answer);
    }
}

TEST_F(PageReading, SetsOtherQuestionsThroughHiddenFields)
{
    Add(Type::Numeric, survey.Numeric(u"Shown"));
    survey.Single(u"Closed", three);
    survey.Numeric(u"Small", 0, 9);
    // A name with a leading underscore sets a question by its shortcut though it is not on the
    // page. 10 is above the limit of Small and is passed over without an error, as are an unknown
    // shortcut and an empty name.
    Post(u"C0=1&_Closed=2&_Small=10&_Nothing=1&_=1&=1");
    EXPECT_THAT(errors, ElementsAre());
    EXPECT_EQ(Answer(u"Closed") + u'|' + Answer(u"Small"), u"2|");
}

TEST_F(PageReading, TurnsIntoAStepBackWhenARoutingGoesBack)
{
    const CQuestion& earlier = survey.Open(u"Earlier");
    survey.Screen({&earlier});
    const CQuestion& first = survey.Numeric(u"First");
    Add(Type::Numeric, first);
    Add(Type::Numeric, survey.Numeric(u"Second"));
    // The routing has no condition, so answering First is enough to send the interview back.
    survey.Routing(RoutingType::GoBack, first, nullptr, &earlier);
    Start().Answer(u"text");
    // The body names no button, so the action comes from the routing alone.
    EXPECT_EQ(Read(u"C1=1&C2=2"), NavigationAction::Previous);
    EXPECT_TRUE(movedBack);
    // The answers posted on the way back are kept, but the entry is still to be asked, so the
    // respondent will see it again.
    EXPECT_EQ(Answer(u"Second"), u"2");
    EXPECT_EQ(walk->State(u"Second"), EntryState::AskAgain);
}

// The page still carries an entry that one of its own entries has hidden, so its posted answer counts, even when the
// entry that hides it has in turn been hidden from an earlier page.
TEST_F(PageReading, KeepsAnEntryHiddenFromThisPageWhenWhatHidesItIsHiddenFromElsewhere)
{
    const CQuestion& gate = survey.Single(u"Gate", three);
    survey.Screen({&gate});
    const CQuestion& first = survey.Single(u"First", three);
    AddEach(Type::OptionButton, first);
    const CQuestion& second = survey.Open(u"Second");
    Add(Type::Open, second);
    Add(Type::Numeric, survey.Numeric(u"Third"));
    // First hides Second on the same page, and Gate hides First from the page before.
    survey.Routing(RoutingType::Invisible, first, Has(first, {1}), &second);
    survey.Routing(RoutingType::Invisible, gate, Has(gate, {1}), &first);
    // Gate is answered 2 first, so that First is shown and its answer 1 can hide Second. Going
    // back and changing Gate to 1 then hides First as well, which leaves Third as the next
    // question.
    Start().Answer(u"2");
    walk->Answer(u"1");
    walk->BackTo(u"Gate");
    ASSERT_EQ(walk->Answer(u"1"), u"Third");
    // Second must still be recorded as hidden by First, since this is the state that the post
    // below is about.
    ASSERT_EQ(walk->Entry(u"Second").GetFilteringResponse(), walk->Position(u"First"));

    Read(u"S2=kept&C3=5");
    EXPECT_EQ(Answer(u"Second") + u'|' + Answer(u"Third"), u"kept|5");
}

// Numbers typed in each language, written by a generator: grouped or not, with the language's decimal mark, or in a
// form that fits neither the language's marks nor its groups of three.
TEST_F(PageReading, ReadsATypedNumberByTheMarksOfTheInterviewsLanguage)
{
    // The range leaves room for the largest number generated, 99999999.999, so a refusal can only
    // come from the way it is written.
    CQuestion& number = survey.Numeric(u"Number", 0, 1e9);
    number.SetNbreDecimal(3);
    Add(Type::Numeric, number);
    survey.Language(1031);
    survey.Language(SurveyBuilder::kFrench);
    std::mt19937 random(47);
    for (int post = 0; post < 600; ++post) {
        const int32_t language = std::array{SurveyBuilder::kEnglish, 1031, SurveyBuilder::kFrench}[random() % 3];
        const LocaleInfo& locale = GetLocale(static_cast<LCID>(language));
        // Either the language's own mark or a plain space may separate the groups, and both must
        // be understood.
        const CString group = std::array{CString(locale.thousandsSeparator), CString(u" ")}[random() % 2];
        const CString digits = IntegerText(static_cast<int32_t>(random() % 100000000));
        const CString fraction = random() % 2 ? IntegerText(static_cast<int32_t>(random() % 1000)) : CString();
        const bool grouping = random() % 2 != 0;
        CString grouped;
        for (int index = 0; index < digits.GetLength(); ++index) {
            // A separator goes in where the number of digits left is a multiple of three: 1234567
            // gets one before index 1 and one before index 4, which gives 1,234,567 in English.
            if (grouping && index > 0 && (digits.GetLength() - index) % 3 == 0)
                grouped += group;
            grouped += digits[index];
        }
        CString typed = grouped;
        // Some forms are spoilt: a group of two digits, or the other mark as the decimal mark of one or two digits.
        const int spoil = random() % 4;
        // 12345 becomes 123,45 in English. Numbers of up to three digits are left as they are,
        // because the cut would not reliably spoil them.
        if (spoil == 0 && digits.GetLength() > 3)
            typed = digits.Left(digits.GetLength() - 2) + group + digits.Right(2);
        const char16_t other = locale.decimalSeparator == u'.' ? u',' : u'.';
        // One or two digits after the wrong mark fit neither a fraction nor a group. Three digits
        // could be read as a group, so they are not generated.
        if (spoil == 1)
            typed = digits + other + IntegerText(static_cast<int32_t>(random() % 100));
        else if (!fraction.IsEmpty())
            typed += locale.decimalSeparator + fraction;
        // Has to repeat the length check from above, since a short number drawn for the first kind
        // of spoiling stays valid.
        const bool spoilt = (spoil == 0 && digits.GetLength() > 3) || spoil == 1;

        Start()->SetLanguageId(language);
        // EncodeForm writes "x=" and the encoded value; Mid(2) cuts off the name so that the value
        // can follow C0.
        Read(u"C0=" + EncodeForm({{u"x", typed}}).Mid(2));
        SCOPED_TRACE(ToUtf8(typed) + " in " + std::to_string(language));
        if (spoilt) {
            ASSERT_EQ(errors.size(), 1u);
            EXPECT_EQ(errors[0]->GetCode(), MessageCode::NotNumeric);
            EXPECT_EQ(Answer(u"Number"), u"");
        } else {
            ASSERT_THAT(errors, ElementsAre());
            // The stored answer uses a point whatever the language. Comparing as numbers makes the
            // way it is written irrelevant.
            const CString expected = fraction.IsEmpty() ? digits : digits + u'.' + fraction;
            EXPECT_DOUBLE_EQ(CStaticTools::ToDouble(Answer(u"Number"), true), CStaticTools::ToDouble(expected, true));
        }
    }
}

// After an error every typed field shows what was posted, the refused ones and the emptied ones too, and not what the
// interview held from before.
TEST_F(PageReading, ShowsEveryTypedFieldAsPostedAfterAnError)
{
    CQuestion& years = survey.Numeric(u"Years", 0, 45);
    years.SetNbreDecimal(1);
    Add(Type::Numeric, years);
    const CQuestion& moment = survey.Date(u"Moment", DateType::DateAndTime);
    Add(Type::Date, moment);
    Add(Type::Time, moment);
    Add(Type::Open, survey.Open(u"Text"));
    // Fills the interview with valid answers that differ from what is posted next, so that a field
    // falling back on them would be noticed.
    Post(u"C0=3.5&D1=03/04/2020&T1=10:30&S2=first");
    ASSERT_THAT(errors, ElementsAre());
    for (const CString name : {u"Years", u"Moment", u"Text"})
        walk->Entry(name).SetTypeReponse(EntryState::AskAgain);
    // The first body fails because abc is no number, the second because 50 is above the limit of
    // 45. Fields emptied in a refused post must come back empty, not with the earlier date or
    // time.
    const std::pair<CString, std::vector<std::pair<CString, CString>>> cases[] = {
        {u"C0=abc&D1=&T1=&S2=second", {{u"C0", u"abc"}, {u"D1", u""}, {u"T1", u""}, {u"S2", u"second"}}},
        {u"C0=50&D1=05/06/2021&T1=&S2=a0D0Ab", {{u"C0", u"50"}, {u"D1", u"05/06/2021"}, {u"T1", u""}}},
    };
    for (const auto& [body, shown] : cases) {
        Read(body);
        ASSERT_THAT(errors, Not(ElementsAre())) << body;
        // As the server does when it shows the page again.
        for (const CString name : {u"Years", u"Moment", u"Text"})
            walk->Entry(name).SetTypeReponse(EntryState::AskAgain);
        const ParsedPage::Fields fields = ParsedPage(Html()).FormFields();
        for (const auto& field : shown)
            EXPECT_THAT(fields, testing::Contains(field)) << body;
        // What the page shows is merely the posted text; the interview itself keeps the last valid
        // answer.
        EXPECT_EQ(Answer(u"Years"), u"3.5") << body;
    }
}

TEST_F(PageReading, SurvivesAnyPostedNamesAndValues)
{
    AddEach(Type::OptionButton, survey.Single(u"Single", three));
    AddEach(Type::CheckBox, survey.Multiple(u"Multiple", three));
    Add(Type::ListBox, survey.Multiple(u"List", three));
    Add(Type::ComboBox, survey.Single(u"DropDown", three));
    CQuestion& ranking = survey.Multiple(u"Ranking", three);
    ranking.SetClasse(true);
    AddEach(Type::Ranking, ranking);
    Add(Type::Numeric, survey.Numeric(u"Number"));
    const CQuestion& text = survey.Open(u"Text");
    Add(Type::Open, text);
    Add(Type::ExclusiveCheckBox, text, kDontKnowCode);
    const CQuestion& moment = survey.Date(u"Moment", DateType::DateAndTime);
    Add(Type::Date, moment);
    Add(Type::Time, moment);
    AddGrid();
    // This question is not on the screen, so it can be reached only through a field with an
    // underscore before its name.
    survey.Single(u"Hidden", three);

    const CString starts[] = {u"U", u"M", u"L", u"R",    u"C", u"S", u"D", u"T",
                              u"B", u"O", u"H", u"chkM", u"_", u"",  u"X"};
    // Besides real entries and codes there are numbers on both sides of the 16-bit limit, some
    // beyond 32 bits, and texts that are no numbers.
    const CString numbers[] = {u"0",     u"1",          u"2",          u"3",           u"4",  u"5",
                               u"6",     u"7",          u"9",          u"-1",          u"-3", u"32767",
                               u"32768", u"2000000000", u"2147483648", u"99999999999", u"x",  u""};
    const CString separators[] = {u" ", u"_", u"  ", u"+", u""};
    const CString values[] = {u"",
                              u"1",
                              u"2",
                              u"0",
                              u"-3",
                              u"2000000000",
                              u"1,0,x,,",
                              u"a0D0A0D0Ab",
                              u"03/04/2020",
                              u"99/99/9999 25:61",
                              u"on",
                              u"Hidden",
                              u"%\u00E9\uFFFD\r\n<b>&amp;"};
    const CString buttons[] = {u"", u"&Next=1", u"&Previous=1", u"&Action=GoTo"};
    std::mt19937 random(1);
    const auto pick = [&](const auto& list) { return list[random() % std::size(list)]; };
    Start();
    // The interview is kept for a hundred posts at a time, so later posts also meet states that
    // earlier ones left behind.
    for (int post = 0; post < 1500; ++post) {
        std::vector<std::pair<CString, CString>> fields;
        for (int count = random() % 12; count > 0; --count) {
            CString name = pick(starts);
            // The condition covers both comparisons: half of the names that begin with an
            // underscore get the real shortcut, and the other names get a number.
            name += name == u"_" && random() % 2 ? CString(u"Hidden") : pick(numbers);
            if (random() % 2)
                name += pick(separators) + pick(numbers);
            fields.emplace_back(name, pick(values));
        }
        const CString body = EncodeForm(fields) + pick(buttons);
        SCOPED_TRACE(body);
        ASSERT_NO_THROW(Read(body));
        CIsapiParameter parameters(false);
        parameters.Parse(body);
        const std::unique_ptr<CEcran> shown = CurrentScreen();
        // The way that shows posted values again parses the names separately from the reader, so
        // it gets the same body.
        ASSERT_NO_THROW(Options::DisplayPreviousEntries(shown.get(), walk->Interview(), parameters));
        if (post % 100 == 0)
            Start();
    }
}

TEST_F(PageReading, ShowsPostedValuesAgainAndPassesOverStrayFields)
{
    AddEach(Type::OptionButton, survey.Single(u"Single", three));
    AddEach(Type::CheckBox, survey.Multiple(u"Multiple", three));
    Add(Type::ComboBox, survey.Single(u"DropDown", three));
    Add(Type::Numeric, survey.Numeric(u"Number"));
    Add(Type::Open, survey.Open(u"Text")).SetEditHeight(3);
    Start();
    const std::unique_ptr<CEcran> shown = CurrentScreen();
    (*walk)->PreparerEcran(shown.get(), true, false);
    // Closing the text area, adding a tag and naming a question must have no effect: the whole
    // text has to come back as the content of the field.
    const CString typed = u"</textarea><img src=x onerror=alert(1)>??Q1??";
    // The codes run on through the questions: 6 is the third response of Multiple and 8 the second
    // of DropDown.
    const std::vector<std::pair<CString, CString>> posted = {
        {u"U0", u"2"}, {u"M1 6", u"on"}, {u"B2", u"8"}, {u"C3", u"\\"}, {u"S4", typed}};
    CIsapiParameter parameters(false);
    parameters.Parse(EncodeForm(posted) + u"&S99999=a&U-1=1&M99999+1=1&Next=1");
    // Puts the posted values into this screen and the interview without storing them as answers,
    // so the same `shown` has to be rendered.
    Options::DisplayPreviousEntries(shown.get(), walk->Interview(), parameters);

    // Called directly because RenderCurrentScreen would build another screen, without the posted
    // values.
    const CString html = options.RenderScreen(*shown, {}, {}, false, true, survey.Get(), &walk->Interview()).Html;
    KeepPage(html);
    EXPECT_EQ(ParsedPage(html).FormFields(), posted);
    // The five real fields are kept. Those for entry 99999, for U-1 and for the button are not
    // among them.
    EXPECT_EQ((*walk)->GetPreviousEntries().size(), 5u);
}

TEST_F(PageReading, TakesBackADateThatLiveRoutingWroteInTheInterviewsLanguage)
{
    Add(Type::Date, survey.Date(u"Day"));
    survey.Language(SurveyBuilder::kFrench);
    Start()->SetLanguageId(SurveyBuilder::kFrench);
    // The 3rd of April. Day and month are both below 13, so a mix-up of the two would give another
    // valid date and be seen at the end.
    const COleDateTime day(2021, 4, 3, 0, 0, 0);
    CMasqueAjaxImpact impact({0});
    impact.AddSetValueDateTime(0, day);
    CStringArray statements;
    impact.CreateAjaxCalls(walk->Interview(), statements);
    EXPECT_THAT(statements, ElementsAre(u"QuestionHandler.all[0].setValue(\"03/04/2021\");"));
    // Posts the very text that was sent to the client, so writing and reading must agree on the
    // order of day and month.
    Read(u"D0=03/04/2021");
    EXPECT_EQ(Answer(u"Day"), DoubleText(day.m_dt));
}

TEST_F(PageReading, AnswersLiveActionsAsStatementsAndAsJson)
{
    survey.Multiple(u"A", three);
    survey.Numeric(u"B");
    Start();
    CMasqueAjaxImpact impact({0, 1});
    // Without an action there is no JSON at all, not an empty array.
    EXPECT_TRUE(impact.GetJsonObject(walk->Interview()).IsNull());
    // A later action of the same kind replaces the earlier one: the question ends up hidden, and
    // its value ends up empty instead of 1.
    impact.AddShowQuestion(1);
    impact.AddHideQuestion(1);
    impact.AddSetValueNumeric(1, 1);
    impact.AddSetValueNumeric(1, kEmptyNumber);
    // A has the codes 1 to 3. The statement passes 7 on as it is, while the JSON describes
    // responses and leaves out the one that does not exist.
    impact.AddSetValueClosed(0, {3, 7});
    impact.AddMessage(0, u"\"No\"", true);
    impact.AddChangeResponsesOrder(0, {2});
    // B is numeric and has no responses, so its order comes out empty.
    impact.AddChangeResponsesOrder(1, {2});
    impact.AddExecuteSQLQuery(u"failed");
    // Text that is not valid JSON is sent as a string; valid JSON, as in the next call, is put in
    // as a value.
    impact.AddCustomEvent(0, u"{oops");
    impact.AddCustomEvent(0, u"[1]");
    impact.AddSetLanguage(1);

    CStringArray statements;
    impact.CreateAjaxCalls(walk->Interview(), statements);
    // Four actions have a statement. The changed order, the failed query, the custom events and
    // the change of language appear in the JSON alone.
    EXPECT_THAT(statements, ElementsAre(u"QuestionHandler.all[1].hide();", u"QuestionHandler.all[1].setValue(\"\");",
                                        u"QuestionHandler.all[0].setValuesById([3, 7]);", uR"(alert("\"No\"");)"));
    CString json = impact.GetJsonObject(walk->Interview()).ToJson();
    // Shortens the repeated description of each question to a letter to keep the expected text
    // readable. This relies on the order in which ToJson writes the members.
    json.Replace(uR"("question":{"id":1,"inputCode":0,"shortcut":"A"})", u"A");
    json.Replace(uR"("question":{"id":2,"inputCode":1,"shortcut":"B"})", u"B");
    EXPECT_EQ(json, uR"([{"action":"hideQuestion",B},{"action":"setValue",B,"value":null},)"
                    uR"({"action":"setValue",A,"value":[{"entryCode":"","id":3,"inputCode":3}]},)"
                    uR"({"action":"showMessage","blocking":true,"message":"\"No\""},)"
                    uR"({"action":"changeResponsesOrder","order":[{"entryCode":"","id":2,"inputCode":2}],A},)"
                    uR"({"action":"changeResponsesOrder","order":[],B},)"
                    uR"({"action":"info","message":"failed","routing":"startSQLQuery","state":"error"},)"
                    uR"({"action":"custom","response":"{oops"},{"action":"custom","response":[1]},)"
                    uR"({"action":"reload"}])");
}

TEST_F(PageReading, DescribesAScreenAsXml)
{
    // The using-declarations make the two methods public in this struct, so that the test can call
    // them.
    struct Describer : Options {
        using Options::AddXMLQuestions;
        using Options::CreateXMLControlData;
    } describer;
    SurveyBuilder::Element(screen, Type::Caption).SetLibelle(u"R&D");
    Add(Type::Numeric, survey.Numeric(u"Number"));
    AddGrid();
    Start();
    CMarkup xml(u"<VeltoPage><Questions/></VeltoPage>");
    // The cursor must stand inside the root element before controls are added, and is moved out
    // again before the questions are, since both methods write at the current position.
    xml.FindElem();
    xml.IntoElem();
    std::vector<int> entries;
    std::vector<int> ids;
    std::vector<int> occurrences;
    // Writes the controls and fills the three lists on the way; AddXMLQuestions needs them, so the
    // order of the two calls matters. The three rows of the grid end up as one question with three
    // iterations.
    describer.CreateXMLControlData(CurrentScreen()->GetElements(), xml, survey.Get(), entries, ids, occurrences);
    xml.OutOfElem();
    describer.AddXMLQuestions(xml, survey.Get(), entries, ids, occurrences);

    EXPECT_THAT(xml.GetDoc(), AllOf(Holds(uR"(<Control Type="1" X="0" Y="0" W="3000" H="300">R&amp;D</Control>)"),
                                    Holds(uR"(Shortcut="Grid" Iteration="2" Modality="6" Exclusive="1")"),
                                    Holds(uR"(<Question Shortcut="Number" Iterations="1" Type="numeric")"),
                                    Holds(uR"(<Question Shortcut="Grid" Iterations="3" Type="single")")));
}

}  // namespace
}  // namespace velto
