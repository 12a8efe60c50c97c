#pragma once

#include <gmock/gmock.h>

#include <optional>

#include "foundation/data_object.h"
#include "foundation/json_parser.h"
#include "support/memory_host.h"
#include "support/parsed_page.h"
#include "support/printers.h"
#include "support/survey_builder.h"

namespace velto {

MATCHER_P(Holds, part, "holds " + ToUtf8(part))
{
    return arg.Contains(part);
}

/// A survey to build, a host for it, and the browser of its first respondent.
class ServerTest : public testing::Test {
protected:
    using Fields = ParsedPage::Fields;

    static constexpr const char16_t* kAddress = u"Action=DoInterview&Survey=Demo&Intvw=1";

    ServerTest()
    {
        survey.ScreenGroup(u"Web").GetAdrSettings()->GetAdrInternetOptions()->SetUseDefaultAll(true);
        options.SetFinalPage(u"Thank you");
        options.SetAlreadyCompletedPage(u"Done before");
        options.SetPausePage(u"Resume with %1");
    }

    /// Gives a screen to every question that has none.
    MemoryHost& Serve()
    {
        if (!survey.Get().IsUsingDOMScreens())
            survey.Screens();
        return host.emplace(survey.Prepare());
    }
    /// Goes straight to the first screen.
    const CString& Start(const CString& query = {})
    {
        return Open(Serve().Follow({u"Action=StartSurvey&Survey=Demo&veltoidentity=true&" + query}));
    }

    /// The form of the page, in which the fields given take the place of those of their names.
    MemoryRequest Form(const Fields& given) const
    {
        Fields fields = ParsedPage(page).FormFields();
        for (const auto& field : given)
            std::erase_if(fields, [&](const auto& own) { return own.first == field.first; });
        fields.insert(fields.end(), given.begin(), given.end());
        return {kAddress, EncodeForm(fields)};
    }
    const CString& Post(const Fields& given = {}) { return Open(host->Follow(Form(given))); }
    /// The browser stays on its page.
    CString Ask(const MemoryRequest& request)
    {
        const MemoryReply reply = host->Follow(request);
        EXPECT_EQ(reply.answers, 1) << request.query << " " << request.body;
        return reply.body;
    }
    const CString& Open(const MemoryReply& reply)
    {
        EXPECT_EQ(reply.answers, 1);
        return page = reply.body;
    }

    CString Field(const CString& name) const
    {
        for (const auto& field : ParsedPage(page).FormFields()) {
            if (field.first == name)
                return field.second;
        }
        return u"(none)";
    }
    CHttpMasqueSaisie& Interview() const { return *host->GetInterview(); }
    CString Answer(int entry) const { return Interview().GetReponse(entry).GetReponse(); }

    static CDataObject ParseJson(const CString& text)
    {
        CDataObject json;
        EXPECT_TRUE(CJSONParser().Parse(text, json)) << text;
        return json;
    }

    SurveyBuilder survey;
    CInternetOptions& options = survey.Get().GetInternetOptions();
    std::optional<MemoryHost> host;
    CString page;
};

}  // namespace velto
