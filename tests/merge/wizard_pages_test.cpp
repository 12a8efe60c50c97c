/*
 * Builds small surveys in memory, runs the wizard on them and checks what comes out: the settings
 * it detects in the markers, or the filled survey it writes. Detect and Configure fill one
 * settings list, or a test assigns it, and Apply reads that list together with the source survey
 * and writes the result, so survey and settings must be complete before Apply. Several tests then
 * prepare the result for collection and walk an interview through it, which shows whether
 * routings, links and response numbers still agree after responses came or went.
 */
#include "model/version.h"
#include "support/interview_walker.h"
#include "support/package_builder.h"
#include "web-pages/internet_options.h"
#include "wizard_fixture.h"

namespace velto::wizard_test {
namespace {

class PageTemplate : public testing::Test {
protected:
    // The detected settings stay in m_settings. A repeat on the unchanged survey, with the list
    // already filled, returns false.
    bool Detect()
    {
        m_survey.Pages();
        Wizard::QuestionnaireList unused;
        return m_wizard.IsCustomisableQuestionnaire(m_survey.Get(), m_settings, unused);
    }

    // A failed ASSERT_TRUE leaves this helper but not the test that called it, so the later checks
    // still run on whatever m_result holds. A second call in one test replaces the earlier result.
    void Apply(const CString& resourceFolder = {})
    {
        m_survey.Pages();
        ASSERT_TRUE(
            m_wizard.ApplyCustomisableSettings(m_survey.Get(), m_result, m_settings, resourceFolder, false, false));
    }

    uint32_t AddScenario(const CString& name)
    {
        auto version = std::make_unique<CVersion>();
        version->SetShortCaption(name);
        // AddVersion takes over the version and gives its index, but SetVersions is given ids, so
        // the index is turned into the id here.
        CQuestionnaire& survey = m_survey.Get();
        return static_cast<uint32_t>(survey.GetVersion(survey.AddVersion(std::move(version))).GetId());
    }

    void Configure(const CString& json) { ASSERT_TRUE(m_wizard.ParseInteractiveConfigurationFile(json, m_settings)); }

    CString ResourceNames() const
    {
        // The names come in index order, so one comparison covers both which resources exist and
        // the index by which a response refers to them.
        return Listed(m_result.AccessResources(), [](const auto& resource) { return resource->GetName(); });
    }

