// The sample surveys that the host serves load, prepare and can be answered to the end, and surveys written by hand
// as docs/questionnaires.md tells an author to write them do what it says.

#include <gmock/gmock.h>

#include <memory>
#include <string>

#include "foundation/hmac_sha1.h"
#include "foundation/static_tools.h"
#include "interview-script/masque_language.h"
#include "model/media_resource.h"
#include "model/question.h"
#include "platform/encoding.h"
#include "platform/file_system.h"
#include "platform/markup.h"
#include "quota/quota.h"
#include "quota/quota_response.h"
#include "support/interview_walker.h"
#include "support/memory_host.h"
#include "support/parsed_page.h"
#include "support/printers.h"
#include "support/source_tree.h"
#include "web-pages/internet_options.h"
#include "web-server/http_masque_saisie.h"
#include "web-server/server_codes.h"

namespace velto {
namespace {

using testing::AllOf;
using testing::Not;
using Fields = ParsedPage::Fields;

// A substring matcher for CString. The part is turned into UTF-8 for the description, since gMock
// wants a std::string there.
MATCHER_P(Holds, part, "holds " + ToUtf8(part))
{
    return arg.Contains(part);
}

CString SamplePath(const std::string& name)
{
    return FromUtf8(SourceTreePath("examples/surveys/" + name));
}

// A survey that does not load fails the test with the reader's own message, but is returned all
// the same, so the failures that follow are mostly consequences of this one.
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
    // Without the survey file, value() throws and ends the test. The quota file further down may
    // be missing, which just means a sample without a quota.
    auto survey = ReadSurvey(FromUtf8(ReadFileBytes(SamplePath(name + ".xml")).value()));
    for (int index = 0; index < survey->GetResourceCount(); ++index) {
        CMediaResource& resource = *survey->GetAdrResource(index);
        // The sample names its packages relative to its own folder. The path is made complete
        // before the next call reads the package from there.
        resource.SetPath(SamplePath(ToUtf8(resource.GetPath())));
        CString message;
        EXPECT_TRUE(resource.PrepareQmxObjectFromDirectory({}, &message)) << message;
    }
    survey->SyncGenerationFromInternetOptions();
    if (const auto quotaText = ReadFileBytes(SamplePath(name + ".quota.xml"))) {
        auto quota = std::make_unique<CQuota>();
        // The reader hands these two back beside the quota; the tests have no use for them.
        CQuota::AllocationType view{};
        int32_t agent = 0;
        EXPECT_TRUE(quota->FromXML(FromUtf8(*quotaText), survey.get(), view, agent));
        // From here the survey owns the quota.
        survey->SetQuota(std::move(quota));
    }
    return survey;
}

/// One respondent's browser on a sample: it posts the form of its page with some fields changed.
class Respondent {
public:
    // Starts the interview at once, so Page() holds the first page as soon as the object exists.
    // The query is added to the start address, as "Lang=fr" for the French texts.
    explicit Respondent(const CQuestionnaire& survey, const CString& query = {}) : m_host(survey)
    {
        m_page = Open(m_host.Follow({u"Action=StartSurvey&Survey=Demo&veltoidentity=true&" + query}));
    }

    const CString& Page() const { return m_page; }
    // Answers the page at hand and moves to the one that comes back. The result refers to m_page,
    // which the next Post overwrites; a test that needs a page for longer has to copy it.
    const CString& Post(const Fields& changed)
    {
        return m_page = Open(m_host.Follow({kAddress, EncodeForm(Merged(changed))}));
    }
    /// Live routing: the page stays, and the statements that would change it come back.
    CString Evaluate(const Fields& changed)
    {
        Fields fields = Merged(changed);
        // The page's form has an Action of its own. Left in, it would be posted beside the one
        // that asks for the routing only.
        std::erase_if(fields, [](const auto& field) { return field.first == u"Action"; });
        fields.emplace_back(u"Action", u"EvaluateRouting");
        // m_page is left as it was, so a test can evaluate several answers in turn and then post
        // from the same page.
        return Open(m_host.Follow({kAddress, EncodeForm(fields)}));
    }

    // Reads the answer from the interview in the host and not from a page. The position is a
    // question's shortcut, with the turn of the loop after a colon where there is one, as in
    // "Rating:3".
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
    // Raises the host's flag only; its effect shows with a later post.
    void FillQuota() { m_host.quotaIsFull = true; }

private:
    // The number can be fixed, since each Respondent has a MemoryHost to itself with one interview
    // in it.
    static constexpr const char16_t* kAddress = u"Action=DoInterview&Survey=Demo&Intvw=1";

