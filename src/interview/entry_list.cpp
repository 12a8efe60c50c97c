/*
 * Keeps an interview's answer entries in blocks that stay where they are, and finds them by
 * question or by skip marks through indexes built on demand. NewEntry hands out the slots; it,
 * SetQuestionnaire, Reorder and Clear raise the change count, by which a caller can tell that
 * remembered positions are stale. GetInstances brings the sorted pairs of question id and position
 * up to date for the lookups by question. Skip marks have their own index of position ranges,
 * which may be wider than needed, so FindMarked checks the entries in a range again.
 */
#include "interview/entry_list.h"

#include <algorithm>

#include "model/question.h"
#include "questionnaire/questionnaire.h"
#include "questionnaire/questionnaire_index.h"

namespace velto {
namespace {

constexpr int kFirstBlockSize = 16;
constexpr int kLargestBlockSize = 1024;

}  // namespace

CEntryList::~CEntryList()
{
    ReleaseBlocks();
}

void CEntryList::SetQuestionnaire(const CQuestionnaire* questionnaire)
{
    m_questionnaire = questionnaire;
    ++m_changes;
    // Ids come from the questionnaire, so the sorted and the noted instances both go. The marked
    // ranges depend on the entries alone and stay.
    DropIndexes();
}

CReponse& CEntryList::Edit(int position) const
{
    CReponse& entry = *At(m_entries, position);
    // The caller changes the entry after this returns, so its marks cannot be read yet and the
    // position waits for UpdateMarkedRanges. Repeated edits of one position in a row take one
    // place; editing 3, 4, 3 takes three.
    if (m_marksIndexed && (m_edited.empty() || m_edited.back() != position)) {
        m_edited.push_back(position);
        // Beyond this, looking at every entry again is the cheaper way.
        m_marksIndexed = m_edited.size() <= m_entries.size();
    }
    return entry;
}

void CEntryList::SetSkipMarks(int position, int origin, int32_t routingId)
{
    CReponse& entry = *At(m_entries, position);
    entry.SetFilteringResponse(origin);
    entry.SetFiltreID(routingId);
    if (m_marksIndexed)
        NoteMarks(position);
}

CReponse& CEntryList::NewEntry()
{
    if (m_spare == 0) {
        // Blocks grow with the list, so a small interview holds little and a large one needs few blocks. The first
        // block and the list of positions have room for an entry of each question, which is what an interview without
        // loops has.
        int wanted = GetCount();
        if (m_entries.empty() && m_questionnaire) {
            wanted = m_questionnaire->GetNbreQuestion();
            m_entries.reserve(static_cast<size_t>(wanted));
        }
        // Without a questionnaire the blocks hold 16, 16, 32, 64 entries and so on, up to 1024.
        m_blockSize = m_spare = std::clamp(wanted, kFirstBlockSize, kLargestBlockSize);
        m_blocks.push_back(std::make_unique<CReponse[]>(static_cast<size_t>(m_blockSize)));
    }
    // With 16 of 16 slots unused this is slot 0, then slot 1. Growth of m_entries moves only
    // pointers, so references to entries stay valid.
    CReponse* entry = &m_blocks.back()[m_blockSize - m_spare--];
    m_entries.push_back(entry);
    ++m_changes;
    return *entry;
}

int CEntryList::Add(std::unique_ptr<CReponse> entry)
{
    // The content moves into a slot of the list and the object passed in is freed, so no pointer
    // to it may be kept.
    NewEntry() = std::move(*entry);
    const int position = GetCount() - 1;
    if (m_marksIndexed)
        NoteMarks(position);
    return position;
}

int CEntryList::Add()
{
    NewEntry();
    return GetCount() - 1;
}

int CEntryList::AddOf(int questionIndex)
{
    const bool known = m_questionnaire && questionIndex >= 0 && questionIndex < m_questionnaire->GetNbreQuestion();
    return AddOf(questionIndex, known ? m_questionnaire->GetItemSummaries()[questionIndex].id : 0);
}

int CEntryList::AddOf(int questionIndex, int32_t questionId)
{
    NewEntry().SetNroQuestion(questionIndex);
    const int position = GetCount() - 1;
    if (position == 0 && m_questionnaire)
        m_noted.reserve(m_entries.capacity());
    // GetInstances takes a noted id without asking the question, so questionId must be that of the
    // question at this index. The range test also drops the 0 that the other overload passes for
    // an unknown index.
    if (m_questionnaire && questionIndex >= 0 && questionIndex < m_questionnaire->GetNbreQuestion())
        m_noted.emplace_back(questionId, position);
    return position;
}

void CEntryList::Clear()
{
    ++m_changes;
    m_entries.clear();
    ReleaseBlocks();
    DropIndexes();
    // No entry, no marks.
    m_markedRanges.clear();
    m_edited.clear();
    m_marksIndexed = true;
}

void CEntryList::ReleaseBlocks()
{
    // Last entries first: the last pages read them, and the next list, which usually gets the same memory back,
    // writes its first entries first.
    while (!m_blocks.empty())
        m_blocks.pop_back();
    m_blockSize = m_spare = 0;
}

void CEntryList::DropIndexes()
{
    m_instances.clear();
    m_indexedCount = 0;
    m_noted.clear();
}

int CEntryList::Map(const PositionMap& moves, int position)
{
    const auto found = moves.find(position);
    return found == moves.end() ? position : found->second;
}

// The old and the new positions must be the same set, or one entry is lost and another stands
// twice. The pointers are collected before any is written, since a write would replace an entry
// still to be moved: for 2 to 5 and 5 to 2, both are picked up, then set down at 5 and 2.
void CEntryList::Reorder(const PositionMap& moves)
{
    std::vector<CReponse*> moving;
    moving.reserve(moves.size());
    for (const auto& [from, to] : moves)
        moving.push_back(At(m_entries, from));
    auto next = moving.begin();
    for (const auto& [from, to] : moves)
        At(m_entries, to) = *next++;

    for (const auto& entry : m_entries) {
        entry->SetLiaisonReponse(Map(moves, entry->GetLiaisonReponse()));
        entry->SetReponseSource(Map(moves, entry->GetReponseSource()));
        entry->SetFilteringResponse(Map(moves, entry->GetFilteringResponse()));
    }
    ++m_changes;
    DropIndexes();
    // The ranges hold positions and the marks hold an origin, itself a position, so nothing of
    // this index can be kept.
    m_marksIndexed = false;
}

[[gnu::hot]] const std::vector<CEntryList::Instance>& CEntryList::GetInstances() const
{
    if (m_indexedCount == GetCount() || !m_questionnaire)
        return m_instances;

    const std::ptrdiff_t known = std::ssize(m_instances);
    if (known == 0 && CountOf(m_noted) == GetCount()) {
        // Every entry was noted as it was added: the common case after creation.
        m_instances.swap(m_noted);
        m_indexedCount = GetCount();
    }
    auto noted = m_noted.cbegin();
    for (; m_indexedCount < GetCount(); ++m_indexedCount) {
        // Both sequences ascend by position, so one pass pairs them up. Entries that were not
        // noted have to ask their question.
        if (noted != m_noted.cend() && noted->second == m_indexedCount) {
            m_instances.push_back(*noted++);
            continue;
        }
        const int index = (*this)[m_indexedCount].GetNroQuestion();
        if (index >= 0 && index < m_questionnaire->GetNbreQuestion())
            m_instances.emplace_back(m_questionnaire->GetQuestion(index).GetCodeQuestion(), m_indexedCount);
    }
    m_noted.clear();
    const auto added = m_instances.begin() + known;
    if (added != m_instances.end()) {
        // Entries are added in questionnaire order, in which the ids usually ascend already.
        if (!std::is_sorted(added, m_instances.end()))
            std::sort(added, m_instances.end());
        // Instances that sort before the first new one need not move. With (3, 0) and (7, 1)
        // indexed and (5, 2) added, the merge covers only (7, 1) and (5, 2).
        std::inplace_merge(std::upper_bound(m_instances.begin(), added, *added), added, m_instances.end());
    }
    return m_instances;
}

[[gnu::hot]] int CEntryList::FindFrom(int32_t questionId, int position) const
{
    const auto& instances = GetInstances();
    // Pairs sort by id, then by position. Among (7, 2), (7, 9) and (8, 3), question 7 from
    // position 3 gives 9; from 10 the search lands on (8, 3), whose id differs, and gives -1.
    const auto found = std::lower_bound(instances.begin(), instances.end(), Instance(questionId, position));
    return found != instances.end() && found->first == questionId ? found->second : -1;
}

int CEntryList::FindUpTo(int32_t questionId, int position) const
{
    const auto& instances = GetInstances();
    const auto after = std::upper_bound(instances.begin(), instances.end(), Instance(questionId, position));
    return after != instances.begin() && after[-1].first == questionId ? after[-1].second : -1;
}

void CEntryList::FindAll(int32_t questionId, std::vector<int>& positions) const
{
    const auto& instances = GetInstances();
    auto found = std::lower_bound(instances.begin(), instances.end(), Instance(questionId, 0));
    for (; found != instances.end() && found->first == questionId; ++found)
        positions.push_back(found->second);
}

void CEntryList::NoteMarks(int position) const
{
    const CReponse& entry = (*this)[position];
    const Marks marks(entry.GetFilteringResponse(), entry.GetFiltreID());
    // This pair gets no range, so FindMarked returns nothing when asked for it.
    if (marks == Marks(-1, -1))
        return;
    Range& range = m_markedRanges.try_emplace(marks, Range{position, position}).first->second;
    range = {std::min(range.first, position), std::max(range.last, position)};
}

void CEntryList::UpdateMarkedRanges() const
{
    // Queued edits can only widen ranges. A full rebuild also narrows those that had grown too
    // wide.
    if (m_marksIndexed) {
        for (const int position : m_edited)
            NoteMarks(position);
    } else {
        m_markedRanges.clear();
        for (int position = 0; position < GetCount(); ++position)
            NoteMarks(position);
        m_marksIndexed = true;
    }
    m_edited.clear();
}

std::vector<int> CEntryList::FindMarked(int origin, int32_t routingId) const
{
    UpdateMarkedRanges();
    std::vector<int> positions;
    const auto found = m_markedRanges.find({origin, routingId});
    if (found == m_markedRanges.end())
        return positions;

    // An entry that lost these marks leaves the range as it was, and entries between its ends may
    // never have had them.
    for (int position = found->second.first; position <= found->second.last; ++position) {
        const CReponse& entry = (*this)[position];
        if (entry.GetFilteringResponse() == origin && entry.GetFiltreID() == routingId)
            positions.push_back(position);
    }
    if (positions.empty())
        m_markedRanges.erase(found);
    return positions;
}

}  // namespace velto
