// Bringing ids and the highest ids into line with the content.

#include <unordered_set>

#include "questionnaire/list_helpers.h"
#include "questionnaire/merging_pages.h"
#include "questionnaire/question_helpers.h"
#include "routing/filtre.h"
#include "screens/dom_element.h"

namespace velto {
namespace {

/// Gives the next id to each object whose id was met before.
class Renumberer {
public:
    // Keeps a reference to the counter and draws new ids from it. The counter must already be
    // raised over the whole list, or a new id could equal one that a later object holds.
    explicit Renumberer(int32_t& highest) : m_highest(highest) {}

    template <class Object>
    void Visit(Object& object, int32_t id, void (Object::*setId)(int32_t))
    {
        // The first holder keeps its id. With 3, 3, 5 and a highest id of 5, the second 3 gets the
        // next id after 5. Zero is treated like any other id.
        if (m_seen.insert(id).second)
            return;
        (object.*setId)(NextId(m_highest));
        ++m_count;
    }
    int GetCount() const { return m_count; }

private:
    int32_t& m_highest;
    std::unordered_set<int32_t> m_seen;
    int m_count = 0;
};

}  // namespace

// Raises the highest ids to those that questions, responses and routings refer to, even if no
// version or tag with that id is in the lists. Routings contribute versions only.
void CQuestionnaire::CheckTagAndVersions()
{
    const auto raiseVersions = [this](const auto& item) {
        for (const uint32_t id : item.GetVersions())
            RaiseTo(m_highestIds.version, static_cast<int32_t>(id));
    };
    const auto raiseBoth = [&](const auto& item) {
        raiseVersions(item);
        for (const int32_t id : item.GetTags())
            RaiseTo(m_highestIds.tag, id);
    };
    for (const auto& question : m_questions) {
        raiseBoth(*question);
        ForEachResponse(*question, raiseBoth);
    }
    for (const auto& routing : m_routings)
        raiseVersions(*routing);
}

// Returns how many elements got a new id, so 0 means that all were distinct.
int CQuestionnaire::CheckDOMElementsIDs()
{
    for (const auto& element : m_domElements)
        RaiseTo(m_highestIds.domElement, element->GetId());
    Renumberer elements(m_highestIds.domElement);
    for (const auto& element : m_domElements)
        elements.Visit(*element, element->GetId(), &CDOMElement::SetId);
    return elements.GetCount();
}

int CQuestionnaire::CheckQuestionAndResponseIDs()
{
    RaiseHighestQuestionAndResponseIds();
    // Questions and responses are tracked apart, so a question and a response may share a number.
    // Responses must differ across all questions, not just within one.
    Renumberer questions(m_highestIds.question);
    Renumberer responses(m_highestIds.response);
    for (const auto& question : m_questions) {
        questions.Visit(*question, question->GetCodeQuestion(), &CQuestion::SetCodeQuestion);
        ForEachResponse(*question, [&](CModalite& response) {
            responses.Visit(response, response.GetCode(), &CModalite::SetCode);
        });
    }
    return questions.GetCount() + responses.GetCount();
}

void CQuestionnaire::RaiseHighestQuestionAndResponseIds()
{
    for (const auto& question : m_questions) {
        RaiseTo(m_highestIds.question, question->GetCodeQuestion());
        ForEachResponse(*question,
                        [this](const CModalite& response) { RaiseTo(m_highestIds.response, response.GetCode()); });
    }
}

void CQuestionnaire::NumberNewDOMElements()
{
    // A full pass first, so that no new id meets one further down the list.
    for (const auto& element : m_domElements)
        RaiseTo(m_highestIds.domElement, element->GetId());
    for (const auto& element : m_domElements) {
        if (element->GetId() != 0)
            continue;
        element->SetId(NextId(m_highestIds.domElement));
        // The children still name their parent by its old id and have to follow the change.
        for (CDOMElement* child : element->GetChildren())
            child->SetUnlinkedParentId(element->GetId());
        ClaimMergedQuestions(*this, *element);
    }
}

}  // namespace velto