    SurveyBuilder m_survey;
    Wizard m_wizard;
    SettingList m_settings;
    // Separate from the source survey, but question codes and page ids taken from the source still
    // find their counterparts here.
    CQuestionnaire m_result;
    TemporaryFolder m_folder;
};

// Ids match without regard to case, and a repeated marker completes the one found before it: A
// adds its prompt and options to a, while its text x does not displace R&D.
TEST_F(PageTemplate, DetectionCompletesRepeatsAndRanksByWizardOrder)
{
    m_survey.Open(uR"(Q{{ {"type":"text","id":"a","wizardOrder":5,"wizardText":"R&D"} }})");
    // The text marker without an id and {{bare}} give no setting, and the two equal actions give
    // one. The action with a condition differs from them and remains a setting of its own.
    m_survey.Open(u"Q2").SetLongCaption(kEnglish, uR"(
        {{ {"type":"text","id":"b","options":["ignored"]} }} {{ {"type":"text"} }} {{bare}}
        {{ {"type":"resource","id":"c","wizardOrder":2.9,"resourceType":"&amp;"} }}
        {{ {"type":"responses","id":"d","wizardOrder":5} }}
        {{ {"type":"text","id":"A","wizardText":"x","wizardPrompt":"Say","options":["b","B",10,"9 cars"]} }}
        {{ {"type":"action","actions":[{"question":"Q1"}]} }} {{ {"type":"action","actions":[{"question":"Q1"}]} }}
        {{ {"type":"action","condition":"true","actions":[{"question":"Q1"}]} }})");
    ASSERT_TRUE(Detect());

    const auto keyAndRank = [](const CDynamicSettings& s) { return Formatted(u"%s%d", s.id, s.wizardOrder); };
    // Orders become ranks without gaps: 2.9 turns into 0, the two markers with order 5 share 1,
    // and b and the two actions, which state no order, follow with 2, 3 and 4.
    ASSERT_EQ(Listed(m_settings, keyAndRank), u"c0|a1|d1|b2|3|4");
    EXPECT_EQ(m_settings[0].resourceType, u"&amp;");
    EXPECT_EQ(m_settings[1].wizardText + m_settings[1].wizardPrompt, u"R&DSay");
    // b and B count as one option, and the number 10 is taken as text.
    EXPECT_EQ(Listed(m_settings[1].options), u"b|9 cars|10");
    EXPECT_TRUE(m_settings[3].options.empty());
    EXPECT_FALSE(Detect());
}

TEST_F(PageTemplate, BecomesASurveyThatInterviewsRouteThrough)
{
    const uint32_t scenario = AddScenario(u"Long");
    // SemiOpen adds Other as the fourth response, counting the marker as the second, so the
    // maximum of 4 set below equals the length of the list.
    CQuestion& brands = m_survey.Multiple(u"Brands", {u"Old", uR"({{ {"type":"responses","id":"brands"} }})", u"Own"});
    m_survey.SemiOpen(brands, u"Other", u"Which");
    brands.SetNbMaxReponse(4);
    // Two draws its responses from Brands and All draws them from Two. The 4 given to All
    // therefore equals the full list of Brands, two links away, while the 2 given to Two is a real
    // limit.
    const auto linked = [&](const CString& shortcut, const CQuestion& source, int16_t maximum) -> CQuestion& {
        CQuestion& question = m_survey.Multiple(shortcut, {});
        question.SetTypeLiaison(LinkType::All);
        question.SetCodeQuestionSource(source.GetCodeQuestion());
        question.SetNbMaxReponse(maximum);
        return question;
    };
    CQuestion& two = linked(u"Two", brands, 2);
    CQuestion& all = linked(u"All", two, 4);
    CQuestion& last = m_survey.Open(u"Last");
    // Conditions and seeds are evaluated as expressions, so "3 + 4" sets the seed 7. The
    // selector's condition is false, which removes the scenario Long together with the resource
    // that belongs to it.
    last.SetLongCaption(kEnglish, uR"(Bye
        {{ {"type":"action","condition":"2 > 1","actions":[{"question":"Brands","randomisationSeed":"3 + 4"}]} }}
        {{ {"type":"action","condition":"true","actions":[{"question":"Two","randomisationType":4},
                                                          {"question":"All","randomisationType":5}]} }}
        {{ {"type":"selector","id":"long","condition":"false","impactedScenario":"Long","removeScenario":1} }})");
    // Three chosen responses make Count > 2 true, and this routing is taken out; 1 > 2 is false,
    // and the next routing stays. The walk shows it: Last is asked although this routing, which
    // has no condition, names it.
    m_survey.Routing(RoutingType::DoNotAsk, two, nullptr, &last)
        .SetDescription(
            uR"({{ {"type":"selector","id":"holds","condition":"wizard[\"brands\"].ToArray().Count > 2"} }})");
    // Has counts responses from 1, so 3 means Own. In the result it must mean 5, because three
    // responses take the place of one marker.
    m_survey.Routing(RoutingType::DoNotAsk, brands, Has(brands, {3}), &all)
        .SetDescription(uR"({{ {"type":"selector","id":"fails","condition":"1 > 2"} }})");
    AddResource(m_survey.Get(), u"old", u"old.png").SetVersions({scenario});
    AddResource(m_survey.Get(), u"own", u"own.png");
    // GetAdrModalite counts from 0, unlike Has, so 0 is Old and 2 is Own.
    brands.GetAdrModalite(0)->SetResource(0);
    brands.GetAdrModalite(2)->SetResource(1);

