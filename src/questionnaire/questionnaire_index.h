#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <type_traits>
#include <unordered_map>
#include <vector>

#include "foundation/indexed_list.h"
#include "model/question_codes.h"
#include "platform/string.h"
#include "questionnaire/id_table.h"

namespace velto {

class CDOMElement;
class CFiltre;
class CQuestion;

/// The positions at which each key occurs in a list.
template <class Key>
class CKeyIndex {
public:
    /// Follows the list from position `from` on.
    template <class List, class KeyOf>
    void Update(const List& list, int from, KeyOf keyOf)
    {
        const int common = std::min(CountOf(m_entries), CountOf(list));
        from = std::min(from, common);
        while (from < common && m_entries[from].key == keyOf(*list[from]))
            ++from;
        while (CountOf(m_entries) > from)
            Pop();
        for (; from < CountOf(list); ++from)
            Push(keyOf(*list[from]));
    }

    /// -1 for a key that does not occur.
    int Last(const Key& key) const
    {
        const int* found = m_last.Find(SlotIdOf(key), HoldsKey(key));
        return found ? *found : -1;
    }

    /// The first position of the key that `accept` takes, or -1.
    template <class Accept>
    int First(const Key& key, Accept accept) const
    {
        int first = -1;
        for (int position = Last(key); position >= 0; position = m_entries[position].previous) {
            if (accept(position))
                first = position;
        }
        return first;
    }

private:
    struct Entry {
        Key key;
        int previous;  ///< The position before with the same key, or -1.
    };

    /// Keys are looked up on every page, so their last positions go in a table of one block. An id is its own slot id.
    /// Any other key files its position under its hash, and the key itself is compared in m_entries, and only there.
    static constexpr bool kById = std::is_same_v<Key, int32_t>;

    static int32_t SlotIdOf(const Key& key)
    {
        if constexpr (kById) {
            return key;
        } else {
            const auto hash = static_cast<uint64_t>(std::hash<Key>()(key));
            return static_cast<int32_t>(static_cast<uint32_t>(hash ^ (hash >> 32)));
        }
    }

    /// Whether a last position filed under the key's slot id is that of the key, and not of another with the same hash.
    auto HoldsKey(const Key& key) const
    {
        return [this, &key](int position) { return kById || m_entries[position].key == key; };
    }

    int& LastOf(const Key& key) { return m_last.Emplace(SlotIdOf(key), -1, HoldsKey(key)); }

    void Push(const Key& key)
    {
        int& last = LastOf(key);
        m_entries.push_back({key, last});
        last = CountOf(m_entries) - 1;
    }

    void Pop()
    {
        const Entry& entry = m_entries.back();
        if (entry.previous >= 0)
            LastOf(entry.key) = entry.previous;
        else
            m_last.Erase(SlotIdOf(entry.key), HoldsKey(entry.key));
        m_entries.pop_back();
    }

    std::vector<Entry> m_entries;
    CIdTable<int> m_last;
};

/// The parent and the extent of every item of the flat question list.
class CTreeIndex {
public:
    void Update(const CIndexedList<CQuestion>& questions, int from);

    int ParentOf(int position) const { return At(m_nodes, position).parent; }
    /// The item itself when it is a loop, else the nearest loop among its ancestors; -1 for none.
    int LoopAtOrAbove(int position) const;
    int IndentOf(int position) const { return At(m_nodes, position).indent; }
    int DescendantCountOf(int position) const;

private:
    static constexpr int kStillOpen = -1;

    struct Node {
        int indent;
        int parent;
        int end;  ///< The position behind the last descendant.
        int loop;
    };

    void Push(const CQuestion& question);

    std::vector<Node> m_nodes;
    /// Whether each item has a loop at or above it. Most items have none, and a line of these bits answers for
    /// hundreds of them, where a line of nodes answers for four.
    std::vector<bool> m_inLoop;
    /// The items whose descendants run to the end of the list, outermost first.
    std::vector<int> m_open;
    std::unordered_map<int, int> m_lastLiveByIndent;
};

/// What creating an interview's entries reads of one item of the flat question list.
struct ItemSummary {
    int32_t id;
    int32_t sourceId;  ///< The id of the link source.
    int32_t rotationSeed;
    ElementKind kind;
    QuestionType type;  ///< A loop's type too.
    LinkType link;
    RotationType rotation;
    int16_t maxCount;
    bool visible;
    bool pause;

    LoopType GetLoopType() const { return static_cast<LoopType>(type); }
};

/// The summaries of all items, side by side, so that an interview is created without visiting each item.
class CItemSummaries {
public:
    void Update(const CIndexedList<CQuestion>& questions, int from);

    const ItemSummary& operator[](int position) const { return At(m_items, position); }

private:
    std::vector<ItemSummary> m_items;
};

/// The indexes over a questionnaire's long lists. Each catches up with its list when it is asked for, under a lock that
/// is not taken while it is up to date. Any number of threads may ask at once, as long as none edits.
class CQuestionnaireIndex {
public:
    CQuestionnaireIndex(const CIndexedList<CQuestion>& questions, const CIndexedList<CFiltre>& routings,
                        const CIndexedList<CDOMElement>& elements)
        : m_questions(questions), m_routings(routings), m_elements(elements)
    {}

    const CKeyIndex<int32_t>& QuestionsById();
    const CKeyIndex<CString>& QuestionsByShortcut();
    const CTreeIndex& Tree();
    const CItemSummaries& Summaries();
    const CKeyIndex<int32_t>& RoutingsById();
    const CKeyIndex<int32_t>& ElementsById();
    const CKeyIndex<int32_t>& ElementsByQuestionId();

    /// Builds them all, so that no interview has to.
    void BuildAll();

    /// Changes whenever the question ids or the tree have changed, and is 0 until such a change has been taken in: a
    /// position found under a stamp other than 0 holds while the stamp is the same.
    uint64_t QuestionPlacesStamp() const;
    /// Brings the indexes over the questions up to date, and gives what changes whenever they have changed: with the
    /// places, with every key of a question and with every value that the summaries copy.
    uint64_t QuestionsStamp();

private:
    template <class Index, class List, class... KeyOf>
    const Index& Current(Index& index, const List& list, int mark, KeyOf... keyOf);

    const CIndexedList<CQuestion>& m_questions;
    const CIndexedList<CFiltre>& m_routings;
    const CIndexedList<CDOMElement>& m_elements;

    std::mutex m_updateLock;
    CKeyIndex<int32_t> m_questionsById;
    CKeyIndex<CString> m_questionsByShortcut;
    CTreeIndex m_tree;
    CItemSummaries m_summaries;
    CKeyIndex<int32_t> m_routingsById;
    CKeyIndex<int32_t> m_elementsById;
    CKeyIndex<int32_t> m_elementsByQuestionId;
    /// Renewed at each update of the question ids or the tree, from a count that all questionnaires share.
    std::atomic<uint64_t> m_questionPlaces = 0;
    /// Renewed at each update of any index over the questions, from the same count.
    std::atomic<uint64_t> m_questionsChanged = 0;
};

}  // namespace velto
