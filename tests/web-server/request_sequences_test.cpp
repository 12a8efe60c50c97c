// Random sequences of what a client can send, between the posts of an honest respondent, with the interview read back
// from its file now and then: only a committed page moves an interview on, so none passes a question still to be
// asked, nor a value that no committed page gave, and none ends with a question still to be asked.

#include <algorithm>
#include <random>
#include <set>
#include <sstream>

#include "foundation/static_tools.h"
#include "server_fixture.h"
#include "support/package_builder.h"

namespace velto {
namespace {

class RequestSequences : public ServerTest {
protected:
    RequestSequences()
    {
        survey.Routing(RoutingType::Invisible, drink, Has(drink, {3}), &cups).SetDuring(true);
        survey.Routing(RoutingType::GoTo, brand, Has(brand, {2}), &last);
        survey.Screen({&drink, &cups});
        survey.Screen({&brand, &score});
    }

    /// The first entry that the respondent has never answered, or the entry count.
    int FirstToAsk() const
    {
        const CHttpMasqueSaisie& interview = Interview();
        for (int position = 0; position < interview.GetNbreReponse(); ++position) {
            if (interview.GetReponse(position).GetTypeReponse() == EntryState::ToAsk)
                return position;
        }
        return interview.GetNbreReponse();
    }
    /// A respondent who gets an error page, rather than one of the interview, opens the interview's address again.
    void ShowPageAgain()
    {
        if (!page.Contains(u"name=\"FormVelto\"") && !Interview().IsCompleted())
            Open(host->Follow({kAddress}));
    }

    static bool IsAnswerField(const CString& name)
    {
        return name.GetLength() > 1 && CString(u"UCS").Find(name[0]) >= 0 &&
               name.Mid(1).SpanIncluding(u"0123456789") == name.Mid(1);
    }
    /// The entries whose fields the page shows: the number in a field's name is its entry.
    static std::set<int> EntriesOf(const CString& html)
    {
        std::set<int> entries;
        const ParsedPage parsed(html);
        for (const auto& element : parsed.Elements()) {
            if (element.tag == u"input" && IsAnswerField(element[u"name"]))
                entries.insert(CStaticTools::ToLong(element[u"name"].Mid(1)));
        }
        return entries;
    }

    static constexpr const char16_t* kShortcuts[] = {u"Drink", u"Cups", u"Why", u"Brand", u"Score", u"Last", u"None"};

    /// Values for the fields of the page shown: those that it offers, or, at random, anything at all.
    Fields Values(std::mt19937& random, bool honest) const
    {
        static const CString kAnything[] = {u"99", u"-5", u"", u"x", u"0", u"1;2", u"3"};
        Fields values;
        std::map<CString, std::vector<CString>> offered;
        const ParsedPage parsed(page);
        for (const auto& element : parsed.Elements()) {
            const CString name = element[u"name"];
            if (element.tag != u"input" || !IsAnswerField(name))
                continue;
            offered[name].push_back(element[u"type"] == u"radio" ? element[u"value"] : CString(u"1"));
        }
        for (const auto& [name, options] : offered) {
            values.emplace_back(
                name, honest ? options[random() % options.size()] : kAnything[random() % std::size(kAnything)]);
        }
        // A page may carry hidden fields for a question before, on or after it, or for none. Drink is left out: its
        // During routing, run by such a field on a later page, brings back behind the interview a question that it
        // skipped, which is no move forward.
        static const CString kHidden[] = {u"tired", u"2", u"1", u"99", u"x", u"0", u"-5", u""};
        if (random() % 3 == 0)
            values.emplace_back(CString(u"_") + kShortcuts[1 + random() % (std::size(kShortcuts) - 1)],
                                kHidden[random() % std::size(kHidden)]);
        return values;
    }

