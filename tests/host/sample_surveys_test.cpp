// The sample surveys that the host serves load, prepare and can be answered to the end.

#include <gmock/gmock.h>

#include <memory>
#include <string>

#include "model/media_resource.h"
#include "platform/encoding.h"
#include "platform/file_system.h"
#include "platform/markup.h"
#include "quota/quota.h"
#include "quota/quota_response.h"
#include "support/memory_host.h"
#include "support/parsed_page.h"
#include "support/printers.h"
#include "support/source_tree.h"
#include "web-server/http_masque_saisie.h"

namespace velto {
namespace {

using testing::AllOf;
using testing::Not;
using Fields = ParsedPage::Fields;

MATCHER_P(Holds, part, "holds " + ToUtf8(part))
{
    return arg.Contains(part);
}

CString SamplePath(const std::string& name)
{
    return FromUtf8(SourceTreePath("examples/surveys/" + name));
}

std::unique_ptr<CQuestionnaire> ReadSurvey(const CString& text)
{
    auto survey = std::make_unique<CQuestionnaire>();
    CMarkup xml(text);
    EXPECT_TRUE(survey->FromXML(xml)) << survey->GetLastError();
    return survey;
}

/// Reads a sample as a host does: the survey, its design packages from their folders, and its quota.
std::unique_ptr<CQuestionnaire> ReadSample(const std::string& name)
{
    auto survey = ReadSurvey(FromUtf8(ReadFileBytes(SamplePath(name + ".xml")).value()));
    for (int index = 0; index < survey->GetResourceCount(); ++index) {
        CMediaResource& resource = *survey->GetAdrResource(index);
        resource.SetPath(SamplePath(ToUtf8(resource.GetPath())));
        CString message;
        EXPECT_TRUE(resource.PrepareQmxObjectFromDirectory({}, &message)) << message;
    }
    survey->SyncGenerationFromInternetOptions();
    if (const auto quotaText = ReadFileBytes(SamplePath(name + ".quota.xml"))) {
        auto quota = std::make_unique<CQuota>();
        CQuota::AllocationType view{};
        int32_t agent = 0;
        EXPECT_TRUE(quota->FromXML(FromUtf8(*quotaText), survey.get(), view, agent));
        survey->SetQuota(std::move(quota));
    }
    return survey;
}

/// One respondent's browser on a sample: it posts the form of its page with some fields changed.
class Respondent {
public:
    explicit Respondent(const CQuestionnaire& survey, const CString& query = {}) : m_host(survey)
    {
        m_page = Open(m_host.Follow({u"Action=StartSurvey&Survey=Demo&veltoidentity=true&" + query}));
    }

    const CString& Page() const { return m_page; }
    const CString& Post(const Fields& changed)
    {
        return m_page = Open(m_host.Follow({kAddress, EncodeForm(Merged(changed))}));
    }
    /// Live routing: the page stays, and the statements that would change it come back.
    CString Evaluate(const Fields& changed)
    {
        Fields fields = Merged(changed);
        std::erase_if(fields, [](const auto& field) { return field.first == u"Action"; });
        fields.emplace_back(u"Action", u"EvaluateRouting");
        return Open(m_host.Follow({kAddress, EncodeForm(fields)}));
    }

    CString Answer(const CString& position) const
    {
        CHttpMasqueSaisie& interview = *m_host.GetInterview();
        return interview.GetReponse(interview.GetPositionFromString(position)).GetReponse();
    }
    EntryState StateOf(const CString& position) const
    {
        CHttpMasqueSaisie& interview = *m_host.GetInterview();
        return interview.GetReponse(interview.GetPositionFromString(position)).GetTypeReponse();
    }
    const CHttpMasqueSaisie& Interview() const { return *m_host.GetInterview(); }
    void FillQuota() { m_host.quotaIsFull = true; }

private:
    static constexpr const char16_t* kAddress = u"Action=DoInterview&Survey=Demo&Intvw=1";

