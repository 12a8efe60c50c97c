/*
 * Checks that HTML tags and script parts are taken out of captions. The first test feeds single
 * strings and a fixed set of loop names to the cleaning function; the second cleans a survey,
 * where the loops around a question decide which names survive.
 */
#include <set>

#include "merge_fixture.h"

namespace velto::merge_test {
namespace {

TEST(MergeCaptionCleaning, ReplacesScriptsButKeepsTheLoopsOfTheQuestion)
{
    const std::set<CString> loops{u"Brands"};
    // Pairs of !! are replaced one by one and an unpaired !! stays, but {%= reaches from the first
    // opening to the last closing, so the " and " in between goes too.
    const struct {
        CString caption;
        bool html, scripts;
        CString cleaned;
    } cases[] = {
        {u"a!!x!!b!!y!!c", false, true, u"a___b___c"},
        {u"a!!x!!b!!c", false, true, u"a___b!!c"},
        {u"??Brands?? and ??Age??", false, true, u"??Brands?? and ___"},
        {u"Hi {%= 1 %} and {%= 2 %}!", false, true, u"Hi ___!"},
        {u"<b>bold</b> !!x!!", true, false, u"bold !!x!!"},
        {u"<b>bold</b> !!x!!", false, false, u"<b>bold</b> !!x!!"},
        {u"plain", true, true, u"plain"},
    };
    for (const auto& [caption, html, scripts, cleaned] : cases) {
        CString text = caption;
        const bool changed = Merger::CleanCaption(text, html, scripts, loops);
        EXPECT_EQ(changed, text != caption) << caption;
        EXPECT_EQ(text, cleaned);
    }
}

TEST(MergeCaptionCleaning, CleansEveryLanguageOfQuestionsAndResponses)
{
    SurveyBuilder survey;
    survey.Language(kFrench);
    survey.BeginLoop(u"Brands", LoopType::Table, {u"A"});
    CQuestion& inside = survey.Single(u"Inside", {u"!!x!!"});
    survey.End();
    CQuestion& outside = survey.Open(u"Outside");
    inside.SetLongCaption(kFrench, u"??Brands?\?!!f!!");
    inside.GetAdrModalite(0)->SetLocalisedShortCaption(kFrench, u"court");
    outside.SetShortCaption(kEnglish, u"??Brands??");
    Merger().CleanSurveyCaptions(survey.Get(), false, true);
    EXPECT_EQ(inside.GetLocalisedLongCaption(kFrench), u"??Brands??___");
    EXPECT_EQ(inside.GetModalite(0).GetLocalisedLongCaption(kEnglish), u"___");
    EXPECT_EQ(inside.GetModalite(0).GetLocalisedShortCaption(kFrench), u"court");
    EXPECT_EQ(outside.GetLocalisedShortCaption(kEnglish), u"___");
    EXPECT_EQ(outside.GetLocalisedLongCaption(kEnglish), u"Outside");
}

}  // namespace
}  // namespace velto::merge_test