    /// One request of any kind that a client could make, as it stands or hand-edited. True when it posts a page.
    bool SendAnything(std::mt19937& random, const CString& stalePage)
    {
        const CString position = Formatted(u"%d", static_cast<int>(random() % 9) - 1);
        const CString shortcut = kShortcuts[random() % std::size(kShortcuts)];
        Fields fields = Values(random, random() % 2 == 0);
        const int kind = static_cast<int>(random() % 10);
        switch (kind) {
        case 0: fields.emplace_back(u"Action", u"EvaluateRouting"); break;
        case 1: fields.emplace_back(u"Action", u"DoLiveRouting"); break;
        case 2: fields = {{u"Action", u"GoTo"}, {u"Position", position}, {u"shortcut", shortcut}}; break;
        case 3:
            fields.emplace_back(u"veltoidentity", u"again");
            fields.emplace_back(u"Parameters", u"FromQuestion%3D" + shortcut);
            break;
        case 4: page = stalePage; break;
        case 5:
            sent = "a reload";
            Open(host->Follow({kAddress}));
            return false;
        case 6: fields.emplace_back(u"Qor", position); break;
        // The page left without moving on: each leaves its values to be asked again.
        case 7: fields.emplace_back(u"Previous", u"<"); break;
        case 8: fields.emplace_back(u"Pause", u"Pause"); break;
        case 9: fields.emplace_back(u"veltoStay", u"1"); break;
        }
        if (random() % 3 == 0)
            fields.emplace_back(u"Position", position);
        postedEntries = EntriesOf(page);
        sent = ToUtf8(Form(fields).body);
        const MemoryReply reply = host->Follow(Form(fields));
        if (reply.format == CHttpOutputVirtual::OutputFormat::Html)
            page = reply.body;
        ShowPageAgain();
        return kind >= 4;
    }

    /// What each entry holds: its value and its state.
    std::vector<std::pair<CString, EntryState>> Held() const
    {
        std::vector<std::pair<CString, EntryState>> held;
        for (int position = 0; position < Interview().GetNbreReponse(); ++position)
            held.emplace_back(Answer(position), Interview().GetReponse(position).GetTypeReponse());
        return held;
    }

    /// The first visible entry that is still to be asked, or whose value was given by no committed post, as seen from
    /// outside: a value that a request left other than an answer that the entry held before, or one where there was
    /// none.
    struct Uncommitted {
        std::set<int> given;

        static bool IsAnswer(EntryState state)
        {
            return state == EntryState::Answered || state == EntryState::AskAgain;
        }
        void Note(const std::vector<std::pair<CString, EntryState>>& before,
                  const std::vector<std::pair<CString, EntryState>>& after, size_t from = 0)
        {
            for (size_t position = from; position < after.size(); ++position) {
                const auto& [value, state] = after[position];
                if (IsAnswer(state) && (!IsAnswer(before[position].second) || before[position].first != value))
                    given.insert(static_cast<int>(position));
            }
        }
        int FirstToAsk(const CHttpMasqueSaisie& interview) const
        {
            for (int position = 0; position < interview.GetNbreReponse(); ++position) {
                const CReponse& entry = interview.GetReponse(position);
                const EntryState state = entry.GetTypeReponse();
                if (entry.EstVisible() &&
                    (state == EntryState::ToAsk || (state == EntryState::AskAgain && given.contains(position))))
                    return position;
            }
            return interview.GetNbreReponse();
        }
    };

