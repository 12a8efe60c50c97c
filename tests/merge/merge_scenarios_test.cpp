/*
 * Merges one source survey into a small target, by Merge or InsertFullQuestionnaire, and checks
 * that the copies refer to each other and not to the target's own question. The fixture builds
 * both surveys anew for each test. Because their ids overlap, a reference left untranslated could
 * still resolve, but to the wrong object. Ids and scripts are compared directly, while Route walks
 * an interview to see that conditions and computed values still work. Copies of Q1 to Q5 become Q2
 * to Q6, since the target already has a Q1.
 */
#include <set>

#include "merge_fixture.h"
#include "model/media_resource.h"
#include "model/survey_tag.h"
#include "model/version.h"
#include "quota/quota.h"
#include "quota/quota_question.h"
#include "quota/quota_response.h"
#include "routing/filtre.h"
#include "support/interview_walker.h"

namespace velto::merge_test {
namespace {

/// A source whose ids all clash with those of a target that has a Q1 of its own.
class MergeScenario : public testing::Test {
protected:
    // The tests rely on this layout: the source has seven questions, Why among them, and Q5 and
    // Linked must stay the last two, because Route reads the value of the one before the last.
    MergeScenario()
    {
        CQuestion& own = target.Single(u"Q1", {u"Yes", u"No"});
        AddTag(target.Get(), u"Panel");
        target.Get().GetAdrQuestion(0)->SetTags({1});
        own.SetTags({1});

        CQuestion& q1 = source.Single(u"Q1", {u"A", u"B"});
        CQuestion& q2 = source.Single(u"Q2", {u"A", u"B"});
        source.SemiOpen(q2, u"Other", u"Why");
        q2.SetEchelle(true);
        CQuestion& q3 = source.Numeric(u"Q3", 0, 100);
        CQuestion& q4 = source.Open(u"Q4");
        CQuestion& q5 = source.Numeric(u"Q5", 0, 100);
        CQuestion& linked = source.Multiple(u"Linked", {});
        linked.SetTypeLiaison(LinkType::All);
        linked.SetNbMaxReponse(3);
        linked.SetCodeQuestionSource(q2.GetCodeQuestion());
        // Linked refers to Q2 by question id and to two of its responses by response id, inside a
        // text, so a merge has to translate both.
        linked.SetLinkedModalities(Formatted(u"%d;%d", ResponseId(q2, 1), ResponseId(q2, 2)));
        AddTag(source.Get(), u"Brand");
        q2.SetTags({1});

        // With answer 1 to Q1, Q3 is left out; Q2 lies between them and is still asked.
        source.Routing(RoutingType::DoNotAsk, q1, Has(q1, {1}), &q3);
        source.Routing(RoutingType::DoNotAsk, q2, ScriptTest(u"??2?? = 1 And ^1^.Value = 1"), &q4);
        CFiltre& setter = source.Routing(RoutingType::SetValueAndSkip, q2, Has(q2, {1}), &q5);
        // Q5 receives Q1 plus 10 when Q2 is answered 1, otherwise ten times Q1 plus 20: answers of
        // 1 give 11, answers of 2 give 40. The bare 10 and 20 are not ids and must come through a
        // merge unchanged.
        setter.SetValueIfTrue(u"??1?? + 10");
        setter.SetValueIfFalse(u"??1?? * 10 + 20");
        // The walks answer 1 or 2, so the condition on 999 is not met there. The texts serve for
        // comparison after a merge: one uses four kinds of id marker, the other names questions by
        // shortcut inside string literals.
        CFiltre& service = source.Routing(RoutingType::WebService, q5,
                                          ScriptTest(Formatted(u"^%d^.Value = 999", q5.GetCodeQuestion())), &q4);
        service.SetWsURL(u"https://example.com/a");
        service.SetValueIfTrue(u"??1?? + $$2$$ + ^1^.Value + %%1%%");
        service.SetValueIfFalse(u"Dim s = \"Q1\" + \"Q2:x\" + \"Q11\"");
        source.Prepare();
    }

    static void AddTag(CQuestionnaire& survey, const CString& caption)
    {
        auto tag = std::make_unique<CSurveyTag>();
        tag->SetCaption(caption);
        survey.AddTag(std::move(tag));
    }

