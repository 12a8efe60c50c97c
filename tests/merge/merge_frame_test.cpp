/*
 * Runs the merge steps for versions, tags and languages one at a time on small surveys built by
 * hand. The version and tag steps fill a map from source id to target id, which then serves to
 * translate a list of ids.
 */
#include <memory>
#include <vector>

#include "merge_fixture.h"
#include "model/language.h"
#include "model/survey_tag.h"
#include "model/version.h"

namespace velto::merge_test {
namespace {

template <class Object>
std::unique_ptr<Object> Named(int32_t id, const CString& name)
{
    auto object = std::make_unique<Object>();
    object->SetId(id);
    // Only the branch for the given type is compiled, so CSurveyTag needs no SetShortCaption.
    if constexpr (std::is_same_v<Object, CVersion>)
        object->SetShortCaption(name);
    else
        object->SetCaption(name);
    return object;
}

TEST(MergeFrame, MatchesVersionsAndTagsByExactNameAndAddsTheOthers)
{
    CQuestionnaire target;
    target.AddVersion(Named<CVersion>(1, u"Short"));
    target.AddTag(Named<CSurveyTag>(1, u"Panel"));
    CQuestionnaire source;
    source.AddVersion(Named<CVersion>(5, u"short"));
    source.AddVersion(Named<CVersion>(6, u"Short"));
    source.AddTag(Named<CSurveyTag>(1, u"panel"));
    source.AddTag(Named<CSurveyTag>(2, u"Panel"));

    Merger merger;
    CMergeQuestionnaire::IdMap versions;
    CMergeQuestionnaire::IdMap tags;
    merger.MergeVersions(target, source, versions);
    merger.MergeTags(target, source, tags);
    // Case counts: source version 5, "short", has no equal in the target and gets the new id 2,
    // while 6, "Short", maps to the existing 1.
    EXPECT_EQ(versions, (CMergeQuestionnaire::IdMap{{5, 2}, {6, 1}}));
    EXPECT_EQ(tags, (CMergeQuestionnaire::IdMap{{1, 2}, {2, 1}}));
    EXPECT_EQ(target.GetVersion(1).GetShortCaption() + target.GetTag(1).GetCaption(), u"shortpanel");

    // Each id is translated once, so 2 becomes 1 and does not turn back into 2; 9 is not in the
    // map and is dropped.
    std::vector<int32_t> ids{2, 9, 1};
    Merger::TranslateTagsOrVersions(ids, tags);
    EXPECT_EQ(ids, (std::vector<int32_t>{1, 2}));
}

TEST(MergeFrame, GivesAnEmptyTargetTheFirstLanguageWholeAndTheOthersBare)
{
    CQuestionnaire source;
    auto english = std::make_unique<CLanguage>(kEnglish);
    english->SetDefault(true);
    source.AddLanguage(std::move(english));
    source.AddLanguage(std::make_unique<CLanguage>(kFrench));
    // French is flagged as default too, so a plain copy of the flag would show in the target.
    source.GetAdrLanguage(1)->SetDefault(true);

    CQuestionnaire target;
    Merger().MergeLanguages(target, source);
    ASSERT_EQ(target.GetLanguageCount(), 2);
    EXPECT_TRUE(target.GetLanguage(0).IsDefault());
    EXPECT_FALSE(target.GetLanguage(1).IsDefault());
    EXPECT_EQ(target.GetDefaultLanguageId(), kEnglish);
    // A second merge finds both languages present and adds neither.
    Merger().MergeLanguages(target, source);
    EXPECT_EQ(target.GetLanguageCount(), 2);
}

}  // namespace
}  // namespace velto::merge_test
