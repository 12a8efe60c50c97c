#include "model/media_resource.h"
#include "model/question_class.h"
#include "model/revision.h"
#include "model/survey_tag.h"
#include "routing/filtre.h"
#include "screens/dom_element.h"
#include "storage/portal/portal_fixture.h"
#include "support/failing_writes.h"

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

}  // namespace
}  // namespace velto
