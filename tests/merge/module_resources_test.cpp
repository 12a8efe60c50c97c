/*
 * Builds one survey with a chapter M and a range of resources, then checks that the search for
 * what a module needs returns exactly the right ids. The fixture adds resources and writes small
 * scripts that import them. The test ties them to routings, controls, pages and screens, inside
 * and outside the chapter, and adds some that nothing uses. The closing comparison is between
 * whole sets, so a surplus id fails it just as a missed one does.
 */
#include "model/media_resource.h"
#include "model/question.h"
#include "module_fixture.h"
#include "screens/dom_element.h"
#include "screens/ecran.h"
#include "screens/element.h"

namespace velto::module_test {
namespace {

// The using declaration makes the search callable from the test, which can then run it alone and
// look at the id set without a whole merge.
class ResourceSearch : public CMergeQuestionnaire {
public:
    using CMergeQuestionnaire::IdentifyNecessaryResources;
};

class ModuleResources : public testing::Test {
protected:
    int32_t Add(ResourceType type, const CString& name, const CString& script = {})
    {
        auto resource = std::make_shared<CMediaResource>();
        resource->SetType(type);
        resource->SetName(name);
        resource->SetPath(name);
        // A resource without a script gets a name and a path but no content.
        if (!script.IsEmpty())
            resource->SetFile(CQuestionnaire::GetMemoryFromScript(script));
        m_survey.Get().AddResource(resource);
        return resource->GetId();
    }

    // The default body exports x because the scripts made by Uses read x from the module they
    // import.
    int32_t Module(const CString& name, const CString& body = u"Export Dim x = 1")
    {
        return Add(ResourceType::Duz, name + u".duz", u"Module " + name + u"\n" + body + u"\nEndModule");
    }

    // For module Helper and a question with id 3 this gives "Import Helper", a line break and "^3^
    // > Helper::x".
    static CString Uses(const CString& module, const CQuestion& question)
    {
        return Formatted(u"Import %s\n^%d^ > %s::x", module, question.GetCodeQuestion(), module);
    }

    SurveyBuilder m_survey;
};

TEST_F(ModuleResources, AreThoseThatTheChapterCallsOrShowsAndEveryPlainFile)
{
    const CQuestion& outside = m_survey.Numeric(u"O1", 0, 9);
    m_survey.BeginChapter(u"M");
    const CQuestion& m1 = m_survey.Numeric(u"M1", 0, 9);
    const CQuestion& m2 = m_survey.Numeric(u"M2", 0, 9);
    const CQuestion& reference = m_survey.Numeric(u"-T", 0, 9);
    m_survey.End();

    // Nothing below refers to the image, yet it is expected in the result, while the equally
    // unmentioned module Unused is not.
    const int32_t image = Add(ResourceType::Image, u"logo.png");
    const int32_t limits = Module(u"Limits");
    // Only Outer imports Limits, so Limits can enter the result only if the search follows the
    // imports of modules it has already found.
    const int32_t outer = Module(u"Outer", u"Import Limits\nExport Dim x = Limits::x");
    const int32_t helper = Module(u"Helper");
    const int32_t ends = Module(u"Ends");
    const int32_t looks = Module(u"Looks");
    Module(u"Unused");
    Module(u"ByOutside");
    Module(u"ByReference");
    Module(u"ByOtherModule");
    const int32_t control = Add(ResourceType::Control, u"slider.qmc");
    Add(ResourceType::Control, u"other.qmc");
    const int32_t pageTemplate = Add(ResourceType::PageTemplate, u"page.qmp");
    const int32_t onScreen = Add(ResourceType::Control, u"classic.qmc");
    const int32_t onOtherScreen = Add(ResourceType::Control, u"outside.qmc");

    // Every script leaf counts, and both values of a setting that is not live.
    m_survey
        .Routing(RoutingType::SetValueAndSkip, m1,
                 Block(BlockLogicType::Or, ScriptTest(u"^1^ > 0"), ScriptTest(Uses(u"Helper", m1))), &m2)
        .SetValueIfFalse(u"Import Outer\nOuter::x");
    // The script of a routing that sets control properties is its value if true.
    m_survey.Routing(RoutingType::SetQmxProperties, m2, nullptr, &m2)
        .SetValueIfTrue(u"Import Looks\nCurrentQMC.SetProperty(\"max\", Looks::x)");
    // This routing starts at the end and not at a question, so the name in its description is what
    // ties it to M. The next one differs only in naming another module, and its import must not
    // count.
    m_survey.Routing(RoutingType::Complete, kStartAtEnd, ScriptTest(Uses(u"Ends", m1)))
        .SetDescription(u"/****Module M end*/");
    m_survey.Routing(RoutingType::Complete, kStartAtEnd, ScriptTest(Uses(u"ByOtherModule", m1)))
        .SetDescription(u"/****Module Other end*/");
    m_survey.Routing(RoutingType::GoTo, outside, ScriptTest(Uses(u"ByOutside", outside)));
    // This question lies inside the chapter, but its id is handed to the search as a reference, so
    // its routing, control and screen must add nothing.
    m_survey.Routing(RoutingType::GoTo, reference, ScriptTest(Uses(u"ByReference", reference)));

    m_survey.Page({&outside});
    m_survey.Page({&m1});
    m_survey.Page({&m2});
    m_survey.Page({&reference});
    CQuestionnaire& module = m_survey.Get();
    // A failed ASSERT leaves only this lambda, not the test.
    const auto useControl = [&](const CQuestion& question, int32_t resource) {
        CDOMElement* element = nullptr;
        ASSERT_TRUE(module.FindDOMElementControlByQuestionId(question.GetCodeQuestion(), element));
        element->SetControlId(resource);
        element->SetControlInPortal(false);
    };
    useControl(m1, control);
    // The id after the slider's is taken to be that of other.qmc, which is added right after it; a
    // resource put between the two would break this.
    useControl(outside, control + 1);
    useControl(reference, control + 1);
    CDOMElement* page = nullptr;
    ASSERT_TRUE(module.FindDOMElementPageByQuestionId(m2.GetCodeQuestion(), page));
    page->SetPageTemplateId(pageTemplate);
    page->SetPageInPortal(false);

    // Classic screens name their controls by index.
    const auto screenControl = [&](const CQuestion& question, int32_t resource) {
        // Elements of classic screens hold the position of a resource in the list, so the id is
        // turned into an index first.
        int index = -1;
        ASSERT_TRUE(module.FindResourceById(resource, index));
        SurveyBuilder::Element(m_survey.Screen({&question}), ScreenElementType::Numeric, &question).SetResource(index);
    };
    screenControl(m2, onScreen);
    screenControl(outside, onOtherScreen);
    screenControl(reference, onOtherScreen);

    // The range runs from the chapter to its last descendant: with three questions under M it ends
    // at first + 3, the place of the reference.
    const int first = QuestionIndex(module, u"M");
    ResourceSearch search;
    CMergeQuestionnaire::IdSet needed;
    search.IdentifyNecessaryResources(module, first, first + module.DonnerNbreSousQuestion(first), u"M",
                                      {reference.GetCodeQuestion()}, needed);
    EXPECT_EQ(needed,
              (CMergeQuestionnaire::IdSet{image, limits, outer, helper, ends, looks, control, pageTemplate, onScreen}));
}

}  // namespace
}  // namespace velto::module_test
