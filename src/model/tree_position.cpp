#include "model/tree_position.h"

#include <algorithm>
#include <list>
#include <map>
#include <set>
#include <unordered_map>
#include <utility>

namespace velto {
namespace {

using Positions = std::vector<CTreePosition*>;
using Chain = std::list<CTreePosition*>;

/// Positions that wait to be placed. Every way of taking one out follows the order of the list.
class PositionPool {
public:
    explicit PositionPool(Positions positions) : m_positions(std::move(positions))
    {
        for (size_t i = 0; i < m_positions.size(); ++i) {
            m_byParent[m_positions[i]->GetChildOf()].push_back(i);
            m_byPredecessor[m_positions[i]->GetAfterWhom()].push_back(i);
        }
    }

    CTreePosition* TakeFirst()
    {
        CTreePosition* position = nullptr;
        while (!position && m_first < m_positions.size())
            position = Take(m_first++);
        return position;
    }

    Positions RemoveChildren(int64_t parent)
    {
        Positions children;
        while (CTreePosition* child = TakeNext(m_byParent, parent))
            children.push_back(child);
        return children;
    }

    /// The first position placed after the item, or null.
    CTreePosition* RemoveBrother(int64_t item) { return TakeNext(m_byPredecessor, item); }

private:
    using Index = std::unordered_map<int64_t, std::list<size_t>>;

    CTreePosition* Take(size_t index) { return std::exchange(m_positions[index], nullptr); }

    CTreePosition* TakeNext(Index& index, int64_t key)
    {
        const auto found = index.find(key);
        CTreePosition* position = nullptr;
        while (!position && found != index.end() && !found->second.empty()) {
            position = Take(found->second.front());
            found->second.pop_front();
        }
        return position;
    }

    Positions m_positions;  ///< Null once taken.
    size_t m_first = 0;
    Index m_byParent;
    Index m_byPredecessor;
};

/// Empties the pool into chains, each keyed by the position that started it, and joins them in the order of their
/// keys. `follow` appends what belongs after an item.
template <class Follow>
Chain JoinChains(PositionPool& pool, Follow follow)
{
    std::map<int64_t, Chain> chains;
    while (CTreePosition* start = pool.TakeFirst()) {
        Chain chain;
        if (start->GetAfterWhom() != CTreePosition::kNone) {
            if (auto earlier = chains.extract(start->GetAfterWhom()))
                chain = std::move(earlier.mapped());
        }
        chain.push_back(start);
        follow(start->GetItemData(), chain);
        Chain& stored = chains[start->GetItemData()];
        stored.splice(stored.end(), chain);
    }
    Chain joined;
    for (auto& entry : chains)
        joined.splice(joined.end(), entry.second);
    return joined;
}

/// Lines up the siblings that claim one predecessor, each behind the one before it in the list.
void ResolveConflicts(const Positions& siblings)
{
    std::unordered_map<int, std::set<size_t>> claimants;
    for (size_t i = 0; i < siblings.size(); ++i)
        claimants[siblings[i]->GetAfterWhom()].insert(i);

    for (size_t i = 0; i < siblings.size(); ++i) {
        std::set<size_t> rivals = std::exchange(claimants[siblings[i]->GetAfterWhom()], {});
        rivals.erase(i);
        size_t previous = i;
        for (const size_t rival : rivals) {
            const int predecessor = static_cast<int>(siblings[previous]->GetItemData());
            siblings[rival]->SetAfterWhom(predecessor);
            claimants[predecessor].insert(rival);
            previous = rival;
        }
    }
}

Chain SortBrothers(Positions siblings)
{
    ResolveConflicts(siblings);
    const auto first = std::ranges::find(siblings, CTreePosition::kNone, &CTreePosition::GetAfterWhom);
    if (first != siblings.end())
        std::rotate(siblings.begin(), first, first + 1);

    PositionPool pool(std::move(siblings));
    return JoinChains(pool, [&pool](int64_t item, Chain& chain) {
        for (CTreePosition* next = pool.RemoveBrother(item); next; next = pool.RemoveBrother(next->GetItemData()))
            chain.push_back(next);
    });
}

/// Appends the item's descendants, then the position placed after it with all that follows that one. Stored trees may
/// be of any depth, so the steps that remain are kept on a stack of their own.
void FindAfterItem(int64_t item, PositionPool& pool, Chain& output)
{
    struct Step {
        CTreePosition* child;  ///< Null: look for the position placed after `item`.
        int64_t item;
    };
    std::vector<Step> steps;
    const auto expand = [&](int64_t parent) {
        if (parent != CTreePosition::kNone)
            steps.push_back({nullptr, parent});
        const Chain children = SortBrothers(pool.RemoveChildren(parent));
        for (auto child = children.rbegin(); child != children.rend(); ++child)
            steps.push_back({*child, 0});
    };

    expand(item);
    while (!steps.empty()) {
        const Step step = steps.back();
        steps.pop_back();
        if (CTreePosition* next = step.child ? step.child : pool.RemoveBrother(step.item)) {
            output.push_back(next);
            expand(next->GetItemData());
        }
    }
}

Positions SortPositions(const Positions& positions)
{
    PositionPool pool(positions);
    const Positions setAside = pool.RemoveChildren(CTreePosition::kSetAside);

    Chain tree;
    FindAfterItem(CTreePosition::kNone, pool, tree);
    tree.splice(tree.end(),
                JoinChains(pool, [&pool](int64_t item, Chain& chain) { FindAfterItem(item, pool, chain); }));

    Positions sorted(tree.begin(), tree.end());
    sorted.insert(sorted.end(), setAside.begin(), setAside.end());
    return sorted;
}

}  // namespace

void CTreePosition::Sort(std::vector<CTreePosition*>& positions)
{
    positions = SortPositions(positions);
}

void CTreePosition::Sort(std::vector<std::unique_ptr<CTreePosition>>& positions)
{
    Positions sorted;
    for (const auto& position : positions)
        sorted.push_back(position.get());
    Sort(sorted);
    // The same objects in another order: each slot lets go of one and takes another.
    for (size_t i = 0; i < positions.size(); ++i) {
        static_cast<void>(positions[i].release());
        positions[i].reset(sorted[i]);
    }
}

}  // namespace velto
