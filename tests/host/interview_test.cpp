#include "host_fixture.h"

namespace velto {
namespace {

using testing::AllOf;
using testing::Not;

TEST_F(HostTest, TakesARespondentFromTheLinkToTheFinalPage)
{
    WriteSurvey("demo", survey);
    Start();
    EXPECT_THAT(host->Greeting(), testing::HasSubstr("demo: http://127.0.0.1:"));

    Browser browser = NewBrowser();
    Begin(browser);
    EXPECT_THAT(browser.Page(), Holds(u"Gender")) << ToUtf8(browser.Page());
    browser.Submit({{u"U0", u"2"}});
    EXPECT_THAT(browser.Page(), Holds(u"Age"));
    browser.Submit({{u"C1", u"5"}});
    EXPECT_THAT(browser.Page(), Holds(u"between 18 and 99"));
    browser.Submit({{u"C1", u"30"}});
    EXPECT_THAT(browser.Page(), Holds(u"Why"));
    browser.Submit({{u"S2", u"é€中"}});
    EXPECT_EQ(browser.Page(), u"Thank you");
}

}  // namespace
}  // namespace velto