    static CString Open(const MemoryReply& reply)
    {
        EXPECT_EQ(reply.answers, 1);
        return reply.body;
    }
    Fields Merged(const Fields& changed) const
    {
        Fields fields = ParsedPage(m_page).FormFields();
        for (const auto& field : changed)
            std::erase_if(fields, [&](const auto& own) { return own.first == field.first; });
        fields.insert(fields.end(), changed.begin(), changed.end());
        return fields;
    }

    MemoryHost m_host;
    CString m_page;
};

class CoffeeSample : public testing::Test {
protected:
    static void SetUpTestSuite() { survey = ReadSample("coffee").release(); }
    static void TearDownTestSuite() { delete survey; }

    static const CQuestionnaire* survey;
};

const CQuestionnaire* CoffeeSample::survey = nullptr;

TEST_F(CoffeeSample, IsAnsweredToTheFinalPageInEitherLanguage)
{
    struct Walk {
        CString query;
        CString question;
        CString next;
    };
    for (const Walk& walk : {Walk{u"", u"Which hot drink", u"value=\"Next\""},
                             Walk{u"Lang=fr", u"Quelle boisson chaude", u"value=\"Suivant\""}}) {
        SCOPED_TRACE(walk.query);
        Respondent respondent(*survey, walk.query);
        EXPECT_THAT(respondent.Page(), AllOf(Holds(walk.question), Holds(walk.next)));
        respondent.Post({{u"U1", u"4"}, {u"S2", u"Mate"}});
        respondent.Post({{u"M3 5", u"on"}, {u"M3 7", u"on"}});
        EXPECT_THAT(respondent.Post({{u"C4", u"25"}}), Holds(u"20"));
        respondent.Post({{u"C4", u"3"}, {u"U5", u"11"}, {u"C6", u"40"}});
        // What the script would post for "Fair trade" ticked first, then "Taste".
        respondent.Post({{u"chkM7 13", u"on"}, {u"M7 13", u"2"}, {u"chkM7 15", u"on"}, {u"M7 15", u"1"}});
        EXPECT_THAT(respondent.Page(), Holds(u" 3 "));
        respondent.Post({{u"D8", u"01/09/2010"}});
        // The brands are rated on one page, those that the respondent knows only.
        EXPECT_THAT(respondent.Post({{u"M9 18", u"on"}, {u"M9 20", u"on"}}),
                    AllOf(Holds(u"Arabica Hills"), Not(Holds(u"Bean There")), Holds(u"Morning Star")));
        respondent.Post({{u"U11", u"23"}, {u"U15", u"25"}});
        EXPECT_THAT(respondent.Post({{u"S18", u"é€中"}}), Holds(u"id=\"thanks\""));

        EXPECT_EQ(respondent.Answer(u"Drink") + u' ' + respondent.Answer(u"DrinkOther"), u"4 Mate");
        EXPECT_EQ(respondent.Answer(u"Moments"), u"5;7");
        EXPECT_EQ(respondent.Answer(u"DecafShare"), u"40");
        EXPECT_EQ(respondent.Answer(u"Matters"), u"15;13");
        EXPECT_EQ(respondent.Answer(u"Rating:1") + respondent.Answer(u"Rating:3"), u"2325");
        EXPECT_EQ(respondent.StateOf(u"Rating:2"), EntryState::Skipped);
        EXPECT_EQ(respondent.Answer(u"Comment"), u"é€中");
        EXPECT_TRUE(respondent.Interview().IsCompleted());
    }
}

TEST_F(CoffeeSample, SkipsToTheLastQuestionForHotChocolate)
{
    Respondent respondent(*survey);
    EXPECT_THAT(respondent.Post({{u"U1", u"3"}}), Holds(u"anything else"));
    EXPECT_THAT(respondent.Post({{u"S18", u""}}), Holds(u"id=\"thanks\""));
}

TEST_F(CoffeeSample, AsksNoRatingOfAnyBrandOfARespondentWhoKnowsNone)
{
    Respondent respondent(*survey);
    respondent.Post({{u"U1", u"1"}});
    respondent.Post({{u"M3 6", u"on"}});
    respondent.Post({{u"C4", u"2"}, {u"U5", u"12"}});
    respondent.Post({});
    respondent.Post({{u"D8", u"01/09/2010"}});
    EXPECT_THAT(respondent.Post({{u"M9 34", u"on"}}), Holds(u"anything else"));
}

TEST_F(CoffeeSample, ShowsTheShareOfDecafOnlyToThoseWhoChooseIt)
{
    Respondent respondent(*survey, u"Lang=fr");
    respondent.Post({{u"U1", u"1"}});
    const CString page = respondent.Post({{u"M3 6", u"on"}});
    EXPECT_THAT(page, AllOf(Holds(u"class=\"live-note velto-live4_1\""), Holds(u"name=\"C6\"")));
    EXPECT_EQ(respondent.Evaluate({{u"C4", u"3"}, {u"U5", u"12"}}),
              u"QuestionHandler.all[6].hide();QuestionHandler.UpdateLiveCaption(\"velto-live4_1\","
              u"\"Soit environ 21 tasses par semaine.\");");
    EXPECT_THAT(respondent.Evaluate({{u"C4", u"2"}, {u"U5", u"11"}}),
                AllOf(Holds(u"all[6].show();"), Holds(u"14 tasses")));
    EXPECT_THAT(respondent.Post({{u"C4", u"2"}, {u"U5", u"12"}, {u"C6", u""}}), Not(Holds(u"name=\"C4\"")));
}

TEST_F(CoffeeSample, ShowsItsOwnPageToARespondentOfAFullCell)
{
    Respondent respondent(*survey);
    respondent.FillQuota();
    EXPECT_THAT(respondent.Post({{u"U1", u"3"}}), Holds(u"we already have enough answers from people like you"));
}

TEST_F(CoffeeSample, CarriesAQuotaOnTheMainDrink)
{
    const CQuota& quota = *survey->GetQuota();
    ASSERT_TRUE(quota.IsContainsQuestion(2));
    std::vector<int> tokens;
    quota.GetAllTokens(tokens);
    CString lines;
    for (const int token : tokens) {
        if (const CQuotaResponse* line = quota.FindResponse(token))
            lines.AppendFormat(u"%d:%d ", line->GetCodeResponse(), line->GetMaximumTargetCount());
    }
    EXPECT_EQ(lines, u"1:400 2:400 3:400 4:400 ");
}

TEST(CoffeePagesSample, IsAnsweredToTheFinalPageThroughItsPackages)
{
    const std::unique_ptr<CQuestionnaire> survey = ReadSample("coffee-pages");
    Respondent respondent(*survey);
    EXPECT_THAT(respondent.Page(), AllOf(Holds(u"<label class=\"option\"><input type=\"radio\" name=\"U0\""),
                                         Holds(u"name=\"C1\""), Holds(u"name=\"Next\"")));
    EXPECT_THAT(respondent.Post({{u"U0", u"1"}, {u"C1", u"30"}}), Holds(u"class=\"errors\""));
    EXPECT_THAT(respondent.Post({{u"U0", u"1"}, {u"C1", u"3"}}), Holds(u"class=\"velto-exclusive\""));
    respondent.Post({{u"M2 5", u"5"}, {u"M2 7", u"7"}});
    EXPECT_THAT(respondent.Post({{u"Previous", u"1"}}), Holds(u"name=\"M2 7\" value=\"7\" checked=\"checked\""));
    respondent.Post({{u"M2 7", u""}});
    EXPECT_THAT(respondent.Post({{u"S3", u"é€中"}}), Holds(u"id=\"thanks\""));
    EXPECT_EQ(respondent.Answer(u"Drink") + u' ' + respondent.Answer(u"Cups") + u' ' + respondent.Answer(u"Moments"),
              u"1 3 5");
    EXPECT_EQ(respondent.Answer(u"Comment"), u"é€中");
}

}  // namespace
}  // namespace velto
