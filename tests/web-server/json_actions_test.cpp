/*
 * Sends the server requests whose body is a JSON action and checks the JSON that comes back. The
 * tests share a small survey, with entries 0 and 1 on one screen and entry 2 on a page of its own,
 * and adjust it before they call Serve. A start creates an interview; later moves name it,
 * together with the position of the page they answer. Apart from a full run, the tests cover
 * number notation, error replies, when a request is handled as JSON, and a broker start.
 */
#include "platform/numbers.h"
#include "server_fixture.h"

namespace velto {
namespace {

using testing::ElementsAre;

class JsonActions : public ServerTest {
protected:
    static constexpr const char16_t* kStart = uR"({"action":"StartSurvey","survey":"Demo"})";

    JsonActions()
    {
        const CQuestion& brands = survey.Multiple(u"Brands", {u"A"});
        const CQuestion& why = survey.Open(u"Why");
        survey.Screen({&brands, &why});
        age = &survey.Numeric(u"Age", 18, 99.5);
        // The answer to Why replaces the marked name, so this page shows whether an answer is
        // escaped inside the author's own markup.
        age->SetLongCaption(SurveyBuilder::kEnglish, u"<b>??Why??.</b>");
    }

    CDataObject Send(const CString& body) { return ParseJson(Ask({{}, body})); }
    CString AnswerOf(const CString& interview, int entry) const
    {
        return host->GetInterview(LeadingInt32(interview))->GetReponse(entry).GetReponse();
    }
    // Addresses interview 1, the first one started, so a test that starts several must build its
    // own request. The members go in as raw JSON after a comma and must not be empty, or the body
    // would not parse.
    CDataObject Move(const CString& action, const CString& members)
    {
        return Send(Formatted(uR"({"action":"%s","survey":"Demo","interview":"1",%s})", action, members));
    }