    ASSERT_TRUE(Detect());
    // Detection has to come before this, as it creates the setting, and ChooseResponses has to
    // fill the list before paths are set by index.
    CDynamicSettings& list = Setting(m_settings, u"brands");
    ChooseResponses(list, {u"A", u"B", u"C"});
    list.responses[0].SetResourcePath(kEnglish, m_folder.Write(u"a.v2.png", "a"));
    list.responses[1].SetResourcePath(kNoLanguage, m_folder.Write(u"elsewhere/OWN.png", "o"));
    list.responses[2].SetResourcePath(kEnglish, m_folder.PathOf(u"missing.png"));
    Apply();

    const CQuestion& result = Question(m_result, u"Brands");
    ASSERT_EQ(ResponsesOf(result), u"Old|A|B|C|Own|Other");
    // The name of a new resource ends at the first dot, so a.v2.png becomes a. OWN.png matches the
    // existing own without regard to folder or case and adds nothing.
    EXPECT_EQ(ResourceNames(), u"own|a");
    // Old loses its picture with the removed scenario, A gets the new resource 1, B shares own, C
    // has no file to load, and the reference of Own moves from index 1 to 0.
    EXPECT_EQ(Listed(std::vector{0, 1, 2, 3, 4},
                     [&](int i) { return Formatted(u"%d", result.GetModalite(i).GetResource()); }),
              u"-1|1|0|-1|0");
    // A maximum of 4 out of 4 becomes 6 out of 6.
    EXPECT_EQ(result.GetNbMaxReponse(), 6);
    EXPECT_EQ(Question(m_result, u"Two").GetNbMaxReponse(), 2);
    EXPECT_EQ(Question(m_result, u"All").GetNbMaxReponse(), 6);
    EXPECT_EQ(result.GetRotationSeed(), 7);
    EXPECT_EQ(Question(m_result, u"Two").GetOrdreReponse(), RotationType::Alphabetical);
    EXPECT_EQ(Question(m_result, u"All").GetOrdreReponse(), RotationType::None);
    EXPECT_EQ(m_result.GetVersionCount(), 0);

    m_result.PrepareSurveyForCollection(false);
    // Answer 5 is Own, whose routing skips All. Answers 2 and 6 are A and Other: Other brings up
    // its text question Which, and All is asked.
    for (const auto& [answer, route] : {std::pair{u"5", u"Two Last"}, {u"2;6", u"Which Two All Last"}}) {
        InterviewWalker walk(m_result);
        walk.Answer(answer);
        EXPECT_EQ(walk.Finish(u"1"), route);
    }
    ExpectSoundStructure(m_result);
}

TEST_F(PageTemplate, AnExcludedScenarioTakesOnlyItsOwnObjects)
{
    const uint32_t dropped = AddScenario(u"Dropped");
    const uint32_t kept = AddScenario(u"Kept");
    CQuestion& first = m_survey.Multiple(u"First", {u"A", u"B", u"C"});
    CQuestion& gone = m_survey.Single(u"Gone", {u"X", u"Y"});
    CQuestion& third = m_survey.Multiple(u"Third", {u"D", u"[[none]]", u"E {{brand}}"});
    m_survey.Page({&first, &gone, &third});
    first.SetNbMaxReponse(3);
    first.SetVersions({kept});
    // One excluded scenario is enough to remove a response, even if it also belongs to a kept one,
    // so B goes.
    first.GetAdrModalite(1)->SetVersions({kept, dropped});
    gone.SetVersions({dropped});
    third.SetTypeLiaison(LinkType::All);
    // The source of the link is removed with its scenario, yet Third has to survive with its own
    // responses.
    third.SetCodeQuestionSource(gone.GetCodeQuestion());
    third.SetNbMaxReponse(1);
    // Either routing would keep Third from being asked. This one goes because of its scenario, the
    // next because it starts at the removed question Gone.
    m_survey.Routing(RoutingType::DoNotAsk, first, nullptr, &third).SetVersions({dropped});
    m_survey.Routing(RoutingType::DoNotAsk, gone, nullptr, &third);
    // An empty list as value removes the response that holds its marker and puts nothing in its
    // place.
    Configure(uR"({"interactiveScenarios": [{"name": "Dropped"}, {"name": "Kept", "keepItems": 1}],
                   "variables": [{"key": "none", "value": []}, {"key": "brand", "value": {"en-GB": "Acme"}}]})");
    Apply();

    EXPECT_EQ(ResponsesOf(Question(m_result, u"First")), u"A|C");
    EXPECT_EQ(Question(m_result, u"First").GetNbMaxReponse(), 2);
    // Once the scenarios are decided, a kept question no longer carries the mark of its scenario.
    EXPECT_TRUE(Question(m_result, u"First").GetVersions().empty());
    EXPECT_EQ(ResponsesOf(Question(m_result, u"Third")), u"D|E Acme");
    CDOMElement* page = nullptr;
    ASSERT_TRUE(m_result.FindTopMostDOMElementPageByQuestionId(third.GetCodeQuestion(), page));
    EXPECT_EQ(page->GetChildrenCount(), 2);
    ExpectSoundStructure(m_result);
    m_result.PrepareSurveyForCollection(false);
    EXPECT_EQ(InterviewWalker(m_result).Finish(u"1"), u"First Third");
}

