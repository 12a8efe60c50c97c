/*
 * Checks how a screen's elements become XML in two steps that share three parallel lists: entry,
 * question code and occurrence. The first step writes the controls and appends entries not yet
 * listed. The second totals the codes per question and overwrites repeated codes, so it has to run
 * after the first.
 */
#include <gmock/gmock.h>

#include "platform/markup.h"
#include "screens/ecran.h"
#include "support/printers.h"
#include "support/survey_builder.h"
#include "web-pages/internet_options.h"

namespace velto {
namespace {

using testing::ElementsAre;

struct Describer : CInternetOptions {
    using CInternetOptions::AddXMLQuestions;
    using CInternetOptions::CreateXMLControlData;
};

TEST(ScreenDescription, NumbersTheOccurrencesOfEachQuestionAndCountsThemOnce)
{
    SurveyBuilder survey;
    const CQuestion& age = survey.Numeric(u"Age");
    const CQuestion& town = survey.Open(u"Town");
    CEcran& screen = survey.Screen({});
    const auto add = [&](const CQuestion* question, int entry) {
        CElement& element = SurveyBuilder::Element(screen, ScreenElementType::Numeric, question);
        element.SetPositionSaisie(entry);
        return &element;
    };
    add(&age, 4);
    add(&age, 7);
    // The lists outrank the element: it is built for Age, yet its control is expected as Town,
    // iteration 5.
    add(&age, 20);
    // With no known question, the control is still written, but without Shortcut or Iteration, and
    // entry 30 joins no list.
    add(nullptr, 30)->SetCodeQuestion(9999);
    // A negative entry gets the same bare control, even with a valid question.
    add(&age, -1);

    // Entry 20 was met before, as the sixth occurrence of the town.
    std::vector<int> entries{20};
    std::vector<int> ids{town.GetCodeQuestion()};
    std::vector<int> occurrences{5};
    CMarkup xml(u"<VeltoPage><Questions/></VeltoPage>");
    xml.FindElem();
    xml.IntoElem();
    Describer().CreateXMLControlData(screen.GetElements(), xml, survey.Get(), entries, ids, occurrences);
    // Makes VeltoPage the current element again before the questions are added.
    xml.OutOfElem();
    EXPECT_THAT(entries, ElementsAre(20, 4, 7));
    EXPECT_THAT(ids, ElementsAre(town.GetCodeQuestion(), age.GetCodeQuestion(), age.GetCodeQuestion()));
    EXPECT_THAT(occurrences, ElementsAre(5, 0, 1));

    Describer().AddXMLQuestions(xml, survey.Get(), entries, ids, occurrences);
    // The second Age code becomes -1 once it is counted under the first.
    EXPECT_THAT(ids, ElementsAre(town.GetCodeQuestion(), age.GetCodeQuestion(), -1));
    // Iterations counts listed entries, not the highest occurrence: Town has 1 despite its
    // occurrence 5.
    const CMarkup expected(uR"(<VeltoPage><Questions>
            <Question Shortcut="Town" Iterations="1" Type="open"/>
            <Question Shortcut="Age" Iterations="2" Type="numeric"/></Questions>
        <Control Type="4" X="0" Y="0" W="3000" H="300" Shortcut="Age" Iteration="0"/>
        <Control Type="4" X="0" Y="300" W="3000" H="300" Shortcut="Age" Iteration="1"/>
        <Control Type="4" X="0" Y="600" W="3000" H="300" Shortcut="Town" Iteration="5"/>
        <Control Type="4" X="0" Y="900" W="3000" H="300"/>
        <Control Type="4" X="0" Y="1200" W="3000" H="300"/></VeltoPage>)");
    EXPECT_EQ(xml.GetDoc(), expected.GetDoc());

    // Without a Questions element the document stays unchanged.
    CMarkup withoutList(u"<VeltoPage/>");
    Describer().AddXMLQuestions(withoutList, survey.Get(), entries, ids, occurrences);
    EXPECT_EQ(withoutList.GetDoc(), CMarkup(u"<VeltoPage/>").GetDoc());
}

}  // namespace
}  // namespace velto
