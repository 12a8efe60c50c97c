/*
 * Imports small modules into a chapter and checks one side of the result at a time: routings,
 * responses, screens, pages, tags, captions and the place of new questions. The helpers choose
 * between two ways of placing new questions, in the module's order or under their parent.
 * Subclasses of the recording merge catch what the import's hooks hand over, such as response ids,
 * replaced pages or replaced questions. After the import the tests look questions up again by
 * shortcut, because ids of the module and of the target differ, and several finish by walking an
 * interview. Two tests stand apart: one only reports positions for a host's tree, the other only
 * asks whether an insertion is allowed.
 */
#include "model/media_resource.h"
#include "model/modalite.h"
#include "model/question.h"
#include "model/survey_tag.h"
#include "model/tree_position.h"
#include "module_fixture.h"
#include "screens/dom_element.h"
#include "screens/ecran.h"
#include "screens/element.h"

namespace velto::module_test {
namespace {

// Accepts each import and keeps the response ids it was asked to approve: the deleted ones are ids
// of the target, the added ones ids of the module.
class Import : public RecordingMerge {
public:
    // The chapter must have the shortcut Part, and new questions go in the order of the module,
    // not under their parent. The outputs are dropped, so a test reads its results from the target
    // and the hooks.
    int Run(CQuestionnaire& target, const CQuestionnaire& module, bool keepMissing = false)
    {
        CDWordArray treeIndexes;
        CDWordArray treeLevels;
        Owned<CTreePosition> positions;
        CObArray actions;
        QuestionMapping mapping;
        ResourceMap resources;
        return ImportChanges(&target, QuestionIndex(target, u"Part"), module, u"MOD", treeIndexes, treeLevels,
                             positions, actions, keepMissing, false, false, mapping, resources);
    }

