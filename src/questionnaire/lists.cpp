#include <algorithm>
#include <limits>
#include <vector>

#include "model/language.h"
#include "model/media.h"
#include "model/media_resource.h"
#include "model/question.h"
#include "model/question_class.h"
#include "model/revision.h"
#include "model/survey_tag.h"
#include "model/version.h"
#include "questionnaire/list_helpers.h"
#include "questionnaire/questionnaire.h"
#include "routing/filtre.h"
#include "screens/dom_element.h"

namespace velto {
namespace {

/// Flags the items whose place among their siblings changes when an item of that indent comes or goes at `position`:
/// the previous sibling with its descendants, and everything up to the end of the parent.
void FlagNeighboursAsMoving(const CIndexedList<CQuestion>& questions, int position, int indent)
{
    for (int index = position - 1; index >= 0 && questions[index]->GetIndent() >= indent; --index) {
        CQuestion& earlier = *questions[index];
        earlier.SetCurrentlyMoving(true);
        if (earlier.GetIndent() == indent && !earlier.IsDeleted())
            break;
    }
    for (int index = position; index < CountOf(questions) && questions[index]->GetIndent() >= indent; ++index)
        questions[index]->SetCurrentlyMoving(true);
}

/// FlagNeighboursAsMoving for each item of a run that has just come at `position`, as if each had come alone after
/// those before it: the earlier neighbours are the same, and the later ones are those that followed the run.
void FlagNeighboursOfRun(const CIndexedList<CQuestion>& questions, int position, const std::vector<int16_t>& indents)
{
    const int count = CountOf(indents);
    int lowest = std::numeric_limits<int>::max();
    for (int offset = 0; offset < count; ++offset) {
        const int indent = indents[static_cast<size_t>(offset)];
        for (int index = position + offset - 1; index >= 0 && questions[index]->GetIndent() >= indent; --index) {
            CQuestion& earlier = *questions[index];
            earlier.SetCurrentlyMoving(true);
            if (earlier.GetIndent() == indent && !earlier.IsDeleted())
                break;
        }
        questions[position + offset]->SetCurrentlyMoving(true);
        lowest = std::min(lowest, indent);
    }
    for (int index = position + count; index < CountOf(questions) && questions[index]->GetIndent() >= lowest; ++index)
        questions[index]->SetCurrentlyMoving(true);
}

}  // namespace

int CQuestionnaire::AddQuestion(std::unique_ptr<CQuestion> question)
{
    question->SetQuestionnaire(this);
    m_entryPrepared = false;
    const std::lock_guard lock(m_questionListLock);
    return m_questions.Append(std::move(question));
}

int CQuestionnaire::AppendQuestion(std::unique_ptr<CQuestion> question)
{
    const std::lock_guard lock(m_questionListLock);
    question->SetCodeQuestion(NextId(m_highestIds.question));
    return AddQuestion(std::move(question));
}

int CQuestionnaire::InsertQuestion(int index, std::unique_ptr<CQuestion> question)
{
    question->SetQuestionnaire(this);
    m_entryPrepared = false;
    const int indent = question->GetIndent();
    const std::lock_guard lock(m_questionListLock);
    m_questions.Insert(index, std::move(question));
    FlagNeighboursAsMoving(m_questions, index, indent);
    return GetNbreQuestion() - 1;
}

int CQuestionnaire::InsertQuestions(int index, std::vector<std::unique_ptr<CQuestion>> questions)
{
    m_entryPrepared = false;
    std::vector<int16_t> indents;
    for (const auto& question : questions) {
        question->SetQuestionnaire(this);
        indents.push_back(question->GetIndent());
    }
    const std::lock_guard lock(m_questionListLock);
    m_questions.InsertRange(index, std::move(questions));
    FlagNeighboursOfRun(m_questions, index, indents);
    return GetNbreQuestion() - 1;
}

std::unique_ptr<CQuestion> CQuestionnaire::RemoveQuestion(int index)
{
    m_entryPrepared = false;
    const std::lock_guard lock(m_questionListLock);
    std::unique_ptr<CQuestion> question = m_questions.Remove(index);
    FlagNeighboursAsMoving(m_questions, index, question->GetIndent());
    return question;
}

std::vector<std::unique_ptr<CQuestion>> CQuestionnaire::RemoveQuestionTree(int index)
{
    m_entryPrepared = false;
    const int16_t indent = GetQuestion(index).GetIndent();
    const int count = DonnerNbreSousQuestion(index) + 1;
    const std::lock_guard lock(m_questionListLock);
    std::vector<std::unique_ptr<CQuestion>> removed = m_questions.RemoveRun(index, count);
    // The descendants' own neighbours lie among the root's, so the root's marks cover them.
    FlagNeighboursAsMoving(m_questions, index, indent);
    return removed;
}

bool CQuestionnaire::RemapQuestionCode(CQuestion* question)
{
    int index = 0;
    if (!FindQuestionByAdr(question, index))
        return false;
    question->GetListLink().KeyChanged();
    return true;
}

int CQuestionnaire::AddFiltre(std::unique_ptr<CFiltre> routing)
{
    m_entryPrepared = false;
    routing->SetCodeFiltre(ClaimId(m_highestIds.routing, routing->GetCodeFiltre()));
    routing->SetQuestionnaire(this);
    return m_routings.Append(std::move(routing));
}

std::unique_ptr<CFiltre> CQuestionnaire::RemoveRouting(int index)
{
    if (!IsValidIndex(m_routings, index))
        return nullptr;
    std::unique_ptr<CFiltre> routing = m_routings.Remove(index);
    // Its start question may have changed since it was filed.
    for (auto& filed : m_routingsByQuestion)
        std::erase(filed.second, routing.get());
    for (auto& filed : m_responseRoutingsByTarget)
        std::erase(filed.second, routing.get());
    return routing;
}

int CQuestionnaire::AddDOMElement(std::unique_ptr<CDOMElement> element)
{
    m_highestIds.domElement = std::max(m_highestIds.domElement, element->GetId());
    return m_domElements.Append(std::move(element));
}

int CQuestionnaire::AppendDOMElement(std::unique_ptr<CDOMElement> element)
{
    element->SetId(NextId(m_highestIds.domElement));
    return m_domElements.Append(std::move(element));
}

std::unique_ptr<CDOMElement> CQuestionnaire::RemoveDOMElement(int index)
{
    return m_domElements.Remove(index);
}

std::vector<std::unique_ptr<CDOMElement>> CQuestionnaire::RemoveDOMElements(
    const std::set<const CDOMElement*>& elements)
{
    return m_domElements.RemoveIf([&](const CDOMElement& element) { return elements.contains(&element); });
}

int CQuestionnaire::AddResource(const std::shared_ptr<CMediaResource>& resource)
{
    resource->SetId(ClaimId(m_highestIds.resource, resource->GetId()));
    return AppendTo(m_resources, resource);
}

int CQuestionnaire::AddResourceFromPortal(const std::shared_ptr<CMediaResource>& resource)
{
    int32_t id = resource->GetId();
    for (int index = 0; id > 0 && FindResourceById(id, index);)
        NextId(id);
    if (id != resource->GetId()) {
        resource->SetId(id);
        resource->SetCode(id);
    }
    return AddResource(resource);
}

std::shared_ptr<CMediaResource> CQuestionnaire::RemoveResource(int index)
{
    return TakeFrom(m_resources, index);
}

int CQuestionnaire::AddLanguage(std::unique_ptr<CLanguage> language)
{
    if (language->IsDefault())
        m_defaultLanguageId = static_cast<int32_t>(language->GetId());
    return AppendTo(m_languages, std::move(language));
}

std::unique_ptr<CLanguage> CQuestionnaire::RemoveLanguage(int index)
{
    return TakeFrom(m_languages, index);
}

int CQuestionnaire::AddQuestionClass(std::unique_ptr<CQuestionClass> questionClass)
{
    questionClass->SetId(ClaimId(m_highestIds.questionClass, questionClass->GetId()));
    return AppendTo(m_questionClasses, std::move(questionClass));
}

int CQuestionnaire::AddVersion(std::unique_ptr<CVersion> version)
{
    version->SetId(ClaimId(m_highestIds.version, version->GetId()));
    return AppendTo(m_versions, std::move(version));
}

std::unique_ptr<CVersion> CQuestionnaire::RemoveVersion(int index)
{
    return TakeFrom(m_versions, index);
}

int CQuestionnaire::AddRevision(std::unique_ptr<CRevision> revision)
{
    m_revisionId = revision->GetId();
    return AppendTo(m_revisions, std::move(revision));
}

int CQuestionnaire::AddTag(std::unique_ptr<CSurveyTag> tag)
{
    int index = 0;
    tag->SetId(FindTagById(tag->GetId(), index) ? NextId(m_highestIds.tag) : ClaimId(m_highestIds.tag, tag->GetId()));
    return AppendTo(m_tags, std::move(tag));
}

void CQuestionnaire::SortTags()
{
    std::stable_sort(m_tags.begin(), m_tags.end(), [](const auto& first, const auto& second) {
        return CompareNoCase(first->GetCaption(), second->GetCaption()) < 0;
    });
}

int CQuestionnaire::AddMedia(std::unique_ptr<CMedia> media)
{
    return AppendTo(m_media, std::move(media));
}

}  // namespace velto
