#pragma once

#include <cstdint>
#include <set>
#include <vector>

#include "foundation/objet.h"
#include "platform/collections.h"

namespace velto {

/// The keys of the records that a store has written to one table, so that it can delete the others.
class CRecordsetToUpdate : public CObjet {
public:
    void AddKey(const CDWordArray& key)
    {
        m_keys.push_back(key);
        m_distinctKeys.insert(key);
        m_modified = true;
    }
    int32_t GetKeyCount() const { return static_cast<int32_t>(m_keys.size()); }
    /// An index out of range throws the invalid-argument exception.
    void GetKey(int index, CDWordArray& key) const { key = At(m_keys, index); }
    bool HasKey(const CDWordArray& key) const { return m_distinctKeys.contains(key); }

    bool IsModified() const { return m_modified; }
    void SetModified(bool value) { m_modified = value; }

private:
    bool m_modified = false;
    std::vector<CDWordArray> m_keys;
    std::set<CDWordArray> m_distinctKeys;
};

}  // namespace velto