    IdList deletedResponses;
    IdList addedResponses;

protected:
    bool HandleImportValidation(const CQuestionnaire&, IdList&, IdList& deleted, IdList&, const CQuestionnaire&,
                                IdList&, IdList& added, IdList&, CWnd*) override
    {
        deletedResponses = deleted;
        addedResponses = added;
        return true;
    }
};

/// Brings the module back into the chapter at `chapter`, placing each new question under its parent.
int ImportUnderParents(CMergeQuestionnaire& import, CQuestionnaire& target, int chapter, const CQuestionnaire& module)
{
    CDWordArray indexes;
    CDWordArray levels;
    CMergeQuestionnaire::Owned<CTreePosition> positions;
    CObArray actions;
    CMergeQuestionnaire::QuestionMapping mapping;
    CMergeQuestionnaire::ResourceMap resources;
    // The first flag has questions deleted that the module lacks; the second selects placing under
    // the parent.
    return import.ImportChanges(&target, chapter, module, u"MOD", indexes, levels, positions, actions, false, true,
                                false, mapping, resources);
}

/// The routings at a special start, in their order, as their descriptions; a deleted one is marked with "~".
CString RoutingsAt(const CQuestionnaire& survey, int32_t start)
{
    std::vector<const CFiltre*> routings;
    for (int index = 0; index < survey.GetNbreFiltre(); ++index) {
        // The start may be a special one such as kStartAtEnd or the id of a question, even of one
        // that was deleted.
        if (survey.GetFiltre(index).GetCodeQuestionDepart() == start)
            routings.push_back(&survey.GetFiltre(index));
    }
    std::ranges::stable_sort(routings, {}, &CFiltre::GetRoutingOrder);
    CString list;
    for (const CFiltre* routing : routings)
        list += (list.IsEmpty() ? u"" : u" ") + CString(routing->IsDeleted() ? u"~" : u"") + routing->GetDescription();
    return list;
}

TEST(ModuleRoutings, TakeOverTheirNamesakesAndComeInBehindThem)
{
    for (const bool keepMissing : {false, true}) {
        SCOPED_TRACE(keepMissing ? "keeping missing questions" : "deleting missing questions");
        SurveyBuilder target;
        target.BeginChapter(u"Part");
        target.Numeric(u"Ka", 0, 9);
        const CQuestion& dropped = target.Numeric(u"Kc", 0, 9);
        target.End();
        const CQuestion& after = target.Numeric(u"After", 0, 9);
        target.Routing(RoutingType::Complete, kStartAtEnd).SetDescription(u"other1");
        // Stands between two routings that are not the module's, so the result shows both that its
        // place is kept and that a new one goes directly behind it instead of to the end.
        CFiltre& first = target.Routing(RoutingType::Complete, kStartAtEnd);
        first.SetDescription(u"/****Module MOD first*/");
        const int32_t firstId = first.GetCodeFiltre();
        target.Routing(RoutingType::Complete, kStartAtEnd).SetDescription(u"other2");
        // Has no condition, so After is left out as long as Kc and this routing live.
        target.Routing(RoutingType::DoNotAsk, dropped, nullptr, &after).SetDescription(u"of Kc");
        const int32_t highest = target.Get().GetCodeFiltreMax();
        const int32_t droppedId = dropped.GetCodeQuestion();

        SurveyBuilder module;
        module.BeginChapter(u"Part");
        module.Numeric(u"Ka", 0, 9);
        module.End();
        module.Routing(RoutingType::Complete, kStartAtEnd).SetDescription(u"/****Module MOD first*/ now");
        module.Routing(RoutingType::Complete, kStartAtEnd).SetDescription(u"/****Module MOD second*/");
        // Bears the name of another module, so it must not come along.
        module.Routing(RoutingType::Complete, kStartAtEnd).SetDescription(u"/****Module Elsewhere x*/");

        Import import;
        ASSERT_EQ(import.Run(target.Get(), module.Get(), keepMissing), MergeResult::Done);
        const CQuestionnaire& survey = target.Get();
        EXPECT_EQ(RoutingsAt(survey, kStartAtEnd),
                  u"other1 /****Module MOD first*/ now /****Module MOD second*/ other2");
        int index = 0;
        ASSERT_TRUE(survey.FindRoutingById(firstId, index));
        EXPECT_EQ(survey.GetFiltre(index).GetDescription(), u"/****Module MOD first*/ now");
        EXPECT_EQ(survey.GetCodeFiltreMax(), highest + 1) << "one routing is added";
        EXPECT_EQ(Shortcuts(survey), keepMissing ? u"Part Ka Kc After" : u"Part Ka After");
        // The routing of a dropped question is not removed but marked deleted, hence the "~".
        EXPECT_EQ(RoutingsAt(survey, droppedId), keepMissing ? u"of Kc" : u"~of Kc");
        ExpectSoundStructure(target.Prepare());
        // If Kc stays, its routing skips After and the interview ends behind Kc; if Kc goes, After
        // is asked.
        EXPECT_EQ(InterviewWalker(target.Prepare()).Finish(u"1"), keepMissing ? u"Ka Kc" : u"Ka After");
    }
}

TEST(ModuleResponses, KeepUniqueIdsWhateverTheirCodes)
{
    SurveyBuilder target;
    target.BeginChapter(u"Part");
    CQuestion& repeated = target.Single(u"Ka", {u"r1", u"r2", u"r3"});
    for (int index = 0; index < 3; ++index)
        repeated.GetAdrModalite(index)->SetEntryCode(Formatted(u"%d", index + 1));
    target.Open(u"Kb");
    const CQuestion& closed = target.Single(u"Kd", {u"a", u"b"});
    target.End();
    const std::vector<int32_t> own{ResponseId(repeated, 1), ResponseId(repeated, 2), ResponseId(repeated, 3)};
    const std::vector<int32_t> lost{ResponseId(closed, 1), ResponseId(closed, 2)};

    SurveyBuilder module;
    module.BeginChapter(u"Part");
    // Code 1 occurs twice and code 4 is new to the target. So "one" takes the id of r1, "also one"
    // and "four" get new ids, and r2 and r3 count as deleted.
    CQuestion& moduleKa = module.Single(u"Ka", {u"one", u"also one", u"four"});
    for (const auto& [index, code] : {std::pair{0, u"1"}, {1, u"1"}, {2, u"4"}})
        moduleKa.GetAdrModalite(index)->SetEntryCode(code);
    // Kb turns from open to closed and Kd from closed to numeric, so one gains responses and the
    // other loses them.
    const CQuestion& nowClosed = module.Single(u"Kb", {u"x", u"y"});
    module.Numeric(u"Kd", 0, 9);
    module.End();

    Import import;
    ASSERT_EQ(import.Run(target.Get(), module.Get()), MergeResult::Done);
    CQuestionnaire& survey = target.Get();
    const CQuestion& updated = Question(survey, u"Ka");
    EXPECT_EQ(ResponseId(updated, 1), own[0]);
    EXPECT_GT(ResponseId(updated, 2), own[2]) << "a second response of code 1 is a new one";
    EXPECT_GT(ResponseId(updated, 3), own[2]);
    EXPECT_GT(ResponseId(Question(survey, u"Kb"), 1), own[2]) << "a question without responses had no ids to keep";
    // Ids of the target in question order: r2 and r3 of Ka, then both responses of Kd.
    EXPECT_EQ(import.deletedResponses, (CMergeQuestionnaire::IdList{own[1], own[2], lost[0], lost[1]}));
    EXPECT_EQ(import.addedResponses, (CMergeQuestionnaire::IdList{ResponseId(moduleKa, 2), ResponseId(moduleKa, 3),
                                                                  ResponseId(nowClosed, 1), ResponseId(nowClosed, 2)}));
    EXPECT_EQ(survey.CheckQuestionAndResponseIDs(), 0);
}

TEST(ModuleScreens, StayWhenUnchangedAndFollowTheModuleOtherwise)
{
    // Within the chapter the two surveys differ only in the last question, so two screens match,
    // one is dropped and one is new.
    const auto build = [](SurveyBuilder& survey, const CString& last) {
        survey.BeginChapter(u"Part");
        survey.Single(u"Ka", {u"r1", u"r2"});
        survey.Numeric(u"Kb", 0, 9);
        survey.Open(last);
        survey.End();
    };
    SurveyBuilder target;
    build(target, u"Kc");
    target.Numeric(u"After", 0, 9);
    target.Screens();
    SurveyBuilder module;
    build(module, u"Kn");
    module.Screens();
    CQuestionnaire& survey = target.Get();
    const int32_t highestScreen = survey.GetCodeEcranMax();
    // The new screen's background comes along; its toolbox names a resource that the module does not have.
    for (auto [questionnaire, name] : {std::pair{&survey, u"own.png"}, {&module.Get(), u"back.png"}}) {
        auto image = std::make_shared<CMediaResource>();
        image->SetName(name);
        image->SetPath(name);
        questionnaire->AddResource(image);
    }
    // Screen 2 is that of Kn. Resource 0 is back.png in the module, but own.png already has
    // position 0 in the target, so the image arrives at 1 and the screen's reference has to follow
    // it.
    module.Get().GetAdrEcran(2)->SetResource(0);
    // The module has one resource, so 3 leads nowhere, and the import is expected to turn it into
    // -1.
    module.Get().GetAdrEcran(2)->SetToolboxResource(3);

    Import import;
    ASSERT_EQ(import.Run(survey, module.Get()), MergeResult::Done);
    // Four screens for Ka, Kb, Kc and After, plus the one of Kn at the end; that of Kc stays in
    // the list, marked deleted.
    ASSERT_EQ(survey.GetNbreEcran(), 5);
    for (int index = 0; index < 4; ++index) {
        const CEcran& screen = survey.GetEcran(index);
        EXPECT_EQ(screen.GetCodeEcran(), index + 1);
        EXPECT_EQ(screen.IsDeleted(), index == 2) << "the screen of Kc, which the module dropped";
    }
    const CEcran& added = survey.GetEcran(4);
    EXPECT_EQ(added.GetCodeEcran(), highestScreen + 1);
    EXPECT_EQ(added.GetGroup(), 0);
    EXPECT_EQ(added.GetResource(), 1);
    EXPECT_EQ(survey.GetResource(1).GetName(), u"back.png");
    EXPECT_EQ(added.GetToolboxResource(), -1);
    // Elements name their question by id, so they must carry the id that Kn got in the target.
    for (const auto& element : added.GetElements())
        EXPECT_EQ(element->GetCodeQuestion(), Question(survey, u"Kn").GetCodeQuestion());
    ExpectSoundStructure(target.Prepare());
    EXPECT_EQ(InterviewWalker(target.Prepare()).Finish(u"1"), u"Ka Kb Kn After");
}

}  // namespace
}  // namespace velto::module_test

