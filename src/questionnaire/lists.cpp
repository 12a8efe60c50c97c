#include <algorithm>
#include <limits>
#include <unordered_set>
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

/// Plays the moves of a run of questions to a place, one question after the other, or the removal of questions from
/// the last to the first, without moving any. The slots
/// hold in order the questions before the place, the questions placed so far with room for the others, and the
/// questions from the place on as they stood, each slot emptied when its question is placed. An empty slot is passed
/// over, so the questions in the slots, read in order, are the list as it stands after each move. Each search for
/// the end of a stretch of neighbours takes a logarithmic time, and each question is flagged once.
class CMoveReplay {
public:
    CMoveReplay(const CIndexedList<CQuestion>& questions, int place, int count)
        : m_place(place), m_count(count), m_size(CountOf(questions) + count), m_restHead(place + count)
    {
        while (m_width < m_size)
            m_width *= 2;
        m_slots.resize(static_cast<size_t>(m_size));
        m_flagged.resize(static_cast<size_t>(m_size));
        m_tree.assign(2 * static_cast<size_t>(m_width), kEmpty);
        m_next.resize(static_cast<size_t>(m_size) + 1);
        for (int slot = 0; slot <= m_size; ++slot)
            m_next[static_cast<size_t>(slot)] = slot;
        for (int index = 0; index < CountOf(questions); ++index)
            Fill(index < place ? index : index + count, questions[static_cast<size_t>(index)].get());
        for (size_t node = static_cast<size_t>(m_width) - 1; node > 0; --node)
            m_tree[node] = std::min(m_tree[2 * node], m_tree[2 * node + 1]);
        m_built = true;
    }

    /// The slot of the question at `index` of the list as it stood, `index` being at least the place.
    int SlotOf(int index) const { return index + m_count; }

    /// The next question of the run, in slot `from`, goes to its place.
    void Place(int from)
    {
        CQuestion* question = m_slots[static_cast<size_t>(from)];
        const bool flagged = m_flagged[static_cast<size_t>(from)];
        while (m_restHead < m_size && !m_slots[static_cast<size_t>(m_restHead)])
            ++m_restHead;
        const bool moves = from != m_restHead;
        Empty(from);
        if (moves)
            FlagNeighbours(from, question->GetIndent());
        const int to = m_place + m_filled++;
        Fill(to, question, flagged);
        if (moves)
            FlagNeighbours(to, question->GetIndent());
    }

    /// The question in `slot` leaves the list, and keeps the flag that it has by then, which nothing changes later.
    void Remove(int slot)
    {
        CQuestion* question = m_slots[static_cast<size_t>(slot)];
        if (m_flagged[static_cast<size_t>(slot)])
            question->SetCurrentlyMoving(true);
        Empty(slot);
        FlagNeighbours(slot, question->GetIndent());
    }

    /// The questions from the place on, in their new order.
    std::vector<const CQuestion*> Order() const
    {
        std::vector<const CQuestion*> order;
        for (int slot = m_place; slot < m_size; ++slot) {
            if (const CQuestion* question = m_slots[static_cast<size_t>(slot)])
                order.push_back(question);
        }
        return order;
    }

    void SetFlags() const
    {
        for (int slot = 0; slot < m_size; ++slot) {
            if (m_flagged[static_cast<size_t>(slot)])
                m_slots[static_cast<size_t>(slot)]->SetCurrentlyMoving(true);
        }
    }

private:
    static constexpr int kEmpty = std::numeric_limits<int>::max();

    /// Orders the questions for the searches below: under a limit of 2 × indent, the lower indents; under
    /// 2 × indent + 1, also the questions of that indent that are not deleted.
    static int Key(const CQuestion& question) { return 2 * question.GetIndent() + (question.IsDeleted() ? 1 : 0); }

    /// As FlagNeighboursAsMoving does at `slot`.
    void FlagNeighbours(int slot, int indent)
    {
        const int before = LastBelow(1, 0, m_width, slot, 2 * indent + 1);
        if (before < 0)
            Flag(0, slot);
        else
            Flag(m_slots[static_cast<size_t>(before)]->GetIndent() == indent ? before : before + 1, slot);
        Flag(slot, FirstBelow(1, 0, m_width, slot, 2 * indent));
    }

    /// Flags the questions in the slots from `first` to before `last`.
    void Flag(int first, int last)
    {
        for (int slot = Next(first); slot < last; slot = Next(slot)) {
            if (slot >= m_place + m_filled && slot < m_place + m_count) {
                slot = m_place + m_count;
                continue;
            }
            m_flagged[static_cast<size_t>(slot)] = true;
            Pass(slot);
        }
    }

    void Fill(int slot, CQuestion* question, bool flagged = false)
    {
        m_slots[static_cast<size_t>(slot)] = question;
        m_flagged[static_cast<size_t>(slot)] = flagged || question->IsCurrentlyMoving();
        if (m_flagged[static_cast<size_t>(slot)])
            Pass(slot);
        SetKey(slot, Key(*question));
    }