// The number of responses changes twice, from four to three when Old goes and from three to five
// when A, B and C replace the marker. A maximum that equalled the original four follows to five,
// also through a link, and a smaller one stays.
TEST_F(PageTemplate, LinkedQuestionsAllowEveryResponseStillWhenAnExcludedOneGoesBeforeTheList)
{
    const uint32_t dropped = AddScenario(u"Dropped");
    CQuestion& colours = m_survey.Multiple(u"Colours", {u"Old", u"Red", u"[[list]]", u"Blue"});
    colours.SetNbMaxReponse(4);
    colours.GetAdrModalite(0)->SetVersions({dropped});
    CQuestion& liked = m_survey.Multiple(u"Liked", {});
    liked.SetTypeLiaison(LinkType::All);
    liked.SetCodeQuestionSource(colours.GetCodeQuestion());
    liked.SetNbMaxReponse(4);
    CQuestion& few = m_survey.Multiple(u"Few", {});
    few.SetTypeLiaison(LinkType::All);
    few.SetCodeQuestionSource(liked.GetCodeQuestion());
    few.SetNbMaxReponse(2);
    // Three of the four at first, and as many as remain once Old has gone: it still allows no more than three.
    CQuestion& three = m_survey.Multiple(u"Three", {});
    three.SetTypeLiaison(LinkType::All);
    three.SetCodeQuestionSource(colours.GetCodeQuestion());
    three.SetNbMaxReponse(3);
    Configure(uR"({"interactiveScenarios": [{"name": "Dropped"}],
                   "variables": [{"key": "list", "value": [{"caption": {"en-GB": "A"}}, {"caption": {"en-GB": "B"}},
                                                           {"caption": {"en-GB": "C"}}]}]})");
    Apply();

    EXPECT_EQ(ResponsesOf(Question(m_result, u"Colours")), u"Red|A|B|C|Blue");
    EXPECT_EQ(Question(m_result, u"Colours").GetNbMaxReponse(), 5);
    EXPECT_EQ(Question(m_result, u"Liked").GetNbMaxReponse(), 5);
    EXPECT_EQ(Question(m_result, u"Few").GetNbMaxReponse(), 2);
    EXPECT_EQ(Question(m_result, u"Three").GetNbMaxReponse(), 3);
}

