/*
 * Checks the conversion of older screens into page trees and back, the completion of missing
 * pages, the exchange of default controls with the web options, and the portal upgrade. Each test
 * prepares one document, converts it in place and then reads the result from the same document.
 * Trees are compared as text, type#id followed by the children in brackets, so ids and nesting are
 * checked together. Resources are added in a known order because results refer to them by index or
 * id.
 */
#include <gmock/gmock.h>

#include "screens/ecran.h"
#include "screens/screen_group.h"
#include "support/document_outlines.h"
#include "support/package_builder.h"

namespace velto {
namespace {

using testing::ElementsAre;
using testing::Pair;

// Relies on the usual layout, in which a page holds a container whose second child is the control.
// The question must therefore have its complete page already.
CDOMElement& ControlOf(const CQuestionnaire& questionnaire, const CString& shortcut)
{
    return *PageOf(questionnaire, shortcut).GetChild(0)->GetChild(1);
}

/// "type@top" for each element of a screen.
CString ColumnOf(const CEcran& screen)
{
    CString column;
    for (const auto& element : screen.GetElements())
        column.AppendFormat(u"%d@%g ", element->GetType(), element->GetPosition().GetTop());
    return column.TrimRight();
}

TEST(ScreenUpgrade, MakesAPageForEachQuestionAndMergesThoseOfOneScreen)
{
    SurveyBuilder survey;
    CQuestionnaire& document = survey.Get();
    survey.BeginChapter(u"C");
    AddOutline(survey, u"A2 B2 D2");
    GivePages(document);
    MergePages(document, u"BD");
    // Resets the id counter, so that the new elements are numbered from 1. The pages made above
    // have to disappear in the upgrade.
    document.SetCodeDOMElementMax(0);
    PackageBuilder::Control("Slider").AddTo(document).SetPortalId(12);
    PackageBuilder::Page("Plain").AddTo(document).SetPortalId(-1);

    document.AddScreenGroupFromSettings(std::make_unique<CGenerationSettings>(), true);
    const int group = document.AddScreenGroupFromSettings(std::make_unique<CGenerationSettings>(), true);
    // Question 2 appears twice and 99 does not exist, so the first screen comes down to two pages,
    // for C and A.
    for (const auto& questionIds : {std::vector{1, 2, 2, 99}, std::vector{3, 4}}) {
        const int index = document.AddEcran(std::make_unique<CEcran>());
        document.GetAdrScreenGroup(group)->AddScreen(index);
        CEcran& screen = *document.GetAdrEcran(index);
        for (const int32_t id : questionIds)
            screen.GetAdrElement(screen.AddElement(std::make_unique<CElement>()))->SetCodeQuestion(id);
        screen.SetResource(1);
        screen.SetQmpProperty(u"width", u"80", false);
    }
    // The control is set on the second of the two elements for question 2, and still reaches the
    // page of A.
    document.GetAdrEcran(0)->GetAdrElement(2)->SetResource(0);
    // This leaves B as the sole live question of the second screen, which then needs no merging
    // page.
    document.GetAdrEcran(1)->GetAdrElement(1)->SetSupprime(true);

    document.UpgradeScreensToD6(30, false);
    // Merging page 1 holds pages 2 and 5 for the first screen, and page 9 is that of B. D gets no
    // page because its element was deleted.
    EXPECT_EQ(TreesOf(document), u"0#9(2#10(3#11()4#12()))5#1(0#2(2#3(3#4()))0#5(2#6(3#7()4#8())))");
    EXPECT_EQ(
        std::pair(Named(document, u"A").GetMergingPageElementId(), Named(document, u"B").GetMergingPageElementId()),
        std::pair(1, -1));
    EXPECT_EQ(std::pair(ControlOf(document, u"A").GetControlId(), ControlOf(document, u"A").IsControlInPortal()),
              std::pair(12, true));
    // B had no control of its own, so it takes the 30 passed to the upgrade.
    EXPECT_EQ(std::pair(ControlOf(document, u"B").GetControlId(), ControlOf(document, u"B").IsControlInPortal()),
              std::pair(30, false));
    EXPECT_EQ(PageOf(document, u"B").GetQMPResource(document), 1);
    // The width belongs to the screen as a whole, so it goes to the merging page, which is element
    // 0, and not to the page of A inside it.
    EXPECT_EQ(document.GetDOMElement(0).GetExtensionProperty(u"width"), u"80");
    EXPECT_EQ(PageOf(document, u"A").GetExtensionProperty(u"width"), u"");
}

TEST(ScreenUpgrade, MovesTheWebSettingsOfAScreenOntoItsPage)
{
    SurveyBuilder survey;
    CQuestionnaire& document = survey.Get();
    CEcran& screen = survey.Screen({&survey.Open(u"A")});
    CInternetOptions& options = *screen.GetAdrInternetOptions();
    // A setting moves when its use-default flag is off, as for the style sheet and the content
    // before. The script and the content after are set as well, but their flags are left alone,
    // and the page gets neither.
    options.SetUseDefaultCss(false);
    options.SetMainCss(u".a{}");
    options.SetMainJavaScript(u"go();");
    options.SetUseDefaultBeforeContent(false);
    options.SetBeforeContent(u"<hr>");
    options.SetAfterContent(u"<br>");
    screen.SetThemeProperty(CInternetTheme::PropId::PrimaryColor, u"red", false);

    document.UpgradeScreensToD6(-1, false);
    const CDOMElement& page = PageOf(document, u"A");
    const auto theme = [&](CInternetTheme::PropId id) {
        return page.GetThemeProperty(CInternetTheme::PropIdToAttributeName(id));
    };
    EXPECT_EQ(theme(CInternetTheme::PropId::AdditionalCSS), u".a{}");
    EXPECT_EQ(theme(CInternetTheme::PropId::AdditionalJavascript), u"");
    EXPECT_EQ(theme(CInternetTheme::PropId::PrimaryColor), u"red");
    EXPECT_EQ(std::pair(page.GetBeforeStart(), page.GetAfterEnd()), std::pair(CString(u"<hr>"), CString()));
}

TEST(MissingPages, AreCompletedAroundWhatIsThere)
{
    SurveyBuilder survey;
    CQuestionnaire& document = survey.Get();
    survey.BeginChapter(u"C");
    survey.End();
    const CQuestion& open = survey.Open(u"A");
    PackageBuilder::Control("Field").AddTo(document).SetPortalId(12);
    document.SetQuestionTypeDefaultControlId(4, 12);
    // A starts with a bare page, id 1, that has no container, caption or control yet.
    AppendElement(document, CDOMElement::Type::Page).SetQuestionId(open.GetCodeQuestion());

    EXPECT_TRUE(document.GenerateMissingDOMElementsForAllQuestions());
    // The page that A had keeps its place and its id.
    const CString complete = u"0#1(2#6(3#7()4#8()))0#2(2#3(3#4()4#5()))";
    EXPECT_EQ(TreesOf(document), complete);
    EXPECT_EQ(ControlOf(document, u"A").GetControlId(), 12);
    // No default control was registered for the type of C, so its control stays unassigned.
    EXPECT_EQ(ControlOf(document, u"C").GetControlId(), -1);
    // Running it again on a complete question must add nothing.
    document.GenerateMissingDOMElementsForQuestion(1);
    EXPECT_EQ(TreesOf(document), complete);
}

TEST(ScreenDowngrade, StacksEachLivePageOnAScreen)
{
    SurveyBuilder survey;
    CQuestionnaire& document = survey.Get();
    survey.BeginLoop(u"T", LoopType::Table, {u"x"});
    AddOutline(survey, u"A2 B2 G2");
    GivePages(document);
    MergePages(document, u"AB");
    // The first control has the portal id that is the resource id of the second.
    PackageBuilder::Control("Decoy").AddTo(document).SetPortalId(2);
    PackageBuilder::Control("Local").AddTo(document).SetPortalId(-1);
    CMediaResource& pageTemplate = PackageBuilder::Page("Plain").AddTo(document);
    pageTemplate.SetName(u"Plain");
    pageTemplate.SetPortalId(-1);
    document.SetDefaultPageTemplateId(pageTemplate.GetId());
    // Makes the default template id count as a resource id instead of a portal id. The downgrade
    // then passes the template on by its name.
    document.SetPageInPortal(false);
    ControlOf(document, u"A").SetControlId(2);
    // With this flag off, 2 is the resource id of Local, at index 1; read as a portal id it would
    // pick Decoy.
    ControlOf(document, u"A").SetControlInPortal(false);
    ControlOf(document, u"A").SetExtensionProperty(u"step", u"5");
    PageOf(document, u"T").GetChild(0)->GetChild(0)->SetDeleted(true);
    // A deleted page gets no screen, which is why the screen check below reports G.
    PageOf(document, u"G").SetDeleted(true);

    document.DowngradeScreensToD5();
    document.SetMajorVersion(5);
    EXPECT_EQ(document.GetDOMElementCount(), 0);
    // The old screens know no merged pages, so the reference to the merging page is cleared.
    EXPECT_EQ(Named(document, u"A").GetMergingPageElementId(), -1);
    EXPECT_EQ(document.GetInternetOptions().GetMainQmp(), u"Plain");
    const CScreenGroup& group = document.GetScreenGroup(0);
    EXPECT_EQ(group.GetName(), u"Screens");
    ASSERT_EQ(group.GetScreensCount(), 2u);
    EXPECT_EQ(ColumnOf(group.GetEcran(0)), u"1@150 18@1800");
    EXPECT_EQ(group.GetEcran(0).GetElement(1).GetResource(), 1);
    EXPECT_EQ(group.GetEcran(1).GetElement(1).GetResource(), -1);
    EXPECT_EQ(document.GetCodeElementMax(), 4);
    EXPECT_EQ(FindingsOf([&](auto& results) { return document.CheckScreenGeneration(results); }), u"14:G");

    // Upgrading again must bring back the control of A and its own property, so the downgrade has
    // to store both on the screen.
    document.UpgradeScreensToD6(-1, true);
    EXPECT_EQ(ControlOf(document, u"A").GetControlResource(document), 1);
    EXPECT_EQ(ControlOf(document, u"A").GetExtensionProperty(u"step"), u"5");
}

TEST(DefaultControls, TravelBetweenTheDocumentAndTheWebOptions)
{
    CQuestionnaire document;
    PackageBuilder::Control("Slider").AddTo(document).SetPortalId(12);
    PackageBuilder::Control("Local").AddTo(document).SetPortalId(0);
    PackageBuilder::Page("Plain").AddTo(document).SetPortalId(-1);
    CInternetOptions& options = document.GetInternetOptions();
    // The names are matched without regard to case, so SLIDER finds the first control. Local has
    // the portal id 0 and yields no default.
    options.SetGenerationOptions(
        {{u"Numeric", {{u"QMCName", u"SLIDER"}, {u"step", u"5"}}}, {u"Single", {{u"QMCName", u"Local"}}}});
    // This entry is gone after the sync, which replaces the map instead of adding to it.
    document.SetQuestionTypeDefaultControlId(6, 12);
    document.SyncGenerationFromInternetOptions();
    EXPECT_THAT(document.AccessMapQuestionTypeToDefaultControlId(), ElementsAre(Pair(2, 12)));

    // A control resource without a file; its question type gets no entry in the options.
    const auto broken = std::make_shared<CMediaResource>();
    broken->SetType(ResourceType::Control);
    document.SetQuestionTypeDefaultControlId(4, 13);
    document.SyncGenerationFromQuestionnaire({{12, document.GetAdrResource(0)}, {13, broken}});
    // The name is rewritten as the control spells it and the step setting is kept, while the entry
    // for Single is dropped.
    EXPECT_THAT(options.GetGenerationOptions(),
                ElementsAre(Pair(u"Numeric", ElementsAre(Pair(u"QMCName", u"Slider"), Pair(u"step", u"5")))));

    options.SetMainQmp(u"plain");
    document.SetPageIdFromInternetOptions();
    // Below major version 6 the page is not taken over from the options. The same call works once
    // the version is raised, and then finds Plain at index 2.
    EXPECT_EQ(document.GetQMPResource(), -1);
    document.SetMajorVersion(6);
    document.SetPageIdFromInternetOptions();
    EXPECT_EQ(document.GetQMPResource(), 2);
}

TEST(PortalUpgrade, LinksSemiOpenQuestionsBackAndChecksTheirPlace)
{
    // Returns the first line of the error, or an empty text when the upgrade succeeds. The id is
    // the place of S in the outline, and 9 stands for a question that does not exist.
    const auto refusal = [](const CString& outline, const CString& owner, int32_t semiOpenId) {
        SurveyBuilder survey;
        AddOutline(survey, outline);
        survey.Response(Named(survey.Get(), owner), u"other").SetSemiOpenQuestionID(semiOpenId);
        if (!survey.Get().UpgradeForPortal())
            return survey.Get().GetLastError().SpanExcluding(u"\n");
        // The response points at S beforehand; the upgrade has to add the link from S back to the
        // response.
        EXPECT_EQ(Named(survey.Get(), u"S").GetSemiOpenResponseId(), 1);
        return CString();
    };
    EXPECT_EQ(refusal(u"Q1 S2", u"Q", 2), u"");
    EXPECT_EQ(refusal(u"L1 S1", u"L", 2), u"");
    EXPECT_EQ(refusal(u"Q1 S2", u"Q", 9), u"Cannot resolve semi-open question from a response");
    // A question between the owner and S is refused, with different messages for P and L.
    EXPECT_EQ(refusal(u"Q1 P2 S2", u"Q", 3),
              u"Invalid position, question: `P`, should not be inserted between any semi-open questions.");
    EXPECT_EQ(refusal(u"Q1 L2 S2", u"Q", 3),
              u"Invalid structure, question: `L`, should not be inserted before semi-open question: `S`.");
}

}  // namespace
}  // namespace velto