    /// Runs a sequence for each seed, with the interview read back from its file at random between the steps. No
    /// request but a page post takes the interview past a question still to be asked, nor past a value that no
    /// committed post gave; a post commits its page when it takes the interview past it.
    void RunSequences(int firstSeed, int lastSeed)
    {
        constexpr int kSteps = 50;
        Serve();
        const CQuestionnaire& prepared = survey.Get();
        int completed = 0;
        int readBack = 0;
        for (int seed = firstSeed; seed <= lastSeed; ++seed) {
            SCOPED_TRACE(testing::Message() << "seed " << seed);
            std::mt19937 random(seed);
            host.emplace(prepared);
            Open(host->Follow({u"Action=StartSurvey&Survey=Demo&veltoidentity=true"}));
            CString stale = page;
            Uncommitted uncommitted;
            for (int step = 0; step < kSteps && !Interview().IsCompleted(); ++step) {
                if (random() % 4 == 0) {
                    host->Reload();
                    ++readBack;
                }
                const int reached = FirstToAsk();
                // A request may leave the interview where it stands, on a page whose values are not yet committed.
                const int limit = std::max(uncommitted.FirstToAsk(Interview()), Interview().GetReponseActive());
                const auto before = Held();
                const int stood = Interview().GetReponseActive();
                bool posted = true;
                if (random() % 2 == 0) {
                    stale = page;
                    postedEntries = EntriesOf(page);
                    sent = "an honest post";
                    Post(Values(random, true));
                    ShowPageAgain();
                } else if (!(posted = SendAnything(random, stale))) {
                    ASSERT_LE(Interview().GetReponseActive(), reached)
                        << "step " << step << " moved on uncommitted: " << sent;
                    ASSERT_LE(Interview().GetReponseActive(), limit)
                        << "step " << step << " passed a value that no committed post gave: " << sent;
                }
                const bool committed =
                    posted && !postedEntries.empty() &&
                    (Interview().IsCompleted() || Interview().GetReponseActive() > *postedEntries.rbegin());
                if (committed) {
                    for (const int entry : postedEntries)
                        uncommitted.given.erase(entry);
                    // What the post gave the entries after its page, by hidden fields, it did not commit.
                    uncommitted.Note(before, Held(), *postedEntries.rbegin() + 1);
                } else {
                    uncommitted.Note(before, Held());
                }
                // Nor does any step take it past such a value ahead of where it stood, a post no more than the others.
                for (const int position : uncommitted.given) {
                    const CReponse& entry = Interview().GetReponse(position);
                    if (position >= stood && !Interview().IsCompleted() && entry.EstVisible() &&
                        Uncommitted::IsAnswer(entry.GetTypeReponse())) {
                        ASSERT_LE(Interview().GetReponseActive(), position)
                            << "step " << step << " passed a value that no committed post gave: " << sent;
                    }
                }
                ASSERT_LE(Interview().GetReponseActive(), FirstToAsk())
                    << "step " << step << " passed a question: " << sent;
            }
            if (Interview().IsCompleted()) {
                ++completed;
                EXPECT_EQ(FirstToAsk(), Interview().GetNbreReponse()) << "completed with a question never asked";
                EXPECT_EQ(Interview().GetFirstEntryToAsk(), Interview().GetNbreReponse())
                    << "completed with a value that no committed post gave";
            }
        }
        EXPECT_GT(completed, (lastSeed - firstSeed + 1) / 10);
        EXPECT_GT(readBack, lastSeed - firstSeed + 1);
    }