    // Each request has to be answered exactly once; a second answer or none fails the test here,
    // whatever the body says.
    static CString Open(const MemoryReply& reply)
    {
        EXPECT_EQ(reply.answers, 1);
        return reply.body;
    }
    // The page's fields with a changed name are taken out before the new ones are added at the
    // end. On a page with U1 and S2, a change of U1 to 4 posts the S2 of the page and one U1. A
    // changed field with an empty value is still posted, which is how tests clear an answer.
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
    // The sample is read once and shared by the tests of this class, which is why they get it as
    // const. Ownership passes to the raw pointer here and ends in TearDownTestSuite.
    static void SetUpTestSuite() { survey = ReadSample("coffee").release(); }
    static void TearDownTestSuite() { delete survey; }

    static const CQuestionnaire* survey;
};

const CQuestionnaire* CoffeeSample::survey = nullptr;

// Walks the long way through the sample, once per language. The fields are named by a letter for
// the kind of control, the question's position in the interview and, for lists, the response id:
// "M3 5" is response 5 of the question at position 3.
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
        // 25 is refused, and the page that comes back names 20. The next post therefore answers
        // the same page again, now with 3.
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

        // The drink keeps the code 4, and the text typed beside it is the answer of a question of
        // its own.
        EXPECT_EQ(respondent.Answer(u"Drink") + u' ' + respondent.Answer(u"DrinkOther"), u"4 Mate");
        EXPECT_EQ(respondent.Answer(u"Moments"), u"5;7");
        EXPECT_EQ(respondent.Answer(u"DecafShare"), u"40");
        // The answer lists the responses by rank and not by id: 15 was posted with rank 1 and 13
        // with rank 2.
        EXPECT_EQ(respondent.Answer(u"Matters"), u"15;13");
        // Responses 18 and 20 were ticked as known, the first and the third brand. The loop
        // therefore has answers in turns 1 and 3, here 23 and 25 joined to "2325", and its second
        // turn is skipped.
        EXPECT_EQ(respondent.Answer(u"Rating:1") + respondent.Answer(u"Rating:3"), u"2325");
        EXPECT_EQ(respondent.StateOf(u"Rating:2"), EntryState::Skipped);
        EXPECT_EQ(respondent.Answer(u"Comment"), u"é€中");
        EXPECT_TRUE(respondent.Interview().IsCompleted());
    }
}

// Code 3 leads from the first page straight to the last question, which accepts an empty answer.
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
    // Posts the page as it stands: nothing is ranked, and the interview goes on.
    respondent.Post({});
    respondent.Post({{u"D8", u"01/09/2010"}});
    // With response 34 no brand is passed to the loop, so the page after it is the last question
    // and not a rating page.
    EXPECT_THAT(respondent.Post({{u"M9 34", u"on"}}), Holds(u"anything else"));
}

TEST_F(CoffeeSample, ShowsTheShareOfDecafOnlyToThoseWhoChooseIt)
{
    Respondent respondent(*survey, u"Lang=fr");
    respondent.Post({{u"U1", u"1"}});
    const CString page = respondent.Post({{u"M3 6", u"on"}});
    // The field C6 is in the page from the start, even for those who will not see it, because the
    // browser shows or hides it without loading the page again.
    EXPECT_THAT(page, AllOf(Holds(u"class=\"live-note velto-live4_1\""), Holds(u"name=\"C6\"")));
    // Three cups a day make 21 a week. The code 12 in U5 hides question 6, while 11 shows it, and
    // two cups give 14. The exact text is compared since the page's script runs it as it comes.
    EXPECT_EQ(respondent.Evaluate({{u"C4", u"3"}, {u"U5", u"12"}}),
              u"QuestionHandler.all[6].hide();QuestionHandler.UpdateLiveCaption(\"velto-live4_1\","
              u"\"Soit environ 21 tasses par semaine.\");");
    EXPECT_THAT(respondent.Evaluate({{u"C4", u"2"}, {u"U5", u"11"}}),
                AllOf(Holds(u"all[6].show();"), Holds(u"14 tasses")));
    // With the share hidden, its empty field does not hold the page back: the next page has no C4
    // any more.
    EXPECT_THAT(respondent.Post({{u"C4", u"2"}, {u"U5", u"12"}, {u"C6", u""}}), Not(Holds(u"name=\"C4\"")));
}

TEST_F(CoffeeSample, ShowsItsOwnPageToARespondentOfAFullCell)
{
    Respondent respondent(*survey);
    // The quota fills up after the start, so the full cell is met when the drink is posted.
    // Without it, the same answer would lead to the last question.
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
        // Some tokens may belong to no response line; FindResponse gives null for these, and they
        // are passed over.
        if (const CQuotaResponse* line = quota.FindResponse(token))
            lines.AppendFormat(u"%d:%d ", line->GetCodeResponse(), line->GetMaximumTargetCount());
    }
    // Four drinks, each with a limit of 400.
    EXPECT_EQ(lines, u"1:400 2:400 3:400 4:400 ");
}

