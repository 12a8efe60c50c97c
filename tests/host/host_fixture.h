#pragma once

#include <gmock/gmock.h>

#include <memory>
#include <optional>

#include "host_process.h"
#include "platform/encoding.h"
#include "platform/markup.h"
#include "quota/quota.h"
#include "support/printers.h"
#include "support/survey_builder.h"
#include "support/temporary_folder.h"
#include "web-pages/internet_options.h"

namespace velto {

MATCHER_P(Holds, part, "holds " + ToUtf8(part))
{
    return arg.Contains(part);
}

/// Folders of surveys and of data, and the host that serves them. The survey "demo" asks a single choice, a number
/// and an open question, one to a page.
class HostTest : public testing::Test {
protected:
    static constexpr const char* kStart = "/cgi-bin/VeltoExt.dll?Action=StartSurvey&Survey=demo";

    HostTest()
    {
        survey.ScreenGroup(u"Web").GetAdrSettings()->GetAdrInternetOptions()->SetUseDefaultAll(true);
        options().SetFinalPage(u"Thank you");
        options().SetAlreadyCompletedPage(u"Done before");
        options().SetPausePage(u"Paused");
    }

    CInternetOptions& options() { return survey.Get().GetInternetOptions(); }

    void WriteSurvey(const std::string& name, SurveyBuilder& builder)
    {
        if (!builder.Get().IsUsingDOMScreens())
            builder.Screens();
        CMarkup xml;
        builder.Get().GetQuestionsAsXML(xml, true, true);
        surveys.Write(FromUtf8(name + ".xml"), ToUtf8(xml.GetDoc()));
    }

    void WriteQuota(const std::string& name, const CQuota& quota)
    {
        CString text;
        ASSERT_TRUE(quota.ToXML(text, CQuotaConstants::QuotaAllocationType{}, 0));
        surveys.Write(FromUtf8(name + ".quota.xml"), ToUtf8(text));
    }

    HostProcess& Start(const std::vector<std::string>& extra = {})
    {
        host.reset();
        host.emplace(ToUtf8(surveys.Path()), ToUtf8(data.Path()), extra);
        return *host;
    }

    Browser NewBrowser() const { return Browser(host->Port()); }

    /// Starts an interview and answers the identity page, up to the first question.
    void Begin(Browser& browser, const std::string& survey = "demo", const std::string& query = {})
    {
        browser.Get("/cgi-bin/VeltoExt.dll?Action=StartSurvey&Survey=" + survey + query);
        ASSERT_THAT(browser.Page(), Holds(u"SetIdentity")) << ToUtf8(browser.Page());
        browser.Submit({{u"veltoidentity", u"true"}, {u"veltoresolution", u"screen-width:1280,screen-height:800"}});
    }

    std::string InterviewFile(const std::string& survey, int number) const
    {
        return data.Read(FromUtf8("interviews/" + survey + "/Intvw" + std::to_string(number)));
    }

    SurveyBuilder survey;
    CQuestion& gender = survey.Single(u"Gender", {u"Man", u"Woman"});
    CQuestion& age = survey.Numeric(u"Age", 18, 99);
    CQuestion& why = survey.Open(u"Why");
    TemporaryFolder surveys;
    TemporaryFolder data;
    std::optional<HostProcess> host;
};

}  // namespace velto
