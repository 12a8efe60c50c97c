/*
 * Checks that database saves which are undone leave the in-memory survey objects untouched and can
 * be repeated. PortalScene builds a small survey, stores it once and lists its saves as pairs of
 * callbacks, an edit in memory and the call that stores it. The first test runs that list in step
 * on two scenes in separate databases, putting one scene's saves through FailingWrites and running
 * the other's once, then compares rows and object state after each entry. The list is a sequence,
 * since later entries use objects and positions that earlier ones left behind. The second test
 * does the same for items stored outside a survey, watching their ids.
 */
#include "model/media_resource.h"
#include "model/question_class.h"
#include "model/revision.h"
#include "model/survey_tag.h"
#include "model/version.h"
#include "routing/filtre.h"
#include "screens/dom_element.h"
#include "storage/portal/portal_fixture.h"
#include "support/failing_writes.h"
#include "support/object_state.h"
#include "web-pages/internet_theme.h"

namespace velto {
namespace {

using PortalTakenBack = PortalTest;

/// Another user than the one who saved the survey first, so that a stamp left by a save that was taken back shows.
constexpr int32_t kEditor = 2;
// Runs each TEST_P below once per engine from EachEngine(). The first test also passes the
// parameter to TestDatabase, so its second database uses the engine under test.
INSTANTIATE_TEST_SUITE_P(On, PortalTakenBack, EachEngine(), EngineName);

/// A survey saved in a portal database, with every save to be taken back, each after the change in memory that it
/// saves. Two scenes made alike hold the same survey, so that a save taken back in one and retried can be compared
/// with the same save made once in the other.
struct PortalScene {
    explicit PortalScene(const ConnectionPtr& connection) : store(connection)
    {
        // What is built from here to the save is the stock that Saves() draws on by index: filtres
        // 0 and 1, DOM elements 0 and 1, and tag, question class and revision 0 are used there
        // without being added first. Taking one of them away here breaks the entries that fetch
        // it.
        survey.Routing(RoutingType::GoTo, first, nullptr, &last);
        survey.Routing(RoutingType::GoTo, last, nullptr, &first);
        survey.Pages();
        questionnaire.AddRevision(std::make_unique<CRevision>(1, u"Ann", COleDateTime(2020, 1, 2, 0, 0, 0), u""));
        auto tag = std::make_unique<CSurveyTag>();
        tag->SetCaption(u"Key");
        questionnaire.AddTag(std::move(tag));
        auto questionClass = std::make_unique<CQuestionClass>();
        questionClass->SetCaption(u"Brand");
        questionnaire.AddQuestionClass(std::move(questionClass));
        // Set before the save and different from kEditor, so that the first save and the later
        // ones run under different users.
        questionnaire.SetContextUserId(1);
        // Comes last so that everything above already has its rows when the entries of Saves()
        // run. A constructor cannot return the result, so it is kept for the test to assert.
        saved = questionnaire.SaveToZevFormat(&store);
    }

    // One step of the sequence. The change runs once, and the save may then run several times on
    // the result, so an edit belongs in change: inside save it would be applied again at each
    // attempt. An empty change means that the object is saved as the earlier entries left it.
    struct Save {
        const char* name;
        std::function<void()> change;
        std::function<bool()> save;
    };
    // The callbacks refer to this scene and its members, so the scene must outlive the returned
    // list. They must be run in list order.
    std::vector<Save> Saves();