TEST(CoffeePagesSample, IsAnsweredToTheFinalPageThroughItsPackages)
{
    const std::unique_ptr<CQuestionnaire> survey = ReadSample("coffee-pages");
    Respondent respondent(*survey);
    EXPECT_THAT(respondent.Page(), AllOf(Holds(u"<label class=\"option\"><input type=\"radio\" name=\"U0\""),
                                         Holds(u"name=\"C1\""), Holds(u"name=\"Next\"")));
    // 30 cups are refused and bring the errors, and 3 lead on to the next page. The drink is
    // posted both times.
    EXPECT_THAT(respondent.Post({{u"U0", u"1"}, {u"C1", u"30"}}), Holds(u"class=\"errors\""));
    EXPECT_THAT(respondent.Post({{u"U0", u"1"}, {u"C1", u"3"}}), Holds(u"class=\"velto-exclusive\""));
    respondent.Post({{u"M2 5", u"5"}, {u"M2 7", u"7"}});
    // After the step back, the page has to offer the earlier ticks again.
    EXPECT_THAT(respondent.Post({{u"Previous", u"1"}}), Holds(u"name=\"M2 7\" value=\"7\" checked=\"checked\""));
    // Response 5 is not named here, so it is posted from the ticked box of the page, while the
    // empty value takes 7 away. This leaves the "5" at the end of the answers below.
    respondent.Post({{u"M2 7", u""}});
    EXPECT_THAT(respondent.Post({{u"S3", u"é€中"}}), Holds(u"id=\"thanks\""));
    EXPECT_EQ(respondent.Answer(u"Drink") + u' ' + respondent.Answer(u"Cups") + u' ' + respondent.Answer(u"Moments"),
              u"1 3 5");
    EXPECT_EQ(respondent.Answer(u"Comment"), u"é€中");
}

// The value that the browser would post for the field. "(none)" tells a missing field from an
// empty one, which the test below needs when the empty text was typed.
CString FieldOf(const CString& page, const CString& name)
{
    for (const auto& [field, value] : ParsedPage(page).FormFields()) {
        if (field == name)
            return value;
    }
    return u"(none)";
}

// A code that is none of the question's responses comes from no page: the page comes back, and nothing of it is kept,
// on classic screens and on pages alike. A number that was refused is shown again as it was typed.
TEST(SamplePosts, RefuseACodeThatThePageDidNotOfferAndShowWhatWasTyped)
{
    struct Sample {
        std::string name;
        Fields firstPage;
        CString drinkField;
        CString cupsField;
        /// The answers of the first page.
        CString answers;
    };
    // The two samples ask the same things in different places. In "coffee" the cups come on a
    // later page, in "coffee-pages" on the first one beside the drink, which also changes the
    // names of the fields.
    const Sample samples[] = {{"coffee", {{u"S2", u"Mate"}}, u"U1", u"C4", u"DrinkOther"},
                              {"coffee-pages", {{u"C1", u"3"}}, u"U0", u"C1", u"Cups"}};
    for (const Sample& sample : samples) {
        SCOPED_TRACE(sample.name);
        const std::unique_ptr<CQuestionnaire> survey = ReadSample(sample.name);
        Respondent respondent(*survey);
        for (const CString code : {u"99", u"-5", u"0x1", u"-3"}) {
            // The rest of the first page is valid. The checks below want that part empty as well,
            // since one refused code must keep the whole page from being stored.
            Fields posted = sample.firstPage;
            posted.emplace_back(sample.drinkField, code);
            EXPECT_THAT(respondent.Post(posted), Holds(u"Please choose one answer!")) << ToUtf8(code);
            EXPECT_EQ(respondent.Answer(u"Drink") + respondent.Answer(sample.answers), u"");
            EXPECT_EQ(respondent.StateOf(u"Drink"), EntryState::ToAsk);
        }
        // Here the cups have to be reached first. The text in S2 is emptied, as it belongs to
        // another drink than the one now chosen.
        if (sample.name == "coffee") {
            respondent.Post({{u"U1", u"1"}, {u"S2", u""}});
            EXPECT_EQ(respondent.Answer(u"Drink"), u"1");
            respondent.Post({{u"M3 5", u"on"}});
        }
        // The inputs are a number above the limit, a word, a number with a separator and nothing
        // at all. Each has to leave Cups without an answer and stand in the field just as it was
        // typed. The drink goes along because "coffee-pages" has it on the same page.
        for (const CString typed : {u"25", u"abc", u"1,000", u""}) {
            respondent.Post({{sample.cupsField, typed}, {sample.drinkField, u"1"}});
            EXPECT_EQ(FieldOf(respondent.Page(), sample.cupsField), typed);
            EXPECT_EQ(respondent.Answer(u"Cups"), u"");
        }
    }
}

