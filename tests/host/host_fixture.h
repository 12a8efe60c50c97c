#pragma once

#include <gmock/gmock.h>

#include <filesystem>
#include <memory>
#include <optional>

#include "host_process.h"
#include "interview/masque_saisie.h"
#include "platform/encoding.h"
#include "platform/markup.h"
#include "quota/quota.h"
#include "support/printers.h"
#include "support/survey_builder.h"
#include "support/temporary_folder.h"
#include "support/test_database.h"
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

    void WriteQuota(const std::string& name, const std::string& xml)
    {
        surveys.Write(FromUtf8(name + ".quota.xml"), xml);
    }

    HostProcess& Start(const std::vector<std::string>& extra = {})
    {
        host.reset();
        host.emplace(ToUtf8(surveys.Path()), ToUtf8(data.Path()), extra, launch);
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

    std::string InterviewFile(int number, const std::string& name = "demo") const
    {
        return data.Read(FromUtf8("interviews/" + name + "/Intvw" + std::to_string(number)));
    }

    /// The record of "demo" that the host has saved, read with the survey as the test built it.
    std::unique_ptr<CMasqueSaisie> SavedInterview(int number) { return SavedInterview(survey, "demo", number); }
    std::unique_ptr<CMasqueSaisie> SavedInterview(SurveyBuilder& builder, const std::string& name, int number)
    {
        if (!builder.Get().IsEntryPrepared())
            builder.Prepare();
        auto interview = std::make_unique<CMasqueSaisie>(&builder.Get());
        const CString path = data.PathOf(FromUtf8("interviews/" + name + "/Intvw" + std::to_string(number)));
        EXPECT_TRUE(interview->Read(path)) << ToUtf8(interview->GetLastError());
        return interview;
    }

    /// The mark that the host makes once the results database holds the finished interview.
    std::filesystem::path StoredMark(int number) const
    {
        return ToUtf8(data.PathOf(FromUtf8("interviews/demo/Intvw" + std::to_string(number) + ".stored")));
    }

    /// What the results database in the data folder gives for the query.
    CString Results(const CString& sql) const
    {
        CADOConnection connection;
        connection.Open(u"Provider=SQLite;data source=" + data.PathOf(u"results.db") + u";");
        return QueryText(connection, sql);
    }

    /// The number of the newest interview of "demo".
    int LastNumber() const
    {
        int last = 0;
        // Only the interviews' own files: the host's stored marks and the temporary files of a save that is under
        // way stand beside them.
        for (const auto& entry : std::filesystem::directory_iterator(ToUtf8(data.PathOf(u"interviews/demo")))) {
            const std::string name = entry.path().filename().string();
            if (name.size() > 5 && name.find_first_not_of("0123456789", 5) == std::string::npos)
                last = std::max(last, std::stoi(name.substr(5)));
        }
        return last;
    }

    /// The interview number of the page that a browser shows.
    static int NumberOf(const Browser& browser) { return std::stoi(ToUtf8(browser.Field(u"Intvw"))); }

    /// The quota line of each response of the first question, with a maximum of completes.
    static std::string QuotaOnGender(int maximum)
    {
        return "<Quota Revision=\"1\" MaxTarget=\"1000\"><Question Type=\"1\" Code=\"1\">"
               "<Response Code=\"1\" MaxTarget=\"" +
               std::to_string(maximum) + "\"/><Response Code=\"2\" MaxTarget=\"" + std::to_string(maximum) +
               "\"/></Question></Quota>";
    }

    SurveyBuilder survey;
    CQuestion& gender = survey.Single(u"Gender", {u"Man", u"Woman"});
    CQuestion& age = survey.Numeric(u"Age", 18, 99);
    CQuestion& why = survey.Open(u"Why");
    TemporaryFolder surveys;
    TemporaryFolder data;
    /// For the host that Start starts.
    HostLaunch launch;
    std::optional<HostProcess> host;
};

}  // namespace velto
