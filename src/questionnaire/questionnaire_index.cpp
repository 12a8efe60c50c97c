/*
 * Lookups over the question, routing and element lists are brought up to date only when asked for.
 * Each list carries stale marks, one per index, giving the position from which that index is out
 * of date. Every getter goes through Current, which updates the index under a lock if its mark
 * says so and returns a reference to it. Updates of question indexes also renew stamps, so a
 * caller can compare numbers to learn whether something derived from the questions is still
 * current.
 */
#include "questionnaire/questionnaire_index.h"

#include <algorithm>
#include <functional>

#include "model/question.h"
#include "routing/filtre.h"
#include "screens/dom_element.h"

namespace velto {
namespace {

// Which of a list's stale marks each index uses.
constexpr int kIdMark = 0;
constexpr int kSecondKeyMark = 1;
constexpr int kTreeMark = 2;
constexpr int kSummaryMark = CStaleMarks::kValueIndex;
static_assert(kSummaryMark > kTreeMark);

// The counter is shared by the whole process, so two indexes don't hand out the same stamp. The
// first stamp is 1, which leaves 0 free to mean "not current".
uint64_t NewStamp()
{
    static std::atomic<uint64_t> last = 0;
    return ++last;
}

ItemSummary SummaryOf(const CQuestion& question)
{
    return {
        .id = question.GetCodeQuestion(),
        .sourceId = question.GetCodeQuestionSource(),
        .rotationSeed = question.GetRotationSeed(),
        .kind = question.GetTypeElement(),
        .type = question.GetTypeQuestion(),
        .link = question.GetTypeLiaison(),
        .rotation = question.GetOrdreReponse(),
        .maxCount = question.GetNbMaxReponse(),
        .visible = question.EstVisible(),
        .pause = question.EstArret(),
    };
}

}  // namespace

void CTreeIndex::Update(const CIndexedList<CQuestion>& questions, int from)
{
    // What a change further up has closed or replaced is not recorded, so only appending can go on from where it was.
    if (from < CountOf(m_nodes)) {
        m_nodes.clear();
        m_inLoop.clear();
        m_open.clear();
        m_lastLiveByIndent.clear();
    }
    while (m_nodes.size() < questions.size())
        Push(*questions[m_nodes.size()]);
}

void CTreeIndex::Push(const CQuestion& question)
{
    const int position = CountOf(m_nodes);
    const int indent = question.GetIndent();
    // An item ends at the first later item that is not indented deeper. With indents 0, 1, 2, 1,
    // pushing position 3 sets the end of positions 2 and 1 to 3, while position 0 stays open.
    for (; !m_open.empty() && m_nodes[m_open.back()].indent >= indent; m_open.pop_back())
        m_nodes[m_open.back()].end = position;
    m_open.push_back(position);

    // Deleted items get a node, to keep node and list positions equal, but never become a parent:
    // what follows them attaches to the last live item one indent up.
    const auto found = m_lastLiveByIndent.find(indent - 1);
    const int parent = found == m_lastLiveByIndent.end() ? -1 : found->second;
    // The parent was pushed earlier and already knows its nearest loop, so one lookup is enough at
    // any depth.
    const int loop = question.IsLoop() ? position : parent >= 0 ? m_nodes[parent].loop : -1;
    m_nodes.push_back({indent, parent, kStillOpen, loop});
    m_inLoop.push_back(loop >= 0);
    if (!question.IsDeleted())
        m_lastLiveByIndent[indent] = position;
}

[[gnu::hot]] int CTreeIndex::LoopAtOrAbove(int position) const
{
    if (IsValidIndex(m_nodes, position) && !m_inLoop[static_cast<size_t>(position)])
        return -1;
    return At(m_nodes, position).loop;
}

// The end is exclusive. For indents 0, 1, 2, 1, position 1 gives 3 - 1 - 1 = 1, and position 0,
// still open, gives 4 - 0 - 1 = 3.
int CTreeIndex::DescendantCountOf(int position) const
{
    const int end = At(m_nodes, position).end;
    return (end == kStillOpen ? CountOf(m_nodes) : end) - position - 1;
}

void CItemSummaries::Update(const CIndexedList<CQuestion>& questions, int from)
{
    // Starting no later than the old size fills appended entries too: with 5 summaries, 7
    // questions and a mark of 6, filling starts at 5.
    from = std::min(from, CountOf(m_items));
    m_items.resize(questions.size());
    for (int position = from; position < CountOf(m_items); ++position)
        m_items[static_cast<size_t>(position)] = SummaryOf(*questions[static_cast<size_t>(position)]);
}

template <class Index, class List, class... KeyOf>
const Index& CQuestionnaireIndex::Current(Index& index, const List& list, int mark, KeyOf... keyOf)
{
    std::atomic<int>& staleFrom = list.GetStaleMarks()[mark];
    if (staleFrom != CStaleMarks::kUpToDate) {
        const std::lock_guard lock(m_updateLock);
        // Another thread may have done the update while this one waited for the lock.
        if (staleFrom != CStaleMarks::kUpToDate) {
            index.Update(list, staleFrom, std::mem_fn(keyOf)...);
            if (static_cast<const void*>(&list) == &m_questions) {
                if (mark == kIdMark || mark == kTreeMark)
                    m_questionPlaces = NewStamp();
                m_questionsChanged = NewStamp();
            }
            // This must come last: a thread that sees the mark up to date skips the lock and reads
            // the index and stamps at once.
            staleFrom = CStaleMarks::kUpToDate;
        }
    }
    return index;
}

[[gnu::hot]] const CKeyIndex<int32_t>& CQuestionnaireIndex::QuestionsById()
{
    return Current(m_questionsById, m_questions, kIdMark, &CQuestion::GetCodeQuestion);
}

const CKeyIndex<CString>& CQuestionnaireIndex::QuestionsByShortcut()
{
    return Current(m_questionsByShortcut, m_questions, kSecondKeyMark, &CQuestion::GetShortcut);
}

[[gnu::hot]] const CTreeIndex& CQuestionnaireIndex::Tree()
{
    return Current(m_tree, m_questions, kTreeMark);
}

const CItemSummaries& CQuestionnaireIndex::Summaries()
{
    return Current(m_summaries, m_questions, kSummaryMark);
}

const CKeyIndex<int32_t>& CQuestionnaireIndex::RoutingsById()
{
    return Current(m_routingsById, m_routings, kIdMark, &CFiltre::GetCodeFiltre);
}

const CKeyIndex<int32_t>& CQuestionnaireIndex::ElementsById()
{
    return Current(m_elementsById, m_elements, kIdMark, &CDOMElement::GetId);
}

const CKeyIndex<int32_t>& CQuestionnaireIndex::ElementsByQuestionId()
{
    return Current(m_elementsByQuestionId, m_elements, kSecondKeyMark, &CDOMElement::GetQuestionId);
}

// Updates nothing itself, and returns 0 while the id or tree index is stale.
uint64_t CQuestionnaireIndex::QuestionPlacesStamp() const
{
    CStaleMarks& marks = m_questions.GetStaleMarks();
    const bool current = marks[kIdMark] == CStaleMarks::kUpToDate && marks[kTreeMark] == CStaleMarks::kUpToDate;
    return current ? m_questionPlaces.load() : 0;
}

// All four question indexes are updated first, since a later update of any of them would move the
// stamp.
uint64_t CQuestionnaireIndex::QuestionsStamp()
{
    QuestionsById();
    QuestionsByShortcut();
    Tree();
    Summaries();
    return m_questionsChanged.load();
}

void CQuestionnaireIndex::BuildAll()
{
    QuestionsById();
    QuestionsByShortcut();
    Tree();
    Summaries();
    RoutingsById();
    ElementsById();
    ElementsByQuestionId();
}

}  // namespace velto