/// The parts of a survey that a test puts together, one question to a screen.
CString HandWrittenSurvey(const CString& questions, const CString& screens, const CString& exitPages)
{
    // The parts are put in as raw XML, so the caller has to escape what needs it. The ids in the
    // tests stay within the two maxima of 20 given here.
    return uR"xml(<?xml version="1.0" encoding="UTF-8"?>
<Survey Version="1.0" MaxQuestionID="20" MaxResponseID="20">
  <Languages><Language ID="2057" Abbr="ENG" Name="English (United Kingdom)" Default="1" IETF="en-GB"/></Languages>
  <Questions>)xml" +
           questions + uR"xml(</Questions>
  <ScreenGroups><ScreenGroup ID="1" Name="Web"><Screens>)xml" +
           screens + uR"xml(</Screens></ScreenGroup></ScreenGroups>
  <InternetOptions Name="Hand"><Exit>)xml" +
           exitPages + uR"xml(</Exit></InternetOptions>
</Survey>)xml";
}

/// A screen with the caption of a question and a control of the type given, or one for each response listed.
CString ScreenOf(int question, int type, std::initializer_list<int> responses = {})
{
    // The ids are built from the question's: question 1 with the responses 11 to 13 gets the
    // caption 100 and the controls 101 to 103, at the heights 0, 300, 600 and 900. They stay
    // unique as long as a question has fewer than 100 controls.
    CString controls = Formatted(uR"xml(<Control ID="%d" Question="%d" Type="1" Y="0" W="9000" H="300"/>)xml",
                                 100 * question, question);
    int place = 0;
    // A list made in the loop's head would end before the loop reads it.
    const std::vector<int> listed = responses.size() ? std::vector<int>(responses) : std::vector<int>{-1};
    // Without responses the list holds a single -1, which gives one control without a Response
    // attribute, as a text or number field needs.
    for (const int response : listed) {
        ++place;
        controls += Formatted(uR"xml(<Control ID="%d" Question="%d" Type="%d" Y="%d" W="9000" H="300")xml",
                              100 * question + place, question, type, 300 * place);
        controls += response == -1 ? CString(u"/>") : Formatted(uR"xml( Response="%d"/>)xml", response);
    }
    return Formatted(uR"xml(<Screen ID="%d"><Controls>%s</Controls></Screen>)xml", question, controls);
}

CString OpenQuestion(int id, const CString& shortcut)
{
    // The caption is "Question" and the shortcut, by which the tests recognise the page. The
    // shortcut goes into the XML unescaped, so it has to be a plain name.
    return Formatted(uR"xml(<Question ID="%d" Shortcut="%s" ElementType="question" QuestionType="open">)xml"
                     uR"xml(<LongCaption><![CDATA[Question %s]]></LongCaption></Question>)xml",
                     id, shortcut, shortcut);
}