    /// The entries asked, and the value that the question before the last one held when it was reached.
    static CString Route(CQuestionnaire& survey, const CString& ownAnswer, const CString& answer)
    {
        survey.PrepareSurveyForCollection(true);
        const CString valued = survey.GetQuestion(survey.GetNbreQuestion() - 2).GetShortcut();
        InterviewWalker walk(survey);
        CString name = walk.Next();
        // A non-empty ownAnswer goes to the first entry, which is then left out of the route.
        if (!ownAnswer.IsEmpty())
            name = walk.Answer(ownAnswer);
        CString route;
        CString value;
        for (; !name.IsEmpty(); name = walk.Answer(answer)) {
            route += name + u' ';
            // Read before the answer is given, so this is the value a routing put there. It stays
            // empty if the entry is never reached.
            if (name == valued)
                value = walk.Entry(name).GetReponse();
        }
        return route + u"| " + valued + u'=' + value;
    }

    // Finds the first explicit routing of the type in list order, which matters for DoNotAsk, as
    // the source has two. The reference points into the target survey.
    const CFiltre& RoutingOfType(RoutingType type) const
    {
        const CQuestionnaire& merged = const_cast<SurveyBuilder&>(target).Get();
        for (int index = 0; index < merged.GetNbreFiltre(); ++index) {
            if (merged.GetFiltre(index).GetTypeFiltre() == type && !merged.GetFiltre(index).IsImplicit())
                return merged.GetFiltre(index);
        }
        throw std::invalid_argument("no such routing");
    }