    // Declared first because members are initialised in declaration order and the references below
    // are obtained from it.
    SurveyBuilder survey;
    CQuestionnaire& questionnaire = survey.Get();
    CQuestion& first = survey.Single(u"First", {u"Red", u"Green", u"Blue"});
    CQuestion& middle = survey.Numeric(u"Middle");
    CQuestion& last = survey.Open(u"Last");
    CDBStructurePortal store;
    bool saved = false;
};

std::vector<PortalScene::Save> PortalScene::Saves()
{
    // New entries belong before the last two: the test reloads the survey after the next-to-last
    // one, and the last one deletes its rows.
    return {
        {"SaveAllQuestionsLocation",
         [&] {
             questionnaire.MoveQuestions(0, {&last});
             last.SetMoved(true);
             first.SetMoved(true);
         },
         [&] { return store.SaveAllQuestionsLocation(questionnaire, kEditor); }},
        {"SaveQuestionLocation",
         [&] {
             // Undoes the move of the entry before: the question that went to index 0 is sent to
             // the highest index again.
             questionnaire.MoveQuestions(questionnaire.GetNbreQuestion() - 1, {&last});
             last.SetMoved(true);
         },
         [&] { return store.SaveQuestionLocation(last, kEditor); }},
        {"SaveAllModalityLocations",
         [&] {
             // The response is removed before it is inserted, so Red, Green, Blue becomes Blue,
             // Red, Green. Later entries go by these new positions: response 0 is then Blue, 1 is
             // Red, and 2, the one deleted near the end, is Green.
             first.InsertModalite(0, first.RemoveModalite(2));
             // Moving one response from index 2 to index 0 shifts the other two as well, so all
             // three are flagged.
             for (int j = 0; j < first.GetNbreModalite(); ++j)
                 first.GetAdrModalite(j)->SetMoved(true);
         },
         [&] { return store.SaveAllModalityLocations(first, kEditor); }},
        {"SaveAllFiltresLocation",
         [&] {
             // Only the flags change here; the filtres keep their order.
             for (int i = 0; i < questionnaire.GetNbreFiltre(); ++i)
                 questionnaire.GetAdrFiltre(i)->SetMoved(true);
         },
         [&] { return store.SaveAllFiltresLocation(questionnaire, kEditor); }},
        {"SaveDOMElement",
         [&] {
             questionnaire.GetAdrDOMElement(0)->SetClasses(u"wide");
             questionnaire.GetAdrDOMElement(0)->SetMoved(true);
         },
         [&] { return store.SaveDOMElement(questionnaire, *questionnaire.GetAdrDOMElement(0), kEditor); }},
        {"SaveQuestions",
         [&] {
             last.SetMergeChanged(true);
             last.SetShortcut(u"Final");
         },
         [&] { return store.SaveQuestions({&last}, kEditor); }},
        {"SaveModalities", [&] { first.GetAdrModalite(0)->SetEntryCode(u"R"); },
         [&] { return store.SaveModalities({first.GetAdrModalite(0)}, kEditor); }},
        {"SaveModaliteLocation", [&] { first.GetAdrModalite(1)->SetMoved(true); },
         [&] { return store.SaveModaliteLocation(*first.GetAdrModalite(1), kEditor); }},
        {"SaveFiltres", [] {}, [&] { return store.SaveFiltres({questionnaire.GetAdrFiltre(0)}, kEditor); }},
        {"SaveAllDOMElements",
         [&] {
             questionnaire.GetAdrDOMElement(1)->SetClasses(u"narrow");
             // Sets a different flag from the SetMoved of the SaveDOMElement entry, and on the
             // other element.
             questionnaire.GetAdrDOMElement(1)->SetCurrentlyMoving(true);
         },
         [&] { return store.SaveAllDOMElements(questionnaire, kEditor); }},
        {"SaveDOMElements", [] {},
         [&] { return store.SaveDOMElements(questionnaire, {questionnaire.GetAdrDOMElement(0)}, kEditor); }},
        {"SaveToZevFormat", [&] { questionnaire.SetContextUserId(kEditor); },
         [&] { return questionnaire.SaveToZevFormat(&store); }},
        {"SaveQuestion", [&] { first.SetShortcut(u"Opening"); }, [&] { return store.SaveQuestion(first, kEditor); }},
        {"SaveModalite", [&] { first.GetAdrModalite(1)->SetEntryCode(u"G"); },
         [&] { return store.SaveModalite(*first.GetAdrModalite(1), kEditor); }},
        {"SaveFiltre", [] {}, [&] { return store.SaveFiltre(*questionnaire.GetAdrFiltre(1), kEditor); }},
        {"SaveRevision",
         [&] {
             // Joins the revision made in the constructor, which is why the save asks for index 1.
             questionnaire.AddRevision(
                 std::make_unique<CRevision>(2, u"Bea", COleDateTime(2021, 3, 4, 0, 0, 0), u"second"));
         },
         [&] { return store.SaveRevision(questionnaire, *questionnaire.GetAdrRevision(1), kEditor); }},
        {"SaveTag", [&] { questionnaire.GetAdrTag(0)->SetDeleted(true); },
         [&] { return store.SaveTag(questionnaire, questionnaire.GetAdrTag(0), kEditor); }},
        {"SaveQuestionClass", [&] { questionnaire.GetAdrQuestionClass(0)->SetCaption(u"Makes"); },
         [&] { return store.SaveQuestionClass(questionnaire, *questionnaire.GetAdrQuestionClass(0), kEditor); }},
        {"SaveMediaResource",
         [&] {
             // The survey's first resource, hence index 0 in the save.
             const auto image = std::make_shared<CMediaResource>();
             image->SetFile({7, 0});
             questionnaire.AddResource(image);
         },
         [&] { return store.SaveMediaResource(questionnaire, *questionnaire.GetAdrResource(0), kEditor); }},
        {"SaveTags",
         [&] {
             auto added = std::make_unique<CSurveyTag>();
             added->SetCaption(u"Second");
             questionnaire.AddTag(std::move(added));
         },
         [&] { return store.SaveTags(questionnaire, kEditor); }},
        {"SaveQuestionClasses",
         [&] {
             auto added = std::make_unique<CQuestionClass>();
             added->SetCaption(u"Models");
             questionnaire.AddQuestionClass(std::move(added));
             // SaveQuestionClasses takes no user argument, so the editor is given through the
             // survey's context. An earlier entry has set it already; setting it here keeps this
             // entry independent of that one.
             questionnaire.SetContextUserId(kEditor);
         },
         [&] { return store.SaveQuestionClasses(questionnaire); }},
        {"SaveAllRevisions",
         [&] {
             // By now the first two revisions have been through a save and this one has not, so
             // SaveAllRevisions meets both kinds.
             questionnaire.AddRevision(
                 std::make_unique<CRevision>(3, u"Cid", COleDateTime(2022, 5, 6, 0, 0, 0), u"third"));
         },
         [&] { return store.SaveAllRevisions(questionnaire); }},
        {"SaveVersions",
         [&] {
             // The SaveVersion entry that follows renames this version through index 0, so it
             // depends on this one having run.
             auto version = std::make_unique<CVersion>();
             version->SetShortCaption(u"West");
             questionnaire.AddVersion(std::move(version));
         },
         [&] { return store.SaveVersions(questionnaire); }},
        {"SaveVersion", [&] { questionnaire.GetAdrVersion(0)->SetShortCaption(u"Far west"); },
         [&] { return store.SaveVersion(questionnaire, *questionnaire.GetAdrVersion(0), kEditor); }},
        {"SaveErrorMessages",
         [&] {
             questionnaire.SetErrorMessages({{205752, u"new"}});
         },
         [&] { return store.SaveErrorMessages(questionnaire); }},
        {"SaveInternetSettings",
         [&] { questionnaire.SetAdditionalOption(AdditionalOptionTypes::FinalPage, u"Thanks"); },
         [&] { return store.SaveInternetSettings(questionnaire); }},
        {"SaveAdditionalOption", [] {},
         [&] { return store.SaveAdditionalOption(questionnaire, AdditionalOptionTypes::FinalPage, u"Bye"); }},
        {"SaveAllResources",
         [&] {
             // A second resource beside the one that SaveMediaResource has stored, so the save
             // covers one old and one new.
             const auto image = std::make_shared<CMediaResource>();
             image->SetFile({8, 1});
             questionnaire.AddResource(image);
         },
         [&] { return store.SaveAllResources(questionnaire, kEditor); }},
        {"SaveSurvey", [&] { questionnaire.SetName(u"Renamed"); },
         [&] { return store.SaveSurvey(questionnaire, kEditor); }},
        {"SaveLanguages", [&] { survey.Language(SurveyBuilder::kFrench); },
         [&] { return store.SaveLanguages(questionnaire); }},
        // The deletions stamp the deleted objects.
        {"SaveRevision of a deleted revision", [&] { questionnaire.GetAdrRevision(0)->SetDeleted(true); },
         [&] { return store.SaveRevision(questionnaire, *questionnaire.GetAdrRevision(0), kEditor); }},
        {"SaveModaliteLocation of a deleted response", [&] { first.GetAdrModalite(2)->SetDeleted(true); },
         [&] { return store.SaveModaliteLocation(*first.GetAdrModalite(2), kEditor); }},
        // A survey that no row holds yet is given the id of the row that its save adds.
        {"SaveToZevFormat as a new survey", [&] { questionnaire.SetId(-1); },
         [&] { return questionnaire.SaveToZevFormat(&store); }},
        {"HardDeleteSurvey", [] {}, [&] { return store.HardDeleteSurvey(questionnaire); }},
    };
}

// Every save, taken back by the host's rollback or by its own failure at any write, leaves every object in memory as
// it was, field by field; and the retry stores what the same save makes of a fresh copy in a fresh database, rows and
// ids alike, and leaves the objects as that save leaves the fresh copy.
TEST_P(PortalTakenBack, EverySaveLeavesTheObjectsAsTheyWereAndARetryStoresWhatAFirstSaveStores)
{
    PortalScene taken(m_connection);
    ASSERT_TRUE(taken.saved) << testing::PrintToString(taken.questionnaire.GetLastError());
    // The second scene needs a database of its own: in a shared one the two surveys could not have
    // the same ids, and the rows are compared with their ids.
    TestDatabase freshDatabase(GetParam());
    const ConnectionPtr freshConnection = freshDatabase.Connect();
    // The schema has to exist before the scene is made, as its constructor already saves.
    CreatePortalSchema(*freshConnection);
    PortalScene fresh(freshConnection);
    ASSERT_TRUE(fresh.saved);

    // Both are made after the first saves. The second serves only to read rows through Rows(); no
    // failure is asked of it.
    FailingWrites failing(m_connection);
    FailingWrites freshRows(freshConnection);
    // Each list is bound to its own scene, and both come from the same function, so index i names
    // the same step in each.
    const std::vector<PortalScene::Save> saves = taken.Saves();
    const std::vector<PortalScene::Save> freshSaves = fresh.Saves();
    // The scenes must start out equal, or a difference found in the loop could not be put down to
    // the save just made.
    ASSERT_EQ(failing.Rows(), freshRows.Rows());
    for (size_t i = 0; i < saves.size(); ++i) {
        SCOPED_TRACE(saves[i].name);
        // Made outside TakeBackEachWay, so the state to return to is the edited one that has not
        // been saved yet.
        saves[i].change();
        // State and error are passed as callbacks because they have to be read afresh around the
        // attempts. The comparisons below count on the save having gone through by the time this
        // returns.
        failing.TakeBackEachWay(
            saves[i].save, [&] { return StateOf(taken.questionnaire); }, [&] { return taken.store.GetLastError(); });
        // The same step on the fresh scene, saved just once. It is asserted because the following
        // entries build on it.
        freshSaves[i].change();
        ASSERT_TRUE(freshSaves[i].save()) << testing::PrintToString(fresh.store.GetLastError());
        const CString rows = failing.Rows();
        // The two scenes are saved at different moments, so times are dropped from both sides
        // before comparing.
        const CString state = WithoutTimes(StateOf(taken.questionnaire));
        // Comparing inside EXPECT_TRUE keeps both full texts out of the failure message, which
        // shows the result of LinesApart instead. The loop goes on after a mismatch.
        EXPECT_TRUE(rows == freshRows.Rows()) << LinesApart(rows, freshRows.Rows());
        EXPECT_TRUE(state == WithoutTimes(StateOf(fresh.questionnaire)))
            << LinesApart(state, WithoutTimes(StateOf(fresh.questionnaire)));
        // The survey's rows are gone after the last save, which deletes them.
        if (i + 2 == saves.size()) {
            // With 34 entries this runs at i = 32, the save as a new survey, so GetId() is the id
            // which that save gave. It checks that the stored rows load back as the survey in
            // memory.
            EXPECT_EQ(Outline(*Load(taken.questionnaire.GetId())), Outline(taken.questionnaire));
        }
    }
}

// The library saves give a new item the id of its row; a save that is taken back takes that id back, so that the
// retry adds the row again rather than naming one that another item may have taken since.
TEST_P(PortalTakenBack, LibrarySavesTakeBackTheIdsTheyGave)
{
    // Sets no id, so each item starts without a row and its first save has to add one.
    const auto item = [](ResourceType type, const CString& name) {
        CMediaResource resource;
        resource.SetType(type);
        resource.SetName(name);
        resource.SetFile({'a', 'b'});
        return resource;
    };
    CMediaResource module = item(ResourceType::Duz, u"Quotas");
    CMediaResource control = item(ResourceType::Control, u"Slider");
    CMediaResource pageTemplate = item(ResourceType::PageTemplate, u"Wide");
    CInternetTheme theme;
    theme.SetName(u"Dark");
    theme.SetPropValue(u"PrimaryColor", u"#336699");
    // Each save is paired with a query on the table it fills. The query lists names, so a row
    // added twice would show as a repeated name.
    const struct {
        const char* name;
        std::function<bool()> save;
        CString rows;
    } saves[] = {
        {"SaveRoutingModule", [&] { return m_store.SaveRoutingModule(module, kEditor); },
         u"SELECT Name FROM RoutingModules"},
        {"SaveControl", [&] { return m_store.SaveControl(control, kEditor); }, u"SELECT Name FROM Controls"},
        {"SavePageTemplate", [&] { return m_store.SavePageTemplate(pageTemplate, kEditor); },
         u"SELECT Name FROM PageTemplates"},
        {"SaveTheme", [&] { return m_store.SaveTheme(theme, kEditor); }, u"SELECT Name FROM Themes"},
    };
    // Reads all four ids at once, so each round also shows whether saving one item disturbs the id
    // of another. The single spaces match the text that the last query of the test builds.
    const auto ids = [&] {
        return Formatted(u"%d %d %d %d", module.GetPortalId(), control.GetPortalId(), pageTemplate.GetPortalId(),
                         theme.GetId());
    };
    FailingWrites failing(m_connection);
    for (const auto& save : saves) {
        SCOPED_TRACE(save.name);
        CString firstRows;
        failing.TakeBackEachWay(
            [&] {
                // The result is handed on unchanged, as TakeBackEachWay has to see which attempts
                // fail.
                const bool saved = save.save();
                // Keeps the rows as they stand right after the first successful save, before it
                // can be taken back. Later successes find firstRows filled and leave it alone.
                if (saved && firstRows.IsEmpty())
                    firstRows = Query(save.rows);
                return saved;
            },
            ids, [&] { return m_store.GetLastError(); });
        // If a save that was taken back had left its row, the retry would make two, for example
        // Quotas twice, and differ from the first result.
        EXPECT_EQ(Query(save.rows), firstRows);
    }
    // Each item must end up with the id of its actual row. The subselects rely on one row per
    // table and follow the order used in ids(): if every id were 1, both sides would read "1 1 1
    // 1".
    EXPECT_EQ(ids(), Query(u"SELECT (SELECT Id FROM RoutingModules) || ' ' || (SELECT Id FROM Controls) || ' ' || "
                           u"(SELECT Id FROM PageTemplates) || ' ' || (SELECT Id FROM Themes)"));
}

}  // namespace
}  // namespace velto
