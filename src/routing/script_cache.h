#pragma once

#include <atomic>
#include <memory>

namespace velto {

class CPrecompiledScript;

/// Owns the compiled form of one script of a routing. Get takes no lock; Set and Clear need the routing's lock, and
/// Clear must not run while another thread may hold the script. Copies and assigned caches are empty.
class CScriptCache {
public:
    CScriptCache() = default;
    CScriptCache(const CScriptCache&) noexcept {}
    CScriptCache& operator=(const CScriptCache&) noexcept
    {
        Clear();
        return *this;
    }
    ~CScriptCache() { Clear(); }

    /// Null while nothing is compiled.
    const CPrecompiledScript* Get() const { return m_script.load(std::memory_order_acquire); }
    void Set(std::unique_ptr<CPrecompiledScript> script) noexcept;
    void Clear() noexcept;

private:
    std::atomic<const CPrecompiledScript*> m_script = nullptr;
};

}  // namespace velto