    SurveyBuilder target;
    SurveyBuilder source;
};

TEST_F(MergeScenario, GivesTheCopiesNewIdsAndTranslatesEveryReference)
{
    // Checking the source first tells a finding it already had from one that the merge caused.
    ExpectSoundStructure(source.Get());
    Merger().Merge(target.Get(), source.Get(), false, -1);
    CQuestionnaire& merged = target.Get();

    // Both sets span the whole survey, since response ids must be unique across questions and not
    // just within one.
    std::set<int32_t> questionIds;
    std::set<int32_t> responseIds;
    for (int index = 0; index < merged.GetNbreQuestion(); ++index) {
        const CQuestion& question = merged.GetQuestion(index);
        EXPECT_TRUE(questionIds.insert(question.GetCodeQuestion()).second) << question.GetShortcut();
        for (int response = 0; response < question.GetNbreModalite(); ++response)
            EXPECT_TRUE(responseIds.insert(question.GetModalite(response).GetCode()).second);
    }
    // The variables keep the source names: q1 is the copy of source Q1, now called Q2. Why and
    // Linked clash with nothing and are not renamed.
    const CQuestion& q1 = Question(merged, u"Q2");
    const CQuestion& q2 = Question(merged, u"Q3");
    const CQuestion& q4 = Question(merged, u"Q5");
    const CQuestion& why = Question(merged, u"Why");
    const CQuestion& linked = Question(merged, u"Linked");
    // The target's question holds id 1 and the copies are numbered from 2 on; this is the sixth of
    // them, hence 7.
    EXPECT_EQ(Question(merged, u"Q6").GetCodeQuestion(), 7);
    // The semi-open link runs both ways, and both ends must be translated. ResponseId counts from
    // 1 and GetModalite from 0, so 3 and 2 mean the same response.
    EXPECT_EQ(why.GetSemiOpenResponseId(), ResponseId(q2, 3));
    EXPECT_EQ(q2.GetModalite(2).GetSemiOpenQuestionID(), why.GetCodeQuestion());
    EXPECT_EQ(linked.GetCodeQuestionSource(), q2.GetCodeQuestion());
    EXPECT_EQ(linked.GetLinkedModalities(), Formatted(u"%d;%d", ResponseId(q2, 1), ResponseId(q2, 2)));
    // Brand had id 1 in the source, but that is Panel's id in the target, so it was added as 2.
    EXPECT_EQ(q2.GetTags(), (std::vector<int32_t>{2}));
    EXPECT_EQ(merged.GetTagCount(), 2);

    const CFiltre& setter = RoutingOfType(RoutingType::SetValueAndSkip);
    EXPECT_EQ(setter.GetValueIfTrue(), Formatted(u"??%d?? + 10", q1.GetCodeQuestion()));
    EXPECT_EQ(setter.GetValueIfFalse(), Formatted(u"??%d?? * 10 + 20", q1.GetCodeQuestion()));
    const CFiltre& service = RoutingOfType(RoutingType::WebService);
    EXPECT_EQ(service.GetCodeQuestionArrivee(), q4.GetCodeQuestion());
    const int32_t first = q1.GetCodeQuestion();
    EXPECT_EQ(service.GetValueIfTrue(),
              Formatted(u"??%d?? + $$%d$$ + ^%d^.Value + %%%%%d%%%%", first, q2.GetCodeQuestion(), first, first));
    // Shortcuts are replaced in one pass, so Q1 becomes Q2 and does not go on to Q3. Q11 merely
    // begins like Q1 and stays.
    EXPECT_EQ(service.GetValueIfFalse(), u"Dim s = \"Q2\" + \"Q3:x\" + \"Q11\"");
    ExpectSoundStructure(merged);
}

TEST_F(MergeScenario, RoutesAnInterviewThroughTheCopiesAsThroughTheSource)
{
    const CString original[] = {Route(source.Get(), u"", u"1"), Route(source.Get(), u"", u"2")};
    Merger().Merge(target.Get(), source.Get(), false, -1);
    // The target's own question is answered otherwise, so that a reference left to it would show.
    EXPECT_EQ(Route(target.Get(), u"2", u"1"), u"Q2 Q3 Q6 Linked | Q6=11");
    // Neither skip condition holds for answers of 2, so Q4 and Q5 are asked and Q6 gets 2 * 10 +
    // 20 = 40. An expression still tied to the target's Q1, answered 1, would give 30.
    EXPECT_EQ(Route(target.Get(), u"1", u"2"), u"Q2 Q3 Q4 Q5 Q6 Linked | Q6=40");
    EXPECT_EQ(original[0], u"Q1 Q2 Q5 Linked | Q5=11");
    EXPECT_EQ(original[1], u"Q1 Q2 Q3 Q4 Q5 Linked | Q5=40");
}

TEST_F(MergeScenario, PlacesTheCopiesUnderAQuestionWhenGivenItsIndex)
{
    target.Numeric(u"After");
    Merger().Merge(target.Get(), source.Get(), false, 0);
    const CQuestionnaire& merged = target.Get();
    // The target's two questions and seven copies; the copies fill indexes 1 to 7 and push After
    // to 8.
    ASSERT_EQ(merged.GetNbreQuestion(), 9);
    EXPECT_EQ(merged.GetQuestion(1).GetShortcut(), u"Q2");
    EXPECT_EQ(merged.GetQuestion(1).GetIndent(), 2);
    EXPECT_EQ(merged.GetQuestion(8).GetShortcut(), u"After");
    const CFiltre& skip = RoutingOfType(RoutingType::DoNotAsk);
    EXPECT_EQ(skip.GetCodeQuestionDepart(), merged.GetQuestion(1).GetCodeQuestion());
    EXPECT_EQ(skip.GetCodeQuestionArrivee(), Question(merged, u"Q4").GetCodeQuestion());
}

TEST_F(MergeScenario, InsertsTheWholeSourceWithTheSameGuaranteesAndCarriesItsQuotaOver)
{
    CQuestion& first = Question(source.Get(), u"Q1");
    // Neither this caption nor the page element id reaches the copy: further down they are
    // expected to be empty and -1.
    first.SetLongCaption(kFrench, u"Premier");
    first.SetMergingPageElementId(1);
    // The quota part below turns on these entry codes, which have to be found again on the
    // question that the mapping names.
    for (const auto& [response, code] : {std::pair{0, u"7"}, std::pair{1, u"8"}})
        first.GetAdrModalite(response)->SetEntryCode(code);
    auto quota = std::make_unique<CQuota>();
    CQuotaQuestion quotaQuestion;
    quotaQuestion.SetCodeQuestion(first.GetCodeQuestion());
    // The token ties the response lines to this question. The quota is filled before it is moved
    // into the survey, as the local pointer is empty afterwards.
    const int token = quota->AddQuestion(0, quotaQuestion, false, -1, false);
    for (const int response : {1, 2}) {
        CQuotaResponse line;
        line.SetCodeResponse(ResponseId(first, response));
        quota->AddResponse(token, line, false);
    }
    source.Get().SetQuota(std::move(quota));

    CMergeQuestionnaire::IdMap questionIds;
    CMergeQuestionnaire::QuestionMapping mapping;
    CMergeQuestionnaire::ResourceMap resources;
    Merger merger;
    ASSERT_EQ(merger.InsertFullQuestionnaire(target.Get(), source.Get(), {}, 1, 0, questionIds, {}, false, {}, mapping,
                                             resources),
              MergeResult::Done);
    CQuestionnaire& merged = target.Get();
    ASSERT_EQ(merged.GetNbreQuestion(), 8);
    EXPECT_EQ(merged.GetQuestion(1).GetShortcut() + merged.GetQuestion(2).GetShortcut(), u"Q2Q3");
    // Indexed by source position and holding target positions: the first source question now
    // stands at index 1, after the target's own.
    EXPECT_EQ(mapping, (CMergeQuestionnaire::QuestionMapping{1, 2, 3, 4, 5, 6, 7}));
    const CQuestion& q1 = merged.GetQuestion(1);
    EXPECT_EQ(q1.GetLocalisedLongCaption(kFrench), u"");
    EXPECT_EQ(q1.GetMergingPageElementId(), -1);
    const CQuestion& q2 = Question(merged, u"Q3");
    EXPECT_EQ(q2.GetTags(), (std::vector<int32_t>{2}));
    EXPECT_EQ(Question(merged, u"Why").GetSemiOpenResponseId(), ResponseId(q2, 3));
    const CQuestion& linked = Question(merged, u"Linked");
    EXPECT_EQ(linked.GetCodeQuestionSource(), q2.GetCodeQuestion());
    EXPECT_EQ(linked.GetLinkedModalities(), Formatted(u"%d;%d", ResponseId(q2, 1), ResponseId(q2, 2)));
    EXPECT_EQ(RoutingOfType(RoutingType::SetValueAndSkip).GetValueIfFalse(),
              Formatted(u"??%d?? * 10 + 20", q1.GetCodeQuestion()));
    const CFiltre& service = RoutingOfType(RoutingType::WebService);
    EXPECT_EQ(service.GetCodeQuestionArrivee(), Question(merged, u"Q5").GetCodeQuestion());
    const int32_t id = q1.GetCodeQuestion();
    EXPECT_EQ(service.GetValueIfTrue(),
              Formatted(u"??%d?? + $$%d$$ + ^%d^.Value + %%%%%d%%%%", id, q2.GetCodeQuestion(), id, id));
    EXPECT_EQ(service.GetValueIfFalse(), u"Dim s = \"Q2\" + \"Q3:x\" + \"Q11\"");
    ExpectSoundStructure(merged);
    EXPECT_EQ(Route(merged, u"2", u"1"), u"Q2 Q3 Q6 Linked | Q6=11");
    EXPECT_EQ(Route(merged, u"1", u"2"), u"Q2 Q3 Q4 Q5 Q6 Linked | Q6=40");

    // The target's own question has no response of entry code 8.
    CQuotaQuestion ownQuestion;
    ownQuestion.SetCodeQuestion(1);
    // Starts from a new quota with one question and no responses, so the counts below show exactly
    // what AppendQuota adds.
    merged.SetQuota(std::make_unique<CQuota>());
    merged.GetAdrQuota()->AddQuestion(0, ownQuestion, false, -1, false);
    // Sends the first source question to the target's own Q1 and gives the other six -1.
    CMergeQuestionnaire::QuestionMapping ownMapping(mapping.size(), -1);
    ownMapping[0] = 0;
    EXPECT_EQ(merger.AppendQuota(merged, source.Get(), ownMapping), QuotaMergeResult::NotTranslatable);
    // A refused append must leave the quota as it was, with no question or response half added.
    ASSERT_EQ(merged.GetQuota()->GetQuestionCount(), 1);
    EXPECT_EQ(merged.GetQuota()->GetQuestion(0)->GetResponseCount(), 0);

    // With the mapping from the insertion, the quota question refers to the copy of Q1 and its
    // lines to the copy's responses.
    ASSERT_EQ(merger.AppendQuota(merged, source.Get(), mapping), QuotaMergeResult::Done);
    ASSERT_EQ(merged.GetQuota()->GetQuestionCount(), 2);
    const CQuotaQuestion& appended = *merged.GetQuota()->GetQuestion(1);
    EXPECT_EQ(appended.GetCodeQuestion(), q1.GetCodeQuestion());
    ASSERT_EQ(appended.GetResponseCount(), 2);
    EXPECT_EQ(appended.GetResponse(0)->GetCodeResponse(), ResponseId(q1, 1));
    EXPECT_EQ(appended.GetResponse(1)->GetCodeResponse(), ResponseId(q1, 2));
}

TEST_F(MergeScenario, InsertsNothingWhenAReferencedResourceIsMissing)
{
    auto resource = std::make_shared<CMediaResource>();
    resource->SetName(u"-Logo");
    resource->SetPath(u"logo.png");
    source.Get().AddResource(resource);
    CMergeQuestionnaire::IdMap questionIds;
    CMergeQuestionnaire::QuestionMapping mapping;
    // Holds an entry beforehand, so that the last check can tell a cleared map from one left
    // untouched.
    CMergeQuestionnaire::ResourceMap resources{{7, 7}};
    EXPECT_EQ(Merger().InsertFullQuestionnaire(target.Get(), source.Get(), {}, 1, 0, questionIds, {}, false, {},
                                               mapping, resources),
              MergeResult::ResourceNotFound);
    EXPECT_EQ(target.Get().GetNbreQuestion(), 1);
    // The questions are held back, but the tags have been merged by then: Brand has joined Panel.
    EXPECT_EQ(target.Get().GetTagCount(), 2);
    EXPECT_TRUE(resources.empty());
}

}  // namespace
}  // namespace velto::merge_test
