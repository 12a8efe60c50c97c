/*
 * Checks how a module is taken out of a survey: how a routing's marker is read, and what
 * DeleteSubSurvey leaves behind. The fixture sets a module chapter among other questions, with
 * routings and pages that tie the two together, and RecordingMerge notes the deletions so that
 * their order can be compared. After a deletion the tests look at the remaining questions,
 * routings and pages or screens, and at the path of an interview.
 */
#include "model/question.h"
#include "module_fixture.h"
#include "routing/filtre.h"
#include "screens/dom_element.h"

namespace velto::module_test {
namespace {

TEST(ModuleMarker, NamesTheModuleAndTheRoutingText)
{
    struct Case {
        const char16_t* description;
        bool marked;
        const char16_t* name;
        const char16_t* text;
    };
    const Case cases[] = {
        {u"/****Module M*/", true, u"M", u""},
        {u"/****Module M check  the age*/ rest", true, u"M", u"check  the age"},
        {u"Before it /****Module Brands one*/", true, u"Brands", u"one"},
        {u"/****Module M no end", false, u"", u""},
        {u"/***Module M x*/", false, u"", u""},
        {u"", false, u"", u""},
    };
    for (const Case& c : cases) {
        CFiltre routing;
        routing.SetDescription(c.description);
        // Both outputs start out filled, so the rows without a marker prove that they are emptied
        // and not left alone.
        CString name = u"stale";
        CString text = u"stale";
        EXPECT_EQ(RecordingMerge::ParseRoutingDescription(routing, name, text), c.marked) << CString(c.description);
        EXPECT_EQ(name, c.name) << CString(c.description);
        EXPECT_EQ(text, c.text) << CString(c.description);
    }
}

class ModuleDeletion : public testing::Test {
protected:
    ModuleDeletion()
    {
        const CQuestion& q1 = m_survey.Single(u"Q1", {u"A", u"B"});
        m_survey.BeginChapter(u"M");
        const CQuestion& m1 = m_survey.Single(u"M1", {u"x", u"y"});
        const CQuestion& m2 = m_survey.Numeric(u"M2", 0, 10);
        const CQuestion& m3 = m_survey.Open(u"M3");
        m_survey.End();
        const CQuestion& q2 = m_survey.Open(u"Q2");
        const CQuestion& q3 = m_survey.Numeric(u"Q3", 0, 10);

        m_survey.Routing(RoutingType::DoNotAsk, m1, Has(m1, {1}), &m2).SetDescription(u"own");
        m_survey.Routing(RoutingType::DoNotAsk, q1, Has(q1, {2}), &q3).SetDescription(u"kept");
        // These three start at no question of the module, so only the name in the marker decides:
        // M goes, while Other and the unmarked one stay.
        m_survey.Routing(RoutingType::Complete, kStartAtEnd).SetDescription(u"/****Module M end*/");
        m_survey.Routing(RoutingType::Complete, kStartAtEnd).SetDescription(u"/****Module Other end*/");
        m_survey.Routing(RoutingType::Complete, kStartAtEnd).SetDescription(u"unmarked");
        // Routings of questions that stay, which lead to or test a question of the module.
        m_survey.Routing(RoutingType::GoTo, q1, Has(q1, {1}), &m3).SetDescription(u"to M3");
        m_survey.Routing(RoutingType::DoNotAsk, q2, NumericTest(m2, ConditionType::Greater, 5), &q3)
            .SetDescription(u"tests M2");
        // The module's question appears only inside the script text, so a look at starts, ends and
        // conditions alone would miss this routing.
        m_survey.Routing(RoutingType::SetValue, q2, nullptr, &q3)
            .SetValueIfTrue(Formatted(u"??%d?? + 1", m2.GetCodeQuestion()));

        m_survey.Page({&q1});
        // Shows a question of the module beside one that stays, so the page must survive with a
        // single child.
        m_shared = &m_survey.Page({&m1, &q2});
        m_survey.Page({&m2, &m3});
        m_survey.Page({&q3});
    }