    CQuestion* age = nullptr;
};

TEST_F(JsonActions, TakeAClientFromTheStartToTheFinalPage)
{
    Serve();
    CDataObject screen = Send(kStart);
    EXPECT_EQ(screen.keys(), (CStringArray{u"interview", u"position", u"questions", u"survey"}));
    EXPECT_EQ(screen[u"questions"][0].ToJson(),
              uR"({"isAllowDK":false,"isMultiple":true,"isOrdered":false,"longCaption":"Brands","maxValue":1,)"
              uR"("minValue":0,"responses":[{"caption":"A","entryCode":"1","factor":-999999.99,"id":1,"index":1,)"
              uR"("inputName":"M0 1","isExclusive":false,"isSelected":false,"rank":0,"resourceUrl":"","tags":[]}],)"
              uR"("shortCaption":"","shortcut":"Brands","tags":[],"type":"multiple","userData":""})");
    EXPECT_EQ(screen[u"questions"][1][u"inputName"].GetString(), u"S1");

    // An empty S1 leaves Why unanswered: the same screen returns with a blocking error for entry
    // 1, and the choice posted as M0 1 stays selected.
    screen = Move(u"NextPage", uR"("position":0,"M0 1":true,"S1":"")");
    EXPECT_EQ(screen[u"error"][0][u"response"].GetInt(), 1);
    EXPECT_TRUE(screen[u"error"][0][u"blocking"].GetBool());
    EXPECT_TRUE(screen[u"questions"][0][u"responses"][0][u"isSelected"].GetBool());

    // A lower-case action and a position sent as a string are accepted too.
    screen = Move(u"nextpage", uR"("position":"0","M0 1":true,"S1":"<i>")");
    EXPECT_EQ(screen[u"questions"][0][u"longCaption"].GetString(), u"<b>&lt;i&gt;.</b>");
    EXPECT_EQ(screen[u"questions"][0][u"maxValue"].GetDouble(), 99.5);
    // Entries 0 and 1 share a screen, so going back from 2 lands on 0, not 1. The default of -1
    // keeps a missing position from passing as 0.
    EXPECT_EQ(Move(u"PreviousPage", uR"("position":2)")[u"position"].GetInt(-1), 0);
    Move(u"NextPage", uR"("position":0,"M0 1":true)");
    EXPECT_EQ(Move(u"NextPage", uR"("position":2,"C2":42)").ToJson(),
              uR"({"interview":"1","page":"Thank you","survey":"Demo"})");
    EXPECT_EQ(Answer(2), u"42");
    EXPECT_EQ(Move(u"NextPage", uR"("position":2)")[u"page"].GetString(), u"Done before");
}

// A client speaks numbers in JSON, which has one notation whatever the interview's language; a text is what the
// respondent typed, in the marks of that language. The language of a start is named as a link names it.
TEST_F(JsonActions, ReadNumbersInTheNotationOfJsonAndTextsInTheMarksOfTheLanguage)
{
    survey.Language(1031);
    // Three decimals leave room for 20.125, so the notation alone decides whether it is stored.
    age->SetNbreDecimal(3);
    Serve();
    const std::pair<CString, CString> cases[] = {
        {u"20.125", u"20.125"}, {u"20.5", u"20.5"}, {u"42", u"42"}, {u"\"20,5\"", u"20.5"}, {u"\"20.125\"", u""},
    };
    for (const auto& [posted, stored] : cases) {
        CDataObject screen = Send(uR"({"action":"StartSurvey","survey":"Demo","lang":1031})");
        ASSERT_EQ(screen[u"position"].GetInt(-1), 0);
        const CString interview = screen[u"interview"].GetString();
        ASSERT_EQ(host->GetInterview(LeadingInt32(interview))->GetLanguageId(), 1031);
        const auto move = [&](int position, const CString& members) {
            return Send(Formatted(uR"({"action":"NextPage","survey":"Demo","interview":"%s","position":%d,%s})",
                                  interview, position, members));
        };
        move(0, uR"("M0 1":true,"S1":"x")");
        // The row decides the JSON type, because its text is inserted as it is: 20.5 is sent as a
        // number, and a row with its own quotes sends a string. In language 1031 the string 20,5
        // is stored as 20.5, while the string 20.125 stores nothing.
        move(2, u"\"C2\":" + posted);
        EXPECT_EQ(AnswerOf(interview, 2), stored) << posted;
    }
    EXPECT_THAT(host->GetLog(), ElementsAre());
}

TEST_F(JsonActions, AnswerEveryErrorInJson)
{
    Serve();
    // Creates interview 1, so that the rows naming it fail on their position alone. There -1 and
    // 0.5 count as missing, whereas x and 3 are incorrect, the last entry being 2.
    Send(kStart);
    const CString next = uR"({"action":"NextPage","survey":"Demo",)";
    const std::pair<CString, CString> cases[] = {
        {u"{oops", u"Incorrect parameter"},
        {uR"({"action":"StartSurvey"})", u"No questionnaire parameter"},
        {uR"({"action":"StartSurvey","survey":"Other"})", u"Questionnaire '' is not available - reason (103)"},
        {uR"({"action":"DoExternalPanel","survey":"Demo"})", u"Parameter missing"},
        {next + uR"("position":0})", u"Parameter missing"},
        {next + uR"("interview":"1","position":-1})", u"Parameter missing"},
        {next + uR"("interview":"1","position":0.5})", u"Parameter missing"},
        {next + uR"("interview":"1","position":"x"})", u"Incorrect parameter"},
        {next + uR"("interview":"1","position":3})", u"Incorrect parameter"},
        {next + uR"("interview":"x","position":0})", u"Expected input parameter"},
    };
    for (const auto& [body, message] : cases)
        EXPECT_EQ(Send(body)[u"message"].GetString(), message) << body;
    EXPECT_EQ(host->Send({{}, uR"({"action":"GoTo"})"}).answers, 0);

    // Set only now, so that the start and the rows above ran with saving in order.
    host->savesFail = true;
    EXPECT_THAT(Move(u"NextPage", uR"("position":0)")[u"message"].GetString(), Holds(u"(116)"));
}

TEST_F(JsonActions, AreChosenByAnEmptyActionOrAnAcceptHeaderOfJsonAlone)
{
    Serve();
    const struct {
        CString query;
        CString accept;
        int answers;
    } requests[] = {
        {u"", u"text/html", 1},
        {u"Action=Dance", u"application/json", 1},
        {u"Action=Dance", u"application/json; charset=utf-8", 0},
        {u"Action=Dance", u"APPLICATION/JSON", 0},
    };
    // The body is the same start in each row, so only the query and the header decide. Once the
    // query names an action, Accept must match application/json exactly: a charset suffix or
    // capitals give no JSON answer.
    for (const auto& request : requests) {
        const MemoryReply reply =
            host->Send({.query = request.query, .body = kStart, .headers = {{u"Accept", request.accept}}});
        EXPECT_EQ(reply.answers, request.answers) << request.query << " " << request.accept;
        if (reply.answers == 1) {
            EXPECT_EQ(ParseJson(reply.body)[u"position"].GetInt(-1), 0) << request.accept;
        }
    }
}

TEST_F(JsonActions, StartForABrokerAndRefuseABlockedRespondent)
{
    struct Host : MemoryHost {
        using MemoryHost::MemoryHost;
        bool RequestPanelData(CHttpInputVirtual&, CHttpOutputVirtual&, const CHttpQuestionnaireVirtual&,
                              const WebInterviewPtr& interview) override
        {
            // The panel id from the query must already be on the interview when this runs, or the
            // comparison would not block it.
            interview->SetBlocked(interview->GetBrokerPanelId() == u"7");
            return true;
        }
    };
    survey.Get().SetIsAllowBlocked(true);
    Host panel(Serve().GetSurvey());
    const MemoryReply reply = panel.Send({.query = u"Action=Any&Broker=B&BrokerPanelId=7",
                                          .body = uR"({"action":"DoExternalPanel","survey":"Demo"})",
                                          .headers = {{u"Accept", u"application/json"}}});
    EXPECT_EQ(reply.answers, 1);
    EXPECT_EQ(ParseJson(reply.body)[u"page"].GetString(), u"Done before");
}

}  // namespace
}  // namespace velto
