#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <unordered_map>

#include "platform/string.h"

namespace velto {

/// Makes names unique one after the other within one growing set, exactly as CQuestionnaire::MakeShortcutUnique does
/// on that set: a taken name gets the first free number after its own. Copies of many questions of one stem would each
/// count up past the same taken names, so the numbers found taken are remembered for each stem, and the count goes on
/// behind them.
class UniqueShortcuts {
public:
    UniqueShortcuts(std::set<CString> used, int maxLength) : m_used(std::move(used)), m_maxLength(maxLength) {}

    /// The name that `wanted` becomes, which is taken from then on.
    CString Make(const CString& wanted);
    /// A name taken by other means.
    void Take(const CString& name) { m_used.insert(name); }

private:
    /// A name read as a stem and the number that ends it; the number of a name without digits is 0.
    struct Numbered {
        CString stem;
        int64_t number = 0;
        /// The digits begin with no "0", so that the stem and the number give the name back.
        bool plain = false;
    };

    /// False for a name whose digits are too many to count here.
    static bool Read(const CString& name, Numbered& numbered);
    /// The first number from `from` on that is not known to be taken after the stem.
    int64_t FirstNotKnownTaken(const CString& stem, int64_t from) const;
    void RememberTaken(const CString& stem, int64_t first, int64_t last);

    std::set<CString> m_used;
    int m_maxLength;
    /// For each stem, runs of numbers known to be taken: first to last, runs apart from each other.
    std::unordered_map<CString, std::map<int64_t, int64_t>> m_taken;
};

}  // namespace velto