    /// What the last request sent, for the message of a failure.
    std::string sent;
    /// The entries of the page that the last request posted.
    std::set<int> postedEntries;
    CQuestion& drink = survey.Single(u"Drink", {u"Tea", u"Coffee", u"Water"});
    CQuestion& cups = survey.Numeric(u"Cups", 0, 20);
    CQuestion& why = survey.Open(u"Why");
    CQuestion& brand = survey.Single(u"Brand", {u"Alpha", u"Beta"});
    CQuestion& score = survey.Numeric(u"Score", 0, 10);
    CQuestion& last = survey.Open(u"Last");
};

TEST_F(RequestSequences, MoveAnInterviewOnlyByACommittedPage)
{
    RunSequences(1, 150);
}

// Routings on arrival move the position as pages are shown: Why hides itself, Brand skips Score, and Why sends Water
// drinkers on to Brand.
TEST_F(RequestSequences, MoveAnInterviewOnlyByACommittedPageWhereRoutingsOnArrivalMoveIt)
{
    survey.Routing(RoutingType::DoNotAsk, why, Has(drink, {1}), &why).SetBefore(true);
    survey.Routing(RoutingType::DoNotAsk, brand, Has(drink, {2}), &score).SetBefore(true);
    survey.Routing(RoutingType::GoTo, why, Has(drink, {3}), &brand).SetBefore(true);
    RunSequences(151, 400);
}

// A live request, like a page left backwards, stores values that no committed page gave: a link does not pass them,
// also once the interview has been read back from its file, and passes again the pages that were committed and gone
// back over.
TEST_F(RequestSequences, PassOnlyAnswersThatACommittedPageGave)
{
    const MemoryRequest toWhy{u"Action=GoTo&Survey=Demo&Intvw=1&shortcut=Why"};
    for (const bool readBack : {false, true}) {
        SCOPED_TRACE(readBack ? "read back between the steps" : "kept in memory");
        const auto between = [&] {
            if (readBack)
                host->Reload();
        };
        Start();
        host->Follow(Form({{u"U0", u"3"}, {u"Action", u"DoLiveRouting"}, {u"Position", u"0"}}));
        between();
        Open(host->Follow(toWhy));
        EXPECT_EQ(Field(u"Position"), u"0");
        between();
        Open(host->Follow({kAddress}));
        EXPECT_EQ(Field(u"Position"), u"0");
        Post({{u"veltoidentity", u"again"}, {u"Parameters", u"FromQuestion%3DWhy"}});
        EXPECT_EQ(Field(u"Position"), u"0");
        EXPECT_EQ(Interview().GetReponse(0).GetTypeReponse(), EntryState::AskAgain);

        Post({{u"U0", u"3"}});
        EXPECT_EQ(Field(u"Position"), u"2");
        Post({{u"S2", u"tired"}});
        const CString brand = Field(u"U3");
        Post({{u"U3", brand}, {u"C4", u"5"}, {u"Previous", u"<"}});
        EXPECT_EQ(Field(u"Position"), u"2");
        between();
        Open(host->Follow({u"Action=GoTo&Survey=Demo&Intvw=1&shortcut=Last"}));
        EXPECT_EQ(Field(u"Position"), u"2");
        Open(host->Follow({u"Action=GoTo&Survey=Demo&Intvw=1&shortcut=Drink"}));
        EXPECT_EQ(Field(u"Position"), u"0");
        between();
        Open(host->Follow(toWhy));
        EXPECT_EQ(Field(u"Position"), u"2");
        Open(host->Follow({u"Action=GoTo&Survey=Demo&Intvw=1&shortcut=Brand"}));
        EXPECT_EQ(Field(u"Position"), u"3");
        EXPECT_EQ(Interview().GetReponse(2).GetTypeReponse(), EntryState::Answered);
    }
}

/// Puts `first` on one page and every other question on a page of its own, each page showing its entry's field
/// through one control of a frame.
void LayOutOnPages(SurveyBuilder& survey, const std::vector<const CQuestion*>& first)
{
    PackageBuilder::Page("Frame").Master("main").AddTo(survey.Get());
    const int32_t control = PackageBuilder::Control("Any")
                                .Output("main")
                                .Html("<i>{%= CurrentQuestion.InputName() %}</i>")
                                .AddTo(survey.Get())
                                .GetPortalId();
    survey.Get().GetInternetOptions().SetMainQmp(u"Frame");
    survey.Page(first);
    survey.Pages();
    survey.Get().SetPageIdFromInternetOptions();
    for (int index = 0; index < survey.Get().GetDOMElementCount(); ++index)
        survey.Get().GetAdrDOMElement(index)->SetControlId(control);
}

// A page may fill a later question through a hidden field, but the respondent has not seen that question yet: the value
// is offered on its page when the walk gets there, and no link passes it before, on classic screens and on pages.
class HiddenFields : public ServerTest, public testing::WithParamInterface<bool> {
protected:
    /// Lays out the first page, then the others, each of its own, and goes to the first.
    void Start(const std::vector<const CQuestion*>& first)
    {
        if (GetParam())
            LayOutOnPages(survey, first);
        else
            survey.Screen(first);
        ServerTest::Start();
    }
    void Start() { Start({&drink, &cups}); }

    /// The page shows the entry's field, S for an open question and C for a numeric one, with the value that the
    /// interview offers for it on classic screens.
    void ExpectShown(int entry, const CString& value, const CString& field = u"S") const
    {
        EXPECT_EQ(Interview().GetReponseActive(), entry);
        EXPECT_TRUE(page.Contains(Formatted(GetParam() ? u"<i>%s%d</i>" : u"name=\"%s%d\"", field, entry))) << page;
        EXPECT_EQ(Answer(entry), value);
        if (!GetParam()) {
            EXPECT_TRUE(page.Contains(value)) << page;
        }
    }

