// Random sequences of what a client can send, between the posts of an honest respondent: only a committed page moves
// an interview on, so none passes a question still to be asked, and none ends with one.

#include <random>

#include "server_fixture.h"

namespace velto {
namespace {

class RequestSequences : public ServerTest {
protected:
    RequestSequences()
    {
        survey.Routing(RoutingType::DoNotAsk, drink, Has(drink, {3}), &cups).SetDuring(true);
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

    /// Values for the fields of the page shown: those that it offers, or, at random, anything at all.
    Fields Values(std::mt19937& random, bool honest) const
    {
        static const CString kAnything[] = {u"99", u"-5", u"", u"x", u"0", u"1;2", u"3"};
        Fields values;
        std::map<CString, std::vector<CString>> offered;
        const ParsedPage parsed(page);
        for (const auto& element : parsed.Elements()) {
            const CString name = element[u"name"];
            const bool answer = name.GetLength() > 1 && CString(u"UCS").Find(name[0]) >= 0 &&
                                name.Mid(1).SpanIncluding(u"0123456789") == name.Mid(1);
            if (element.tag != u"input" || !answer)
                continue;
            offered[name].push_back(element[u"type"] == u"radio" ? element[u"value"] : CString(u"1"));
        }
        for (const auto& [name, options] : offered) {
            values.emplace_back(
                name, honest ? options[random() % options.size()] : kAnything[random() % std::size(kAnything)]);
        }
        return values;
    }

    /// One request of any kind that a client could make, as it stands or hand-edited. True when it posts a page.
    bool SendAnything(std::mt19937& random, const CString& stalePage)
    {
        static const CString kShortcuts[] = {u"Drink", u"Cups", u"Why", u"Brand", u"Score", u"Last", u"None"};
        const CString position = Formatted(u"%d", static_cast<int>(random() % 9) - 1);
        const CString shortcut = kShortcuts[random() % std::size(kShortcuts)];
        Fields fields = Values(random, random() % 2 == 0);
        const int kind = static_cast<int>(random() % 7);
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
        }
        if (random() % 3 == 0)
            fields.emplace_back(u"Position", position);
        sent = ToUtf8(Form(fields).body);
        const MemoryReply reply = host->Follow(Form(fields));
        if (reply.format == CHttpOutputVirtual::OutputFormat::Html)
            page = reply.body;
        ShowPageAgain();
        return kind >= 4;
    }

    /// What the last request sent, for the message of a failure.
    std::string sent;
    CQuestion& drink = survey.Single(u"Drink", {u"Tea", u"Coffee", u"Water"});
    CQuestion& cups = survey.Numeric(u"Cups", 0, 20);
    CQuestion& why = survey.Open(u"Why");
    CQuestion& brand = survey.Single(u"Brand", {u"Alpha", u"Beta"});
    CQuestion& score = survey.Numeric(u"Score", 0, 10);
    CQuestion& last = survey.Open(u"Last");
};

TEST_F(RequestSequences, MoveAnInterviewOnlyByACommittedPage)
{
    constexpr int kSequences = 150;
    constexpr int kSteps = 50;
    Serve();
    const CQuestionnaire& prepared = survey.Get();
    int completed = 0;
    for (int seed = 1; seed <= kSequences; ++seed) {
        SCOPED_TRACE(testing::Message() << "seed " << seed);
        std::mt19937 random(seed);
        host.emplace(prepared);
        Open(host->Follow({u"Action=StartSurvey&Survey=Demo&veltoidentity=true"}));
        CString stale = page;
        for (int step = 0; step < kSteps && !Interview().IsCompleted(); ++step) {
            const int reached = FirstToAsk();
            if (random() % 2 == 0) {
                stale = page;
                Post(Values(random, true));
                ShowPageAgain();
            } else if (!SendAnything(random, stale)) {
                ASSERT_LE(Interview().GetReponseActive(), reached)
                    << "step " << step << " moved on uncommitted: " << sent;
            }
            ASSERT_LE(Interview().GetReponseActive(), FirstToAsk())
                << "step " << step << " passed a question: " << sent;
        }
        if (Interview().IsCompleted()) {
            ++completed;
            EXPECT_EQ(FirstToAsk(), Interview().GetNbreReponse()) << "completed with a question never asked";
        }
    }
    EXPECT_GT(completed, kSequences / 10);
}

}  // namespace
}  // namespace velto