TEST(HandWrittenSurvey, DoesWhatTheDocsSayOfConditionsLoopsScriptsAndChecks)
{
    // The responses of Brands have the ids 11 to 13 and the entry codes 1 to 3.
    const CString questions = uR"xml(
    <Question ID="1" Shortcut="Brands" ElementType="question" QuestionType="closed" Multiple="1" MaxResponse="3">
      <LongCaption><![CDATA[Which brands do you know?]]></LongCaption>
      <Modalities>
        <Modality ID="11"><LongCaption><![CDATA[Alpha]]></LongCaption></Modality>
        <Modality ID="12"><LongCaption><![CDATA[Beta]]></LongCaption></Modality>
        <Modality ID="13"><LongCaption><![CDATA[Gamma]]></LongCaption></Modality>
      </Modalities>
      <Routings>
        <Routing ID="1" Type="17" TargetQuestion="2"><Condition ConditionType="14" QuestionID="1" Responses="11;13"/></Routing>
        <Routing ID="2" Type="17" TargetQuestion="3"><Condition ConditionType="11" QuestionID="1">Brands HasAll {1;3}</Condition></Routing>
        <Routing ID="3" Type="17" TargetQuestion="4"><Condition ConditionType="11" QuestionID="1">Brands HasAll {11;13}</Condition></Routing>
        <Routing ID="4" Type="5" TargetQuestion="7">
          <Condition ConditionType="12" QuestionID="1" Responses="11"/>
          <IfTrue>"from the element"</IfTrue><IfFalse>"not Alpha"</IfFalse>
        </Routing>
        <Routing ID="5" Type="5" TargetQuestion="8" IfTrue="&quot;from an attribute&quot;"/>
      </Routings>
    </Question>)xml" + OpenQuestion(2, u"ByIds") +
                              OpenQuestion(3, u"ByCodes") + OpenQuestion(4, u"ByScriptIds") + uR"xml(
    <Question ID="5" Shortcut="Each" ElementType="loop" QuestionType="table">
      <LongCaption><![CDATA[Each brand]]></LongCaption>
      <Modalities LinkType="2" LinkSource="1"/>
      <Questions>
        <Question ID="6" Shortcut="Rating" ElementType="question" QuestionType="numeric" Min="0" Max="10" Decimals="0">
          <LongCaption><![CDATA[How good is ??Each???]]></LongCaption>
        </Question>
      </Questions>
    </Question>)xml" + OpenQuestion(7, u"Element") +
                              OpenQuestion(8, u"Attribute") + uR"xml(
    <Question ID="9" Shortcut="Rounded" ElementType="question" QuestionType="numeric" Min="0" Max="100" Decimals="1">
      <LongCaption><![CDATA[Rounded]]></LongCaption>
    </Question>
    <Question ID="10" Shortcut="Share" ElementType="question" QuestionType="numeric" Min="0" Max="100" Decimals="1">
      <LongCaption><![CDATA[Share]]></LongCaption>
      <Routings><Routing ID="6" Type="5" TargetQuestion="9"><IfTrue>Share.Value.Round(1)</IfTrue></Routing></Routings>
    </Question>
    <Question ID="11" Shortcut="Since" ElementType="question" QuestionType="date" DateType="1">
      <LongCaption><![CDATA[Since]]></LongCaption>
    </Question>)xml";
    // The loop 5 and the question 9 get no screen. The loop is seen through the screen of its
    // question 6, once for each turn, and 9 is filled by a routing alone.
    const CString screens = ScreenOf(1, 3, {11, 12, 13}) + ScreenOf(2, 5) + ScreenOf(3, 5) + ScreenOf(4, 5) +
                            ScreenOf(6, 4) + ScreenOf(7, 5) + ScreenOf(8, 5) + ScreenOf(10, 4) + ScreenOf(11, 11);
    const auto survey = ReadSurvey(HandWrittenSurvey(questions, screens, uR"xml(<Final>The end</Final>)xml"));
    // The positions in the field names count the loop once per turn. Brands is 0, the three open
    // questions are 1 to 3, the turns of the loop take 4 and 5, 6 and 7, 8 and 9, and Element
    // follows as 10. Rating is thus C5 for Alpha and C9 for Gamma.
    Respondent respondent(*survey);
    ASSERT_THAT(respondent.Page(), Holds(u"name=\"M0 13\""));

    // A condition of the XML names response ids, a script names entry codes.
    EXPECT_THAT(respondent.Post({{u"M0 11", u"on"}, {u"M0 13", u"on"}}), Holds(u"Question ByIds"));
    // A script of a routing is read from its child element only.
    EXPECT_EQ(respondent.Answer(u"Element") + u'|' + respondent.Answer(u"Attribute"), u"from the element|");
    // ByCodes is asked since its script names the codes 1 and 3 of Alpha and Gamma. The same
    // condition with the ids 11 and 13 does not hold, so ByScriptIds is skipped, as checked below.
    EXPECT_THAT(respondent.Post({{u"S1", u"a"}}), Holds(u"Question ByCodes"));
    // A loop linked to Brands is asked for the brands chosen there only.
    EXPECT_THAT(respondent.Post({{u"S2", u"b"}}), Holds(u"How good is Alpha?"));
    // Rating has no decimals, so 7.5 brings the page back with the reason, and the same turn is
    // answered again with 7.
    EXPECT_THAT(respondent.Post({{u"C5", u"7.5"}}), Holds(u"cannot be decimal"));
    EXPECT_THAT(respondent.Post({{u"C5", u"7"}}), Holds(u"How good is Gamma?"));
    EXPECT_EQ(respondent.StateOf(u"ByScriptIds"), EntryState::Skipped);

    // A question without a control is passed by, and a number of a question with decimals keeps all of its own.
    respondent.Post({{u"C9", u"8"}});
    EXPECT_THAT(respondent.Post({{u"S10", u"c"}}), Holds(u"Question Attribute"));
    // Rounded lies between Attribute and Share but has no screen, so Share is the next page.
    EXPECT_THAT(respondent.Post({{u"S11", u"d"}}), Holds(u"Share"));
    EXPECT_THAT(respondent.Post({{u"C13", u"2.555"}}), Holds(u"Since"));
    EXPECT_THAT(respondent.Post({{u"D14", u"31/12/2020"}}), Holds(u"The end"));

    EXPECT_EQ(respondent.Answer(u"Rating:1") + u' ' + respondent.Answer(u"Rating:3"), u"7 8");
    EXPECT_EQ(respondent.StateOf(u"Rating:2"), EntryState::Skipped);
    // Share keeps 2.555 although it is declared with one decimal. The script rounds that value to
    // one decimal and puts 2.6 into Rounded.
    EXPECT_EQ(respondent.Answer(u"Share") + u' ' + respondent.Answer(u"Rounded"), u"2.555 2.6");
    EXPECT_TRUE(respondent.Interview().IsCompleted());
}