TEST_F(PageTemplate, ARemovedQuestionTakesAlongEveryRoutingThatNamesIt)
{
    const uint32_t dropped = AddScenario(u"Dropped");
    CQuestion& q1 = m_survey.Single(u"Q1", {u"A", u"B"});
    CQuestion& q2 = m_survey.Numeric(u"Q2", 0, 9);
    CQuestion& q3 = m_survey.Open(u"Q3");
    CQuestion& q4 = m_survey.Open(u"Q4");
    q2.SetVersions({dropped});
    // Q2 is named in three ways: as the target, in a numeric test, and by its code inside a
    // script. The descriptions serve as labels that tell which routings survive.
    m_survey.Routing(RoutingType::GoTo, q1, Has(q1, {1}), &q2).SetDescription(u"to Q2");
    m_survey.Routing(RoutingType::DoNotAsk, q3, NumericTest(q2, ConditionType::Greater, 5), &q4)
        .SetDescription(u"tests Q2");
    m_survey.Routing(RoutingType::DoNotAsk, q1, ScriptTest(Formatted(u"^%d^ > 5", q2.GetCodeQuestion())), &q4)
        .SetDescription(u"scripts Q2");
    m_survey.Routing(RoutingType::DoNotAsk, q1, Has(q1, {2}), &q4).SetDescription(u"kept");
    Configure(uR"({"interactiveScenarios": [{"name": "Dropped"}]})");
    Apply();

    EXPECT_EQ(module_test::LiveRoutings(m_result), u"Q1:kept");
    ExpectSoundStructure(m_result);
    m_result.PrepareSurveyForCollection(false);
    // The answer 2 meets the condition of the remaining routing, so Q4 is skipped.
    EXPECT_EQ(InterviewWalker(m_result).Finish(u"2"), u"Q1 Q3");
}

TEST_F(PageTemplate, EachTextGetsTheValueOfItsLanguage)
{
    m_survey.Language(kFrench);
    CQuestion& question = m_survey.Open(u"About{{brand}}");
    question.SetLongCaption(kFrench, u"{{brand}} ?");
    CDOMElement& page = m_survey.Page({&question});
    page.SetMapLanguageCaption({{kEnglish, u"{{brand}}"}, {kFrench, u"{{brand}}"}});
    page.SetStyle(u"--{{brand}}");
    CFiltre& message = m_survey.Routing(RoutingType::Message, question, ScriptTest(uR"("{{brand}}" = "x")"));
    message.SetMessage(kFrench, u"{{brand}} !");
    // The single braces of the style sheet are no markers and must come through untouched.
    m_survey.Get().GetInternetOptions().SetMainCss(u"a { background: url({{logo}}) }");
    m_settings = {TextSetting(u"brand", u"Cheese"), FileSetting(u"logo", u"http://x/logo.png")};
    m_settings[0].texts[kFrench] = u"Fromage";
    Apply();

    EXPECT_EQ(Question(m_result, u"AboutCheese").GetLongCaption(kFrench), u"Fromage ?");
    CDOMElement* filled = nullptr;
    ASSERT_TRUE(m_result.FindDOMElementById(page.GetId(), filled));
    EXPECT_EQ(filled->GetMapLanguageCaption(), (CaptionMap{{kEnglish, u"Cheese"}, {kFrench, u"Fromage"}}));
    // Style, condition and style sheet have no language of their own and receive the English
    // value, as the shortcut does.
    EXPECT_EQ(filled->GetStyle(), u"--Cheese");
    EXPECT_EQ(m_result.GetFiltre(0).GetMessageW(kFrench), u"Fromage !");
    EXPECT_EQ(m_result.GetFiltre(0).GetCondition(), uR"("Cheese" = "x")");
    EXPECT_EQ(m_result.GetInternetOptions().GetMainCss(), u"a { background: url(http://x/logo.png) }");
}

