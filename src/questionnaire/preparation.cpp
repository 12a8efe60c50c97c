#include <algorithm>
#include <unordered_map>
#include <unordered_set>

#include "model/question.h"
#include "questionnaire/questionnaire.h"
#include "questionnaire/questionnaire_index.h"
#include "routing/filtre.h"

namespace velto {
namespace {

/// A link is made to an earlier question only. One that was made before stays while its source is in the list. A link
/// read from a file to a question after it keeps its type and source id with no source, so that the structure check
/// reports it and a save writes it back; only a link whose source has left the list is dropped.
void ResolveLinks(const CIndexedList<CQuestion>& questions)
{
    const auto isLinked = [](const auto& question) { return question->GetTypeLiaison() != LinkType::None; };
    if (std::ranges::none_of(questions, isLinked))
        return;

    std::unordered_set<const CQuestion*> listed;
    std::unordered_set<int32_t> ids;
    for (const auto& question : questions) {
        listed.insert(question.get());
        ids.insert(question->GetCodeQuestion());
    }

    std::unordered_map<int32_t, const CQuestion*> earlier;
    for (const auto& question : questions) {
        if (isLinked(question)) {
            const auto found = earlier.find(question->GetCodeQuestionSource());
            const CQuestion* source = found != earlier.end() ? found->second : question->GetQuestionSource();
            // The address of a deleted source may have gone to another question since.
            if (!listed.contains(source) || source->GetCodeQuestion() != question->GetCodeQuestionSource())
                source = nullptr;
            question->SetQuestionSource(source);
            if (!source && !ids.contains(question->GetCodeQuestionSource()))
                question->SetTypeLiaison(LinkType::None);
        }
        earlier.emplace(question->GetCodeQuestion(), question.get());
    }
}

}  // namespace

void CQuestionnaire::PrepareLinks() const
{
    if (m_entryPrepared)
        return;
    const std::lock_guard lock(m_preparationLock);
    if (m_entryPrepared)
        return;

    ResolveLinks(m_questions);
    m_linkedQuestionsBySource.clear();
    for (const auto& question : m_questions) {
        if (question->GetTypeLiaison() != LinkType::None)
            m_linkedQuestionsBySource.emplace(question->GetCodeQuestionSource(), question->GetCodeQuestion());
    }
    std::vector<int> failedResources;
    std::vector<int> errorCodes;
    PrepareExtensions(true, failedResources, errorCodes);
    m_entryPrepared = true;
}

std::vector<int32_t> CQuestionnaire::GetQuestionsLinkedTo(int32_t sourceId) const
{
    std::vector<int32_t> ids{sourceId};
    for (size_t next = 0; next < ids.size(); ++next) {
        const auto [first, end] = m_linkedQuestionsBySource.equal_range(ids[next]);
        for (auto link = first; link != end; ++link) {
            if (IndexOf(ids, link->second) < 0)
                ids.push_back(link->second);
        }
    }
    ids.erase(ids.begin());
    return ids;
}

void CQuestionnaire::PrepareSurveyForCollection(bool reset)
{
    ClearQuestionRoutings();
    if (reset)
        m_entryPrepared = false;
    PrepareLinks();

    if (reset || !m_implicitRoutingsPrepared) {
        // A copy of a prepared document has implicit routings although its flag is clear; only a reset drops those.
        if (reset)
            DeleteImplicitRoutings();
        SortRoutings();
        for (const auto& routing : m_routings)
            routing->Preparer(*this);
        CreateImplicitRoutings();
    }

    std::vector<CRoutingsByQuestion::Filed> filed;
    for (const auto& routing : m_routings) {
        if (routing->IsDeleted())
            continue;
        routing->PrepareCache(*this);
        filed.emplace_back(routing->GetCodeQuestionDepart(), routing.get());
        const RoutingType type = routing->GetTypeFiltre();
        if (type == RoutingType::IgnoreResponses || type == RoutingType::OrderResponses)
            m_responseRoutingsByTarget[routing->GetCodeQuestionArrivee()].push_back(routing.get());
    }
    std::vector<int32_t> itemIds;
    itemIds.reserve(m_questions.size());
    for (const auto& question : m_questions)
        itemIds.push_back(question->GetCodeQuestion());
    m_routingsByQuestion.Assign(std::move(filed), std::move(itemIds));
    m_index->BuildAll();
    ForgetQuestionsOfScreens();
}

}  // namespace velto
