#pragma once

#include <atomic>
#include <memory>
#include <span>

#include "script/keyword.h"
#include "script/name_map.h"

namespace velto {

/// One registration, written as a row of a constant table beside the code that runs it:
///
///     {u"Left", TokenType::Method, MethodId::Left, ObjectType::String, {ParameterCode::Number}, ObjectType::String,
///     Run}
struct KeywordRow {
    static constexpr int kMaxParameters = 8;

    const char16_t* name;
    TokenType type;
    KeywordValue id = 0;
    ObjectType target = ObjectType::Generic;
    ParameterCode parameters[kMaxParameters] = {};
    ObjectType result = ObjectType::None;
    RunFunction run = nullptr;
};

/// The words of one dialect. A dialect starts from a copy of the table of the dialect that it extends.
class CKeywordMap {
public:
    /// A name that is already there gets a homonym (CKeyword::AddHomonym), so the order of registration is the order in
    /// which the compiler tries the meanings.
    void AddKeyword(const CString& name, const CKeyword& keyword);
    void AddKeywords(std::span<const KeywordRow> rows);

    /// The first meaning of the name, whatever its case; null for an unknown name.
    const CKeyword* Find(const CString& name) const { return FindByName(m_entries, name); }
    const NameMap<CKeyword>& GetEntries() const { return m_entries; }

private:
    NameMap<CKeyword> m_entries;
};

/// The process-wide table of a dialect: built on first use under the one recursive keyword-table lock, published only
/// when complete, and read without a lock afterwards. Needs no run-time initialisation.
class CSharedKeywordMap {
public:
    /// Fills an empty table. It may read other shared tables.
    using Builder = void (*)(CKeywordMap& keywords);

    constexpr explicit CSharedKeywordMap(Builder build) : m_build(build) {}

    const CKeywordMap& Get()
    {
        const CKeywordMap* map = m_published.load(std::memory_order_acquire);
        return map ? *map : Build();
    }
    /// Destroys the table; the next Get builds it again. No other thread may be using it.
    void Free();

private:
    const CKeywordMap& Build();

    Builder m_build;
    std::unique_ptr<CKeywordMap> m_map;
    std::atomic<const CKeywordMap*> m_published = nullptr;
};

}  // namespace velto
