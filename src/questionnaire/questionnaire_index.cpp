#include "questionnaire/questionnaire_index.h"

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

}  // namespace

void CTreeIndex::Update(const CIndexedList<CQuestion>& questions, int from)
{
    // What a change further up has closed or replaced is not recorded, so only appending can go on from where it was.
    if (from < CountOf(m_nodes)) {
        m_nodes.clear();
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
    for (; !m_open.empty() && m_nodes[m_open.back()].indent >= indent; m_open.pop_back())
        m_nodes[m_open.back()].end = position;
    m_open.push_back(position);

    const auto found = m_lastLiveByIndent.find(indent - 1);
    const int parent = found == m_lastLiveByIndent.end() ? -1 : found->second;
    const int loop = question.IsLoop() ? position : parent >= 0 ? m_nodes[parent].loop : -1;
    m_nodes.push_back({indent, parent, kStillOpen, loop});
    if (!question.IsDeleted())
        m_lastLiveByIndent[indent] = position;
}

int CTreeIndex::DescendantCountOf(int position) const
{
    const int end = At(m_nodes, position).end;
    return (end == kStillOpen ? CountOf(m_nodes) : end) - position - 1;
}

template <class Index, class List, class... KeyOf>
const Index& CQuestionnaireIndex::Current(Index& index, const List& list, int mark, KeyOf... keyOf)
{
    std::atomic<int>& staleFrom = list.GetStaleMarks()[mark];
    if (staleFrom != CStaleMarks::kUpToDate) {
        const std::lock_guard lock(m_updateLock);
        if (staleFrom != CStaleMarks::kUpToDate) {
            index.Update(list, staleFrom, std::mem_fn(keyOf)...);
            staleFrom = CStaleMarks::kUpToDate;
        }
    }
    return index;
}

const CKeyIndex<int32_t>& CQuestionnaireIndex::QuestionsById()
{
    return Current(m_questionsById, m_questions, kIdMark, &CQuestion::GetCodeQuestion);
}

const CKeyIndex<CString>& CQuestionnaireIndex::QuestionsByShortcut()
{
    return Current(m_questionsByShortcut, m_questions, kSecondKeyMark, &CQuestion::GetShortcut);
}

const CTreeIndex& CQuestionnaireIndex::Tree()
{
    return Current(m_tree, m_questions, kTreeMark);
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

void CQuestionnaireIndex::BuildAll()
{
    QuestionsById();
    QuestionsByShortcut();
    Tree();
    RoutingsById();
    ElementsById();
    ElementsByQuestionId();
}

}  // namespace velto
