// New questions and responses must not repeat an id that is in use, even where a host has left the questionnaire's
// highest ids behind the ids of the questions it added.

#include <functional>

#include "model/modalite.h"
#include "model/question.h"
#include "model/tree_position.h"
#include "module_fixture.h"

namespace velto::module_test {
namespace {

// Runs the import on the chapter Part, which the target must contain, and hands back only the
// result. The lists, the mapping and the resources are outputs that the call demands and these
// tests do not read. Questions that the module lacks are deleted, because the flag before
// underParent is false.
int ImportUnder(CMergeQuestionnaire& merge, CQuestionnaire& target, const CQuestionnaire& module, bool underParent)
{
    CDWordArray treeIndexes;
    CDWordArray treeLevels;
    CMergeQuestionnaire::Owned<CTreePosition> positions;
    CObArray actions;
    CMergeQuestionnaire::QuestionMapping mapping;
    CMergeQuestionnaire::ResourceMap resources;
    return merge.ImportChanges(&target, QuestionIndex(target, u"Part"), module, u"MOD", treeIndexes, treeLevels,
                               positions, actions, false, underParent, false, mapping, resources);
}

// Three ways of copying a survey must meet the same expectations. The new ids are compared with
// those of the target instead of with fixed numbers.
TEST(CopiedIds, StayUniqueWhenTheTargetsHighestIdsLagBehind)
{
    using Copy = std::function<void(CQuestionnaire&, const CQuestionnaire&)>;
    const std::pair<const char*, Copy> copies[] = {
        {"merge", [](CQuestionnaire& target,
                     const CQuestionnaire& source) { CMergeQuestionnaire().Merge(target, source, false, -1); }},
        {"insert",
         [](CQuestionnaire& target, const CQuestionnaire& source) {
             CMergeQuestionnaire::IdMap questionIds;
             CMergeQuestionnaire::QuestionMapping mapping;
             CMergeQuestionnaire::ResourceMap resources;
             // ASSERT_EQ leaves the enclosing function without a value, so it can stand here only
             // because the lambda returns void.
             ASSERT_EQ(CMergeQuestionnaire().InsertFullQuestionnaire(target, source, CString(),
                                                                     target.GetNbreQuestion(), 0, questionIds,
                                                                     CString(), false, CString(), mapping, resources),
                       MergeResult::Done);
         }},
        {"template",
         [](CQuestionnaire& target, const CQuestionnaire& source) {
             std::map<int, int> parameters;
             std::map<int, int> existing;
             CMergeQuestionnaire().MergeStructure(target, source, parameters, existing);
         }},
    };
    for (const auto& [name, copy] : copies) {
        SCOPED_TRACE(name);
        SurveyBuilder target;
        const CQuestion& own = target.Single(u"Q1", {u"yes", u"no"});
        target.Open(u"Q2");
        // As a host may leave it after adding questions with their own ids.
        target.Get().SetCodeQuestionMax(0);
        // A copy that numbered from this mark alone would hand out 1 next, so it has to look at
        // the ids in use as well.
        target.Get().SetCodeModaliteMax(0);
        // Taken as values before the copy, to show afterwards that the target's own question and
        // responses were not renumbered.
        const std::vector<int32_t> ownIds{own.GetCodeQuestion(), ResponseId(own, 1), ResponseId(own, 2)};
        SurveyBuilder source;
        source.Single(u"S1", {u"a", u"b"});
        source.Open(u"S2");

        copy(target.Get(), source.Get());
        const CQuestionnaire& merged = target.Get();
        const CQuestion& kept = Question(merged, u"Q1");
        EXPECT_EQ((std::vector<int32_t>{kept.GetCodeQuestion(), ResponseId(kept, 1), ResponseId(kept, 2)}), ownIds);
        const CQuestion& copied = Question(merged, u"S1");
        // Q2 was added last to the target, so S1 follows it directly; the first response of S1
        // likewise follows "no", the last response of Q1.
        EXPECT_EQ(copied.GetCodeQuestion(), Question(merged, u"Q2").GetCodeQuestion() + 1);
        EXPECT_EQ(ResponseId(copied, 1), ownIds[2] + 1);
        // The marks have to catch up as well: they end on S2 and on the second response of S1, the
        // last ones numbered.
        EXPECT_EQ(merged.GetCodeQuestionMax(), Question(merged, u"S2").GetCodeQuestion());
        EXPECT_EQ(merged.GetCodeModaliteMax(), ResponseId(copied, 2));
        ExpectSoundStructure(target.Prepare());
        EXPECT_EQ(InterviewWalker(target.Prepare()).Finish(u"1"), u"Q1 Q2 S1 S2");
    }
}

TEST(ModuleIds, StayUniqueWhenTheTargetsHighestIdsLagBehind)
{
    for (const bool underParent : {false, true}) {
        SCOPED_TRACE(underParent ? "under the parent" : "in the module's order");
        SurveyBuilder target;
        target.Single(u"Q0", {u"yes", u"no"});
        target.BeginChapter(u"Part");
        target.Open(u"Ka");
        target.Single(u"Kc", {u"a", u"b"});
        target.End();
        target.Open(u"After");
        CQuestionnaire& survey = target.Get();
        // The new question would take the id of Kc, which the import deletes, and its responses those of Q0 and Kc.
        survey.SetCodeQuestionMax(Question(survey, u"Kc").GetCodeQuestion() - 1);
        survey.SetCodeModaliteMax(1);
        // Counting in building order, Kc is question 4 and After is 5, so the lowered mark of 3
        // would give 4 again; Kn has to become 6. The responses of Q0 and Kc are 1 to 4, so those
        // of Kn become 5 and 6 although the mark says 1.
        const int32_t highestQuestion = Question(survey, u"After").GetCodeQuestion();
        // Read before the import, since Kc is gone afterwards and its ids still count as used.
        const int32_t highestResponse = ResponseId(Question(survey, u"Kc"), 2);
        const CString kept[] = {u"Q0", u"Part", u"Ka", u"After"};
        std::vector<int32_t> keptIds;
        for (const CString& shortcut : kept)
            keptIds.push_back(Question(survey, shortcut).GetCodeQuestion());

        SurveyBuilder module;
        module.BeginChapter(u"Part");
        module.Open(u"Ka");
        module.Single(u"Kn", {u"x", u"y"});
        module.End();

        RecordingMerge import;
        ASSERT_EQ(ImportUnder(import, survey, module.Get(), underParent), MergeResult::Done);
        // Both ways of placing lead to the same order here, as Kn belongs behind Ka in the module
        // and is also the last question under its parent.
        EXPECT_EQ(Shortcuts(survey), u"Q0 Part Ka Kn After");
        for (size_t index = 0; index < keptIds.size(); ++index)
            EXPECT_EQ(Question(survey, kept[index]).GetCodeQuestion(), keptIds[index]) << kept[index];
        const CQuestion& added = Question(survey, u"Kn");
        EXPECT_EQ(added.GetCodeQuestion(), highestQuestion + 1);
        EXPECT_EQ(ResponseId(added, 1), highestResponse + 1);
        EXPECT_EQ(ResponseId(added, 2), highestResponse + 2);
        EXPECT_EQ(survey.GetCodeQuestionMax(), highestQuestion + 1);
        EXPECT_EQ(survey.GetCodeModaliteMax(), highestResponse + 2);
        ExpectSoundStructure(target.Prepare());
        // Chapters are not stops of the interview, so Part is missing from the path.
        EXPECT_EQ(InterviewWalker(target.Prepare()).Finish(u"1"), u"Q0 Ka Kn After");
    }
}

// The module has Ka but not Kc, so Kc is deleted while its id also names Ka. A deletion that
// looked the question up by id could hit Ka instead, and an edit meant for Ka could land on Kc.
TEST(ModuleIds, NameNoOtherQuestionWhenTwoOfTheChapterShareOne)
{
    for (const bool underParent : {false, true}) {
        SCOPED_TRACE(underParent ? "under the parent" : "in the module's order");
        SurveyBuilder target;
        target.BeginChapter(u"Part");
        const CQuestion& kept = target.Open(u"Ka");
        CQuestion& dropped = target.Open(u"Kc");
        target.End();
        target.Open(u"After");
        // A host's copy of Ka whose id it did not change.
        dropped.SetCodeQuestion(kept.GetCodeQuestion());

        SurveyBuilder module;
        module.BeginChapter(u"Part");
        module.Open(u"Ka").SetLocalisedLongCaption(kEnglish, u"Edited");
        module.End();

        CQuestionnaire& survey = target.Get();
        RecordingMerge import;
        ASSERT_EQ(ImportUnder(import, survey, module.Get(), underParent), MergeResult::Done);
        EXPECT_EQ(Shortcuts(survey), u"Part Ka After");
        EXPECT_EQ(Question(survey, u"Ka").GetLocalisedLongCaption(kEnglish), u"Edited");
        ExpectSoundStructure(target.Prepare());
        EXPECT_EQ(InterviewWalker(target.Prepare()).Finish(u"1"), u"Ka After");
    }
}

}  // namespace
}  // namespace velto::module_test
