/*
 * Checks how a merge brings the web settings of a source survey into a target. The fixture fills
 * both sides with different values, so an expected text shows where it came from. Its tests fill a
 * selection, call UpdateWebParameters and read the target; a later call in the same test works on
 * what the earlier one left. The marker test calls the replacement directly.
 */
#include <memory>
#include <vector>

#include "merge_fixture.h"
#include "model/language.h"
#include "model/media_resource.h"
#include "web-pages/internet_options.h"

namespace velto::merge_test {
namespace {

TEST(MergeModuleMarkers, SwapOnlyTheModulesBlock)
{
    // When both texts hold the block of m, the source's block replaces the target's, and x and y
    // around it are left behind. A source without marks goes in whole, and the target's marks go
    // with the old block. A target without a proper block of m, such as one with its marks in the
    // wrong order, gets the source at its end.
    const struct {
        CString target, source, result;
        bool html;
    } cases[] = {
        {u"a{}/* start-m*/old/* end-m*/b{}", u"x/* start-m*/new/* end-m*/y", u"a{}/* start-m*/new/* end-m*/b{}", false},
        {u"a{}/* start-m*/old/* end-m*/b{}", u"plain", u"a{}plainb{}", false},
        {u"a{}", u"/* start-m*/new/* end-m*/", u"a{}/* start-m*/new/* end-m*/", false},
        {u"<p/><!--start-m-->old<!--end-m-->", u"<!--start-m-->new<!--end-m-->", u"<p/><!--start-m-->new<!--end-m-->",
         true},
        {u"/* end-m*//* start-m*/", u"s", u"/* end-m*//* start-m*/s", false},
        {u"<!--start-other-->x<!--end-other-->", u"s", u"<!--start-other-->x<!--end-other-->s", true},
    };
    for (const auto& [target, source, result, html] : cases)
        EXPECT_EQ(Merger::ReplaceWithinModuleMarkers(target, source, u"m", html), result) << target;
}

class WebParametersMerge : public testing::Test {
protected:
    // Key b has a value on both sides, a just in the target and c just in the source, so the
    // merged map tells what was kept, overwritten or dropped.
    WebParametersMerge()
    {
        target.Language(kFrench);
        source.Language(kFrench);
        CInternetOptions& own = target.Get().GetInternetOptions();
        own.SetMainCss(u"t{}");
        own.SetMainJavaScript(u"t();");
        own.SetBeforeContent(u"<p>t</p>");
        own.SetFinalPage(u"Bye");
        own.SetMainQmp(u"own.qmp");
        own.SetQMPValues({{u"a", u"1"}, {u"b", u"1"}});
        CInternetOptions& other = source.Get().GetInternetOptions();
        other.SetMainCss(u"s{}");
        other.SetMainJavaScript(u"s();");
        other.SetBeforeContent(u"<p>s</p>");
        other.SetFinalPage(u"Ciao");
        other.SetMainQmp(u"theirs.qmp");
        other.SetQMPValues({{u"b", u"2"}, {u"c", u"2"}});
    }

    CInternetOptions& Merged() { return target.Get().GetInternetOptions(); }