// Three links of the final page are compared with links signed here: one piping an answer from the
// start address, one piping an answer typed on a page, and one fixed by the author. The answers
// must be encoded as values, while the slashes and separators that the author wrote stay as they
// are.
TEST(HandWrittenSurvey, SignsAPanelLinkWhoseAnswerIsEncodedAndWhoseStructureIsTheAuthors)
{
    // Makes a link whose address is a script. The script signs the given expression with key 1 and
    // names the parameter that carries the signature "sig".
    const auto link = [](const CString& id, const CString& url) {
        return u"<a id=\"" + id + u"\" href=\"{%= HMacSHA1(" + url + u", \"sig\", 1) %}\">back</a>";
    };
    const CString prefix = u"\"https://panel.example/back/done?pid=\"";
    // The signed address of the third link is joined from a text and a number, so the signature
    // has to cover the joined text.
    const CString final = u"<Final><![CDATA[" + link(u"start", prefix + u" + PID.Value + \"&st=1\"") +
                          link(u"typed", prefix + u" + Nm.Value + \"&st=1\"") +
                          link(u"fixed", u"\"https://panel.example/back/done?pid=1&st=\" + 1") + u"]]></Final>";
    const CString questions =
        uR"xml(<Question ID="1" Shortcut="PID" ElementType="question" QuestionType="open">)xml"
        uR"xml(<LongCaption><![CDATA[PID]]></LongCaption><Importation Type="5" Parameter="pid" Invisible="1"/>)xml"
        uR"xml(</Question>)xml" +
        OpenQuestion(2, u"Nm");
    const auto survey = ReadSurvey(HandWrittenSurvey(questions, ScreenOf(2, 5), final));
    // The key is static and so outlives this test's objects. It is set before a page is made and
    // emptied again at the end of the test.
    ASSERT_TRUE(CMasqueLanguage::SetSigningKey(1, "panel secret"));

    // The link that the panel checks: the signature covers the address up to its own parameter.
    const auto signedLink = [](const CString& url) {
        // The ampersand before the signature's own parameter belongs to what is signed. The
        // address is turned into bytes of Windows-1252; its answers are percent-encoded by then
        // and hence plain ASCII, which matters for characters that this code page lacks.
        const std::string message = ToWindows1252(url + u"&");
        uint8_t digest[CHMAC_SHA1::kDigestLength];
        // 12 is the length of the key "panel secret", without the NUL at its end.
        CHMAC_SHA1().HMAC_SHA1(reinterpret_cast<const uint8_t*>(message.data()), CountOf(message),
                               reinterpret_cast<const uint8_t*>("panel secret"), 12, digest);
        CString signature;
        CStaticTools::EncodeFromBinary(digest, sizeof digest, signature);
        // Plus and slash have a meaning of their own in an address and are exchanged for signs
        // that have none; the padding and the line break are cut off. The 20 bytes of a SHA-1
        // digest give 28 characters with one equals sign, so 27 remain.
        signature.Replace(u'+', u'-');
        signature.Replace(u'/', u'_');
        return url + u"&sig=" + signature.TrimRight(u"=\n");
    };
    // Each answer holds characters that would change the address if they were put in raw: an
    // ampersand would begin another parameter, and a question mark or slash could move the borders
    // of the path. Letters outside ASCII are encoded by their UTF-8 bytes, two for the first and
    // three for the second.
    const struct {
        CString answer;
        CString encoded;
    } cases[] = {
        {u"AbC9==", u"AbC9%3D%3D"},
        {u"a/b", u"a%2Fb"},
        {u"x?y", u"x%3Fy"},
        {u"&", u"%26"},
        {u"\u00E9\u4E2D", u"%C3%A9%E4%B8%AD"},
    };
    for (const auto& [answer, encoded] : cases) {
        SCOPED_TRACE(ToUtf8(answer));
        // The same answer comes in both ways, through the address for PID and through the page for
        // Nm, so both links must be equal. Mid(1) removes the equals sign that a field without a
        // name leaves in front of the value.
        Respondent respondent(*survey, u"pid=" + EncodeForm({{u"", answer}}).Mid(1));
        const ParsedPage page(respondent.Post({{u"S1", answer}}));
        // A link that is missing from the page reads as an empty text here and fails the
        // comparison.
        std::map<CString, CString> links;
        for (const auto& element : page.Elements())
            links[element[u"id"]] = element[u"href"];
        const CString expected = signedLink(u"https://panel.example/back/done?pid=" + encoded + u"&st=1");
        EXPECT_EQ(links[u"start"], expected);
        EXPECT_EQ(links[u"typed"], expected);
        EXPECT_EQ(links[u"fixed"], signedLink(u"https://panel.example/back/done?pid=1&st=1"));
    }
    CMasqueLanguage::SetSigningKey(1, {});
}

