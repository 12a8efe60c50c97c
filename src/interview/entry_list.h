#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <utility>
#include <vector>

#include "model/reponse.h"
#include "platform/collections.h"

namespace velto {

class CQuestionnaire;

/// The answer entries of one interview, with the indexes that keep the cost of a page independent of their number.
/// The indexes catch up on the first lookup after a change, so even const operations belong to one thread.
///
/// An entry keeps its address for life, and the question that it had when it was added. The entries live in a few
/// blocks that the list owns, so that building and releasing an interview costs a handful of allocations, and the
/// entries of neighbouring positions are neighbours in memory.
class CEntryList {
public:
    CEntryList() = default;
    ~CEntryList();
    CEntryList(const CEntryList&) = delete;
    CEntryList& operator=(const CEntryList&) = delete;

    /// From the old position of every entry that moves to its new one.
    using PositionMap = std::map<int, int>;

    /// The questionnaire that gives the entries' questions their ids; may be null.
    void SetQuestionnaire(const CQuestionnaire* questionnaire);

    int GetCount() const { return CountOf(m_entries); }
    /// Changes whenever a position may come to hold another entry, or an entry another question: with every entry
    /// added, every new order, a new questionnaire and a clear list.
    uint64_t GetChangeCount() const { return m_changes; }
    bool Contains(int position) const { return IsValidIndex(m_entries, position); }
    /// These three throw CInvalidArgException for a position outside the list.
    const CReponse& operator[](int position) const { return *At(m_entries, position); }
    /// The entry's skip marks may be changed up to the next FindMarked.
    CReponse& Edit(int position) const;
    /// For a change that leaves the entry's skip marks as they are, which spares the next FindMarked a look at it.
    CReponse& EditUnmarked(int position) { return *At(m_entries, position); }
    void SetSkipMarks(int position, int origin, int32_t routingId);

    /// These answer the new entry's position.
    int Add(std::unique_ptr<CReponse> entry);
    int Add();
    /// A new entry of the question at this index of the questionnaire. Its id is noted for the lookups now, from the
    /// questionnaire's item summaries, rather than read from the question on the first lookup.
    int AddOf(int questionIndex);
    /// The same, for a caller that has the question's id at hand already.
    int AddOf(int questionIndex, int32_t questionId);
    void Clear();
    /// Applies a permutation, also to the positions that the entries hold.
    void Reorder(const PositionMap& moves);
    static int Map(const PositionMap& moves, int position);

    /// The nearest entry of a question at or after, and at or before, a position; -1 for none.
    int FindFrom(int32_t questionId, int position) const;
    int FindUpTo(int32_t questionId, int position) const;
    /// Appends in ascending order.
    void FindAll(int32_t questionId, std::vector<int>& positions) const;
    /// The entries with these skip marks, in ascending order.
    std::vector<int> FindMarked(int origin, int32_t routingId) const;

private:
    /// A question id and a position.
    using Instance = std::pair<int32_t, int>;
    /// An origin and a routing id.
    using Marks = std::pair<int, int32_t>;

    struct Range {
        int first;
        int last;
    };

    /// A new entry in the last block, which grows with the list.
    CReponse& NewEntry();
    void DropIndexes();
    void ReleaseBlocks();
    const std::vector<Instance>& GetInstances() const;
    void UpdateMarkedRanges() const;
    void NoteMarks(int position) const;

    const CQuestionnaire* m_questionnaire = nullptr;
    uint64_t m_changes = 0;
    /// In the order of their positions; each points into m_blocks.
    std::vector<CReponse*> m_entries;
    std::vector<std::unique_ptr<CReponse[]>> m_blocks;
    /// The size of the last block, and how many of its entries are still unused.
    int m_blockSize = 0;
    int m_spare = 0;

    /// Sorted; covers the first m_indexedCount entries.
    mutable std::vector<Instance> m_instances;
    mutable int m_indexedCount = 0;
    /// The instances of entries past m_indexedCount that AddOf added, in the order of their positions.
    mutable std::vector<Instance> m_noted;

    /// No entry outside its range has the marks, save those in m_edited. Void until m_marksIndexed.
    mutable std::map<Marks, Range> m_markedRanges;
    mutable std::vector<int> m_edited;
    mutable bool m_marksIndexed = true;
};

}  // namespace velto
