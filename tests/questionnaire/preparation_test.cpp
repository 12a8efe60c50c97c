/*
 * Checks what preparing a survey derives from its raw data: resolved links between questions,
 * implicit routings for semi-open responses, and routings filed by start question. It prepares
 * again after edits, as results must be renewed without piling up or pointing at what is gone.
 * Further tests fix the order and renumbering of routings, and how resources are chosen, addressed
 * and stored as script bytes.
 */
#include <gmock/gmock.h>

#include "model/media_resource.h"
#include "support/printers.h"
#include "support/survey_builder.h"

namespace velto {
namespace {

using testing::ElementsAre;

// Records the source by its id alone. The pointer that GetQuestionSource returns is filled in when
// the links are prepared.
void Link(CQuestion& question, const CQuestion& source)
{
    question.SetTypeLiaison(LinkType::All);
    question.SetCodeQuestionSource(source.GetCodeQuestion());
}

std::vector<int32_t> RoutingIdsOf(const CQuestionnaire& questionnaire, int32_t startId)
{
    std::vector<const CFiltre*> routings;
    questionnaire.GetRoutingsForQuestion(startId, routings);
    std::vector<int32_t> ids;
    for (const CFiltre* routing : routings)
        ids.push_back(routing->GetCodeFiltre());
    return ids;
}

CMediaResource& AddResource(CQuestionnaire& questionnaire, int code, int32_t language, const CDWordArray& versions)
{
    // The returned reference stays valid after this local pointer is gone because the
    // questionnaire holds a share of the resource.
    auto resource = std::make_shared<CMediaResource>();
    resource->SetCode(code);
    resource->SetLanguageID(language);
    resource->SetVersions(versions);
    questionnaire.AddResource(resource);
    return *resource;
}

TEST(Preparation, LinksOnlyToAnEarlierQuestionThatIsStillThereAndKeepsALaterOneUnresolved)
{
    SurveyBuilder survey;
    CQuestion& forward = survey.Single(u"Forward", {});
    CQuestion& source = survey.Single(u"Source", {u"a"});
    CQuestion& linked = survey.Single(u"Linked", {});
    Link(forward, source);
    Link(linked, source);

    survey.Prepare();
    // Forward comes before its source, so no pointer is set, but its link type and source id are
    // kept.
    EXPECT_EQ(forward.GetQuestionSource(), nullptr);
    EXPECT_EQ(std::tuple(forward.GetTypeLiaison(), forward.GetCodeQuestionSource()),
              std::tuple(LinkType::All, source.GetCodeQuestion()));
    EXPECT_EQ(linked.GetQuestionSource(), &source);

    // The returned question is dropped and thus destroyed, so the reference to it must not be used
    // from here on. The new question may get the freed memory, where a stale pointer would seem
    // valid. A link whose source is gone is also reset to None.
    survey.Get().RemoveQuestion(1);
    survey.Open(u"LikelyAtTheSameAddress");
    survey.Get().PrepareLinks();
    EXPECT_EQ(linked.GetQuestionSource(), nullptr);
    EXPECT_EQ(linked.GetTypeLiaison(), LinkType::None);
}

TEST(Preparation, MakesOneImplicitRoutingForEachSemiOpenResponseOnce)
{
    SurveyBuilder survey;
    CQuestion& question = survey.Multiple(u"Q", {u"a"});
    survey.SemiOpen(question, u"Other", u"First");
    const CQuestion& second = survey.SemiOpen(question, u"Another", u"Second");
    // This response is flagged semi-open but has no text question to lead to, so no implicit
    // routing may come of it.
    survey.BeginLoop(u"Table", LoopType::Table, {u"x"}).GetAdrModalite(0)->SetSemiOpen(true);
    survey.Routing(RoutingType::Message, question);
    survey.Routing(RoutingType::Invisible, question).SetDeleted(true);
    CQuestionnaire& questionnaire = survey.Get();

    // Repeated preparation, with and without reset, must neither double nor lose the implicit
    // routings. The list holds 4: the message, the deleted routing, which is not reported for the
    // question, and two implicit ones.
    for (const bool reset : {false, false, true, true}) {
        questionnaire.PrepareSurveyForCollection(reset);
        EXPECT_THAT(RoutingIdsOf(questionnaire, 1), ElementsAre(1, 10001, 10002));
        EXPECT_EQ(questionnaire.GetNbreFiltre(), 4);
        EXPECT_TRUE(questionnaire.IsEntryPrepared());
    }

    const CFiltre* routing = nullptr;
    ASSERT_TRUE(questionnaire.FindRoutingById(10002, routing));
    EXPECT_TRUE(routing->IsImplicit() && routing->IsDuring() && routing->IsAfter() && !routing->IsBefore());
    EXPECT_EQ(routing->GetTypeFiltre(), RoutingType::AskOnlyIf);
    EXPECT_EQ(routing->GetCodeQuestionArrivee(), second.GetCodeQuestion());
    // The responses are a, Other and Another, so the second semi-open response has number 3.
    EXPECT_THAT(routing->GetConditionObject()->AsLeaf()->GetResponseIds(), ElementsAre(ResponseId(question, 3)));

    // Implicit ids start one above the next multiple of 10,000 past the highest explicit id: 2
    // leads to 10001, and 20000 to 30001.
    questionnaire.GetAdrFiltre(0)->SetCodeFiltre(20000);
    EXPECT_THAT(RoutingIdsOf(survey.Prepare(), 1), ElementsAre(20000, 30001, 30002));
}

TEST(Preparation, FindsTheRoutingsOfAnItemByPositionAfterTheListHasChanged)
{
    SurveyBuilder survey;
    const CQuestion& first = survey.Single(u"First", {u"a", u"b"});
    const CQuestion& second = survey.Numeric(u"Second");
    const CQuestion& third = survey.Open(u"Third");
    survey.Routing(RoutingType::Message, first);
    survey.Routing(RoutingType::Message, third);
    survey.Routing(RoutingType::Message, first);
    CQuestionnaire& questionnaire = survey.Prepare();

    // Each item's routings by position are those of its id, however the list has changed since it was prepared.
    const auto expectSameAsById = [&] {
        for (int index = 0; index < questionnaire.GetNbreQuestion(); ++index) {
            const int32_t id = questionnaire.GetQuestion(index).GetCodeQuestion();
            std::vector<const CFiltre*> routings;
            // Takes both position and id, so that a position remembered from the preparation can
            // be told from one that now holds another question.
            questionnaire.GetRoutingsForQuestionAt(index, id, routings);
            std::vector<int32_t> ids;
            for (const CFiltre* routing : routings)
                ids.push_back(routing->GetCodeFiltre());
            EXPECT_EQ(ids, RoutingIdsOf(questionnaire, id)) << "at " << index;
        }
    };
    expectSameAsById();
    EXPECT_THAT(RoutingIdsOf(questionnaire, first.GetCodeQuestion()), ElementsAre(1, 3));

    questionnaire.RemoveRouting(0);
    expectSameAsById();
    EXPECT_THAT(RoutingIdsOf(questionnaire, first.GetCodeQuestion()), ElementsAre(3));
    // Third moves to the front and shifts the other two, so every position now holds a different
    // question than when the survey was prepared.
    questionnaire.MoveQuestions(0, {questionnaire.GetAdrQuestion(2)});
    ASSERT_EQ(&questionnaire.GetQuestion(0), &third);
    expectSameAsById();
    // The copy adds a position that did not exist at the time of the preparation.
    questionnaire.AddQuestion(std::make_unique<CQuestion>(second));
    expectSameAsById();
}

TEST(RoutingOrder, PutsRoutingsThatEqualThePivotBehindIt)
{
    // The exact order of equal routings is fixed here, and it is not that of a stable sort: {1, 1,
    // 1, 0} gives 4, 3, 1, 2, where a stable sort would give 4, 1, 2, 3. In the last case the
    // difference of the two orders does not fit in 32 bits, so they cannot be compared by
    // subtraction.
    const struct {
        std::vector<int32_t> orders;
        std::vector<int32_t> sortedIds;
    } cases[] = {
        {{0, 0, 0, 1}, {1, 2, 3, 4}},
        {{1, 1, 1, 0}, {4, 3, 1, 2}},
        {{2, 1, 1, 1, 0}, {5, 3, 2, 4, 1}},
        {{INT32_MAX, INT32_MIN}, {2, 1}},
    };
    for (const auto& expected : cases) {
        SurveyBuilder survey;
        for (const int32_t order : expected.orders)
            survey.Routing(RoutingType::Message, kStartAtEveryQuestion).SetRoutingOrder(order);
        EXPECT_EQ(RoutingIdsOf(survey.Prepare(), kStartAtEveryQuestion), expected.sortedIds);
    }
}

TEST(RoutingOrder, IsRenumberedWithinEachStartQuestion)
{
    SurveyBuilder survey;
    for (const auto& [start, order] : {std::pair(1, 9), {2, 0}, {1, 5}, {1, 9}, {2, 1}}) {
        CFiltre& routing = survey.Routing(RoutingType::Message, start);
        routing.SetRoutingOrder(order);
        // Cleared last, so that a flag found later comes from the renumbering.
        routing.SetCurrentlyMoving(false);
    }
    survey.Get().DefragmentRoutingsOrder();

    std::vector<std::pair<int32_t, bool>> result;
    for (int index = 0; index < survey.Get().GetNbreFiltre(); ++index) {
        const CFiltre& routing = survey.Get().GetFiltre(index);
        result.emplace_back(routing.GetRoutingOrder(), routing.IsCurrentlyMoving());
    }
    // Start 1 has the orders 9, 5, 9, which become 1, 0, 2, with equal ones numbered in list
    // order. Start 2 already has 0 and 1. Only routings whose number changed are flagged, and the
    // list itself keeps its order.
    EXPECT_EQ(result, (decltype(result){{1, true}, {0, false}, {0, true}, {2, true}, {1, false}}));
}

TEST(Resources, AreChosenByLanguageAndVersion)
{
    SurveyBuilder survey;
    CQuestionnaire& questionnaire = survey.Get();
    AddResource(questionnaire, 1, 0, {}).SetDeleted(true);
    AddResource(questionnaire, 1, SurveyBuilder::kFrench, {4});
    AddResource(questionnaire, 1, 0, {});
    AddResource(questionnaire, 1, SurveyBuilder::kFrench, {3});
    AddResource(questionnaire, 1, SurveyBuilder::kEnglish, {});
    const auto chosen = [&](int32_t language, int32_t version) {
        int index = 0;
        return questionnaire.FindLocalisedResource(index, 1, language, version) ? index : -1;
    };

    // Before version 6 the first fit wins: French without a version takes index 1, and version 3
    // takes the neutral index 2 ahead of the exact index 3.
    EXPECT_EQ(chosen(SurveyBuilder::kFrench, -1), 1);
    EXPECT_EQ(chosen(SurveyBuilder::kFrench, 3), 2);
    // From here the exact index 3 wins for version 3, and without a version the one tied to
    // version 4 is passed over. Language -1 gives the English resource.
    questionnaire.SetMajorVersion(6);
    EXPECT_EQ(chosen(SurveyBuilder::kFrench, -1), 2);
    EXPECT_EQ(chosen(SurveyBuilder::kFrench, 3), 3);
    EXPECT_EQ(chosen(-1, 3), 4);

    // The new index counts undeleted resources: index 2 has one such before it and becomes 1. A
    // deleted one, or an index past the end, gives -1.
    questionnaire.FindResourcesNewIndex();
    EXPECT_EQ(questionnaire.GetResourceNewIndex(0), -1);
    EXPECT_EQ(questionnaire.GetResourceNewIndex(2), 1);
    EXPECT_EQ(questionnaire.GetResourceNewIndex(5), -1);
}

TEST(Resources, GiveTheirUrlAndTheDefaultPageTemplate)
{
    CQuestionnaire questionnaire;
    AddResource(questionnaire, 0, 0, {}).SetPortalId(2);
    CMediaResource& page = AddResource(questionnaire, 0, 0, {});
    page.SetType(ResourceType::PageTemplate);
    page.SetPortalId(1);
    page.SetPath(u"C:\\media\\page.qmp");

    // Backslashes become slashes in both cases, but the prefix is left off for a resource stored
    // outside.
    EXPECT_EQ(questionnaire.GetResourceUrl(1), u"File:///C:/media/page.qmp");
    page.SetStoredOutside(true);
    EXPECT_EQ(questionnaire.GetResourceUrl(1), u"C:/media/page.qmp");

    EXPECT_EQ(questionnaire.GetQMPResource(), -1);
    questionnaire.SetDefaultPageTemplateId(1);
    EXPECT_EQ(questionnaire.GetQMPResource(), 1);
    // Id 2 belongs to a resource that was not made a page template, so there is no result. Outside
    // the portal the template is found although the default id still does not match.
    questionnaire.SetDefaultPageTemplateId(2);
    EXPECT_EQ(questionnaire.GetQMPResource(), -1);
    questionnaire.SetPageInPortal(false);
    EXPECT_EQ(questionnaire.GetQMPResource(), 1);
}

TEST(Resources, HoldAScriptAsMarkedUtf16OrAsEightBitText)
{
    // The bytes begin with the mark 0xFF 0xFE, and each character follows with its low byte first.
    EXPECT_EQ(CQuestionnaire::GetMemoryFromScript(u"a\u03A9"), (CByteArray{0xFF, 0xFE, 0x61, 0, 0xA9, 0x03}));

    const auto read = [](const CByteArray& bytes) {
        CString script = u"none";
        CQuestionnaire::GetScriptFromMemory(bytes.data(), CountOf(bytes), script);
        return script;
    };
    // With the mark, an odd last byte is dropped, and the mark alone gives an empty text. Without
    // it each byte is one character, 0x80 being the euro sign, and the closing zero is not part of
    // the text. No bytes at all leave the string as it was.
    EXPECT_EQ(read({0xFF, 0xFE, 0xA9, 0x03, 0x61}), u"\u03A9");
    EXPECT_EQ(read({0xFF, 0xFE}), u"");
    EXPECT_EQ(read({0x80, 0x61, 0}), u"\u20ACa");
    EXPECT_EQ(read({}), u"none");
}

}  // namespace
}  // namespace velto
