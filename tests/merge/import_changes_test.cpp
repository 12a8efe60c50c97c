/*
 * Imports an edited module back into its chapter of a survey and checks what becomes of questions,
 * responses, pages and routings. The fixture builds a target and a module that differs from it in
 * known ways; its importer runs the import, answers the request for approval and keeps the ids
 * named there. The tests compare ids, XML and interview paths from before and after. Questions are
 * paired by shortcut and responses by entry code, so an id of the module has to be translated
 * before it means anything in the target.
 */
#include <set>

#include "model/media_resource.h"
#include "model/modalite.h"
#include "model/question.h"
#include "model/tree_position.h"
#include "module_fixture.h"
#include "platform/markup.h"
#include "screens/dom_element.h"

namespace velto::module_test {
namespace {

CString SurveyXml(const CQuestionnaire& survey)
{
    CMarkup xml;
    survey.GetQuestionsAsXML(xml, true, true);
    return xml.GetDoc();
}

/// Gives the responses of a closed question these entry codes, in order.
void Code(CQuestion& question, const std::vector<const char16_t*>& codes)
{
    // Needs at least one code for each response, as the list is indexed by the response's
    // position.
    for (int index = 0; index < question.GetNbreModalite(); ++index)
        question.GetAdrModalite(index)->SetEntryCode(codes[static_cast<size_t>(index)]);
}

// Approves or refuses an import and remembers what it was asked to approve. The id lists are
// replaced when the hook is called, not at the start of a run, so a run that ends before approval
// leaves the previous ones standing.
class Importer : public RecordingMerge {
public:
    int Import(CQuestionnaire& target, const CQuestionnaire& module, bool keepMissing = false)
    {
        CDWordArray treeIndexes;
        CDWordArray treeLevels;
        Owned<CTreePosition> positions;
        CObArray actions;
        // The fixture's importer runs several times within one test, so both maps start empty for
        // each run.
        mapping.clear();
        resources.clear();
        const int result = ImportChanges(&target, QuestionIndex(target, u"Part"), module, u"MOD", treeIndexes,
                                         treeLevels, positions, actions, keepMissing, false, false, mapping, resources);
        added = static_cast<int>(positions.size());
        return result;
    }

    QuestionMapping mapping;
    ResourceMap resources;
    int added = 0;
    // The deleted ids belong to the target and the added ones to the module, so the same number
    // can name different questions in the two kinds of list.
    IdList deletedQuestions;
    IdList deletedResponses;
    IdList addedQuestions;
    IdList addedResponses;

protected:
    bool HandleImportValidation(const CQuestionnaire&, IdList& deletedQuestionIds, IdList& deletedResponseIds, IdList&,
                                const CQuestionnaire&, IdList& addedQuestionIds, IdList& addedResponseIds, IdList&,
                                CWnd*) override
    {
        deletedQuestions = deletedQuestionIds;
        deletedResponses = deletedResponseIds;
        addedQuestions = addedQuestionIds;
        addedResponses = addedResponseIds;
        // A false answer makes ImportChanges end with Refused and leave the target unchanged.
        return accept;
    }
};

/// A survey whose chapter MOD is edited as a module of its own.
class ModuleImport : public testing::Test {
protected:
    ModuleImport()
    {
        m_target.Single(u"Q0", {u"yes", u"no"});
        const CQuestion& chapter = m_target.BeginChapter(u"Part");
        CQuestion& a = m_target.Single(u"Ka", {u"r1", u"r2", u"r3"});
        Code(a, {u"1", u"2", u"3"});
        const CQuestion& b = m_target.Numeric(u"Kb", 0, 9);
        m_target.Open(u"Kc");
        m_target.Numeric(u"Kd", 0, 9);
        m_target.End();
        const CQuestion& after = m_target.Numeric(u"After", 0, 9);
        const CQuestion& last = m_target.Open(u"Last");
        // Answering r1 at Ka leaves out Kb. The module has the same rule at its own position of
        // r1, which lets a test tell a moved response from an edited routing.
        m_target.Routing(RoutingType::DoNotAsk, a, Has(a, {1}), &b).SetDescription(u"skip Kb");
        m_target.Routing(RoutingType::DoNotAsk, after, NumericTest(after, ConditionType::Greater, 5), &last)
            .SetDescription(u"after the chapter");
        // Starts at no question of the chapter; the marker with the module's name in its
        // description is what ties it to the module.
        m_target.Routing(RoutingType::Complete, kStartAtEnd).SetDescription(u"/****Module MOD close*/");
        ChapterPage(m_target, chapter);
        m_target.Pages();

        // The module drops C and D, adds N, puts A's responses in another order and edits its closing routing.
        m_module.Open(u"Padding");
        const CQuestion& moduleChapter = m_module.BeginChapter(u"Part");
        // Codes travel with the captions: r3 keeps 3, r1 keeps 1 and r2 keeps 2. The import can
        // thus recognise each response in its new position.
        CQuestion& moduleA = m_module.Single(u"Ka", {u"r3", u"r1", u"r2"});
        Code(moduleA, {u"3", u"1", u"2"});
        const CQuestion& moduleB = m_module.Numeric(u"Kb", 0, 9);
        // Kn is the fifth question here, and the fifth of the target is Kc, so a module id used
        // untranslated would name the wrong question.
        m_module.Open(u"Kn");
        // A reference to a question outside the chapter: neither it, nor its page, nor its routing is imported.
        const CQuestion& reference = m_module.Single(u"-Q0", {u"yes", u"no"});
        m_module.End();
        // Position 2 is r1 in this order, the same response as position 1 in the target, so the
        // routing must not count as changed.
        m_module.Routing(RoutingType::DoNotAsk, moduleA, Has(moduleA, {2}), &moduleB).SetDescription(u"skip Kb");
        m_module.Routing(RoutingType::DoNotAsk, reference, Has(reference, {2}), &moduleB).SetDescription(u"of Q0");
        m_module.Routing(RoutingType::Complete, kStartAtEnd).SetDescription(u"/****Module MOD close*/ edited");
        ChapterPage(m_module, moduleChapter);
        m_module.Pages();
    }