    SurveyBuilder target;
    SurveyBuilder source;
    Merger merger;
};

TEST_F(WebParametersMerge, AppendsReplacesAndCopiesWhatIsSelected)
{
    CMergeQuestionnaire_WebParametersUpdate selection;
    // The style is appended and the script replaced; the content before the page is in neither
    // list and stays. The name unknown must not disturb the others.
    selection.fieldsToAppend = u"CSS,unknown";
    selection.fieldsToReplace = u"js";
    selection.pageTemplateProperties = u"c";
    merger.UpdateWebParameters(target.Get(), source.Get(), selection, u"m", {});
    EXPECT_EQ(Merged().GetMainCss() + Merged().GetMainJavaScript() + Merged().GetBeforeContent(),
              u"t{}s{}s();<p>t</p>");
    EXPECT_EQ(Merged().GetQMPValues(), (CQuestionnaire::PropertyMap{{u"a", u"1"}, {u"b", u"1"}, {u"c", u"2"}}));
    EXPECT_EQ(Merged().GetFinalPage() + Merged().GetMainQmp(), u"Byeown.qmp");

    selection = {};
    selection.copySpecialPages = true;
    selection.copyPageTemplate = true;
    // The star takes the source's whole map and not a union: a is gone afterwards and b is 2.
    selection.pageTemplateProperties = u"*";
    target.Get().SetDefaultPageTemplateId(5);
    merger.UpdateWebParameters(target.Get(), source.Get(), selection, u"m", {});
    EXPECT_EQ(Merged().GetQMPValues(), source.Get().GetInternetOptions().GetQMPValues());
    EXPECT_EQ(Merged().GetFinalPage() + Merged().GetMainQmp(), u"Ciaotheirs.qmp");
    // No resource is mapped in this call, so the target keeps its own id.
    EXPECT_EQ(target.Get().GetDefaultPageTemplateId(), 5);
}

TEST_F(WebParametersMerge, TakesTheDefaultPageTemplateOnlyWhenTheMergeTookItsResource)
{
    // Each survey gets one page template at index 0. The last argument of the merge maps source
    // resources to target ones, with -1 for one that was not taken.
    for (CQuestionnaire* survey : {&target.Get(), &source.Get()}) {
        auto page = std::make_shared<CMediaResource>();
        page->SetType(ResourceType::PageTemplate);
        survey->AddResource(page);
    }
    source.Get().SetDefaultPageTemplateId(source.Get().GetResource(0).GetId());
    source.Get().SetPageInPortal(false);
    target.Get().SetDefaultPageTemplateId(42);
    CMergeQuestionnaire_WebParametersUpdate selection;
    selection.copyPageTemplate = true;
    for (const int mapped : {-1, 0}) {
        merger.UpdateWebParameters(target.Get(), source.Get(), selection, u"m", {{0, mapped}});
        EXPECT_EQ(Merged().GetMainQmp(), u"theirs.qmp");
    }
    EXPECT_EQ(target.Get().GetDefaultPageTemplateId(), target.Get().GetResource(0).GetId());
    EXPECT_FALSE(target.Get().IsPageInPortal());
    // The pass with 0 replaced the id, so 42 is set again to show that -1 alone leaves it.
    target.Get().SetDefaultPageTemplateId(42);
    merger.UpdateWebParameters(target.Get(), source.Get(), selection, u"m", {{0, -1}});
    EXPECT_EQ(target.Get().GetDefaultPageTemplateId(), 42);
}

TEST_F(WebParametersMerge, CopiesTheMessagesOfTheSharedLanguagesThatDiffer)
{
    // Records the reported changes without calling the base method. The target's texts still
    // change, so the copying does not depend on the hook.
    struct Reporter : Merger {
        void HandleUpdateMessage(const CLanguage& language, int number, const CString& text) override
        {
            reported += Formatted(u"%d:%d=%s ", language.GetId(), number, text);
        }
        CString reported;
    } reporter;
    // Message 2 exists in the target alone, so the merge empties it and reports an empty text.
    // Message 3 is equal on both sides and goes unreported. 44 is copied but 45 is not, and 1031
    // is a language of the source alone.
    target.Get().SetCustomErrorMessage(kEnglish, 2, u"Mine");
    target.Get().SetCustomErrorMessage(kFrench, 3, u"Pareil");
    source.Get().SetCustomErrorMessage(kFrench, 3, u"Pareil");
    source.Get().SetCustomErrorMessage(kFrench, 44, u"Dernier");
    source.Get().SetCustomErrorMessage(kFrench, 45, u"Au-delà");
    source.Language(1031);
    source.Get().SetCustomErrorMessage(1031, 4, u"Deutsch");
    CMergeQuestionnaire_WebParametersUpdate selection;
    selection.copyErrorMessages = true;
    reporter.UpdateWebParameters(target.Get(), source.Get(), selection, u"m", {});
    EXPECT_EQ(reporter.reported, Formatted(u"%d:2= %d:44=Dernier ", kEnglish, kFrench));
    EXPECT_EQ(target.Get().GetCustomErrorMessage(kEnglish, 2), u"");
    EXPECT_EQ(target.Get().GetCustomErrorMessage(kFrench, 45), u"");
}

}  // namespace
}  // namespace velto::merge_test
