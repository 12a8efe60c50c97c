// What stays of an interview that has ended, and what its address shows from then on.

#include <signal.h>

#include "host_fixture.h"
#include "web-server/server_codes.h"

namespace velto {
namespace {

using testing::HasSubstr;
using testing::Not;

constexpr const char* kAction = "/cgi-bin/VeltoExt.dll?";

class InterviewEnding : public HostTest {
protected:
    /// The address of an interview, as the browser knows it.
    struct Address {
        std::string query;  ///< "Survey=...&Intvw=..."
        std::string intvw;
        int number = 0;

        std::string Show() const { return kAction + std::string("Action=DoInterview&") + query; }
    };

    static Address AddressOf(const Browser& browser, const std::string& name = "demo")
    {
        const std::string intvw = ToUtf8(browser.Field(u"Intvw"));
        return {"Survey=" + name + "&Intvw=" + intvw, intvw, NumberOf(browser)};
    }
};

TEST_F(InterviewEnding, AnEndWithoutSavingKeepsNeitherAnswersNorIdentity)
{
    options().SetScreenOutPage(u"Not for you");
    CFiltre& screenOut = survey.Routing(RoutingType::GoToWithoutSaving, gender, Has(gender, {1}));
    screenOut.SetValueIfTrue(FromUtf8(std::to_string(kScreenedOutCode)));
    WriteSurvey("demo", survey);
    Start();

    for (const bool json : {false, true}) {
        SCOPED_TRACE(json ? "JSON" : "form");
        Browser browser = NewBrowser();
        int number = 0;
        if (json) {
            const std::string start =
                browser.Json("/cgi-bin/VeltoExt.dll", R"({"action":"StartSurvey","survey":"demo"})").body;
            const size_t at = start.find(R"("interview":")") + 13;
            const std::string intvw = start.substr(at, start.find('"', at) - at);
            number = std::stoi(intvw);
            EXPECT_THAT(browser
                            .Json("/cgi-bin/VeltoExt.dll", R"({"action":"NextPage","survey":"demo","interview":")" +
                                                               intvw + R"(","position":0,"U0":"1"})")
                            .body,
                        HasSubstr("Not for you"));
        } else {
            Begin(browser);
            const Address address = AddressOf(browser);
            number = address.number;
            browser.Submit({{u"U0", u"1"}});
            EXPECT_EQ(browser.Page(), u"Not for you");
            // Its address shows its end again, from memory and, after a restart, from the file.
            EXPECT_EQ(browser.Get(address.Show()).body, "Not for you");
            EXPECT_EQ(NewBrowser().Get(address.Show()).body, "Not for you");
            host->Stop(SIGTERM);
            Start();
            EXPECT_EQ(NewBrowser().Get(address.Show()).body, "Not for you");
        }

        // The file holds its texts in UTF-16.
        const auto utf16 = [](std::string_view text) {
            std::string bytes;
            for (const char letter : text)
                bytes += {letter, '\0'};
            return bytes;
        };
        const std::string file = InterviewFile(number);
        EXPECT_THAT(file, Not(HasSubstr(utf16("127.0.0.1"))));
        EXPECT_THAT(file, Not(HasSubstr(utf16("screen-width"))));
        const auto saved = SavedInterview(number);
        EXPECT_TRUE(saved->IsCompleted());
        EXPECT_EQ(saved->GetCompletionState(), ForcedCompletionState::NoSave);
        EXPECT_EQ(saved->GetMainInterviewCode(), kScreenedOutCode);
        EXPECT_EQ(saved->GetReponse(0).GetReponse(), u"");
        EXPECT_EQ(saved->GetReponse(0).GetTypeReponse(), EntryState::ToAsk);
        EXPECT_EQ(saved->GetIPAddress() + saved->GetWebIdentity() + saved->GetWebResolution() + saved->GetBrowser(),
                  u"");
    }
}

}  // namespace
}  // namespace velto
