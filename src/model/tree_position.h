#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "foundation/objet.h"

namespace velto {

/// Where an item stands in a tree: under which parent, and after which sibling.
class CTreePosition : public CObjet {
public:
    /// The parent of a top-level item, and the predecessor of a first sibling.
    static constexpr int kNone = -1;
    /// The parent of an item that is left out of the tree.
    static constexpr int kSetAside = -2;

    /// Puts positions with unique identifiers into tree order: the tree, the items whose parent is missing, then those
    /// set aside. Siblings that claim the same predecessor are chained in list order, which changes their AfterWhom.
    static void Sort(std::vector<CTreePosition*>& positions);
    static void Sort(std::vector<std::unique_ptr<CTreePosition>>& positions);

    /// The item's own identifier.
    int64_t GetItemData() const { return m_itemData; }
    void SetItemData(int64_t value) { m_itemData = value; }
    int GetChildOf() const { return m_childOf; }
    void SetChildOf(int value) { m_childOf = value; }
    int GetAfterWhom() const { return m_afterWhom; }
    void SetAfterWhom(int value) { m_afterWhom = value; }

private:
    int64_t m_itemData = -1;
    int m_childOf = kNone;
    int m_afterWhom = kNone;
};

}  // namespace velto
