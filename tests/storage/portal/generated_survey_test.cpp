#include "support/generated_survey.h"

#include <algorithm>
#include <random>
#include <vector>

#include "model/question.h"
#include "platform/encoding.h"
#include "platform/markup.h"
#include "questionnaire/questionnaire.h"
#include "routing/filtre.h"
#include "storage/portal/portal_fixture.h"
#include "support/embedded_documents.h"

namespace velto {
namespace {

using PortalGenerated = PortalTest;
INSTANTIATE_TEST_SUITE_P(On, PortalGenerated, EachEngine(), EngineName);

TEST_P(PortalGenerated, ReadsBackEqualWhatItSaved)
{
    for (uint32_t seed = 1; seed <= 30; ++seed) {
        SCOPED_TRACE(seed);
        const std::unique_ptr<CQuestionnaire> original = GeneratedSurvey(seed);
        ASSERT_NO_FATAL_FAILURE(Save(*original));
        EXPECT_EQ(ToUtf8(LiveRowsBelowDeletedOnes(original->GetId())), "");
        const auto read = Load(original->GetId());
        // The portal keeps DOM pages only, a read leaves out the items that are deleted, and what stood below one
        // reads back below its nearest live ancestor.
        ASSERT_EQ(
            ToUtf8(FieldsOf(*read, {.screens = false, .hiddenElements = true})),
            ToUtf8(FieldsOf(
                *original,
                {.deleted = Deleted::LeftOut, .screens = false, .hiddenElements = true, .indentBelowDeleted = false})));
    }
}

// The deleted items of a generated survey, saved live and then deleted and brought back one by one, each by a save of
// some items or of its place alone, in a drawn order: after every save no live row stands below a deleted one, which
// the portal application would not show, and the survey reads back as a whole save gives it.
TEST_P(PortalGenerated, KeepsNoLiveRowBelowADeletedOneWhicheverItemsASaveWrites)
{
    struct Item {
        CQuestion* question;
        CModalite* response;  ///< Null for the question itself.

        void SetDeleted(bool deleted) const
        {
            if (response)
                response->SetDeleted(deleted);
            else
                question->SetDeleted(deleted);
        }
    };
    for (uint32_t seed = 1; seed <= 30; ++seed) {
        SCOPED_TRACE(seed);
        const std::unique_ptr<CQuestionnaire> survey = GeneratedSurvey(seed);
        std::vector<Item> deleted;
        for (int index = 0; index < survey->GetNbreQuestion(); ++index) {
            CQuestion& question = *survey->GetAdrQuestion(index);
            if (question.IsDeleted())
                deleted.push_back({&question, nullptr});
            for (int at = 0; at < question.GetNbreModalite(); ++at) {
                if (question.GetAdrModalite(at)->IsDeleted())
                    deleted.push_back({&question, question.GetAdrModalite(at)});
            }
        }
        const CString whole = FieldsOf(
            *survey,
            {.deleted = Deleted::LeftOut, .screens = false, .hiddenElements = true, .indentBelowDeleted = false});
        for (const Item& item : deleted)
            item.SetDeleted(false);
        const CString live = FieldsOf(*survey, {.deleted = Deleted::LeftOut, .screens = false, .hiddenElements = true});
        ASSERT_NO_FATAL_FAILURE(Save(*survey));

        std::mt19937 draw(seed);
        const auto saveEach = [&](bool deleting) {
            std::ranges::shuffle(deleted, draw);
            for (size_t i = 0; i < deleted.size(); ++i) {
                const Item& item = deleted[i];
                item.SetDeleted(deleting);
                const int how = std::uniform_int_distribution(0, 2)(draw);
                bool saved = false;
                if (!item.response) {
                    // Some of the time with the question after it in the list, saved as it is.
                    std::vector<CQuestion*> some{item.question};
                    if (int index; survey->FindQuestionById(item.question->GetCodeQuestion(), index) &&
                                   index + 1 < survey->GetNbreQuestion())
                        some.push_back(survey->GetAdrQuestion(index + 1));
                    saved = how == 0   ? m_store.SaveQuestion(*item.question, 1)
                            : how == 1 ? m_store.SaveQuestions(some, 1)
                                       : m_store.SaveQuestionLocation(*item.question, 1);
                } else {
                    // Some of the time with the question's first response, saved as it is.
                    std::vector<CModalite*> some{item.response};
                    if (item.question->GetAdrModalite(0) != item.response)
                        some.push_back(item.question->GetAdrModalite(0));
                    saved = how == 0   ? m_store.SaveModalite(*item.response, 1)
                            : how == 1 ? m_store.SaveModalities(some, 1)
                                       : m_store.SaveModaliteLocation(*item.response, 1);
                }
                ASSERT_TRUE(saved) << ToUtf8(survey->GetLastError());
                ASSERT_EQ(ToUtf8(LiveRowsBelowDeletedOnes(survey->GetId())), "") << i << " " << how;
            }
        };
        ASSERT_NO_FATAL_FAILURE(saveEach(true));
        const auto read = Load(survey->GetId());
        ASSERT_EQ(ToUtf8(FieldsOf(*read, {.screens = false, .hiddenElements = true})), ToUtf8(whole));
        ASSERT_NO_FATAL_FAILURE(saveEach(false));
        const auto back = Load(survey->GetId());
        ASSERT_EQ(ToUtf8(FieldsOf(*back, {.screens = false, .hiddenElements = true})), ToUtf8(live));
    }
}

CString SqlText(const CString& text)
{
    CString quoted = text;
    quoted.Replace(u"'", u"''");
    return u"'" + quoted + u"'";
}

CString XmlOf(const CQuestionnaire& questionnaire)
{
    CMarkup xml;
    questionnaire.GetQuestionsAsXML(xml, true, true);
    return xml.GetDoc();
}

// The portal keeps two XML documents inside a field: the headers of a web service, among the parameters of its
// routing, and a condition block. Each cut at drawn lengths or damaged with drawn characters: the read is refused with
// a reason that names the field and leaves the questionnaire as it was, or it reads the document whole.
TEST_P(PortalGenerated, NeverReadsACutOrDamagedDocumentInAFieldAsWhole)
{
    struct Field {
        std::u16string_view kind;
        CString table;   ///< Up to the column: "Routings SET Condition".
        CString filter;  ///< The row.
        CString reason;
    };
    int fields = 0;
    int refused = 0;
    for (uint32_t seed = 1; seed <= 6; ++seed) {
        SCOPED_TRACE(seed);
        const std::unique_ptr<CQuestionnaire> original = SurveyWithEmbeddedDocuments(seed);
        ASSERT_NO_FATAL_FAILURE(Save(*original));
        const int32_t surveyId = original->GetId();
        std::vector<Field> found;
        for (int index = 0; index < original->GetNbreFiltre(); ++index) {
            const CFiltre& routing = original->GetFiltre(index);
            const int32_t id = routing.GetCodeFiltre();
            if (routing.GetTypeFiltre() == RoutingType::WebService)
                found.push_back(
                    {u"headers", u"RoutingActionParameters SET Value",
                     Formatted(u"SurveyId=%ld AND RoutingId=%ld AND Name='WebServiceHeaders'", surveyId, id),
                     Formatted(u"The parameter WebServiceHeaders of the routing %ld cannot be read: ", id)});
            if (routing.GetConditionObject())
                found.push_back({u"condition", u"Routings SET Condition",
                                 Formatted(u"SurveyId=%ld AND Id=%ld AND ConditionType=2", surveyId, id),
                                 Formatted(u"The condition of the routing %ld cannot be read: ", id)});
        }
        std::mt19937 random(seed);
        for (const Field& field : found) {
            const CString column = field.table.Mid(field.table.Find(u" SET ") + 5);
            const CString text = Query(u"SELECT " + column + u" FROM " + field.table.Left(field.table.Find(u' ')) +
                                       u" WHERE " + field.filter);
            SCOPED_TRACE(ToUtf8(text));
            ASSERT_TRUE(text.StartsWith(u"<")) << "no such row";
            ++fields;
            // A condition block is also damaged so that it stays XML, but not as any writer gives it.
            const int changes = field.kind == u"condition" ? 7 : 4;
            for (int change = 0; change < changes; ++change) {
                const bool cut = change % 2 == 0 && change < 4;
                const bool wellFormed = change >= 4;
                const CString changed = wellFormed ? DrawnBlockDamage(random, text)
                                        : cut      ? DrawnCut(random, text)
                                                   : DrawnDamage(random, text);
                SCOPED_TRACE(ToUtf8(changed));
                Query(u"UPDATE " + field.table + u"=" + SqlText(changed) + u" WHERE " + field.filter);
                SurveyBuilder bystander;
                bystander.Single(u"Kept", {u"a", u"b"});
                CQuestionnaire& read = bystander.Get();
                read.SetId(surveyId);
                const CString kept = XmlOf(read);
                if (!read.Read(true, true, true, false, true, &m_store, 0, true)) {
                    ++refused;
                    ASSERT_TRUE(read.GetLastError().Contains(field.reason)) << ToUtf8(read.GetLastError());
                    ASSERT_EQ(XmlOf(read), kept);
                } else if (wellFormed) {
                    FAIL() << "read as whole although no writer gives it";
                } else if (cut) {
                    ASSERT_EQ(ToUtf8(EmbeddedValuesOf(read, field.kind)),
                              ToUtf8(EmbeddedValuesOf(*original, field.kind)));
                } else {
                    CMarkup xml;
                    ASSERT_TRUE(xml.SetDoc(changed)) << "read as whole although it is not XML";
                }
            }
            Query(u"UPDATE " + field.table + u"=" + SqlText(text) + u" WHERE " + field.filter);
        }
        const auto read = Load(surveyId);
        for (const char16_t* kind : {u"headers", u"condition"})
            EXPECT_EQ(ToUtf8(EmbeddedValuesOf(*read, kind)), ToUtf8(EmbeddedValuesOf(*original, kind)));
    }
    EXPECT_GT(fields, 10);
    EXPECT_GT(refused, fields * 3);
}

}  // namespace
}  // namespace velto
