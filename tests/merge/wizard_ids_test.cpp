// The responses that the wizard puts in place of a placeholder must not repeat an id that is in use, even where a host
// has left the template's highest response id behind the ids of its responses.

#include "wizard_fixture.h"

namespace velto::wizard_test {
namespace {

struct Case {
    const char* name;
    bool pages;
    CString placeholder;
    int32_t storedAboveUse;  ///< The stored highest response id, as an offset from the highest in use.
};

TEST(WizardIds, ChosenResponsesAreNumberedOnFromTheHighestIdInUse)
{
    const Case cases[] = {
        {"pages, highest id lags behind", true, u"[[colours]]", -3},
        {"pages, highest id ahead", true, u"[[colours]]", 10},
        {"classic, highest id lags behind", false, u"@@colours@@", -3},
        {"classic, highest id ahead", false, u"@@colours@@", 10},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        SurveyBuilder survey;
        const CQuestion& colours = survey.Multiple(u"Colours", {u"A", row.placeholder, u"B"});
        const CQuestion& later = survey.Single(u"Later", {u"Yes", u"No"});
        if (row.pages)
            survey.Pages();
        const int32_t inUse = ResponseId(later, 2);
        survey.Get().SetCodeModaliteMax(inUse + row.storedAboveUse);
        const int32_t firstNew = std::max(inUse, inUse + row.storedAboveUse) + 1;
        const int32_t ownIds[] = {ResponseId(colours, 1), ResponseId(colours, 3), ResponseId(later, 1), inUse};

        SettingList settings{ListSetting(u"colours", {u"Red", u"Green", u"Blue"})};
        CQuestionnaire result;
        ASSERT_TRUE(CMergeQuestionnaireInteractive().ApplyCustomisableSettings(survey.Get(), result, settings,
                                                                               CString(), false, false));

        const CQuestion& customised = Question(result, u"Colours");
        ASSERT_EQ(ResponsesOf(customised), u"A|Red|Green|Blue|B");
        const CQuestion& kept = Question(result, u"Later");
        EXPECT_EQ((std::vector{ResponseId(customised, 1), ResponseId(customised, 5), ResponseId(kept, 1),
                               ResponseId(kept, 2)}),
                  std::vector(std::begin(ownIds), std::end(ownIds)));
        EXPECT_EQ((std::vector{ResponseId(customised, 2), ResponseId(customised, 3), ResponseId(customised, 4)}),
                  (std::vector{firstNew, firstNew + 1, firstNew + 2}));
        EXPECT_EQ(result.GetCodeModaliteMax(), firstNew + 2);
        ExpectSoundStructure(result);
    }
}

}  // namespace
}  // namespace velto::wizard_test