    void Empty(int slot)
    {
        m_slots[static_cast<size_t>(slot)] = nullptr;
        m_flagged[static_cast<size_t>(slot)] = false;
        Pass(slot);
        SetKey(slot, kEmpty);
    }

    void SetKey(int slot, int key)
    {
        size_t node = static_cast<size_t>(m_width) + static_cast<size_t>(slot);
        m_tree[node] = key;
        if (m_built) {
            for (node /= 2; node > 0; node /= 2)
                m_tree[node] = std::min(m_tree[2 * node], m_tree[2 * node + 1]);
        }
    }

    /// The first slot from `from` on whose key is under `limit`, or the slot count.
    int FirstBelow(int node, int low, int high, int from, int limit) const
    {
        if (high <= from || m_tree[static_cast<size_t>(node)] >= limit)
            return m_size;
        if (high - low == 1)
            return low;
        const int middle = (low + high) / 2;
        const int found = FirstBelow(2 * node, low, middle, from, limit);
        return found < m_size ? found : FirstBelow(2 * node + 1, middle, high, from, limit);
    }

    /// The last slot before `before` whose key is under `limit`, or -1.
    int LastBelow(int node, int low, int high, int before, int limit) const
    {
        if (low >= before || m_tree[static_cast<size_t>(node)] >= limit)
            return -1;
        if (high - low == 1)
            return low;
        const int middle = (low + high) / 2;
        const int found = LastBelow(2 * node + 1, middle, high, before, limit);
        return found >= 0 ? found : LastBelow(2 * node, low, middle, before, limit);
    }

    /// A slot that is flagged or empty for good is passed over by Next.
    void Pass(int slot) { m_next[static_cast<size_t>(slot)] = slot + 1; }

    /// The first slot from `slot` on that is not passed over.
    int Next(int slot)
    {
        int root = slot;
        while (m_next[static_cast<size_t>(root)] != root)
            root = m_next[static_cast<size_t>(root)];
        while (m_next[static_cast<size_t>(slot)] != root)
            slot = std::exchange(m_next[static_cast<size_t>(slot)], root);
        return root;
    }

    int m_place;
    int m_count;
    int m_size;
    int m_restHead;
    int m_filled = 0;
    int m_width = 1;
    bool m_built = false;
    std::vector<CQuestion*> m_slots;
    std::vector<bool> m_flagged;
    std::vector<int> m_tree;
    std::vector<int> m_next;
};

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

void CQuestionnaire::MoveQuestions(int index, const std::vector<CQuestion*>& questions)
{
    const int count = CountOf(questions);
    if (index < 0)
        ThrowInvalidArgument();
    std::vector<int> positions;
    std::vector<bool> named(static_cast<size_t>(GetNbreQuestion()));
    bool runFromThePlaceOn = index + count <= GetNbreQuestion();
    for (const CQuestion* question : questions) {
        const int position = question ? m_questions.PositionOf(*question) : -1;
        if (position < 0)
            ThrowInvalidArgument();
        runFromThePlaceOn = runFromThePlaceOn && position >= index && !named[static_cast<size_t>(position)];
        named[static_cast<size_t>(position)] = true;
        positions.push_back(position);
    }
    m_entryPrepared = false;
    if (!runFromThePlaceOn) {
        // A question before the place shifts the place itself, and one named twice moves twice: such a run is rare
        // and moves one question at a time.
        for (int offset = 0; offset < count; ++offset) {
            const int from = m_questions.PositionOf(*questions[static_cast<size_t>(offset)]);
            if (from != index + offset)
                InsertQuestion(index + offset, RemoveQuestion(from));
        }
        return;
    }
    const std::lock_guard lock(m_questionListLock);
    CMoveReplay placement(m_questions, index, count);
    for (const int position : positions)
        placement.Place(placement.SlotOf(position));
    m_questions.Reorder(index, placement.Order());
    placement.SetFlags();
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

std::vector<std::unique_ptr<CQuestion>> CQuestionnaire::RemoveQuestions(std::vector<int> indexes)
{
    std::ranges::sort(indexes, std::greater<>());
    indexes.erase(std::unique(indexes.begin(), indexes.end()), indexes.end());
    if (!indexes.empty() && (indexes.back() < 0 || indexes.front() >= GetNbreQuestion()))
        ThrowInvalidArgument();
    m_entryPrepared = false;
    const std::lock_guard lock(m_questionListLock);
    CMoveReplay removal(m_questions, 0, 0);
    std::unordered_set<const CQuestion*> leaving;
    for (const int index : indexes) {
        leaving.insert(m_questions[static_cast<size_t>(index)].get());
        removal.Remove(index);
    }
    std::vector<std::unique_ptr<CQuestion>> removed =
        m_questions.RemoveIf([&](const CQuestion& question) { return leaving.contains(&question); });
    removal.SetFlags();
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
    m_routingsByQuestion.EraseIf([&](const CFiltre* filed) { return filed == routing.get(); });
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