TEST(HandWrittenSurvey, KeepsWhatItsDateTypeAsksFor)
{
    struct Case {
        int type;
        CString kept;  ///< Days since 30 December 1899; empty when the answer is refused.
    };
    // 31 December 2020 is day 44196, and 10:30 is 10.5 / 24 = 0.4375 of a day. Type 0 keeps both
    // parts of the same input, type 1 the day, type 2 the time, and type 3 refuses it.
    const Case cases[] = {{0, u"44196.4375"}, {1, u"44196"}, {2, u"0.4375"}, {3, u""}};
    for (const Case& test : cases) {
        SCOPED_TRACE(test.type);
        const CString question = Formatted(
            uR"xml(<Question ID="1" Shortcut="When" ElementType="question" QuestionType="date" DateType="%d">)xml"
            uR"xml(<LongCaption><![CDATA[When?]]></LongCaption></Question>)xml",
            test.type);
        const auto survey = ReadSurvey(HandWrittenSurvey(question, ScreenOf(1, 11), u"<Final>The end</Final>"));
        Respondent respondent(*survey);
        const CString page = respondent.Post({{u"D0", u"31/12/2020 10:30"}});
        // A refused answer has to keep the respondent on the page; one that is kept ends the
        // interview, as there is no other question.
        EXPECT_EQ(page.Contains(u"The end"), !test.kept.IsEmpty());
        EXPECT_EQ(respondent.Answer(u"When"), test.kept);
    }
}

TEST(HandWrittenSurvey, EndsAtARoutingOnlyWhenItsTargetIsTheEnd)
{
    struct Case {
        CString routing;
        CString page;  ///< What the respondent sees after "No".
        int16_t code;
        ForcedCompletionState state;  ///< What the routing decided of the interview's end.
    };
    // Without its target the routing jumps nowhere, so the respondent goes on to the next question, not the last;
    // yet it has done the rest of its work: after a type 3 nothing will be kept however far the respondent goes.
    const Case cases[] = {
        {uR"xml(Type="3")xml", u"Question Rest", 0, ForcedCompletionState::NoSave},
        {uR"xml(Type="22" Primary="13")xml", u"Question Rest", kScreenedOutCode, ForcedCompletionState::Incomplete},
        {uR"xml(Type="3" TargetQuestion="-1")xml", u"The end", 0, ForcedCompletionState::NoSave},
        {uR"xml(Type="22" TargetQuestion="-1")xml", u"The end", 0, ForcedCompletionState::Incomplete},
        {uR"xml(Type="22" TargetQuestion="-1" Primary="13")xml", u"Not for you", kScreenedOutCode,
         ForcedCompletionState::Incomplete},
        {uR"xml(Type="22" TargetQuestion="-1" Primary="10")xml", u"Enough of you", kOutOfQuotaCode,
         ForcedCompletionState::Incomplete},
        {uR"xml(Type="28" TargetQuestion="-1")xml", u"Question Rest", kInProgressCode, ForcedCompletionState::Complete},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.routing);
        // The attributes of the case are set into the one routing of Fit, whose condition holds
        // for "No" only. Two more questions follow, so that going on to the next one can be told
        // from a jump to the last.
        const CString questions =
            uR"xml(
    <Question ID="1" Shortcut="Fit" ElementType="question" QuestionType="closed">
      <LongCaption><![CDATA[Do you fit?]]></LongCaption>
      <Modalities>
        <Modality ID="1"><LongCaption><![CDATA[Yes]]></LongCaption></Modality>
        <Modality ID="2"><LongCaption><![CDATA[No]]></LongCaption></Modality>
      </Modalities>
      <Routings><Routing ID="1" )xml" +
            test.routing + uR"xml(><Condition ConditionType="12" QuestionID="1" Responses="2"/></Routing></Routings>
    </Question>)xml" +
            OpenQuestion(2, u"Rest") + OpenQuestion(3, u"Last");
        // The three exit pages have different texts, so the page shows which ending was taken.
        // Among the routings that end the interview, Primary 13 leads to the screen-out page, 10
        // to the quota page, and none to the final page with the code 0.
        const auto survey =
            ReadSurvey(HandWrittenSurvey(questions, ScreenOf(1, 2, {1, 2}) + ScreenOf(2, 5) + ScreenOf(3, 5),
                                         uR"xml(<Final>The end</Final><OutOfQuota>Enough of you</OutOfQuota>)xml"
                                         uR"xml(<ScreenOut>Not for you</ScreenOut>)xml"));
        Respondent respondent(*survey);
        EXPECT_THAT(respondent.Post({{u"U0", u"2"}}), Holds(test.page));
        // The code and the state are checked apart from the page, because a routing can set them
        // and still let the respondent go on, as type 28 does even with the target -1.
        EXPECT_EQ(respondent.Interview().GetMainInterviewCode(), test.code);
        EXPECT_EQ(respondent.Interview().GetCompletionState(), test.state);
    }
}