namespace velto::module_test {
namespace {

TEST(ModuleSemiOpens, PointAtTheTargetAndKeepTheirImplicitRoutingsOutOfTheReport)
{
    SurveyBuilder target;
    target.BeginChapter(u"Part");
    target.Single(u"Ka", {u"r1", u"r2"});
    target.Open(u"Kb");
    target.End();

    SurveyBuilder module;
    // Padding shifts the module's ids against those of the target, so a link or a destination that
    // was copied untranslated would be noticed.
    module.Open(u"Padding");
    module.BeginChapter(u"Part");
    CQuestion& ka = module.Single(u"Ka", {u"r1", u"r2"});
    module.SemiOpen(ka, u"Other", u"Kx");
    const CQuestion& kb = module.Open(u"Kb");
    module.End();
    module.Routing(RoutingType::WebService, ka, nullptr, &kb).SetDescription(u"ask");

    Import import;
    CQuestionnaire& survey = target.Get();
    // The second round imports into a target that already has the result, and so must report no
    // added or deleted routing.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        import.events.clear();
        ASSERT_EQ(import.Run(survey, module.Get()), MergeResult::Done);
        const CQuestion& other = Question(survey, u"Ka");
        const CModalite& semiOpen = other.GetModalite(2);
        // The link is kept on both sides, the response naming the question and the question naming
        // the response; both ids have to be those of the target.
        EXPECT_EQ(semiOpen.GetSemiOpenQuestionID(), Question(survey, u"Kx").GetCodeQuestion());
        EXPECT_EQ(Question(survey, u"Kx").GetSemiOpenResponseId(), semiOpen.GetCode());
        const auto removed = std::ranges::count(import.events, CString(u"routing deleted"));
        EXPECT_EQ(removed, 0);
        // The one routing reported is "ask"; the implicit one that comes with the semi-open
        // response is not counted.
        EXPECT_EQ(std::ranges::count(import.events, CString(u"routing added")), round == 0 ? 1 : 0);
    }
    bool found = false;
    for (int index = 0; index < survey.GetNbreFiltre(); ++index) {
        const CFiltre& routing = survey.GetFiltre(index);
        if (routing.GetDescription() != u"ask")
            continue;
        found = true;
        EXPECT_EQ(routing.GetCodeQuestionArrivee(), Question(survey, u"Kb").GetCodeQuestion());
    }
    EXPECT_TRUE(found);
    EXPECT_EQ(survey.CheckQuestionAndResponseIDs(), 0);
    // Answer 1 does not choose Other, so Kx is not asked.
    EXPECT_EQ(InterviewWalker(target.Prepare()).Finish(u"1"), u"Ka Kb");
}

TEST(ModuleImportFromTree, ReportsWhereEachQuestionGoesAndMovesNothing)
{
    const auto build = [](SurveyBuilder& survey) {
        survey.Open(u"First");
        survey.BeginChapter(u"Part");
        survey.Open(u"Ka");
        survey.Open(u"Kb");
        survey.Open(u"Kc");
        survey.End();
    };
    SurveyBuilder base;
    build(base);
    SurveyBuilder tree;
    build(tree);
    CQuestionnaire& target = tree.Get();
    // Stands for a deletion in the host's tree: Kb is still in the base and in the module, but no
    // longer in the target.
    target.RemoveQuestion(QuestionIndex(target, u"Kb"));

    SurveyBuilder module;
    module.BeginChapter(u"Part");
    module.Open(u"Ka");
    module.Open(u"Kb");
    module.BeginChapter(u"Kn");
    module.Open(u"Deep");
    module.End();
    module.End();

    Import import;
    CDWordArray indexes;
    CDWordArray levels;
    CMergeQuestionnaire::Owned<CTreePosition> positions;
    CObArray actions;
    // The 1 is the position of Part, behind First. The call appends the new questions to the
    // target and reports where they belong; Kc, which the module lacks, is still there afterwards.
    ASSERT_EQ(
        import.ImportChangesFromTree(base.Get(), &target, 1, module.Get(), indexes, levels, positions, actions, false),
        MergeResult::Done);
    EXPECT_EQ(Shortcuts(target), u"First Part Ka Kc Kn Deep") << "the host deletes and places";
    EXPECT_EQ(indexes, (CDWordArray{1, 2, 4, 5})) << "Kb, which the host's tree lacks, is left out";
    // Depths below the chapter for the four indexes above: Part is 0, Ka and Kn are 1, and Deep is
    // 2 because it lies within Kn.
    EXPECT_EQ(levels, (CDWordArray{0, 1, 1, 2}));
    // Only Kn and Deep are new, so only they get a position; its item data is the question's index
    // in the target, 4 and 5.
    ASSERT_EQ(positions.size(), 2u);
    EXPECT_EQ(positions[0]->GetChildOf(), CTreePosition::kSetAside);
    EXPECT_EQ(positions[0]->GetItemData(), 4);
    EXPECT_EQ(positions[1]->GetItemData(), 5);
}

TEST(ModuleImportTexts, KeepWhatOnlyTheTargetKnows)
{
    SurveyBuilder target;
    target.Language(kFrench);
    const CQuestion& chapter = target.BeginChapter(u"Part");
    CQuestion& ka = target.Open(u"Ka");
    // The module sets no French text for Ka, so this caption must outlive the import while the
    // English one is replaced.
    ka.SetLongCaption(kFrench, u"en français");
    const CQuestion& kb = target.Open(u"Kb");
    target.End();
    ChapterPage(target, chapter);
    target.Page({&ka, &kb});
    CQuestionnaire& survey = target.Get();
    for (const char16_t* name : {u"Kept", u"Shared"}) {
        auto tag = std::make_unique<CSurveyTag>();
        tag->SetCaption(name);
        survey.AddTag(std::move(tag));
    }
    const int32_t kept = survey.GetTag(0).GetId();
    // Ka bears both tags in the target. The module knows Shared and does not give it to its Ka, so
    // that one goes; Kept is unknown there and stays.
    ka.SetTags({kept, survey.GetTag(1).GetId()});

    SurveyBuilder module;
    // The page of Padding comes first and shifts the module's element ids, so the merging page of
    // Ka has another id here than in the target.
    const CQuestion& padding = module.Open(u"Padding");
    module.Page({&padding});
    const CQuestion& moduleChapter = module.BeginChapter(u"Part");
    CQuestion& moduleKa = module.Open(u"Ka");
    moduleKa.SetLongCaption(kEnglish, u"edited");
    const CQuestion& moduleKb = module.Open(u"Kb");
    module.End();
    ChapterPage(module, moduleChapter);
    module.Page({&moduleKa, &moduleKb});
    auto shared = std::make_unique<CSurveyTag>();
    shared->SetCaption(u"Shared");
    module.Get().AddTag(std::move(shared));

    int merging = 0;
    // Makes sure that Ka points at an existing merging page beforehand, or the comparison after
    // the import would mean nothing.
    ASSERT_TRUE(survey.FindDOMElementById(ka.GetMergingPageElementId(), merging));
    const int32_t mergingId = survey.GetDOMElement(merging).GetId();
    Import import;
    ASSERT_EQ(import.Run(survey, module.Get()), MergeResult::Done);
    const CQuestion& updated = Question(survey, u"Ka");
    EXPECT_EQ(updated.GetLongCaption(kEnglish), u"edited");
    EXPECT_EQ(updated.GetLocalisedLongCaption(kFrench), u"en français");
    EXPECT_EQ(updated.GetTags(), (std::vector<int32_t>{kept})) << "the module decides on the tags that it knows";
    EXPECT_EQ(updated.GetMergingPageElementId(), mergingId);
    EXPECT_EQ(Question(survey, u"Kb").GetMergingPageElementId(), mergingId);
    ExpectSoundStructure(target.Prepare());
}

TEST(InsertAuthorisation, NeedsATargetQuestionOfTheSameKindForEachReference)
{
    SurveyBuilder target;
    target.Single(u"Q1", {u"a"});
    target.Open(u"Q2");
    target.BeginChapter(u"Ch");
    target.End();

    struct Case {
        const char16_t* reference;
        bool chapter;
        bool authorised;
    };
    // A closed reference fits the closed Q1, and a chapter fits Ch. Q2 is open, Q1 is not a
    // chapter and Missing does not exist, so those three are refused.
    const Case cases[] = {
        {u"-Q1", false, true}, {u"-Q2", false, false},      {u"-Ch", true, true},
        {u"-Q1", true, false}, {u"-Missing", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(CString(c.reference));
        SurveyBuilder source;
        // Takes id 1, so that the reference is question 2 of the source, the key expected below.
        // Having no dash, it needs no counterpart in the target.
        source.Numeric(u"Own", 0, 9);
        if (c.chapter) {
            source.BeginChapter(c.reference);
            source.End();
        } else {
            source.Single(c.reference, {u"x"});
        }
        RecordingMerge merge;
        CMergeQuestionnaire::IdMap ids;
        EXPECT_EQ(merge.IsInsertAuthorised(target.Get(), source.Get(), ids), c.authorised);
        if (c.authorised) {
            EXPECT_EQ(ids, (CMergeQuestionnaire::IdMap{
                               {2, Question(target.Get(), CString(c.reference).Mid(1)).GetCodeQuestion()}}));
        }
    }
}

}  // namespace
}  // namespace velto::module_test