    CQuestion& drink = survey.Single(u"Drink", {u"Tea", u"Coffee", u"Water"});
    CQuestion& cups = survey.Numeric(u"Cups", 0, 20);
    CQuestion& why = survey.Open(u"Why");
    CQuestion& last = survey.Open(u"Last");
};

TEST_P(HiddenFields, OfferALaterQuestionsValueOnItsOwnPage)
{
    Start();
    Post({{u"U0", u"1"}, {u"C1", u"2"}, {u"_Why", u"tired"}, {u"_Last", u"x"}});
    ExpectShown(2, u"tired");
    EXPECT_EQ(Interview().GetReponse(2).GetTypeReponse(), EntryState::AskAgain);
    EXPECT_EQ(Interview().GetFirstEntryToAsk(), 2);
    host->Reload();
    Open(host->Follow({kAddress}));
    ExpectShown(2, u"tired");
    Open(host->Follow({u"Action=GoTo&Survey=Demo&Intvw=1&shortcut=Last"}));
    ExpectShown(2, u"tired");

    Post({{u"S2", u"tired"}});
    ExpectShown(3, u"x");
    EXPECT_EQ(Interview().GetReponse(2).GetTypeReponse(), EntryState::Answered);
    Post({{u"S3", u"y"}});
    EXPECT_TRUE(Interview().IsCompleted());
    EXPECT_EQ(Answer(3), u"y");
}

// For the page's own questions and those before it, a hidden field stores an answer, as the page's own fields do.
TEST_P(HiddenFields, AnswerThePagesOwnAndEarlierQuestions)
{
    Start();
    Post({{u"U0", u"1"}, {u"C1", u"2"}});
    Post({{u"S2", u"tired"}, {u"_Cups", u"7"}, {u"_Why", u"sleepy"}});
    ExpectShown(3, u"");
    EXPECT_EQ(Answer(1), u"7");
    EXPECT_EQ(Answer(2), u"sleepy");
    EXPECT_EQ(Interview().GetReponse(1).GetTypeReponse(), EntryState::Answered);
    EXPECT_EQ(Interview().GetReponse(2).GetTypeReponse(), EntryState::Answered);
    EXPECT_EQ(Interview().GetFirstEntryToAsk(), 3);
}

// A page that holds the entries before and after a question, but not that question, has not shown it: a hidden field's
// value for it waits for its own page, as one for a later question does.
TEST_P(HiddenFields, OfferTheValueOfAQuestionBetweenThePagesEntriesOnItsOwnPage)
{
    Start({&drink, &why});
    ASSERT_EQ(Field(u"Position"), u"0");
    Post({{u"U0", u"1"}, {u"S2", u"tired"}, {u"_Cups", u"7"}});
    ExpectShown(1, u"7", u"C");
    EXPECT_EQ(Interview().GetReponse(1).GetTypeReponse(), EntryState::AskAgain);
    EXPECT_EQ(Interview().GetFirstEntryToAsk(), 1);
    host->Reload();
    Open(host->Follow({kAddress}));
    ExpectShown(1, u"7", u"C");
    Open(host->Follow({u"Action=GoTo&Survey=Demo&Intvw=1&shortcut=Last"}));
    ExpectShown(1, u"7", u"C");
    Post({{u"C1", u"8"}});
    EXPECT_EQ(Answer(1), u"8");
    EXPECT_EQ(Interview().GetReponse(1).GetTypeReponse(), EntryState::Answered);
}

// An answer that a committed page gave a question after the page shown stays an answer when a hidden field of that page
// posts it unchanged, however the page is left: the walk passes it, as it did before.
TEST_P(HiddenFields, KeepAnAnswerAfterThePageThatAHiddenFieldPostsUnchanged)
{
    Start({&drink, &why});
    Post({{u"U0", u"1"}, {u"S2", u"tired"}});
    ExpectShown(1, u"", u"C");
    host->Follow(Form({{u"C1", u"7"}, {u"_Why", u"tired"}, {u"Action", u"DoLiveRouting"}}));
    EXPECT_EQ(Interview().GetReponse(2).GetTypeReponse(), EntryState::Answered);
    Post({{u"C1", u"7"}});
    ExpectShown(3, u"");
}

// A page left without being committed, by a live request, backwards, paused, kept or refused, gives the questions
// before it nothing through its hidden fields: no page that the walk shows again would take such a value up, and the
// interview would end holding answers that no committed page gave. The committed page gives them as before.
TEST_P(HiddenFields, GiveTheQuestionsBeforeThePageValuesOnlyWithTheCommittedPage)
{
    Start();
    const struct {
        const char16_t* way;
        Fields fields;
    } ways[] = {
        {u"live", {{u"S2", u"x"}, {u"Action", u"DoLiveRouting"}}},
        {u"live in JavaScript", {{u"S2", u"x"}, {u"Action", u"EvaluateRouting"}}},
        {u"backwards", {{u"S2", u"x"}, {u"Previous", u"<"}}},
        {u"paused", {{u"S2", u"x"}, {u"Pause", u"Pause"}}},
        {u"kept", {{u"S2", u"x"}, {u"veltoStay", u"1"}}},
        {u"refused", {{u"S2", u""}}},
    };
    for (const auto& [way, fields] : ways) {
        SCOPED_TRACE(ToUtf8(way));
        ServerTest::Start();
        Post({{u"U0", u"1"}, {u"C1", u"2"}});
        ASSERT_EQ(Interview().GetReponseActive(), 2);
        Fields sent = fields;
        sent.insert(sent.end(), {{u"_Drink", u"2"}, {u"_Cups", u"9"}});
        host->Follow(Form(sent));
        EXPECT_EQ(Answer(0), u"1");
        EXPECT_EQ(Answer(1), u"2");
        EXPECT_FALSE(Interview().GetReponse(0).IsFromUncommittedPage());
        EXPECT_FALSE(Interview().GetReponse(1).IsFromUncommittedPage());

        Open(host->Follow({kAddress}));
        for (int step = 0; step < 4 && !Interview().IsCompleted(); ++step) {
            const int at = Interview().GetReponseActive();
            Post(at == 0 ? Fields{{u"U0", u"1"}, {u"C1", u"2"}} : Fields{{Formatted(u"S%d", at), u"y"}});
        }
        ASSERT_TRUE(Interview().IsCompleted());
        EXPECT_EQ(Answer(0), u"1");
        EXPECT_EQ(Answer(1), u"2");
        EXPECT_EQ(Interview().GetFirstEntryToAsk(), Interview().GetNbreReponse());
    }

    ServerTest::Start();
    Post({{u"U0", u"1"}, {u"C1", u"2"}});
    Post({{u"S2", u"x"}, {u"_Drink", u"2"}, {u"_Cups", u"9"}});
    EXPECT_EQ(Interview().GetReponseActive(), 3);
    EXPECT_EQ(Answer(0), u"2");
    EXPECT_EQ(Answer(1), u"9");
    EXPECT_EQ(Interview().GetFirstEntryToAsk(), 3);
}

/// Numeric questions Q0 to Q5, a first page that carries Q0 and some of the others, and a page of its own for each
/// question that it leaves out. The first page is posted with its own fields, and with hidden fields for questions that
/// it leaves out, after which every page is answered with 1 up to the end. A question that a hidden field named is
/// shown before the interview ends, and ends with the answer that its page gave. Empty when this holds.
std::string WalkPastHiddenFields(bool pages, uint32_t seed)
{
    std::mt19937 random(seed);
    SurveyBuilder survey;
    survey.ScreenGroup(u"Web").GetAdrSettings()->GetAdrInternetOptions()->SetUseDefaultAll(true);
    CInternetOptions& options = survey.Get().GetInternetOptions();
    options.SetFinalPage(u"Thank you");
    constexpr int kCount = 6;
    std::vector<const CQuestion*> questions;
    for (int index = 0; index < kCount; ++index)
        questions.push_back(&survey.Numeric(Formatted(u"Q%d", index), 0, 20));
    std::vector<const CQuestion*> first = {questions[0]};
    std::set<int> named;
    for (int index = 1; index < kCount; ++index) {
        if (random() % 2 == 0)
            first.push_back(questions[index]);
        else if (random() % 2 == 0)
            named.insert(index);
    }
    std::ostringstream shape;
    for (const CQuestion* question : first)
        shape << ToUtf8(question->GetShortcut()) << ' ';
    shape << "named";
    for (const int index : named)
        shape << " Q" << index;
    if (pages) {
        LayOutOnPages(survey, first);
    } else {
        survey.Screen(first);
        survey.Screens();
    }
    MemoryHost host(survey.Prepare());
    CString page = host.Follow({u"Action=StartSurvey&Survey=Demo&veltoidentity=true"}).body;
    const CString address = u"Action=DoInterview&Survey=Demo&Intvw=1";
    std::set<int> shown;
    for (int step = 0; step < 2 * kCount && !page.Contains(u"Thank you"); ++step) {
        ParsedPage::Fields fields = ParsedPage(page).FormFields();
        for (int index = 0; index < kCount; ++index) {
            if (!page.Contains(Formatted(pages ? u"<i>C%d</i>" : u"name=\"C%d\"", index)))
                continue;
            shown.insert(index);
            std::erase_if(fields, [&](const auto& field) { return field.first == Formatted(u"C%d", index); });
            fields.emplace_back(Formatted(u"C%d", index), u"1");
        }
        if (step == 0) {
            for (const int index : named)
                fields.emplace_back(Formatted(u"_Q%d", index), u"7");
        }
        page = host.Follow({address, EncodeForm(fields)}).body;
    }
    const WebInterviewPtr interview = host.GetInterview();
    if (!interview || !interview->IsCompleted())
        return shape.str() + ": did not end";
    for (const int index : named) {
        if (!shown.contains(index) || interview->GetReponse(index).GetReponse() != u"1")
            return shape.str() + ": passed Q" + std::to_string(index) + " with " +
                   ToUtf8(interview->GetReponse(index).GetReponse());
    }
    return {};
}

// Generated first pages, with the questions that they leave out before, between and after those that they carry.
TEST(HiddenFieldSequences, ShowEveryQuestionThatAHiddenFieldOfTheFirstPageNamed)
{
    for (const bool pages : {false, true}) {
        for (uint32_t seed = 1; seed <= 60; ++seed) {
            const std::string failure = WalkPastHiddenFields(pages, seed);
            EXPECT_EQ(failure, "") << (pages ? "pages" : "screens") << ", seed " << seed;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Layouts, HiddenFields, testing::Bool(),
                         [](const auto& info) { return info.param ? "Pages" : "Screens"; });

// A page left without moving on, by a live request or backwards, that posts the answers that a committed page gave
// as they stand, takes none of them back: a link passes them as it did before.
TEST_F(RequestSequences, PassAgainTheAnswersThatAPageLeftWithoutMovingOnPostsUnchanged)
{
    const MemoryRequest toBrand{u"Action=GoTo&Survey=Demo&Intvw=1&shortcut=Brand"};
    const MemoryRequest toDrink{u"Action=GoTo&Survey=Demo&Intvw=1&shortcut=Drink"};
    const MemoryRequest toWhy{u"Action=GoTo&Survey=Demo&Intvw=1&shortcut=Why"};
    for (const bool readBack : {false, true}) {
        SCOPED_TRACE(readBack ? "read back between the steps" : "kept in memory");
        const auto between = [&] {
            if (readBack)
                host->Reload();
        };
        Start();
        Post({{u"U0", u"1"}, {u"C1", u"2"}});
        ASSERT_EQ(Field(u"Position"), u"2");
        Post({{u"S2", u"tired"}});
        ASSERT_EQ(Field(u"Position"), u"3");

        Open(host->Follow(toDrink));
        ASSERT_EQ(Field(u"Position"), u"0");
        host->Follow(Form({{u"U0", u"1"}, {u"C1", u"2"}, {u"Action", u"DoLiveRouting"}, {u"Position", u"0"}}));
        between();
        Open(host->Follow(toBrand));
        EXPECT_EQ(Field(u"Position"), u"3") << "after a live request";

        Open(host->Follow(toWhy));
        ASSERT_EQ(Field(u"Position"), u"2");
        Post({{u"S2", u"tired"}, {u"Previous", u"<"}});
        EXPECT_EQ(Field(u"Position"), u"0");
        between();
        Open(host->Follow(toBrand));
        EXPECT_EQ(Field(u"Position"), u"3") << "after a page left backwards";

        // A changed answer is another matter: it waits for its page, and the link leaves the interview where it stands.
        Open(host->Follow(toWhy));
        Post({{u"S2", u"bored"}, {u"Previous", u"<"}});
        between();
        Open(host->Follow(toBrand));
        EXPECT_EQ(Field(u"Position"), u"0");
    }
}

}  // namespace
}  // namespace velto
