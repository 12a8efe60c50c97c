#include "model/media_resource.h"
#include "model/question_class.h"
#include "model/revision.h"
#include "model/survey_tag.h"
#include "model/version.h"
#include "routing/filtre.h"
#include "screens/dom_element.h"
#include "storage/portal/portal_fixture.h"
#include "support/failing_writes.h"
#include "web-pages/internet_theme.h"

namespace velto {
namespace {

using PortalTakenBack = PortalTest;

/// Another user than the one who saved the survey first, so that a stamp left by a save that was taken back shows.
constexpr int32_t kEditor = 2;
INSTANTIATE_TEST_SUITE_P(On, PortalTakenBack, EachEngine(), EngineName);

/// What the saves change in memory: "m" for each object marked as moved and "c" for each question marked as changed
/// since a merge, "-" for one that is not, with a "*" after an element that is being moved; the codes of the resources;
/// and who updated each object last.
CString MovedFlags(const CQuestionnaire& questionnaire)
{
    const auto flag = [](const auto& object) { return object.HasMoved() ? u'm' : u'-'; };
    CString flags = u"questions ";
    for (int i = 0; i < questionnaire.GetNbreQuestion(); ++i) {
        const CQuestion& question = questionnaire.GetQuestion(i);
        flags += flag(question);
        flags += u'(';
        for (int j = 0; j < question.GetNbreModalite(); ++j)
            flags += flag(question.GetModalite(j));
        flags += u')';
    }
    flags += u" routings ";
    for (int i = 0; i < questionnaire.GetNbreFiltre(); ++i)
        flags += flag(questionnaire.GetFiltre(i));
    flags += u" elements ";
    for (int i = 0; i < questionnaire.GetDOMElementCount(); ++i) {
        flags += flag(questionnaire.GetDOMElement(i));
        flags += questionnaire.GetDOMElement(i).IsCurrentlyMoving() ? u"*" : u"";
    }
    flags += u" merges ";
    for (int i = 0; i < questionnaire.GetNbreQuestion(); ++i)
        flags += questionnaire.GetQuestion(i).HasMergeChanged() ? u'c' : u'-';
    flags += u" codes";
    for (int i = 0; i < questionnaire.GetResourceCount(); ++i)
        flags.AppendFormat(u" %d", questionnaire.GetResource(i).GetCode());
    flags.AppendFormat(u" updated by %d", questionnaire.GetUpdatedBy());
    for (int i = 0; i < questionnaire.GetNbreQuestion(); ++i) {
        const CQuestion& question = questionnaire.GetQuestion(i);
        flags.AppendFormat(u" %d(", question.GetUpdatedBy());
        for (int j = 0; j < question.GetNbreModalite(); ++j)
            flags.AppendFormat(u" %d", question.GetModalite(j).GetUpdatedBy());
        flags += u')';
    }
    for (int i = 0; i < questionnaire.GetNbreFiltre(); ++i)
        flags.AppendFormat(u" %d", questionnaire.GetFiltre(i).GetUpdatedBy());
    for (int i = 0; i < questionnaire.GetDOMElementCount(); ++i)
        flags.AppendFormat(u" %d", questionnaire.GetDOMElement(i).GetUpdatedBy());
    flags += u" revisions";
    for (int i = 0; i < questionnaire.GetRevisionCount(); ++i) {
        const CRevision& revision = questionnaire.GetRevision(i);
        flags.AppendFormat(u" %d:%d/%d/%d", revision.GetId(), revision.GetCreatedBy(), revision.GetUpdatedBy(),
                           revision.GetDeletedBy());
    }
    flags += u" tags";
    for (int i = 0; i < questionnaire.GetTagCount(); ++i)
        flags.AppendFormat(u" %d:%d", questionnaire.GetTag(i).GetId(), questionnaire.GetTag(i).GetUpdatedBy());
    flags += u" classes";
    for (int i = 0; i < questionnaire.GetQuestionClassCount(); ++i) {
        const CQuestionClass& item = questionnaire.GetQuestionClass(i);
        flags.AppendFormat(u" %d:%d", item.GetId(), item.GetUpdatedBy());
    }
    return flags;
}

// Every save of places, taken back by the host's rollback or by its own failure at any write, leaves the objects
// marked as moved, so that the retry writes the places that the first attempt wrote.
TEST_P(PortalTakenBack, PlaceSavesLeaveTheObjectsMovedAndARetryWritesThePlaces)
{
    SurveyBuilder survey;
    CQuestionnaire& questionnaire = survey.Get();
    CQuestion& first = survey.Single(u"First", {u"Red", u"Green", u"Blue"});
    survey.Numeric(u"Middle");
    CQuestion& last = survey.Open(u"Last");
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
    Save(questionnaire);
    const CString places = u"SELECT Id, ParentId, Position FROM Questions ORDER BY Id";
    const CString responsePlaces = u"SELECT Id, Position FROM Responses ORDER BY Id";
    const CString routingPlaces = u"SELECT Id, Position FROM Routings ORDER BY Id";

    const struct {
        const char* name;
        std::function<void()> move;
        std::function<bool()> save;
        CString rows;
    } saves[] = {
        {"SaveAllQuestionsLocation",
         [&] {
             questionnaire.MoveQuestions(0, {&last});
             last.SetMoved(true);
             first.SetMoved(true);
         },
         [&] { return m_store.SaveAllQuestionsLocation(questionnaire, kEditor); }, places},
        {"SaveQuestionLocation",
         [&] {
             questionnaire.MoveQuestions(questionnaire.GetNbreQuestion() - 1, {&last});
             last.SetMoved(true);
         },
         [&] { return m_store.SaveQuestionLocation(last, kEditor); }, places},
        {"SaveAllModalityLocations",
         [&] {
             first.InsertModalite(0, first.RemoveModalite(2));
             for (int j = 0; j < first.GetNbreModalite(); ++j)
                 first.GetAdrModalite(j)->SetMoved(true);
         },
         [&] { return m_store.SaveAllModalityLocations(first, kEditor); }, responsePlaces},
        {"SaveAllFiltresLocation",
         [&] {
             for (int i = 0; i < questionnaire.GetNbreFiltre(); ++i)
                 questionnaire.GetAdrFiltre(i)->SetMoved(true);
         },
         [&] { return m_store.SaveAllFiltresLocation(questionnaire, kEditor); }, routingPlaces},
        {"SaveDOMElement",
         [&] {
             questionnaire.GetAdrDOMElement(0)->SetClasses(u"wide");
             questionnaire.GetAdrDOMElement(0)->SetMoved(true);
         },
         [&] { return m_store.SaveDOMElement(questionnaire, *questionnaire.GetAdrDOMElement(0), kEditor); },
         u"SELECT Id, ParentId, Position, Classes FROM Elements ORDER BY Id"},
        {"SaveQuestions",
         [&] {
             last.SetMergeChanged(true);
             last.SetShortcut(u"Final");
         },
         [&] { return m_store.SaveQuestions({&last}, kEditor); }, u"SELECT Id, Shortcut FROM Questions ORDER BY Id"},
        {"SaveModalities", [&] { first.GetAdrModalite(0)->SetEntryCode(u"R"); },
         [&] { return m_store.SaveModalities({first.GetAdrModalite(0)}, kEditor); }, responsePlaces},
        {"SaveModaliteLocation", [&] { first.GetAdrModalite(1)->SetMoved(true); },
         [&] { return m_store.SaveModaliteLocation(*first.GetAdrModalite(1), kEditor); }, responsePlaces},
        {"SaveFiltres", [] {}, [&] { return m_store.SaveFiltres({questionnaire.GetAdrFiltre(0)}, kEditor); },
         routingPlaces},
        {"SaveAllDOMElements",
         [&] {
             questionnaire.GetAdrDOMElement(1)->SetClasses(u"narrow");
             questionnaire.GetAdrDOMElement(1)->SetCurrentlyMoving(true);
         },
         [&] { return m_store.SaveAllDOMElements(questionnaire, kEditor); },
         u"SELECT Id, ParentId, Position, Classes FROM Elements ORDER BY Id"},
        {"SaveDOMElements", [] {},
         [&] { return m_store.SaveDOMElements(questionnaire, {questionnaire.GetAdrDOMElement(0)}, kEditor); },
         u"SELECT Id, ParentId, Position, Classes FROM Elements ORDER BY Id"},
        {"SaveToZevFormat", [&] { questionnaire.SetContextUserId(kEditor); },
         [&] { return questionnaire.SaveToZevFormat(&m_store); }, u"SELECT Id, UpdatedBy FROM Surveys"},
        {"SaveQuestion", [&] { first.SetShortcut(u"Opening"); }, [&] { return m_store.SaveQuestion(first, kEditor); },
         u"SELECT Id, Shortcut FROM Questions ORDER BY Id"},
        {"SaveModalite", [&] { first.GetAdrModalite(1)->SetEntryCode(u"G"); },
         [&] { return m_store.SaveModalite(*first.GetAdrModalite(1), kEditor); }, responsePlaces},
        {"SaveFiltre", [] {}, [&] { return m_store.SaveFiltre(*questionnaire.GetAdrFiltre(1), kEditor); },
         routingPlaces},
        {"SaveRevision",
         [&] {
             questionnaire.AddRevision(
                 std::make_unique<CRevision>(2, u"Bea", COleDateTime(2021, 3, 4, 0, 0, 0), u"second"));
         },
         [&] { return m_store.SaveRevision(questionnaire, *questionnaire.GetAdrRevision(1), kEditor); },
         u"SELECT COUNT(*) FROM SurveyRevisions"},
        {"SaveTag", [&] { questionnaire.GetAdrTag(0)->SetDeleted(true); },
         [&] { return m_store.SaveTag(questionnaire, questionnaire.GetAdrTag(0), kEditor); },
         u"SELECT Id, IsDeleted FROM Tags ORDER BY Id"},
        {"SaveQuestionClass", [&] { questionnaire.GetAdrQuestionClass(0)->SetCaption(u"Makes"); },
         [&] { return m_store.SaveQuestionClass(questionnaire, *questionnaire.GetAdrQuestionClass(0), kEditor); },
         u"SELECT Id, Name FROM Categories ORDER BY Id"},
        {"SaveMediaResource",
         [&] {
             const auto image = std::make_shared<CMediaResource>();
             image->SetFile({7, 0});
             questionnaire.AddResource(image);
         },
         [&] { return m_store.SaveMediaResource(questionnaire, *questionnaire.GetAdrResource(0), kEditor); },
         u"SELECT COUNT(*) FROM Resources"},
        {"SaveTags",
         [&] {
             auto added = std::make_unique<CSurveyTag>();
             added->SetCaption(u"Second");
             questionnaire.AddTag(std::move(added));
         },
         [&] { return m_store.SaveTags(questionnaire, kEditor); }, u"SELECT Id, Name, UpdatedBy FROM Tags ORDER BY Id"},
        {"SaveQuestionClasses",
         [&] {
             auto added = std::make_unique<CQuestionClass>();
             added->SetCaption(u"Models");
             questionnaire.AddQuestionClass(std::move(added));
             questionnaire.SetContextUserId(kEditor);
         },
         [&] { return m_store.SaveQuestionClasses(questionnaire); }, u"SELECT Id, Name FROM Categories ORDER BY Id"},
        {"SaveAllRevisions",
         [&] {
             questionnaire.AddRevision(
                 std::make_unique<CRevision>(3, u"Cid", COleDateTime(2022, 5, 6, 0, 0, 0), u"third"));
         },
         [&] { return m_store.SaveAllRevisions(questionnaire); }, u"SELECT COUNT(*) FROM SurveyRevisions"},
        {"SaveVersions",
         [&] {
             auto version = std::make_unique<CVersion>();
             version->SetShortCaption(u"West");
             questionnaire.AddVersion(std::move(version));
         },
         [&] { return m_store.SaveVersions(questionnaire); }, u"SELECT COUNT(*) FROM Scenarios"},
        {"SaveVersion", [&] { questionnaire.GetAdrVersion(0)->SetShortCaption(u"Far west"); },
         [&] { return m_store.SaveVersion(questionnaire, *questionnaire.GetAdrVersion(0), kEditor); },
         u"SELECT COUNT(*) FROM Scenarios"},
        {"SaveErrorMessages",
         [&] {
             questionnaire.SetErrorMessages({{205752, u"new"}});
         },
         [&] { return m_store.SaveErrorMessages(questionnaire); }, u"SELECT COUNT(*) FROM Surveys"},
        {"SaveInternetSettings",
         [&] { questionnaire.SetAdditionalOption(AdditionalOptionTypes::FinalPage, u"Thanks"); },
         [&] { return m_store.SaveInternetSettings(questionnaire); }, u"SELECT COUNT(*) FROM Surveys"},
        {"SaveAdditionalOption", [] {},
         [&] { return m_store.SaveAdditionalOption(questionnaire, AdditionalOptionTypes::FinalPage, u"Bye"); },
         u"SELECT COUNT(*) FROM Surveys"},
        {"SaveAllResources",
         [&] {
             const auto image = std::make_shared<CMediaResource>();
             image->SetFile({8, 1});
             questionnaire.AddResource(image);
         },
         [&] { return m_store.SaveAllResources(questionnaire, kEditor); }, u"SELECT COUNT(*) FROM Resources"},
        {"SaveSurvey", [&] { questionnaire.SetName(u"Renamed"); },
         [&] { return m_store.SaveSurvey(questionnaire, kEditor); }, u"SELECT Id, UpdatedBy FROM Surveys"},
        {"SaveLanguages", [&] { survey.Language(SurveyBuilder::kFrench); },
         [&] { return m_store.SaveLanguages(questionnaire); }, u"SELECT Id FROM Languages ORDER BY Id"},
    };
    FailingWrites failing(m_connection);
    for (const auto& save : saves) {
        SCOPED_TRACE(save.name);
        save.move();
        CString firstRows;
        failing.TakeBackEachWay(
            [&] {
                const bool saved = save.save();
                if (saved && firstRows.IsEmpty())
                    firstRows = Query(save.rows);
                return saved;
            },
            [&] { return MovedFlags(questionnaire); }, [&] { return m_store.GetLastError(); });
        EXPECT_EQ(Query(save.rows), firstRows);
    }
    EXPECT_EQ(Outline(*Load(questionnaire.GetId())), Outline(questionnaire));
}

// The library saves give a new item the id of its row; a save that is taken back takes that id back, so that the
// retry adds the row again rather than naming one that another item may have taken since.
TEST_P(PortalTakenBack, LibrarySavesTakeBackTheIdsTheyGave)
{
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
                const bool saved = save.save();
                if (saved && firstRows.IsEmpty())
                    firstRows = Query(save.rows);
                return saved;
            },
            ids, [&] { return m_store.GetLastError(); });
        EXPECT_EQ(Query(save.rows), firstRows);
    }
    // PostgreSQL does not give back the ids of rows that were taken back, so the retry's row names its own.
    EXPECT_EQ(ids(), Query(u"SELECT (SELECT Id FROM RoutingModules) || ' ' || (SELECT Id FROM Controls) || ' ' || "
                           u"(SELECT Id FROM PageTemplates) || ' ' || (SELECT Id FROM Themes)"));
}

}  // namespace
}  // namespace velto