namespace velto::module_test {
namespace {

/// Counts the pages and elements that an import hands over as they were.
class PageRecorder : public Import {
public:
    // Keeps order and repeats, so an element that was handed over twice would show up twice.
    std::vector<int32_t> previousIds;

protected:
    void HandleDOMScreensActionDone(const CQuestionnaire&, CObArray&, Owned<CDOMElement>& previous,
                                    CDWordArray&) override
    {
        for (const auto& element : previous)
            previousIds.push_back(element->GetId());
        previous.clear();
    }
};

TEST(ModulePages, ThatChangedAreReplacedAndNewQuestionsGoUnderTheirParent)
{
    const auto build = [](SurveyBuilder& survey, bool edited) {
        const CQuestion& chapter = survey.BeginChapter(u"Part");
        const CQuestion& ka = survey.Open(u"Ka");
        const CQuestion& inner = survey.BeginChapter(u"Inner");
        survey.Open(u"Kb");
        if (edited)
            survey.Open(u"Kn");
        survey.End();
        survey.End();
        ChapterPage(survey, chapter);
        // In the edited version the style is what sets this page apart from the target's, so it
        // alone causes the replacement.
        CDOMElement& page = survey.Page({&ka});
        if (edited)
            page.SetStyle(u"color: red");
        ChapterPage(survey, inner);
        survey.Pages();
    };
    SurveyBuilder target;
    build(target, false);
    target.Open(u"After");
    target.Pages();
    SurveyBuilder module;
    build(module, true);

    CQuestionnaire& survey = target.Get();
    int page = 0;
    ASSERT_TRUE(survey.FindDOMElementPageByQuestionId(Question(survey, u"Ka").GetCodeQuestion(), page));
    const int32_t oldPage = survey.GetDOMElement(page).GetId();
    const int elements = survey.GetDOMElementCount();

    PageRecorder import;
    ASSERT_EQ(ImportUnderParents(import, survey, 0, module.Get()), MergeResult::Done);
    EXPECT_EQ(Shortcuts(survey), u"Part Ka Inner Kb Kn After") << "Kn follows the last question of its parent";
    EXPECT_EQ(Question(survey, u"Kn").GetIndent(), Question(survey, u"Kb").GetIndent());

    // The edited page goes with each of its elements, once, and a copy takes its place.
    EXPECT_EQ(import.previousIds, (std::vector<int32_t>{oldPage, oldPage + 1, oldPage + 2, oldPage + 3}));
    ASSERT_TRUE(survey.FindDOMElementPageByQuestionId(Question(survey, u"Ka").GetCodeQuestion(), page));
    EXPECT_EQ(survey.GetDOMElement(page).GetStyle(), u"color: red");
    EXPECT_EQ(survey.GetDOMElementCount(), elements + 8) << "the new page of Ka and the page of Kn";
    ExpectSoundStructure(target.Prepare());
    EXPECT_EQ(InterviewWalker(target.Prepare()).Finish(u"x"), u"Ka Kb Kn After");
}

TEST(ModuleImportUnderParent, PlacesNewQuestionsInTheOrderOfTheModuleWhenTheChapterEndsTheSurvey)
{
    SurveyBuilder target;
    target.Open(u"Q0");
    target.BeginChapter(u"Part");
    target.Open(u"Ka");
    target.End();
    SurveyBuilder module;
    module.BeginChapter(u"Part");
    module.Open(u"Ka");
    // Inner brings two questions of its own. Kz has to go behind the contents of Inner, not just
    // behind Inner itself, and Ko behind Kn instead of directly behind their common parent. No
    // question follows the chapter in the target that could mark its end.
    module.BeginChapter(u"Inner");
    module.Open(u"Kn");
    module.Open(u"Ko");
    module.End();
    module.Open(u"Kz");
    module.End();

    CQuestionnaire& survey = target.Get();
    RecordingMerge import;
    ASSERT_EQ(ImportUnderParents(import, survey, QuestionIndex(survey, u"Part"), module.Get()), MergeResult::Done);
    EXPECT_EQ(Shortcuts(survey), u"Q0 Part Ka Inner Kn Ko Kz");
    const int16_t indent = Question(survey, u"Ka").GetIndent();
    EXPECT_EQ(Question(survey, u"Inner").GetIndent(), indent);
    EXPECT_EQ(Question(survey, u"Kn").GetIndent(), indent + 1);
    EXPECT_EQ(Question(survey, u"Ko").GetIndent(), indent + 1);
    EXPECT_EQ(Question(survey, u"Kz").GetIndent(), indent);
    ExpectSoundStructure(target.Prepare());
    EXPECT_EQ(InterviewWalker(target.Prepare()).Finish(u"x"), u"Q0 Ka Kn Ko Kz");
}

TEST(ModuleImportUnderParent, NeverTakesANewQuestionForItsOwnParent)
{
    SurveyBuilder target;
    target.BeginChapter(u"Part");
    target.Open(u"Ka");
    target.End();
    target.Open(u"After");

    // With the module's root deleted, the parent of the root's children is the question before it, which the target
    // lacks; the new question that shares its shortcut must not stand for it.
    SurveyBuilder module;
    module.Open(u"Kn");
    module.BeginChapter(u"Part");
    module.Open(u"Ka");
    // Shares its shortcut with the question at index 0, outside the chapter. A parent looked up by
    // shortcut alone would be this question itself.
    module.Open(u"Kn");
    module.End();
    CQuestionnaire& edited = module.Get();
    edited.GetAdrQuestion(QuestionIndex(edited, u"Part"))->SetDeleted(true);
    ASSERT_EQ(edited.GetParentQuestion(3), 0);

    CQuestionnaire& survey = target.Get();
    RecordingMerge import;
    ASSERT_EQ(ImportUnderParents(import, survey, QuestionIndex(survey, u"Part"), edited), MergeResult::Done);
    EXPECT_EQ(Shortcuts(survey), u"~Part Ka After Kn") << "without a parent in the target it stays where it was added";
    EXPECT_EQ(Question(survey, u"Kn").GetIndent(), Question(survey, u"Ka").GetIndent());
    ExpectSoundStructure(target.Prepare());
    EXPECT_EQ(InterviewWalker(target.Prepare()).Finish(u"x"), u"Ka After Kn");
}

/// Keeps the shortcut and moving mark of each question as it stood before the import changed it.
class PreviousQuestionsMerge : public RecordingMerge {
public:
    // Reads like "Part Ka Kb* ": one entry for each question handed over, in that order, with a
    // star for a moving one.
    CString previous;

protected:
    void HandleQuestionsActionDone(CObArray&, Owned<CQuestion>& questions, CDWordArray&) override
    {
        for (const auto& question : questions)
            previous += question->GetShortcut() + (question->IsCurrentlyMoving() ? u"* " : u" ");
        questions.clear();
    }
};

TEST(ModuleImportUnderParent, HandsOverEachReplacedQuestionWithTheMovingMarkItHadByThen)
{
    SurveyBuilder target;
    target.BeginChapter(u"Part");
    target.Open(u"Ka");
    target.Open(u"Kb");
    target.End();
    target.Open(u"After");
    SurveyBuilder module;
    module.BeginChapter(u"Part");
    module.Open(u"Kn");
    module.Open(u"Ka");
    module.Open(u"Kb");
    module.End();

    CQuestionnaire& survey = target.Get();
    // Clears marks that building may have left, so a star can only come from the import.
    for (int index = 0; index < survey.GetNbreQuestion(); ++index)
        survey.GetAdrQuestion(index)->SetCurrentlyMoving(false);
    PreviousQuestionsMerge import;
    ASSERT_EQ(ImportUnderParents(import, survey, QuestionIndex(survey, u"Part"), module.Get()), MergeResult::Done);
    // Kn goes behind the last question of Part although the module has it first. It had no earlier
    // state, so it does not appear among the replaced questions.
    EXPECT_EQ(Shortcuts(survey), u"Part Ka Kb Kn After");
    // Kn went in behind Kb before Kb was replaced, which marked Kb as moving; Part and Ka were not marked by then.
    EXPECT_EQ(import.previous, u"Part Ka Kb* ");
}

}  // namespace
}  // namespace velto::module_test
