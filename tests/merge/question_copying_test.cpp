/*
 * Checks what adding the questions of one survey to another does to values that refer to ids:
 * links between questions, resources of responses, and import keys built from a loop's response
 * ids. Source values with and without a counterpart are copied together, to show which are
 * translated, which are cleared and which stay. The same source is then added to a target of
 * format 4.0, and that result is copied on into a new survey.
 */
#include "foundation/property_list.h"
#include "merge_fixture.h"

namespace velto::merge_test {
namespace {

TEST(MergeQuestionCopying, RepairsLinksResourcesAndLoopKeysOfTheCopies)
{
    SurveyBuilder target;
    target.BeginLoop(u"Brands", LoopType::Table, {u"X", u"Y"});
    target.End();
    SurveyBuilder source;
    source.Single(u"Filler", {u"F"});
    CQuestion& loop = source.BeginLoop(u"Brands", LoopType::Table, {u"A", u"B"});
    CQuestion& imported = source.Open(u"Imported");
    source.End();
    imported.SetTypeImportation(ImportType::WebParameter);
    CPropertyList keys;
    // Each key is N followed by the id of a loop response, so it must be rewritten when the copied
    // loop gets new response ids.
    keys.SetProperty(Formatted(u"N%d", ResponseId(loop, 1)), CString(u"first"));
    keys.SetProperty(Formatted(u"N%d", ResponseId(loop, 2)), CString(u"second"));
    // No response of the loop has id 99, so this key is dropped and two of the three remain.
    keys.SetProperty(u"N99", CString(u"unknown"));
    imported.SetChaineImportation(keys.GetString());
    CQuestion& lost = source.Single(u"Lost", {u"None", u"Kept", u"Mapped"});
    lost.SetTypeLiaison(LinkType::All);
    // No source question has id 77. The copy loses its link type but keeps the 77.
    lost.SetCodeQuestionSource(77);
    lost.SetMergingPageElementId(5);
    // The resource map holds only 0 to 4, so resource 3 becomes -1 and resource 0 becomes 4.
    lost.GetAdrModalite(1)->SetResource(3);
    lost.GetAdrModalite(2)->SetResource(0);

    // The copies go under the target's loop; the loop's copy gets new response ids, as the file is of version 401 on.
    Merger().AddQuestions(target.Get(), source.Get(), {}, {}, {{0, 4}}, 0);
    const CQuestionnaire& merged = target.Get();
    const CQuestion& copy = Question(merged, u"Imported");
    const CQuestion& targetLoop = Question(merged, u"Brands1");
    const CPropertyList rebuilt(copy.GetChaineImportation(), false);
    EXPECT_EQ(rebuilt.GetCount(), 2);
    EXPECT_EQ(rebuilt.GetPropertyString(Formatted(u"N%d", ResponseId(targetLoop, 2))), u"second");
    const CQuestion& unlinked = Question(merged, u"Lost");
    EXPECT_EQ(unlinked.GetTypeLiaison(), LinkType::None);
    EXPECT_EQ(unlinked.GetCodeQuestionSource(), 77);
    EXPECT_EQ(unlinked.GetMergingPageElementId(), -1);
    EXPECT_EQ(unlinked.GetModalite(0).GetResource(), -1);
    EXPECT_EQ(unlinked.GetModalite(1).GetResource(), -1);
    EXPECT_EQ(unlinked.GetModalite(2).GetResource(), 4);
    // The last response of the last copied question has the highest response id, so ids were given
    // out in list order.
    EXPECT_EQ(unlinked.GetModalite(2).GetCode(), merged.GetCodeModaliteMax());
    // The target had one question, and each source question adds one more id.
    EXPECT_EQ(merged.GetCodeQuestionMax(), 1 + source.Get().GetNbreQuestion());

    SurveyBuilder old;
    // In a target of format 4.0 the copied responses all keep the id 0, as the check on the first
    // one below samples.
    old.Get().SetMajorVersion(4);
    old.Get().SetMinorVersion(0);
    Merger().AddQuestions(old.Get(), source.Get(), {}, {}, {}, -1);
    EXPECT_EQ(Question(old.Get(), u"Lost").GetModalite(0).GetCode(), 0);

    // Copied from such a file, the responses are numbered, but 0 stays what it was: no response.
    CQuestion& text = old.Open(u"Text");
    // Both fields say "no response" with a 0. Renumbering must not turn it into the new id of one
    // of the responses that also had 0.
    text.SetSemiOpenResponseId(0);
    text.SetLinkedModalities(u"0");
    SurveyBuilder fresh;
    Merger().AddQuestions(fresh.Get(), old.Get(), {}, {}, {}, -1);
    EXPECT_GT(Question(fresh.Get(), u"Lost").GetModalite(2).GetCode(), 0);
    EXPECT_EQ(Question(fresh.Get(), u"Text").GetSemiOpenResponseId(), 0);
    EXPECT_EQ(Question(fresh.Get(), u"Text").GetLinkedModalities(), u"0");
}

}  // namespace
}  // namespace velto::merge_test
