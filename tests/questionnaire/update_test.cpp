/*
 * Checks the operations that work on a whole questionnaire: copying it, bringing a live copy up to
 * date, cutting a part out, merging a part in, and cleaning up languages, typed answers and
 * screens. The tests build a small survey, run the operation and compare the outcome, often as a
 * short outline in which a digit gives the level of each question. Order matters in the update
 * test: the target is copied before the source is edited, since the update works out the
 * difference between the two.
 */
#include <gmock/gmock.h>

#include "model/language.h"
#include "model/survey_tag.h"
#include "questionnaire/update_questionnaire.h"
#include "quota/quota.h"
#include "screens/ecran.h"
#include "screens/screen_group.h"
#include "support/document_outlines.h"

namespace velto {
namespace {

using testing::ElementsAre;

// Joins the English captions in index order and puts "-" for a deleted response, so "c-b" shows
// three responses of which the middle one is deleted but still holds its place.
CString ResponsesOf(const CQuestion& question)
{
    CString captions;
    for (int index = 0; index < question.GetNbreModalite(); ++index) {
        const CModalite& response = question.GetModalite(index);
        captions += response.IsDeleted() ? u"-" : response.GetLongCaption(SurveyBuilder::kEnglish);
    }
    return captions;
}

TEST(QuestionnaireCopy, IsDeepAndPointsOnlyAtItself)
{
    CQuestionnaire copy;
    // The id, the highest screen code and the quota belong to the target and must survive the
    // assignment, whereas the name comes from the source.
    copy.SetId(8);
    copy.SetCodeEcranMax(50);
    copy.SetQuota(std::make_unique<CQuota>());
    CString trees;
    {
        // The source dies at the end of this scope, before the copy is examined, so a copy that
        // still pointed into it would be caught. That is also why its trees are written down here.
        SurveyBuilder survey;
        const CQuestion& question = survey.Single(u"A", {u"x"});
        survey.Routing(RoutingType::DoNotAsk, question, Has(question, {1}), &survey.Open(u"B"));
        survey.Get().SetName(u"Source");
        GivePages(survey.Get());
        MergePages(survey.Get(), u"AB");
        copy = survey.Prepare();
        trees = TreesOf(survey.Get());
    }
    EXPECT_EQ(TreesOf(copy), trees);
    EXPECT_EQ(Formatted(u"%s %d %d %d", copy.GetName(), copy.GetId(), copy.GetCodeEcranMax(), copy.GetVersion()),
              u"Source 8 50 604");
    EXPECT_EQ(copy.GetQuestion(0).GetQuestionnaire(), &copy);
    EXPECT_EQ(copy.GetFiltre(0).GetQuestionnaire(), &copy);
    EXPECT_NE(copy.GetQuota(), nullptr);
    // The copy was made from what Prepare returned, yet neither preparation flag may come along.
    EXPECT_FALSE(copy.IsEntryPrepared() || copy.IsImplicitRoutingsPrepared());
    EXPECT_GT(copy.CalculateMemoryUsage(true), CQuestionnaire().CalculateMemoryUsage(true));

    CQuestionnaire withoutQuestions;
    withoutQuestions.SetMajorVersion(6);
    withoutQuestions.CopyScreenInformation(copy);
    EXPECT_EQ(TreesOf(withoutQuestions), trees);
    // The screens and the one routing are brought over, but not the questions.
    EXPECT_EQ(std::pair(withoutQuestions.GetNbreQuestion(), withoutQuestions.GetNbreFiltre()), std::pair(0, 1));
}

TEST(QuestionnaireUpdate, MakesTheLiveContentEqualTheSources)
{
    SurveyBuilder survey;
    CQuestionnaire& source = survey.Get();
    survey.Language(SurveyBuilder::kFrench);
    survey.Single(u"G", {u"g"});
    survey.BeginChapter(u"C");
    CQuestion& kept = survey.Single(u"K", {u"a", u"b"});
    survey.End();
    GivePages(source);
    source.AddTag(std::make_unique<CSurveyTag>());
    survey.Routing(RoutingType::Complete, kept);
    CQuestionnaire target;
    target = source;
    target.SetCodeQuestionMax(70);
    // Kept to show that the update edits the target in place: K must be the same object
    // afterwards, so pointers held to it stay valid.
    const CQuestion* identity = &Named(target, u"K");

    for (int element = 0; element < 4; ++element)
        source.RemoveDOMElement(0);
    source.RemoveQuestion(0);
    source.RemoveLanguage(1);
    source.DeleteTags();
    source.DeleteRoutings();
    survey.Routing(RoutingType::GoTo, kept);
    survey.Open(u"Z");
    survey.Open(u"N").SetIndent(2);
    // The questions stand as C, K, Z, N here; moving index 3 to 1 gives C, N, K, Z.
    source.InsertQuestion(1, source.RemoveQuestion(3));
    survey.Response(kept, u"c");
    // The responses a, b, c become c, a, b, and the next line removes a, leaving c, b. In the
    // target a is only marked as deleted, which reads "c-b".
    kept.InsertModalite(0, kept.RemoveModalite(2));
    kept.RemoveModalite(1);
    GivePages(source);
    // The new control at position 1 pushes the former second child to position 2.
    PageOf(source, u"K").GetChild(0)->RawAdoptChild(1, &AppendElement(source, CDOMElement::Type::Control));
    // Cleared beforehand, so that a flag found after the update was set by the update. Child 0 has
    // kept its place and stays unmarked; child 2 has been pushed along and is marked.
    for (int index = 0; index < target.GetDOMElementCount(); ++index)
        target.GetAdrDOMElement(index)->SetCurrentlyMoving(false);

    EXPECT_TRUE(CUpdateQuestionnaire::Update(&source, &target));
    EXPECT_EQ(OutlineOf(target), u"C1 N2 K2 Z1");
    EXPECT_EQ(TreesOf(target), TreesOf(source));
    EXPECT_EQ(&Named(target, u"K"), identity);
    EXPECT_EQ(ResponsesOf(*identity), u"c-b");
    // What the source no longer has is marked as deleted in the target, together with its
    // responses; the same goes for the first routing and the tag. Languages are really removed, so
    // one remains.
    EXPECT_TRUE(Named(target, u"G").IsDeleted());
    EXPECT_EQ(ResponsesOf(Named(target, u"G")), u"-");
    const CDOMElement& container = *PageOf(target, u"K").GetChild(0);
    EXPECT_FALSE(container.GetChild(0)->IsCurrentlyMoving());
    EXPECT_TRUE(container.GetChild(2)->IsCurrentlyMoving());
    EXPECT_TRUE(target.GetFiltre(0).IsDeleted() && !target.GetFiltre(1).IsDeleted() && target.GetTag(0).IsDeleted());
    EXPECT_EQ(target.GetLanguageCount(), 1);
    // The target's own highest question code is not overwritten by the source's.
    EXPECT_EQ(target.GetCodeQuestionMax(), 70);
}

TEST(SubQuestionnaire, TakesTheLoopsSemiOpensAndLinkedResponsesAlong)
{
    SurveyBuilder survey;
    const CQuestion& source = survey.Single(u"S", {u"a", u"b"});
    survey.BeginChapter(u"C");
    CQuestion& loop = survey.BeginLoop(u"L", LoopType::Iteration, {u"x"});
    loop.SetNroTableReponse(2);
    loop.SetNroTableReponseReference(5);
    for (const char16_t* shortcut : {u"A", u"B"}) {
        CQuestion& linked = survey.Single(shortcut, {});
        linked.SetTypeLiaison(LinkType::All);
        linked.SetCodeQuestionSource(source.GetCodeQuestion());
    }
    survey.SemiOpen(Named(survey.Get(), u"B"), u"o", u"O");

    CQuestionnaire part;
    CDWordArray tables{9};
    survey.Get().CreateWorkingSubQuestionnaire({4, 3}, part, tables, false);
    // Two entries are asked for, but the whole loop arrives with both its questions and the open
    // answer of B. Chapter C stays behind, so L moves up from level 2 to level 1.
    EXPECT_EQ(OutlineOf(part), u"L1 A2 B2 O3");
    // The loop's table numbers 2 and 5 come back one lower, and the 9 that was in the array is
    // gone.
    EXPECT_THAT(tables, ElementsAre(1, 4));
    // S, the source of both lists, is not in the part. A therefore gets the responses themselves
    // and loses its link, and B is linked to A instead.
    EXPECT_EQ(ResponsesOf(Named(part, u"A")), u"ab");
    EXPECT_EQ(Named(part, u"A").GetTypeLiaison(), LinkType::None);
    EXPECT_EQ(Named(part, u"B").GetQuestionSource(), &Named(part, u"A"));
}

TEST(SubSurvey, IsMergedUnderItsRootWhereverThatStands)
{
    SurveyBuilder own;
    AddOutline(own, u"P1 R2 A3 B3 Z1");
    SurveyBuilder part;
    AddOutline(part, u"R1 N2 B2 M3");
    // These ids clash with the host's on purpose of the check: N has 7, B has 4 as in the host,
    // and M has 6.
    for (const auto& [index, id] : {std::pair(0, 2), {1, 7}, {2, 4}, {3, 6}})
        part.Get().GetAdrQuestion(index)->SetCodeQuestion(id);

    // The host has no question 7, so there is no root to merge under and the call reports failure.
    EXPECT_FALSE(own.Get().UpdateSubSurvey(part.Get(), 7));
    // As a host may leave it after adding questions with their own ids.
    own.Get().SetCodeQuestionMax(1);
    EXPECT_TRUE(own.Get().UpdateSubSurvey(part.Get(), 2));
    // R stands at level 2 in the host and at level 1 in the part, so everything below it goes one
    // level deeper. A is missing from the part but stays, after the merged questions.
    EXPECT_EQ(OutlineOf(own.Get()), u"P1 R2 N3 B3 M4 A3 Z1");
    // B matches the host's question 4 and keeps that id. N and M are new and get 6 and 7, the
    // first ids after the host's highest, 5, although its stored maximum says 1.
    EXPECT_THAT(IdsOf(own.Get(), u"NBM"), ElementsAre(4, 6, 7));
    EXPECT_EQ(Named(own.Get(), u"N").GetCodeQuestion(), 6);
}

TEST(Upkeep, FollowsAnotherDefaultLanguageAndDropsForeignTexts)
{
    SurveyBuilder survey;
    CQuestionnaire& document = survey.Get();
    CQuestionnaire french;
    auto language = std::make_unique<CLanguage>(SurveyBuilder::kFrench);
    language->SetDefault(true);
    french.AddLanguage(std::move(language));
    document.UpdateLanguages(french);
    EXPECT_EQ(document.GetDefaultLanguageId(), SurveyBuilder::kFrench);
    EXPECT_TRUE(!document.GetLanguage(0).IsDefault() && document.GetLanguage(1).IsDefault());

    survey.Open(u"Clean");
    CQuestion& question = survey.Single(u"Q", {u"a"});
    question.SetLongCaption(1031, u"lang");
    question.SetShortCaption(1031, u"kurz");
    question.GetAdrModalite(0)->SetLocalisedLongCaption(1031, u"eins");
    document.SetCustomErrorMessage(1031, 2, u"fehlt");
    document.SetCustomErrorMessage(SurveyBuilder::kEnglish, 2, u"missing");
    std::set<int> changed;
    unsigned removed = 9;
    CQuestionnaire::RemoveUnusedTranslations(&document, changed, removed);
    // The four are the long caption, the short caption, the response caption and the error message
    // in 1031. The count replaces the 9, and the set holds the index of Q, not its id.
    EXPECT_EQ(removed, 4u);
    EXPECT_THAT(changed, ElementsAre(1));
    EXPECT_EQ(question.GetLocalisedShortCaption(1031), u"");
    EXPECT_EQ(document.GetErrorMessages().size(), 1u);
}

TEST(Upkeep, MatchesTypedAnswersWithThoseAlreadyKnown)
{
    SurveyBuilder survey;
    survey.Single(u"Q", {u"a"});
    const auto answer = [](int32_t id, int32_t questionId, const CString& text) {
        CSemiOpen semiOpen;
        semiOpen.SetCode(id);
        semiOpen.SetCodeQuestion(questionId);
        semiOpen.SetLocalisedLongCaption(SurveyBuilder::kEnglish, text);
        return semiOpen;
    };
    CSemiOpen known = answer(-10, 1, u"tea");
    survey.Get().UpdateSemiOpenResponses({&known}, {});

    CSemiOpen same = answer(-20, 1, u"tea");
    CSemiOpen other = answer(-21, 1, u"Tea");
    CSemiOpen stray = answer(-22, 9, u"tea");
    std::vector<CSemiOpen*> unknown;
    survey.Get().FindExistingSemiOpens({&same, &other, &stray}, unknown, SurveyBuilder::kEnglish);
    // The same text under the same question takes over the known code -10 and keeps its own -20 as
    // the code in the database. "Tea" differs in case and counts as unknown; the answer to
    // question 9, which the survey lacks, is not reported at all.
    EXPECT_EQ(std::pair(same.GetCode(), same.GetCodeInDB()), std::pair(-10, -20));
    EXPECT_THAT(unknown, ElementsAre(&other));
    survey.Get().CreateMapQuestionResponseToDelete();
    EXPECT_THAT(survey.Get().GetSemiOpenInBase(), ElementsAre(std::pair(-10, false)));
}

TEST(Upkeep, PurgesDeletedObjectsAndRenumbersTheScreens)
{
    SurveyBuilder survey;
    CQuestionnaire& document = survey.Get();
    survey.Single(u"Q", {u"a", u"b"}).GetAdrModalite(0)->SetDeleted(true);
    for (int group = 0; group < 3; ++group)
        document.AddScreenGroupFromSettings(std::make_unique<CGenerationSettings>(), true);
    document.GetAdrScreenGroup(1)->SetDeleted(true);
    for (const int group : {0, 1, 2, -1, 7})
        document.GetAdrEcran(document.AddEcran(std::make_unique<CEcran>()))->SetGroup(group);
    document.GetAdrEcran(0)->SetDeleted(true);
    // Taken before the purge to show that the surviving screen is still the same object.
    CEcran& third = *document.GetAdrEcran(2);
    third.AddElement(std::make_unique<CElement>());
    third.GetAdrElement(third.AddElement(std::make_unique<CElement>()))->SetSupprime(true);

    document.RemoveDeletedObjects();
    EXPECT_EQ(ResponsesOf(document.GetQuestion(0)), u"b");
    // The first screen is deleted and the second goes with its group. The third moves from group 2
    // to 1, as the group before it is gone. Of the two whose numbers, -1 and 7, name no group, one
    // stays and lands in group 0.
    ASSERT_EQ(std::pair(document.GetScreenGroupCount(), document.GetNbreEcran()), std::pair(2, 2));
    EXPECT_EQ(document.GetScreenGroup(0).GetEcran(0).GetCodeEcran(), 4);
    EXPECT_EQ(&document.GetScreenGroup(1).GetEcran(0), &third);
    EXPECT_EQ(std::pair(third.GetGroup(), third.GetNbreElement()), std::pair(1, 1));
}

}  // namespace
}  // namespace velto
