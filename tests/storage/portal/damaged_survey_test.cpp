// A survey whose rows are damaged reads whole or not at all.

#include <algorithm>
#include <array>
#include <functional>
#include <random>

#include "foundation/static_tools.h"
#include "platform/encoding.h"
#include "platform/markup.h"
#include "screens/dom_element.h"
#include "storage/portal/portal_fixture.h"
#include "support/document_outlines.h"
#include "support/generated_survey.h"
#include "support/temporary_folder.h"

namespace velto {
namespace {

using PortalDamaged = PortalTest;
INSTANTIATE_TEST_SUITE_P(On, PortalDamaged, EachEngine(), EngineName);

CString XmlOf(const CQuestionnaire& questionnaire)
{
    CMarkup xml;
    questionnaire.GetQuestionsAsXML(xml, true, true);
    return xml.GetDoc();
}

std::unique_ptr<CQuestionnaire> Bystander(int32_t surveyId)
{
    SurveyBuilder survey;
    survey.Single(u"Kept", {u"a", u"b"});
    survey.Get().SetId(surveyId);
    return survey.Release();
}

int ResponseCount(const CQuestionnaire& questionnaire)
{
    int count = 0;
    for (int index = 0; index < questionnaire.GetNbreQuestion(); ++index)
        count += questionnaire.GetQuestion(index).GetNbreModalite();
    return count;
}

/// The rows of one survey in a table.
CString RowsOf(const TableLayout& table, const CString& surveyId)
{
    if (table.GetName() == u"Surveys")
        return u"Id = " + surveyId;
    if (table.GetName() == u"Captions")
        return u"SurveyId = " + surveyId + u" OR (EntityType = 5 AND EntityId = " + surveyId + u')';
    if (table.GetName() == u"Translations")
        return u"CaptionId IN (SELECT Id FROM Captions WHERE SurveyId = " + surveyId + u')';
    const auto& columns = table.GetColumns();
    if (std::ranges::any_of(columns, [](const TableColumn& column) { return column.name == u"SurveyId"; }))
        return u"SurveyId = " + surveyId;
    return {};
}

/// The ids of the rows of a tree that a read takes: the live ones, and the deleted page elements above them.
CString KeptIds(const CString& table, const CString& surveyId)
{
    if (table != u"Elements")
        return u"SELECT Id FROM " + table + u" WHERE SurveyId = " + surveyId + u" AND IsDeleted = 0";
    return u"WITH RECURSIVE Up(Id, ParentId) AS (SELECT Id, ParentId FROM Elements WHERE SurveyId = " + surveyId +
           u" AND IsDeleted = 0 UNION SELECT Elements.Id, Elements.ParentId FROM Elements JOIN Up ON Elements.Id = "
           u"Up.ParentId WHERE Elements.SurveyId = " +
           surveyId + u") SELECT DISTINCT Id FROM Up";
}

bool IsNumber(ColumnType type)
{
    return type == ColumnType::Long || type == ColumnType::Integer || type == ColumnType::Boolean ||
           type == ColumnType::Double;
}

/// A change to one row of a survey: the row gone, a number that no save writes, an id that names nothing, or a text
/// cut in half. Empty when the column drawn takes no such change.
CString Damage(std::mt19937& random, const TableLayout& table, const CString& row)
{
    const TableColumn& column = table.GetColumns()[random() % table.GetColumns().size()];
    const CString name(column.name);
    const CString place = u"[" + table.GetName() + u"]";
    switch (random() % 4) {
    case 0: return u"DELETE FROM " + place + u" WHERE " + row;
    case 1: {
        const int32_t values[] = {-7, 0, 32767, 1000003};
        return IsNumber(column.type) ? Formatted(u"UPDATE %s SET [%s] = %d WHERE %s", place, name,
                                                 values[random() % std::size(values)], row)
                                     : CString();
    }
    case 2:
        return IsNumber(column.type) && name.Right(2) == u"Id"
                   ? Formatted(u"UPDATE %s SET [%s] = 987654 WHERE %s", place, name, row)
                   : CString();
    default:
        return column.type == ColumnType::Text || column.type == ColumnType::Memo
                   ? Formatted(u"UPDATE %s SET [%s] = substr([%s], 1, length([%s]) / 2) WHERE %s", place, name, name,
                               name, row)
                   : CString();
    }
}

/// "Shortcut:response count " for each question, then the ids of the page elements.
CString Shape(const CQuestionnaire& questionnaire)
{
    CString shape;
    for (int index = 0; index < questionnaire.GetNbreQuestion(); ++index) {
        const CQuestion& question = questionnaire.GetQuestion(index);
        shape.AppendFormat(u"%s:%d ", question.GetShortcut(), question.GetNbreModalite());
    }
    for (int index = 0; index < questionnaire.GetDOMElementCount(); ++index)
        shape.AppendFormat(u"e%ld ", questionnaire.GetDOMElement(index).GetId());
    return shape;
}

// A row whose parent the survey does not hold, or that is its own ancestor, is damage: the read fails and names it.
// A page element below a deleted one is left out with it, as deleting it meant; a question or a response below a
// deleted one keeps its place.
TEST_P(PortalDamaged, RefusesARowThatNamesAParentItDoesNotHoldAndLeavesOutOneBelowADeletedRow)
{
    SurveyBuilder survey;
    const int32_t first = survey.Single(u"First", {u"a", u"b"}).GetCodeQuestion();
    const int32_t second = survey.Single(u"Second", {u"c", u"d"}).GetCodeQuestion();
    const int32_t third = survey.Open(u"Third").GetCodeQuestion();
    CQuestionnaire& questionnaire = survey.Get();
    const auto element = [&](CDOMElement* parent) -> CDOMElement& {
        CDOMElement& added =
            *questionnaire.GetAdrDOMElement(questionnaire.AppendDOMElement(std::make_unique<CDOMElement>()));
        if (parent)
            parent->RawAdoptChild(-1, &added);
        return added;
    };
    CDOMElement& page = element(nullptr);
    const int32_t container = element(&page).GetId();
    element(&page);
    ASSERT_NO_FATAL_FAILURE(Save(questionnaire));
    const int32_t surveyId = questionnaire.GetId();
    const CString responseA = Formatted(u"(SELECT Id FROM Responses WHERE QuestionId = %ld AND Position = 0)", first);
    const CString responseB = Formatted(u"(SELECT Id FROM Responses WHERE QuestionId = %ld AND Position = 1)", first);
    const CString responseC = Formatted(u"(SELECT Id FROM Responses WHERE QuestionId = %ld AND Position = 0)", second);
    const CString all = Shape(questionnaire);
    const struct {
        std::vector<CString> changes;
        CString shape;  ///< Empty when the read must fail.
    } cases[] = {
        {{Formatted(u"UPDATE Questions SET ParentId = 987654 WHERE Id = %ld", second)}, {}},
        {{Formatted(u"UPDATE Questions SET ParentId = %ld WHERE Id = %ld", second, first),
          Formatted(u"UPDATE Questions SET ParentId = %ld WHERE Id = %ld", first, second)},
         {}},
        {{u"UPDATE Responses SET ParentId = 987654 WHERE Id = " + responseB}, {}},
        {{Formatted(u"UPDATE Responses SET ParentId = (SELECT Id FROM Responses WHERE QuestionId = %ld AND "
                    u"Position = 0) WHERE Id = %s",
                    second, responseB)},
         {}},
        // A response's question is its parent too, and one of another question is no parent of it, deleted or not.
        {{u"UPDATE Responses SET QuestionId = 987654 WHERE Id = " + responseB}, {}},
        {{u"UPDATE Responses SET QuestionId = NULL WHERE Id = " + responseB}, {}},
        {{u"UPDATE Responses SET IsDeleted = 1 WHERE Id = " + responseC,
          u"UPDATE Responses SET ParentId = " + responseC + u" WHERE Id = " + responseB},
         {}},
        {{Formatted(u"UPDATE Elements SET ParentId = 987654 WHERE Id = %ld", container)}, {}},
        {{Formatted(u"INSERT INTO Elements(SurveyId, Id, ParentId, Position) VALUES (%ld,8,9,0), (%ld,9,8,0)", surveyId,
                    surveyId)},
         {}},
        // A deleted question or response is no one's parent: what stands below it stands in its place.
        {{Formatted(u"UPDATE Questions SET IsDeleted = 1 WHERE Id = %ld", first),
          Formatted(u"UPDATE Questions SET ParentId = %ld WHERE Id = %ld", first, third)},
         u"Third:0 Second:2 e1 e2 e3 "},
        {{Formatted(u"UPDATE Questions SET IsDeleted = 1, ParentId = 987654 WHERE Id = %ld", first),
          Formatted(u"UPDATE Questions SET ParentId = %ld WHERE Id = %ld", first, third)},
         {}},
        {{u"UPDATE Responses SET IsDeleted = 1 WHERE Id = " + responseA,
          u"UPDATE Responses SET ParentId = " + responseA + u" WHERE Id = " + responseB},
         u"First:1 Second:2 Third:0 e1 e2 e3 "},
        // A page element below a deleted one is hidden with it, and the deleted one is kept for it.
        {{Formatted(u"INSERT INTO Elements(SurveyId, Id, ParentId, Position, IsDeleted) VALUES (%ld,8,NULL,0,1), "
                    u"(%ld,9,8,0,0), (%ld,10,NULL,0,1), (%ld,11,10,0,1)",
                    surveyId, surveyId, surveyId, surveyId)},
         all + u"e8 e9 "},
        {{Formatted(u"INSERT INTO Elements(SurveyId, Id, ParentId, Position, IsDeleted) VALUES (%ld,8,987654,0,1), "
                    u"(%ld,9,8,0,0)",
                    surveyId, surveyId)},
         {}},
    };
    ASSERT_EQ(all, u"First:2 Second:2 Third:0 e1 e2 e3 ");
    const CString kept = XmlOf(*Bystander(surveyId));
    for (const auto& [changes, shape] : cases) {
        SCOPED_TRACE(ToUtf8(changes.front()));
        CTransaction work(*m_connection);
        for (const CString& change : changes)
            m_connection->Execute(change);
        const auto read = Bystander(surveyId);
        const bool whole = read->Read(true, true, true, false, true, &m_store, 0, true);
        EXPECT_EQ(whole, !shape.IsEmpty()) << ToUtf8(read->GetLastError());
        if (whole) {
            EXPECT_EQ(Shape(*read), shape);
        } else {
            EXPECT_TRUE(read->GetLastError().Contains(u"the survey's rows are damaged"))
                << ToUtf8(read->GetLastError());
            EXPECT_EQ(ToUtf8(XmlOf(*read)), ToUtf8(kept));
        }
    }
}

// The store is the caller's, and outlives each read through it: a read that fails gives its own reason, not one that
// the store kept from an earlier read, and one that succeeds gives none.
TEST_P(PortalDamaged, GivesTheReasonOfItsOwnFailureAfterAnotherReadFailed)
{
    SurveyBuilder survey;
    const int32_t first = survey.Single(u"First", {u"a", u"b"}).GetCodeQuestion();
    ASSERT_NO_FATAL_FAILURE(Save(survey.Get()));
    const int32_t surveyId = survey.Get().GetId();
    const auto failed = [&](int32_t id) {
        const auto read = Bystander(id);
        EXPECT_FALSE(read->Read(true, true, true, false, true, &m_store, 0, true));
        return read->GetLastError();
    };
    CString damaged;
    {
        CTransaction work(*m_connection);
        m_connection->Execute(Formatted(u"UPDATE Questions SET ParentId = 987654 WHERE Id = %ld", first));
        damaged = failed(surveyId);
    }
    ASSERT_TRUE(damaged.Contains(u"the survey's rows are damaged")) << ToUtf8(damaged);
    const CString unknown = failed(surveyId + 100);
    EXPECT_FALSE(unknown.IsEmpty());
    EXPECT_NE(ToUtf8(unknown), ToUtf8(damaged));
    const auto read = Bystander(surveyId);
    EXPECT_TRUE(read->Read(true, true, true, false, true, &m_store, 0, true));
    EXPECT_EQ(read->GetLastError(), u"");
}

/// "Shortcut/indent[caption/indent ...] " for each question that is not deleted, its responses likewise.
CString TreeOf(const CQuestionnaire& questionnaire)
{
    CString tree;
    for (int index = 0; index < questionnaire.GetNbreQuestion(); ++index) {
        const CQuestion& question = questionnaire.GetQuestion(index);
        if (question.IsDeleted())
            continue;
        tree.AppendFormat(u"%s/%d[", question.GetShortcut(), question.GetIndent());
        for (int at = 0; at < question.GetNbreModalite(); ++at) {
            if (const CModalite& response = question.GetModalite(at); !response.IsDeleted())
                tree.AppendFormat(u"%s/%d ", response.GetLongCaption(SurveyBuilder::kEnglish), response.GetIndent());
        }
        tree += u"] ";
    }
    return tree;
}

// A deleted question or response is no one's parent: what stands after it keeps its place, however the rows of the two
// were saved, whole or one at a time. A save puts it below its nearest live ancestor, one indent higher, since the
// portal application shows nothing below a deleted row, though it writes only the deleted one's row or its place; and
// when the deleted one is brought back and saved alone, what stood below it is below it again.
TEST_P(PortalDamaged, ReadsWhatStandsBelowADeletedQuestionOrResponseWhereItStood)
{
    enum class Saving { Whole, TheDeletedOne, TheDeletedOnesPlace };
    const struct {
        CString name;
        Saving saving;
        bool deleteTheChapter;  ///< Else the first response of Pick.
    } cases[] = {
        {u"a chapter saved whole", Saving::Whole, true},
        {u"a chapter saved alone", Saving::TheDeletedOne, true},
        {u"a chapter's place saved alone", Saving::TheDeletedOnesPlace, true},
        {u"a response saved whole", Saving::Whole, false},
        {u"a response saved alone", Saving::TheDeletedOne, false},
        {u"a response's place saved alone", Saving::TheDeletedOnesPlace, false},
    };
    for (const auto& [name, saving, deleteTheChapter] : cases) {
        SCOPED_TRACE(ToUtf8(name));
        SurveyBuilder survey;
        CQuestion& chapter = survey.BeginChapter(u"Part");
        CQuestion& pick = survey.Single(u"Pick", {u"a", u"b", u"c"});
        survey.End();
        survey.Open(u"After");
        pick.GetAdrModalite(1)->SetIndent(2);
        CQuestionnaire& questionnaire = survey.Get();
        const CString live = TreeOf(questionnaire);
        CModalite& heading = *pick.GetAdrModalite(0);
        if (saving != Saving::Whole) {
            ASSERT_NO_FATAL_FAILURE(Save(questionnaire));
        }
        const auto saveTheOne = [&] {
            switch (saving) {
            case Saving::Whole: ASSERT_NO_FATAL_FAILURE(Save(questionnaire)); break;
            case Saving::TheDeletedOne:
                ASSERT_TRUE(deleteTheChapter ? m_store.SaveQuestion(chapter, 1) : m_store.SaveModalite(heading, 1));
                break;
            case Saving::TheDeletedOnesPlace:
                ASSERT_TRUE(deleteTheChapter ? m_store.SaveQuestionLocation(chapter, 1)
                                             : m_store.SaveModaliteLocation(heading, 1));
                break;
            }
        };
        for (const bool deleted : {true, false}) {
            SCOPED_TRACE(deleted ? "deleted" : "brought back");
            if (deleteTheChapter)
                chapter.SetDeleted(deleted);
            else
                heading.SetDeleted(deleted);
            ASSERT_NO_FATAL_FAILURE(saveTheOne());
            const auto read = Load(questionnaire.GetId());
            const CString expected = !deleted           ? live
                                     : deleteTheChapter ? u"Pick/1[a/1 b/2 c/1 ] After/1[] "
                                                        : u"Part/1[] Pick/2[b/1 c/1 ] After/1[] ";
            EXPECT_EQ(ToUtf8(TreeOf(*read)), ToUtf8(expected)) << ToUtf8(read->GetLastError());
            EXPECT_EQ(ToUtf8(LiveRowsBelowDeletedOnes(questionnaire.GetId())), "");
        }
    }
}

// The questionnaire gives a question the latest live one an indent up as its parent, here Inner in the first chapter;
// saved below it, Kept would read back in the first chapter, and saved below Gone the portal application would not
// show it.
TEST_P(PortalDamaged, KeepsTheOrderOfWhatStandsBelowADeletedQuestionAfterAnotherChapter)
{
    SurveyBuilder survey;
    survey.BeginChapter(u"First");
    survey.BeginChapter(u"Inner");
    survey.Open(u"Early");
    survey.End();
    survey.End();
    survey.BeginChapter(u"Second");
    survey.BeginChapter(u"Gone").SetDeleted(true);
    survey.Open(u"Kept");
    survey.End();
    survey.End();
    CQuestionnaire& questionnaire = survey.Get();
    const auto read = SaveAndLoad(questionnaire);
    EXPECT_EQ(ToUtf8(TreeOf(*read)), "First/1[] Inner/2[] Early/3[] Second/1[] Kept/2[] ");
    EXPECT_EQ(ToUtf8(LiveRowsBelowDeletedOnes(questionnaire.GetId())), "");
}

// A whole save gives no item of indent 1 or less a parent, so an item of indent 0 is no one's parent either: what stood
// below a deleted chapter after it goes to the top, not below it.
TEST_P(PortalDamaged, SavesAtTheTopWhatADeletedChapterHeldWhereOnlyAnItemOfIndentZeroStandsAbove)
{
    SurveyBuilder survey;
    CQuestion& first = survey.Open(u"First");
    survey.BeginChapter(u"Gone").SetDeleted(true);
    survey.Open(u"Kept");
    survey.End();
    first.SetIndent(0);
    CQuestionnaire& questionnaire = survey.Get();
    const auto read = SaveAndLoad(questionnaire);
    EXPECT_EQ(ToUtf8(TreeOf(*read)), "First/1[] Kept/1[] ");
    EXPECT_EQ(ToUtf8(LiveRowsBelowDeletedOnes(questionnaire.GetId())), "");
}

// An item two indents below the one above it has no parent among the items above it: it is saved below the latest live
// item one indent up, wherever that stands, as the questionnaire gives it that parent.
TEST_P(PortalDamaged, SavesAnItemTwoIndentsBelowTheOneAboveItBelowTheLatestLiveItemOneIndentUp)
{
    for (const bool innerDeleted : {false, true}) {
        SCOPED_TRACE(innerDeleted);
        SurveyBuilder survey;
        survey.BeginChapter(u"First");
        survey.BeginChapter(u"Inner").SetDeleted(innerDeleted);
        survey.End();
        survey.End();
        survey.BeginChapter(u"Second");
        survey.End();
        survey.Open(u"Deep").SetIndent(3);
        CQuestionnaire& questionnaire = survey.Get();
        const auto read = SaveAndLoad(questionnaire);
        EXPECT_EQ(ToUtf8(TreeOf(*read)),
                  innerDeleted ? "First/1[] Second/1[] Deep/1[] " : "First/1[] Inner/2[] Deep/3[] Second/1[] ");
        EXPECT_EQ(ToUtf8(LiveRowsBelowDeletedOnes(questionnaire.GetId())), "");
    }
}

// A deleted row counts no sibling, so the live one after it takes its position: where both hold one position, the
// deleted one and what a save wrote below it while it was live stood first, whichever order the database gives them in.
TEST_P(PortalDamaged, ReadsADeletedRowBeforeTheLiveOneOfItsPosition)
{
    for (const bool responses : {false, true}) {
        SCOPED_TRACE(responses ? "responses" : "questions");
        SurveyBuilder survey;
        survey.Open(u"First");
        survey.Open(u"Live");
        CQuestion& gone = survey.BeginChapter(u"Gone");
        survey.Open(u"Below");
        survey.End();
        CQuestion& pick = survey.Single(u"Pick", {u"a", u"live", u"gone", u"below"});
        pick.GetAdrModalite(3)->SetIndent(2);
        CQuestionnaire& questionnaire = survey.Get();
        ASSERT_NO_FATAL_FAILURE(Save(questionnaire));
        const CString table = responses ? u"Responses" : u"Questions";
        const int32_t live = responses ? pick.GetModalite(1).GetCode() : questionnaire.GetQuestion(1).GetCodeQuestion();
        const int32_t deleted = responses ? pick.GetModalite(2).GetCode() : gone.GetCodeQuestion();
        // The live row first, so that the database gives it first too.
        m_connection->Execute(Formatted(u"UPDATE %s SET Position = 1 WHERE SurveyId = %ld AND Id = %ld", table,
                                        questionnaire.GetId(), live));
        m_connection->Execute(Formatted(u"UPDATE %s SET Position = 1, IsDeleted = 1 WHERE SurveyId = %ld AND Id = %ld",
                                        table, questionnaire.GetId(), deleted));
        const auto read = Load(questionnaire.GetId());
        EXPECT_EQ(ToUtf8(TreeOf(*read)), responses
                                             ? "First/1[] Live/1[] Gone/1[] Below/2[] Pick/1[a/1 below/2 live/1 ] "
                                             : "First/1[] Below/2[] Live/1[] Pick/1[a/1 live/1 gone/1 below/2 ] ")
            << ToUtf8(read->GetLastError());
    }
}

// Deleted chapters and loops one inside another, and responses two and three indents deep below deleted ones, deleted
// one by one in every order, each saved alone or by its place: after every save no live row stands below a deleted
// one, and the survey reads back as after a whole save.
TEST_P(PortalDamaged, KeepsNoLiveRowBelowADeletedOneInEveryOrderOfDeletingNestedItems)
{
    SurveyBuilder survey;
    CQuestion& outer = survey.BeginChapter(u"Outer");
    CQuestion& loop = survey.BeginLoop(u"Brands", LoopType::Table, {u"A", u"B"});
    CQuestion& inner = survey.BeginChapter(u"Inner");
    survey.Open(u"Deep");
    survey.End();
    survey.Open(u"InLoop");
    survey.End();
    survey.Open(u"InOuter");
    survey.End();
    CQuestion& pick = survey.Single(u"Pick", {u"top", u"mid", u"deep", u"deeper", u"next"});
    pick.GetAdrModalite(1)->SetIndent(2);
    pick.GetAdrModalite(2)->SetIndent(3);
    pick.GetAdrModalite(3)->SetIndent(4);
    pick.GetAdrModalite(4)->SetIndent(2);
    CQuestionnaire& questionnaire = survey.Get();
    const CString live = TreeOf(questionnaire);

    // Every order of the three questions, then of the two responses, each item saved alone or by its place.
    std::vector<int> questions{0, 1, 2};
    int runs = 0;
    do {
        for (const bool responsesSwapped : {false, true}) {
            for (const bool byPlace : {false, true}) {
                std::vector<int> order = questions;
                order.insert(order.end(), {responsesSwapped ? 4 : 3, responsesSwapped ? 3 : 4});
                SCOPED_TRACE(testing::PrintToString(order) + (byPlace ? " by place" : " alone"));
                ++runs;
                for (CQuestion* question : {&outer, &loop, &inner})
                    question->SetDeleted(false);
                for (const int at : {0, 2})
                    pick.GetAdrModalite(at)->SetDeleted(false);
                ASSERT_NO_FATAL_FAILURE(Save(questionnaire));
                for (const bool deleted : {true, false}) {
                    for (const int item : order) {
                        bool saved = false;
                        if (item < 3) {
                            CQuestion& question = *std::array{&outer, &loop, &inner}[static_cast<size_t>(item)];
                            question.SetDeleted(deleted);
                            saved =
                                byPlace ? m_store.SaveQuestionLocation(question, 1) : m_store.SaveQuestion(question, 1);
                        } else {
                            CModalite& response = *pick.GetAdrModalite(item == 3 ? 0 : 2);
                            response.SetDeleted(deleted);
                            saved =
                                byPlace ? m_store.SaveModaliteLocation(response, 1) : m_store.SaveModalite(response, 1);
                        }
                        ASSERT_TRUE(saved) << ToUtf8(questionnaire.GetLastError());
                        ASSERT_EQ(ToUtf8(LiveRowsBelowDeletedOnes(questionnaire.GetId())), "") << item;
                    }
                    const auto read = Load(questionnaire.GetId());
                    EXPECT_EQ(ToUtf8(TreeOf(*read)), deleted ? "Deep/1[] InLoop/1[] InOuter/1[] Pick/1[mid/1 deeper/2 "
                                                               "next/1 ] "
                                                             : ToUtf8(live));
                }
            }
        }
    } while (std::ranges::next_permutation(questions).found);
    EXPECT_EQ(runs, 24);
}

// The exchange archive keeps the ids that it holds, also one that two questions or two responses share, which no sound
// document gives. A save of one item's place then writes the other stored rows at the places of the first items with
// their ids: the row of the earlier item stays where it stood, and the later one's own row is no item's.
TEST_P(PortalDamaged, MendsTheRowOfARepeatedIdFromTheFirstItemThatHasIt)
{
    for (const bool questions : {true, false}) {
        SCOPED_TRACE(questions);
        SurveyBuilder survey;
        CQuestion& first = survey.Open(u"A");
        survey.Open(u"B");
        CQuestion& last = survey.Open(u"C");
        CQuestion& pick = survey.Single(u"Pick", {u"a", u"b", u"c"});
        CQuestionnaire& questionnaire = survey.Get();
        ASSERT_NO_FATAL_FAILURE(Save(questionnaire));
        if (questions)
            last.SetCodeQuestion(first.GetCodeQuestion());
        else
            pick.GetAdrModalite(2)->SetCode(pick.GetModalite(0).GetCode());
        const TemporaryFolder folder;
        ASSERT_TRUE(questionnaire.SaveToExchangeFormat(folder.PathOf(u"damaged.qex"), {}, -1));

        CQuestionnaire read;
        read.SetId(questionnaire.GetId());
        ASSERT_TRUE(read.ReadFromExchangeFormat(folder.PathOf(u"damaged.qex"), folder.Path()));
        ASSERT_EQ(read.GetQuestion(2).GetCodeQuestion(), read.GetQuestion(0).GetCodeQuestion() + (questions ? 0 : 2));
        read.SetContextUserId(1);
        const bool saved = questions ? m_store.SaveQuestionLocation(*read.GetAdrQuestion(1), 1)
                                     : m_store.SaveModaliteLocation(*read.GetAdrQuestion(3)->GetAdrModalite(1), 1);
        ASSERT_TRUE(saved) << ToUtf8(read.GetLastError());
        EXPECT_EQ(ToUtf8(TreeOf(*Load(read.GetId()))), "A/1[] B/1[] C/1[] Pick/1[a/1 b/1 c/1 ] ");
    }
}

// A save of one item's place, alone or among those marked as moved, also writes the places that moving it gave the
// items that were not marked: the last question and the last response moved to the front leave the others after them,
// where the others' old positions would share one position with the moved item and read back in the database's order.
TEST_P(PortalDamaged, WritesThePlacesOfTheItemsThatAMoveShiftsWithTheOneMovedItem)
{
    const std::function<bool(CDBStructurePortal&, CQuestionnaire&, CQuestion&, CModalite&)> saves[] = {
        [](CDBStructurePortal& store, CQuestionnaire& questionnaire, CQuestion&, CModalite&) {
            return store.SaveAllQuestionsLocation(questionnaire, 1);
        },
        [](CDBStructurePortal& store, CQuestionnaire&, CQuestion& question, CModalite&) {
            return store.SaveQuestionLocation(question, 1);
        },
        [](CDBStructurePortal& store, CQuestionnaire&, CQuestion& question, CModalite&) {
            return store.SaveAllModalityLocations(question, 1);
        },
        [](CDBStructurePortal& store, CQuestionnaire&, CQuestion&, CModalite& response) {
            return store.SaveModaliteLocation(response, 1);
        },
    };
    for (size_t kind = 0; kind < std::size(saves); ++kind) {
        SCOPED_TRACE(kind);
        SurveyBuilder survey;
        survey.Open(u"A");
        survey.Open(u"B");
        survey.Single(u"Pick", {u"a", u"b", u"c"});
        CQuestionnaire& questionnaire = survey.Get();
        ASSERT_NO_FATAL_FAILURE(Save(questionnaire));
        const bool questions = kind < 2;
        CQuestion& pick = *questionnaire.GetAdrQuestion(2);
        if (questions) {
            questionnaire.InsertQuestion(0, questionnaire.RemoveQuestion(2));
            pick.SetMoved(true);
        } else {
            pick.InsertModalite(0, pick.RemoveModalite(2));
            pick.GetAdrModalite(0)->SetMoved(true);
        }
        ASSERT_TRUE(saves[kind](m_store, questionnaire, pick, *pick.GetAdrModalite(0)))
            << ToUtf8(questionnaire.GetLastError());
        const auto read = Load(questionnaire.GetId());
        EXPECT_EQ(ToUtf8(TreeOf(*read)),
                  questions ? "Pick/1[a/1 b/1 c/1 ] A/1[] B/1[] " : "A/1[] B/1[] Pick/1[c/1 a/1 b/1 ] ")
            << ToUtf8(read->GetLastError());
    }
}

/// "type#id(children)" for each tree of page elements, deleted ones marked "-".
CString ElementTreesOf(const CQuestionnaire& questionnaire)
{
    const std::function<CString(const CDOMElement&)> tree = [&](const CDOMElement& element) {
        CString children;
        for (const CDOMElement* child : element.GetChildren())
            children += tree(*child);
        return Formatted(u"%s%d#%d(%s)", element.IsDeleted() ? u"-" : u"", element.GetType(), element.GetId(),
                         children);
    };
    CString trees;
    for (int index = 0; index < questionnaire.GetDOMElementCount(); ++index) {
        if (const CDOMElement& element = questionnaire.GetDOMElement(index); !element.GetParent())
            trees += tree(element);
    }
    return trees;
}

// A merging page that keeps one page is deleted, and the free element that held the questions' captions stays below
// it, hidden with it: a read gives it back there, where it was, and leaves out a deleted element with nothing live
// below it.
TEST_P(PortalDamaged, KeepsThePageElementsBelowADeletedOneHiddenWhereTheyStood)
{
    SurveyBuilder survey;
    survey.Open(u"A");
    survey.Open(u"B");
    CQuestionnaire& questionnaire = survey.Get();
    GivePages(questionnaire);
    CDOMElement& mergingPage = MergePages(questionnaire, u"AB");
    CDOMElement& shared = AppendElement(questionnaire, CDOMElement::Type::Container);
    mergingPage.RawAdoptChild(1, &shared);
    for (const CString shortcut : {u"A", u"B"}) {
        CDOMElement& caption = AppendElement(questionnaire, CDOMElement::Type::Caption);
        caption.SetQuestionId(Named(questionnaire, shortcut).GetCodeQuestion());
        caption.SetLanguageCaption(kEnglish, shortcut);
        shared.RawAdoptChild(-1, &caption);
    }
    AppendElement(questionnaire, CDOMElement::Type::Page).SetDeleted(true);
    ASSERT_NO_FATAL_FAILURE(Save(questionnaire));
    PageOf(questionnaire, u"B").Orphan();
    Named(questionnaire, u"B").SetMergingPageElementId(-1);
    ASSERT_TRUE(questionnaire.TryDeleteDesertedMergingPage(&mergingPage));
    ASSERT_TRUE(mergingPage.IsDeleted());

    const CString expected = ElementTreesOf(questionnaire);
    ASSERT_THAT(ToUtf8(expected), testing::HasSubstr("-5#"));
    const auto read = SaveAndLoad(questionnaire);
    EXPECT_EQ(ToUtf8(ElementTreesOf(*read)), ToUtf8(expected.Left(expected.ReverseFind(u'-'))));
    EXPECT_EQ(ToUtf8(XmlOf(*read)), ToUtf8(XmlOf(questionnaire)));
}

// A store cannot tell a changed value from the one saved, but it can tell a row that nothing leads to: a read takes
// every live question, response, page element and routing that the rows hold, or fails with a reason and leaves the
// questionnaire as it was.
TEST_P(PortalDamaged, ReadsEveryLiveRowOfASurveyOrFails)
{
    // Each engine names a row by a hidden column of its own.
    const CString rowId = GetParam() == DatabaseEngine::Sqlite ? u"rowid" : u"ctid";
    for (uint32_t seed = 1; seed <= 20; ++seed) {
        SCOPED_TRACE(seed);
        const std::unique_ptr<CQuestionnaire> original = GeneratedSurvey(seed);
        ASSERT_NO_FATAL_FAILURE(Save(*original));
        const CString surveyId = Formatted(u"%ld", original->GetId());
        const CString kept = XmlOf(*Bystander(original->GetId()));
        std::mt19937 random(seed);
        for (int damage = 0; damage < 30; ++damage) {
            const TableLayout& table = *PortalTables()[random() % PortalTables().size()];
            const CString rows = RowsOf(table, surveyId);
            const int count =
                rows.IsEmpty()
                    ? 0
                    : CStaticTools::ToLong(Query(u"SELECT COUNT(*) FROM [" + table.GetName() + u"] WHERE " + rows));
            if (count == 0)
                continue;
            const CString row = Formatted(u"%s IN (SELECT %s FROM [%s] WHERE %s LIMIT 1 OFFSET %d)", rowId, rowId,
                                          table.GetName(), rows, static_cast<int>(random() % count));
            const CString change = Damage(random, table, row);
            if (change.IsEmpty())
                continue;
            SCOPED_TRACE(ToUtf8(change));
            // The damage is taken back after the read.
            CTransaction work(*m_connection);
            try {
                m_connection->Execute(change);
            } catch (const CException&) {
                continue;  // The engine refuses the value.
            }
            const auto read = Bystander(original->GetId());
            if (!read->Read(true, true, true, false, true, &m_store, 0, true)) {
                ASSERT_FALSE(read->GetLastError().IsEmpty());
                ASSERT_EQ(ToUtf8(XmlOf(*read)), ToUtf8(kept));
                continue;
            }
            const CString questions = KeptIds(u"Questions", surveyId);
            ASSERT_EQ(Formatted(u"%d", read->GetNbreQuestion()),
                      Query(u"SELECT COUNT(*) FROM (" + questions + u") Kept"));
            ASSERT_EQ(Formatted(u"%d", ResponseCount(*read)),
                      Query(u"SELECT COUNT(*) FROM Responses WHERE Id IN (" + KeptIds(u"Responses", surveyId) +
                            u") AND SurveyId = " + surveyId + u" AND QuestionId IN (" + questions + u")"));
            ASSERT_EQ(Formatted(u"%d", read->GetDOMElementCount()),
                      Query(u"SELECT COUNT(*) FROM (" + KeptIds(u"Elements", surveyId) + u") Kept"));
            ASSERT_EQ(Formatted(u"%d", read->GetNbreFiltre()),
                      Query(u"SELECT COUNT(*) FROM Routings WHERE SurveyId = " + surveyId + u" AND IsDeleted = 0"));
        }
    }
}

}  // namespace
}  // namespace velto