TEST_F(PageTemplate, ChosenFilesBecomeResources)
{
    m_survey.Open(u"Q1");
    AddResource(m_survey.Get(), u"{{logo}}", u"template.png").SetFile({1, 2});
    AddResource(m_survey.Get(), u"{{far}}", u"far.png").SetFile({1, 2});
    // The third file belongs to no marker and already lies in the target folder, so it must be
    // added without being spoilt by a copy onto itself.
    m_settings = {FileSetting(u"logo", m_folder.Write(u"in/en.png", "en")), FileSetting(u"far", u"http://x/far.mp3"),
                  FileSetting(u"unnamed", m_folder.Write(u"out/there.png", "there"))};
    m_settings[0].texts[kFrench] = m_folder.Write(u"in/fr.png", "fr");

    Apply(m_folder.PathOf(u"out") + u'/');
    ASSERT_EQ(ResourceNames(), u"fr|far|en|there");
    const auto summary = [](const auto& r) {
        return Formatted(u"%d,%d,%d,%d", r->GetCode(), r->GetLanguageID(), r->GetFileSize(), r->IsStoredOutside());
    };
    // The French file takes the place of the template's resource, and the English one is appended
    // under the same code 1. The address keeps no bytes, so its size is 0 and it counts as stored
    // outside.
    EXPECT_EQ(Listed(m_result.AccessResources(), summary), u"1,1036,2,0|0,2057,0,1|1,2057,2,0|0,2057,5,0");
    EXPECT_EQ(m_result.GetResource(0).GetPath(), m_folder.PathOf(u"out/fr.png"));
    EXPECT_EQ(m_folder.Read(u"out/en.png") + m_folder.Read(u"out/there.png"), "enthere");

    // Where the files cannot be copied, the resource keeps the path of the chosen file and still
    // has its content.
    Apply(m_folder.PathOf(u"no such folder") + u'/');
    EXPECT_EQ(m_result.GetResource(0).GetPath(), m_folder.PathOf(u"in/fr.png"));
    EXPECT_EQ(BytesOf(m_result.GetResource(0)), "fr");
}

TEST_F(PageTemplate, AnActionGivesAQuestionAControlThatTheHostFetches)
{
    struct Host : Wizard {
        // Stands in for the host: it appends the control to the survey and returns its resource
        // index, or -1 for a name it does not know.
        int AddQMCToSurvey(CQuestionnaire& survey, const CString& name) override
        {
            if (name != u"Slider")
                return -1;
            PackageBuilder::Control("Slider").Output("main").Html("x").AddTo(survey).SetPortalId(900);
            return survey.GetResourceCount() - 1;
        }
    };
    for (const CString shortcut : {u"Q1", u"Q2", u"Q3"})
        m_survey.Numeric(shortcut);
    // Apply would use m_wizard, so this test prepares the pages itself and hands the survey to a
    // Host directly.
    m_survey.Pages();
    // The control name may be an expression, as for Q1, or plain text, as for Q2. The property
    // value is evaluated too, so 2 * 5 gives 10. No question Q4 exists, and its action must not
    // make the call fail.
    Configure(uR"({"variables": [{"key": "control", "value": {"en-GB": "Slider"}}], "actions": [
        {"question": "Q1", "qmc": "wizard[\"control\"]", "qmcProperties": "[{\"name\": \"max\", \"value\": \"2 * 5\"}]"},
        {"question": "Q2", "qmc": "Slider"}, {"question": "Q3", "qmc": "Unknown"}, {"question": "Q4"}]})");
    ASSERT_TRUE(Host().ApplyCustomisableSettings(m_survey.Get(), m_result, m_settings, u"", false, false));

    const auto controlOf = [&](const CString& shortcut) {
        return m_result.FindControlDOMElementForQuestion(Question(m_result, shortcut));
    };
    // Host appends a resource at each successful call, so a count of 1 shows that Q1 and Q2 share
    // one.
    EXPECT_EQ(m_result.GetResourceCount(), 1);
    EXPECT_EQ(controlOf(u"Q1")->GetControlResource(m_result), 0);
    EXPECT_EQ(controlOf(u"Q1")->GetExtensionProperty(u"max"), u"10");
    EXPECT_EQ(controlOf(u"Q2")->GetControlResource(m_result), 0);
    EXPECT_EQ(controlOf(u"Q3")->GetControlId(), -1);
}

}  // namespace
}  // namespace velto::wizard_test