    // Gives the first live, explicit routing with exactly this description and throws when there
    // is none, which fails the test. The reference points into the target, so ids needed later are
    // read before an import.
    const CFiltre& RoutingCalled(const CString& description)
    {
        CQuestionnaire& survey = m_target.Get();
        for (int index = 0; index < survey.GetNbreFiltre(); ++index) {
            const CFiltre& routing = survey.GetFiltre(index);
            if (!routing.IsDeleted() && !routing.IsImplicit() && routing.GetDescription() == description)
                return routing;
        }
        throw std::runtime_error("no such routing");
    }

    SurveyBuilder m_target;
    SurveyBuilder m_module;
    Importer m_import;
};

TEST_F(ModuleImport, LeavesOutAModuleRoutingThatLeadsToAQuestionThatIsNotImported)
{
    // Padding stands outside the module's chapter, so nothing in the target stands for it, and its id there names
    // another question.
    CQuestionnaire& module = m_module.Get();
    m_module.Routing(RoutingType::GoTo, kStartAtEveryQuestion, nullptr, &Question(module, u"Padding"))
        .SetDescription(u"/****Module MOD to padding*/");
    // The counterpart: the same type and start, but its destination is in the chapter, so it must
    // arrive and lead to the target's Kb.
    m_module.Routing(RoutingType::GoTo, kStartAtEveryQuestion, nullptr, &Question(module, u"Kb"))
        .SetDescription(u"/****Module MOD to Kb*/");
    CQuestionnaire& target = m_target.Get();
    ASSERT_EQ(m_import.Import(target, module), MergeResult::Done);

    EXPECT_EQ(LiveRoutings(target).Find(u"to padding"), -1);
    EXPECT_EQ(RoutingCalled(u"/****Module MOD to Kb*/").GetCodeQuestionArrivee(),
              Question(target, u"Kb").GetCodeQuestion());
    ExpectSoundStructure(m_target.Prepare());
}

TEST_F(ModuleImport, UpdatesKeptQuestionsInPlaceAddsNewOnesAndDropsTheOthers)
{
    CQuestionnaire& target = m_target.Get();
    const CQuestionnaire& module = m_module.Get();
    const CQuestion& a = Question(target, u"Ka");
    const int32_t aId = a.GetCodeQuestion();
    const int32_t bId = Question(target, u"Kb").GetCodeQuestion();
    const int32_t cId = Question(target, u"Kc").GetCodeQuestion();
    const int32_t dId = Question(target, u"Kd").GetCodeQuestion();
    const std::vector<int32_t> responses{ResponseId(a, 1), ResponseId(a, 2), ResponseId(a, 3)};
    const int32_t highestQuestion = target.GetCodeQuestionMax();
    const int32_t highestResponse = target.GetCodeModaliteMax();
    // The text of a routing outside the chapter, held back to show later that nothing in it was
    // renumbered.
    const CString afterRouting = [&] {
        CMarkup xml;
        RoutingCalled(u"after the chapter").ToXMLForExchange(xml, target);
        return xml.GetDoc();
    }();
    const int32_t afterRoutingId = RoutingCalled(u"after the chapter").GetCodeFiltre();
    const int32_t skipId = RoutingCalled(u"skip Kb").GetCodeFiltre();
    const int32_t closeId = RoutingCalled(u"/****Module MOD close*/").GetCodeFiltre();
    const int elements = target.GetDOMElementCount();
    std::map<int32_t, int32_t> pageOf;
    for (const int32_t id : {aId, bId, cId, dId}) {
        int index = 0;
        ASSERT_TRUE(target.FindDOMElementPageByQuestionId(id, index));
        pageOf[id] = target.GetDOMElement(index).GetId();
    }

    ASSERT_EQ(m_import.Import(target, module), MergeResult::Done);
    EXPECT_EQ(m_import.deletedQuestions, (CMergeQuestionnaire::IdList{cId, dId}));
    EXPECT_EQ(m_import.addedQuestions, (CMergeQuestionnaire::IdList{Question(module, u"Kn").GetCodeQuestion()}));
    EXPECT_TRUE(m_import.deletedResponses.empty());
    EXPECT_TRUE(m_import.addedResponses.empty());

    EXPECT_EQ(Shortcuts(target), u"Q0 Part Ka Kb Kn After Last");
    EXPECT_EQ(Question(target, u"Ka").GetCodeQuestion(), aId);
    EXPECT_EQ(Question(target, u"Kb").GetCodeQuestion(), bId);
    EXPECT_EQ(Question(target, u"Kn").GetCodeQuestion(), highestQuestion + 1);
    const CQuestion& updated = Question(target, u"Ka");
    // The ids move with the codes: the module's order r3, r1, r2 picks the old entries 2, 0, 1.
    EXPECT_EQ((std::vector<int32_t>{ResponseId(updated, 1), ResponseId(updated, 2), ResponseId(updated, 3)}),
              (std::vector<int32_t>{responses[2], responses[0], responses[1]}));
    EXPECT_EQ(target.GetCodeModaliteMax(), highestResponse);
    // Indexed by the module's questions: Padding has no counterpart and gives -1, Part to Kn stand
    // at 1 to 4, and -Q0 stands for Q0 at 0.
    EXPECT_EQ(m_import.mapping, (CMergeQuestionnaire::QuestionMapping{-1, 1, 2, 3, 4, 0}));
    EXPECT_EQ(LiveRoutings(target).Find(u"of Q0"), -1);

    // Pages of kept questions stay as they were, those of the dropped ones are marked deleted.
    for (const int32_t id : {aId, bId}) {
        int index = 0;
        ASSERT_TRUE(target.FindDOMElementPageByQuestionId(id, index));
        EXPECT_EQ(target.GetDOMElement(index).GetId(), pageOf[id]);
    }
    for (const int32_t id : {cId, dId}) {
        int index = 0;
        // Pages marked deleted remain in the list, so they are still found by id.
        ASSERT_TRUE(target.FindDOMElementById(pageOf[id], index));
        EXPECT_TRUE(target.GetDOMElement(index).IsDeleted());
    }
    int page = 0;
    EXPECT_TRUE(target.FindDOMElementPageByQuestionId(Question(target, u"Kn").GetCodeQuestion(), page));
    EXPECT_EQ(target.GetDOMElementCount(), elements + 4) << "only the page of Kn is new";

    // The routings of the module keep their ids; the one after the chapter is not touched.
    EXPECT_EQ(RoutingCalled(u"skip Kb").GetCodeFiltre(), skipId);
    EXPECT_EQ(RoutingCalled(u"/****Module MOD close*/ edited").GetCodeFiltre(), closeId);
    EXPECT_EQ(RoutingCalled(u"after the chapter").GetCodeFiltre(), afterRoutingId);
    CMarkup xml;
    RoutingCalled(u"after the chapter").ToXMLForExchange(xml, target);
    EXPECT_EQ(xml.GetDoc(), afterRouting);
    EXPECT_EQ(std::ranges::count(m_import.events, CString(u"routing updated")), 1) << "only the edited one changed";
    EXPECT_EQ(std::ranges::count(m_import.events, CString(u"routing added")), 0);

    ExpectSoundStructure(m_target.Prepare());
    InterviewWalker walk(m_target.Prepare());
    EXPECT_EQ(walk.Next(), u"Q0");
    EXPECT_EQ(walk.Answer(u"1"), u"Ka");
    EXPECT_EQ(walk.Answer(u"2"), u"Kn") << "r1, now second, skips B";
    EXPECT_EQ(walk.Finish(u"1"), u"Kn After Last");
    // Answer 1 now picks r3, so the rule on r1 does not apply and Kb is asked.
    EXPECT_EQ(InterviewWalker(m_target.Prepare()).Finish(u"1"), u"Q0 Ka Kb Kn After Last");

    // The same module once more changes nothing.
    const int routings = target.GetNbreFiltre();
    const CString before = SurveyXml(target);
    m_import.events.clear();
    ASSERT_EQ(m_import.Import(target, module), MergeResult::Done);
    EXPECT_EQ(m_import.added, 0);
    EXPECT_TRUE(m_import.addedQuestions.empty());
    EXPECT_TRUE(m_import.addedResponses.empty());
    EXPECT_EQ(target.GetCodeModaliteMax(), highestResponse);
    EXPECT_EQ(target.GetCodeQuestionMax(), highestQuestion + 1);
    EXPECT_EQ(target.GetNbreFiltre(), routings);
    EXPECT_EQ(std::ranges::count(m_import.events, CString(u"routing added")), 0);
    EXPECT_EQ(SurveyXml(target), before);
}

TEST_F(ModuleImport, ThatFailsOrIsRefusedLeavesTheTargetAsItWas)
{
    CQuestionnaire& target = m_target.Get();
    const CString before = SurveyXml(target);

    m_import.accept = false;
    EXPECT_EQ(m_import.Import(target, m_module.Get()), MergeResult::Refused);
    EXPECT_EQ(SurveyXml(target), before);

    m_import.accept = true;
    m_module.BeginChapter(u"Other");
    m_module.End();
    // After is the shortcut of a target question outside the chapter, which the import does not
    // replace, so the name clashes.
    m_module.Get().GetAdrQuestion(QuestionIndex(m_module.Get(), u"Kn"))->SetShortcut(u"After");
    EXPECT_EQ(m_import.Import(target, m_module.Get()), MergeResult::QuestionAlreadyDefined);
    EXPECT_EQ(SurveyXml(target), before);

    // A name with a dash stands for a resource of the target, which has none of that name.
    auto reference = std::make_shared<CMediaResource>();
    reference->SetName(u"-logo.png");
    reference->SetPath(u"logo.png");
    CQuestionnaire other;
    other = m_module.Get();
    other.AddResource(reference);
    // The copy gets its old shortcut back, or the name clash could end the import before the
    // missing resource matters.
    other.GetAdrQuestion(QuestionIndex(other, u"After"))->SetShortcut(u"Kn");
    EXPECT_EQ(m_import.Import(target, other), MergeResult::ResourceNotFound);
    EXPECT_EQ(QuestionIndex(target, u"Kn"), -1) << "no question has moved yet";

    // This module still has the clashing After, yet the missing root is what is reported, so the
    // root is looked for first.
    m_module.Get().GetAdrQuestion(QuestionIndex(m_module.Get(), u"Part"))->SetShortcut(u"Renamed");
    EXPECT_EQ(m_import.Import(target, m_module.Get()), MergeResult::RootNotInSource);
    EXPECT_EQ(SurveyXml(target), before);
}

TEST_F(ModuleImport, LeavesThePagesOfQuestionsOutsideTheChapterAlone)
{
    CQuestionnaire& target = m_target.Get();
    CQuestionnaire& module = m_module.Get();
    // A module question outside the chapter now shares its shortcut with a target question outside
    // it, so its page could be mistaken for a page of Last and be brought along.
    module.GetAdrQuestion(QuestionIndex(module, u"Padding"))->SetShortcut(u"Last");
    // Counts the live top-level pages that show Last. Deleted pages and the elements inside a page
    // are left out, so a second copy of the page would raise the result.
    const auto pagesOfLast = [&] {
        int pages = 0;
        for (int index = 0; index < target.GetDOMElementCount(); ++index) {
            const CDOMElement& page = target.GetDOMElement(index);
            std::set<int32_t> shown;
            page.GetUsedQuestionIDs(shown, target);
            pages +=
                !page.IsDeleted() && !page.GetParent() && shown.contains(Question(target, u"Last").GetCodeQuestion());
        }
        return pages;
    };
    ASSERT_EQ(pagesOfLast(), 1);
    ASSERT_EQ(m_import.Import(target, module), MergeResult::Done);
    EXPECT_EQ(pagesOfLast(), 1);
    ASSERT_EQ(m_import.Import(target, module), MergeResult::Done);
    EXPECT_EQ(pagesOfLast(), 1);
    ExpectSoundStructure(m_target.Prepare());
}

}  // namespace
}  // namespace velto::module_test
