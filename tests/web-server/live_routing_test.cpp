#include <chrono>
#include <future>
#include <thread>

#include "server_fixture.h"
#include "support/loopback_http_server.h"

namespace velto {
namespace {

/// One screen, on which the second question is not asked of those who answer "No" to the first.
class LiveRouting : public ServerTest {
protected:
    LiveRouting() { survey.Routing(RoutingType::DoNotAsk, drinks, Has(drinks, {2}), &cups).SetDuring(true); }

    CQuestion& drinks = survey.Single(u"Drinks", {u"Yes", u"No"});
    CQuestion& cups = survey.Numeric(u"Cups");
    CEcran& screen = survey.Screen({&drinks, &cups});
};

TEST_F(LiveRouting, HidesAQuestionAndBringsItBackWithItsValue)
{
    CElement& caption = SurveyBuilder::Element(screen, ScreenElementType::Caption);
    caption.SetLibelle(u"??Cups?? cups");
    caption.SetCaptionUpdate(true);
    Start();
    EXPECT_EQ(Ask(Form({{u"Action", u"EvaluateRouting"}, {u"U0", u"2"}})),
              u"QuestionHandler.all[1].hide();QuestionHandler.UpdateLiveCaption(\"velto-live0_1\",\" cups\");");
    EXPECT_EQ(Ask(Form({{u"Action", u"DoLiveRouting"}, {u"U0", u"1"}, {u"C1", u"3"}})),
              uR"({"actions":[{"action":"showQuestion","question":{"id":2,"inputCode":1,"shortcut":"Cups"}},)"
              uR"({"action":"updateCaption","caption":"3 cups","selector":".velto-live0_1"}],"success":true})");
    EXPECT_EQ(Interview().GetReponseActive(), 0);
    EXPECT_THAT(Ask(Form({{u"Action", u"getChapters"}})), Holds(u"VeltoScript.updateChapters("));
    EXPECT_EQ(Post({{u"U0", u"2"}}), u"Thank you");
}

TEST_F(LiveRouting, LeavesTheInterviewWhereItWasWhenThePositionHasNoScreen)
{
    survey.Open(u"Unseen").SetVisible(false);
    Start();
    EXPECT_THAT(Ask(Form({{u"Action", u"EvaluateRouting"}, {u"Position", u"2"}})), Holds(u"(118)"));
    EXPECT_EQ(Interview().GetReponseActive(), 0);
}

class AsynchronousCalls : public ServerTest {
protected:
    ~AsynchronousCalls() override { CHttpMasqueSaisie::SetServer(nullptr); }

    CString AwaitAnswer(int entry)
    {
        for (int attempt = 0; attempt < 3000; ++attempt) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            const std::lock_guard lock(*Interview().GetMutex());
            if (!Answer(entry).IsEmpty())
                return Answer(entry);
        }
        return {};
    }
};

TEST_F(AsynchronousCalls, DoNotDelayThePageAndReachTheInterviewLater)
{
    std::promise<void> pageShown;
    const CLoopbackHttpServer service([shown = pageShown.get_future().share()](const ReceivedHttpRequest& request) {
        const bool inTime = shown.wait_for(std::chrono::seconds(20)) == std::future_status::ready;
        return HttpResponseBytes(200, inTime ? request.target : "the page waited");
    });
    const CQuestion& name = survey.Open(u"Name");
    survey.Open(u"Next");
    CFiltre& call = survey.Routing(RoutingType::WebService, name, nullptr, &survey.Open(u"Result"));
    call.SetWsURL(service.Url(u"/??Name??"));
    call.SetWsMethod(u"GET");
    call.SetWsWait(false);
    Start();
    CHttpMasqueSaisie::SetServer(&*host);

    Post({{u"S0", u"Ann"}});
    pageShown.set_value();
    EXPECT_EQ(Field(u"Position"), u"1");
    EXPECT_EQ(AwaitAnswer(2), u"/Ann");
}

}  // namespace
}  // namespace velto
