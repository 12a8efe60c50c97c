#pragma once

#include <optional>
#include <utility>
#include <vector>

#include "script/name_map.h"

namespace velto {

/// What the compiler knows of a variable.
struct CVariablePosition {
    enum class Kind {
        Parameter,
        Outer,  ///< A variable of the defining script or module, seen from a function.
        Local,
        OfModule,  ///< Named as "Module::Variable".
    };

    int position = 0;  ///< Of the token that holds its value and its type.
    Kind kind = Kind::Local;
    int branch = 0;  ///< For Kind::OfModule: the branch of the code in which that token runs.
};

/// The variables in sight. What is entered while a Scope lives goes out of sight with it.
class CVariableTable {
public:
    class Scope {
    public:
        explicit Scope(CVariableTable& table) : m_table(table), m_mark(table.m_hidden.size()) {}
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;
        ~Scope() { m_table.Rewind(m_mark); }

    private:
        CVariableTable& m_table;
        size_t m_mark;
    };

    const CVariablePosition* Find(const CString& name) const { return FindByName(m_variables, name); }
    const NameMap<CVariablePosition>& GetAll() const { return m_variables; }

    void Set(const CString& name, CVariablePosition variable)
    {
        const auto [entry, added] = m_variables.try_emplace(name, variable);
        m_hidden.emplace_back(entry, added ? std::nullopt : std::optional(std::exchange(entry->second, variable)));
    }

private:
    void Rewind(size_t mark)
    {
        for (; m_hidden.size() > mark; m_hidden.pop_back()) {
            const auto& [entry, before] = m_hidden.back();
            if (before)
                entry->second = *before;
            else
                m_variables.erase(entry);
        }
    }

    NameMap<CVariablePosition> m_variables;
    /// For each Set, what the name meant before it.
    std::vector<std::pair<NameMap<CVariablePosition>::iterator, std::optional<CVariablePosition>>> m_hidden;
};

}  // namespace velto
