#pragma once

#include <algorithm>
#include <array>
#include <atomic>
#include <iterator>
#include <memory>
#include <utility>
#include <vector>

#include "platform/collections.h"

namespace velto {

/// For each index kept over a list, the first position from which it has to be brought up to date.
class CStaleMarks {
public:
    static constexpr int kUpToDate = INT32_MAX;
    static constexpr int kIndexCount = 4;
    /// The mark of the index that copies values of the items besides their keys. A change of such a value alone
    /// leaves the indexes of keys as they are.
    static constexpr int kValueIndex = kIndexCount - 1;

    std::atomic<int>& operator[](int index) { return m_marks[static_cast<size_t>(index)]; }

    void MarkFrom(int position)
    {
        for (std::atomic<int>& mark : m_marks)
            Lower(mark, position);
    }

    void MarkValuesFrom(int position) { Lower(m_marks[kValueIndex], position); }

private:
    static void Lower(std::atomic<int>& mark, int position)
    {
        if (position < mark)
            mark = position;
    }

    std::array<std::atomic<int>, kIndexCount> m_marks{};
};

/// The member through which an object tells the CIndexedList that holds it that one of its lookup keys, or another
/// value that an index over the list copies, has changed.
/// A copy of the object is in no list, and an assignment to the object counts as a change.
class CListLink {
public:
    CListLink() = default;
    CListLink(const CListLink&) noexcept {}
    CListLink& operator=(const CListLink& other) noexcept
    {
        if (this != &other)
            KeyChanged();
        return *this;
    }

    void KeyChanged() const
    {
        if (m_marks)
            m_marks->MarkFrom(m_position);
    }

    /// For a value that an index copies but that nothing is looked up by.
    void ValueChanged() const
    {
        if (m_marks)
            m_marks->MarkValuesFrom(m_position);
    }

private:
    template <class>
    friend class CIndexedList;

    CStaleMarks* m_marks = nullptr;
    int m_position = 0;
};

/// An owning list that knows from where the indexes kept over it are out of date, whether the list or one of its
/// items has changed. An item provides `CListLink& GetListLink() const`.
template <class Item>
class CIndexedList {
public:
    using Items = std::vector<std::unique_ptr<Item>>;

    size_t size() const { return m_items.size(); }
    bool empty() const { return m_items.empty(); }
    typename Items::const_iterator begin() const { return m_items.begin(); }
    typename Items::const_iterator end() const { return m_items.end(); }
    const std::unique_ptr<Item>& operator[](size_t index) const { return m_items[index]; }

    CStaleMarks& GetStaleMarks() const { return m_marks; }

    /// -1 for an object that is not in this list.
    int PositionOf(const Item& item) const
    {
        const CListLink& link = item.GetListLink();
        return link.m_marks == &m_marks ? link.m_position : -1;
    }

    /// Gives the position of the new item.
    int Append(std::unique_ptr<Item> item)
    {
        const int position = CountOf(m_items);
        Insert(position, std::move(item));
        return position;
    }

    /// Throws CInvalidArgException unless `position` is from 0 to the size.
    void Insert(int position, std::unique_ptr<Item> item)
    {
        if (position < 0 || position > CountOf(m_items))
            ThrowInvalidArgument();
        m_items.insert(m_items.begin() + position, std::move(item));
        LinkFrom(position);
    }

    /// Inserts a run of items in their order, and brings the links up to date once.
    void InsertRange(int position, Items items)
    {
        if (position < 0 || position > CountOf(m_items))
            ThrowInvalidArgument();
        m_items.insert(m_items.begin() + position, std::make_move_iterator(items.begin()),
                       std::make_move_iterator(items.end()));
        LinkFrom(position);
    }

    std::unique_ptr<Item> Remove(int position)
    {
        std::unique_ptr<Item> item = std::move(At(m_items, position));
        m_items.erase(m_items.begin() + position);
        item->GetListLink().m_marks = nullptr;
        LinkFrom(position);
        return item;
    }

    /// Hands over `count` items from `position` on, at the cost of one removal. Throws CInvalidArgException unless the
    /// whole run is in the list.
    Items RemoveRun(int position, int count)
    {
        if (position < 0 || count < 0 || position + count > CountOf(m_items))
            ThrowInvalidArgument();
        Items run(std::make_move_iterator(m_items.begin() + position),
                  std::make_move_iterator(m_items.begin() + position + count));
        m_items.erase(m_items.begin() + position, m_items.begin() + position + count);
        for (const std::unique_ptr<Item>& item : run)
            item->GetListLink().m_marks = nullptr;
        LinkFrom(position);
        return run;
    }

    /// Hands over the items that match, in their order, at the cost of one removal.
    template <class Matches>
    Items RemoveIf(Matches matches)
    {
        Items removed;
        int first = CountOf(m_items);
        auto kept = m_items.begin();
        for (auto item = m_items.begin(); item != m_items.end(); ++item) {
            if (!matches(**item)) {
                *kept++ = std::move(*item);
                continue;
            }
            first = std::min(first, static_cast<int>(kept - m_items.begin()));
            (*item)->GetListLink().m_marks = nullptr;
            removed.push_back(std::move(*item));
        }
        m_items.erase(kept, m_items.end());
        LinkFrom(first);
        return removed;
    }

    /// Puts the items of this list named by `order` at the positions from `first` on, in that order, and brings the
    /// links up to date once. Throws CInvalidArgException unless `order` names each item from `first` on exactly once.
    void Reorder(int first, const std::vector<const Item*>& order)
    {
        if (first < 0 || first + CountOf(order) != CountOf(m_items))
            ThrowInvalidArgument();
        std::vector<bool> taken(order.size());
        for (const Item* item : order) {
            const int position = item ? PositionOf(*item) : -1;
            if (position < first || taken[static_cast<size_t>(position - first)])
                ThrowInvalidArgument();
            taken[static_cast<size_t>(position - first)] = true;
        }
        Items tail;
        tail.reserve(order.size());
        for (const Item* item : order)
            tail.push_back(std::move(m_items[static_cast<size_t>(PositionOf(*item))]));
        std::move(tail.begin(), tail.end(), m_items.begin() + first);
        LinkFrom(first);
    }

    /// Hands over all the items and leaves the list empty.
    Items Release()
    {
        for (const std::unique_ptr<Item>& item : m_items)
            item->GetListLink().m_marks = nullptr;
        m_marks.MarkFrom(0);
        return std::exchange(m_items, {});
    }

    /// Deletes the present items and takes these.
    void Assign(Items items)
    {
        m_items = std::move(items);
        LinkFrom(0);
    }

    void clear() { Assign({}); }

private:
    void LinkFrom(int first)
    {
        m_marks.MarkFrom(first);
        for (int position = first; position < CountOf(m_items); ++position) {
            CListLink& link = m_items[static_cast<size_t>(position)]->GetListLink();
            link.m_marks = &m_marks;
            link.m_position = position;
        }
    }

    mutable CStaleMarks m_marks;
    Items m_items;
};

}  // namespace velto