    SurveyBuilder m_survey;
    RecordingMerge m_merge;
    const CDOMElement* m_shared = nullptr;
};

TEST_F(ModuleDeletion, RemovesTheModuleWithItsRoutingsAndPagesAndKeepsTheRest)
{
    CQuestionnaire& survey = m_survey.Get();
    // Read before the deletion, so that the page can be found again by its id and not through the
    // pointer.
    const int32_t sharedId = m_shared->GetId();
    m_merge.DeleteSubSurvey(survey, QuestionIndex(survey, u"M"), u"M");

    EXPECT_EQ(Shortcuts(survey), u"Q1 Q2 Q3");
    EXPECT_EQ(LiveRoutings(survey), u"Q1:kept -4:/****Module Other end*/ -4:unmarked");
    // Five routings go: own, the end routing of M, to M3, tests M2, and the one whose script names
    // M2. They go before the questions, which follow in survey order with the chapter first.
    EXPECT_EQ(m_merge.events,
              (std::vector<CString>{u"routing deleted", u"routing deleted", u"routing deleted", u"routing deleted",
                                    u"routing deleted", u"question deleted M", u"question deleted M1",
                                    u"question deleted M2", u"question deleted M3"}));

    // The merging page that also showed Q2 keeps Q2's page; the one that showed only the module goes.
    int index = 0;
    ASSERT_TRUE(survey.FindDOMElementById(sharedId, index));

    const CDOMElement& shared = survey.GetDOMElement(index);
    ASSERT_EQ(shared.GetChildrenCount(), 1);
    EXPECT_EQ(shared.GetChild(0)->GetQuestionId(), Question(survey, u"Q2").GetCodeQuestion());
    int mergingPages = 0;
    for (int element = 0; element < survey.GetDOMElementCount(); ++element) {
        const CDOMElement& each = survey.GetDOMElement(element);
        mergingPages += each.GetType() == CDOMElement::Type::MergingPage;
        // An id of -1 belongs to an element that shows no question. index only receives a result
        // that this loop does not use.
        EXPECT_TRUE(each.GetQuestionId() == -1 || survey.FindQuestionById(each.GetQuestionId(), index))
            << "element " << each.GetId() << " shows a question that is gone";
        for (const CDOMElement* child : each.GetChildren())
            EXPECT_TRUE(survey.FindDOMElementById(child->GetId(), index));
    }
    EXPECT_EQ(mergingPages, 1);
    // The total fits four elements for each of the three questions left, plus the merging page: 3
    // * 4 + 1 = 13. Deleting Q3's page below takes four of them and leaves 9.
    EXPECT_EQ(survey.GetDOMElementCount(), 13);

    ExpectSoundStructure(m_survey.Prepare());
    // Answer 1 misses the condition of the kept routing, so Q3 is asked; answer 2 meets it, so the
    // interview ends after Q2.
    EXPECT_EQ(InterviewWalker(m_survey.Prepare()).Finish(u"1"), u"Q1 Q2 Q3");
    EXPECT_EQ(InterviewWalker(m_survey.Prepare()).Finish(u"2"), u"Q1 Q2");

    // An element goes with its whole subtree.
    ASSERT_TRUE(survey.FindDOMElementPageByQuestionId(Question(survey, u"Q3").GetCodeQuestion(), index));
    m_merge.DeleteDOMElement(survey, index);
    EXPECT_EQ(survey.GetDOMElementCount(), 9);
    EXPECT_FALSE(survey.FindDOMElementContainerByQuestionId(Question(survey, u"Q3").GetCodeQuestion(), index));
}

TEST(ModuleDeletionAlone, RemovesOnlyTheQuestionsOfAModuleWithoutRoutingsOrPages)
{
    SurveyBuilder builder;
    builder.Open(u"Before");
    builder.BeginChapter(u"M");
    builder.Open(u"M1");
    builder.BeginChapter(u"Inner");
    builder.Open(u"M2");
    builder.End();
    builder.End();
    builder.Open(u"After");
    CQuestionnaire& survey = builder.Get();

    RecordingMerge merge;
    merge.DeleteSubSurvey(survey, QuestionIndex(survey, u"M"), u"M");
    EXPECT_EQ(Shortcuts(survey), u"Before After");
    // The inner chapter goes along with its question, each chapter before its content, and without
    // routings no other event appears.
    EXPECT_EQ(merge.events, (std::vector<CString>{u"question deleted M", u"question deleted M1",
                                                  u"question deleted Inner", u"question deleted M2"}));
    EXPECT_EQ(InterviewWalker(builder.Prepare()).Finish(u"x"), u"Before After");
}

TEST(ModuleDeletionAlone, TakesTheModuleOffClassicScreens)
{
    SurveyBuilder builder;
    CQuestion& before = builder.Open(u"Before");
    builder.BeginChapter(u"M");
    CQuestion& m1 = builder.Open(u"M1");
    CQuestion& m2 = builder.Open(u"M2");
    builder.End();
    CQuestion& after = builder.Open(u"After");
    builder.Screen({&before, &m1});
    builder.Screen({&m2});
    builder.Screen({&after});
    builder.Screens();
    CQuestionnaire& survey = builder.Get();
    // Both ids are taken before the deletion, so that no reference to a question is used after it.
    const int32_t beforeId = before.GetCodeQuestion();
    const int32_t afterId = after.GetCodeQuestion();

    RecordingMerge merge;
    merge.DeleteSubSurvey(survey, QuestionIndex(survey, u"M"), u"M");
    const auto shown = [&](int screen) {
        std::vector<int32_t> ids;
        for (const auto& element : survey.GetEcran(screen).GetElements()) {
            if (!element->EstSupprime())
                ids.push_back(element->GetCodeQuestion());
        }
        return ids;
    };
    // Deleted screens stay in the list with a mark, hence still three. Each remaining question has
    // two live elements on its screen, so its id is expected twice.
    ASSERT_EQ(survey.GetNbreEcran(), 3);
    EXPECT_FALSE(survey.GetEcran(0).IsDeleted());
    EXPECT_EQ(shown(0), (std::vector<int32_t>{beforeId, beforeId})) << "the screen keeps the question that stays";
    EXPECT_TRUE(survey.GetEcran(1).IsDeleted()) << "it showed only the module";
    EXPECT_FALSE(survey.GetEcran(2).IsDeleted());
    EXPECT_EQ(shown(2), (std::vector<int32_t>{afterId, afterId}));
    ExpectSoundStructure(builder.Prepare());
}

}  // namespace
}  // namespace velto::module_test
