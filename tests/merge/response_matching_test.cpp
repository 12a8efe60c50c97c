/*
 * Pairs the responses of an added question with those of an existing one, by entry code or by
 * caption, and checks two edits of captions: removing responses named by part of a caption and
 * filling empty translations. The matchers fill a map from added to existing index and mark each
 * existing response they use in a vector with one flag per existing response.
 */
#include <map>
#include <vector>

#include "merge_fixture.h"
#include "routing/filtre.h"

namespace velto::merge_test {
namespace {

CQuestion& WithCodes(SurveyBuilder& survey, const CString& shortcut, const CStringArray& codes)
{
    CStringArray captions;
    for (const CString& code : codes)
        captions.push_back(u"R" + code);
    CQuestion& question = survey.Single(shortcut, captions);
    for (size_t index = 0; index < codes.size(); ++index)
        question.GetAdrModalite(static_cast<int>(index))->SetEntryCode(codes[index]);
    return question;
}

TEST(MergeResponseMatching, PairsByCodeAsNumbersOnlyWhenAllCodesAreNumbers)
{
    SurveyBuilder survey;
    const CQuestion& existing = WithCodes(survey, u"Old", {u"1", u"2", u"2"});
    const struct {
        CStringArray codes;
        std::map<int, int> matches;
    } cases[] = {
        {{u"02", u"01", u"2", u"9"}, {{0, 1}, {1, 0}, {2, 1}}},
        {{u"01", u"A", u"2"}, {{2, 1}}},
    };
    for (const auto& [codes, matches] : cases) {
        // Against the codes 1, 2, 2, the codes 02, 01 and 2 count as numbers and find indexes 1, 0
        // and 1: the first of two equal codes wins and may be paired twice. In the second row A
        // forces a comparison as text, so 01 no longer equals 1.
        std::map<int, int> found;
        std::vector<bool> used(3);
        EXPECT_TRUE(Merger::MatchResponsesByCode(&WithCodes(survey, u"New", codes), existing, found, used));
        EXPECT_EQ(found, matches);
        EXPECT_EQ(used, (std::vector<bool>{matches.size() > 1, true, false}));
    }
}

TEST(MergeResponseMatching, PairsByCaptionEachExistingResponseOnce)
{
    SurveyBuilder survey;
    const CQuestion& existing = survey.Single(u"Old", {u"A", u"B", u"A"});
    CQuestion& added = survey.Single(u"New", {u"A", u"A", u"A", u"C"});
    std::map<int, int> found;
    std::vector<bool> used{false, false, false};
    // The second A goes on to index 2 because 0 is taken, and the third finds none left.
    Merger::MatchResponsesByCaption(&added, existing, found, used);
    EXPECT_EQ(found, (std::map<int, int>{{0, 0}, {1, 2}}));
    EXPECT_EQ(used, (std::vector<bool>{true, false, true}));
    EXPECT_FALSE(Merger::IsAnyEntryCodeDefined(existing));
    EXPECT_TRUE(Merger::IsAnyEntryCodeDefined(WithCodes(survey, u"Coded", {u"", u"x"})));
}

TEST(MergeResponseMatching, RemovesTheResponsesNamedInTheirLanguage)
{
    SurveyBuilder survey;
    survey.Language(kFrench);
    CQuestion& question = survey.Single(u"Q", {u"Keep", u"Drop me", u"Other"});
    question.GetAdrModalite(2)->SetLocalisedLongCaption(kFrench, u"Enlever");
    // Each text belongs to the language at the same position. Part of a caption is enough, as -lev
    // finds Enlever, and the lone dash in the next call removes nothing.
    Merger::RemoveModalities(&question, {kEnglish, kFrench}, {u"-Drop", u"-lev"});
    Merger::RemoveModalities(&question, {kEnglish}, {u"-"});
    ASSERT_EQ(question.GetNbreModalite(), 1);
    EXPECT_EQ(question.GetModalite(0).GetLocalisedLongCaption(kEnglish), u"Keep");
}

TEST(MergeResponseMatching, FillsOnlyEmptyTranslationsFromTheDefaultLanguage)
{
    SurveyBuilder survey;
    survey.Language(kFrench);
    CQuestion& question = survey.Single(u"Q", {u"Yes"});
    question.SetShortCaption(kEnglish, u"Short");
    question.SetLongCaption(kFrench, u"Question");
    CFiltre& message = survey.Routing(RoutingType::Message, question);
    message.SetLocalisedMessage(kEnglish, u"Hello");
    CMergeQuestionnaire::PrefillEmptyResponses(survey.Get());
    // The French long caption was set and stays; the short one was empty and takes the English
    // text.
    EXPECT_EQ(question.GetLocalisedLongCaption(kFrench) + question.GetLocalisedShortCaption(kFrench), u"QuestionShort");
    EXPECT_EQ(question.GetModalite(0).GetLocalisedLongCaption(kFrench), u"Yes");
    EXPECT_EQ(message.GetLocalisedMessage(kFrench), u"Hello");
}

}  // namespace
}  // namespace velto::merge_test