// Stores an answer full of markers in each open question of both samples, and then renders the
// captions and exit pages that could pipe it. A renderer that went over its own result again would
// run the markers of the answer.
TEST(SampleCaptions, RunNoMarkerThatAnAnswerHolds)
{
    // Each marker form gives "RAN" only when it runs.
    int piped = 0;
    // The scripts join "RA" to a numbered rest, so the typed text itself never contains "RAN". It
    // does contain "N1", which shows that the answer was piped, whether or not it ran.
    const CString hostile =
        u"<b>!!\"RA\" + \"N1\"!!{%= \"RA\" + \"N2\" %}{%:= \"RA\" + \"N3\" %}{% Write(\"RA\" + \"N4\") %}";
    for (const char* name : {"coffee", "coffee-pages"}) {
        SCOPED_TRACE(name);
        const std::unique_ptr<CQuestionnaire> survey = ReadSample(name);
        // The survey is prepared for collection before the walker opens an interview on it.
        survey->PrepareSurveyForCollection(true);
        InterviewWalker walk(*survey);
        CMasqueSaisie& interview = walk.Interview();
        int typed = 0;
        for (int entry = 0; entry < interview.GetNbreReponse(); ++entry) {
            const CQuestion* question = interview.GetQuestionParNroReponse(entry);
            // Adds one for each open question that accepted the text. An entry may have no
            // question, hence the test for null before the others.
            typed += question && question->EstOuverte() && StoreAnswer(interview, entry, hostile);
        }
        EXPECT_GT(typed, 0);

        const auto expectNoneRuns = [&](const CString& caption, int entry) {
            // Captions are made both for pages and as plain text, and neither way may run what an
            // answer holds.
            for (const TextTarget target : {TextTarget::Html, TextTarget::Plain}) {
                const CString shown = interview.Translate(caption, {.position = entry, .target = target});
                EXPECT_FALSE(shown.Contains(u"RAN")) << ToUtf8(caption) << " gave " << ToUtf8(shown);
                piped += shown.Contains(u"N1");
            }
        };
        const int32_t language = interview.GetLanguageId();
        for (int entry = 0; entry < interview.GetNbreReponse(); ++entry) {
            if (const CQuestion* question = interview.GetQuestionParNroReponse(entry)) {
                // Each caption is rendered at its own entry, so that what it pipes is looked up
                // from the place where a respondent would see it.
                expectNoneRuns(question->GetLongCaption(language), entry);
                expectNoneRuns(question->GetShortCaption(language), entry);
                for (int index = 0; index < question->GetNbreModalite(); ++index)
                    expectNoneRuns(question->GetModalite(index).GetLongCaption(language), entry);
            }
        }
        const CInternetOptions& exits = survey->GetInternetOptions();
        // The exit pages belong to no question, so they are rendered at the position just after
        // the last entry.
        for (const CString& page : {exits.GetFinalPage(), exits.GetAlreadyCompletedPage(), exits.GetOutOfQuotaPage()})
            expectNoneRuns(page, interview.GetNbreReponse());
    }
    // Counts over both samples. Without a single piped answer, the checks above would pass without
    // having tested anything.
    EXPECT_GT(piped, 0);
}

}  // namespace
}  // namespace velto
