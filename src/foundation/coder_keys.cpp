/*
 * Holds the two process-wide keys, each with its own mutex, behind plain get and set functions. A
 * setter replaces the whole key or nothing, and a getter returns a copy, so a caller never sees a
 * half-written key.
 */
#include "foundation/coder_keys.h"

#include <array>
#include <mutex>

namespace velto {

namespace {

/// Initialised at compile time, so that a host's own static objects can use the coders.
template <size_t Length>
class CKeySetting {
public:
    constexpr explicit CKeySetting(std::string_view defaultKey)
    {
        for (size_t i = 0; i < Length; ++i)
            m_key[i] = defaultKey[i];
    }

    bool Set(std::string_view key)
    {
        if (key.size() != Length)
            return false;
        const std::lock_guard lock(m_mutex);
        key.copy(m_key.data(), Length);
        return true;
    }

    std::string Get()
    {
        const std::lock_guard lock(m_mutex);
        // The returned string is built before the guard releases the mutex.
        return {m_key.data(), Length};
    }

private:
    std::mutex m_mutex;
    std::array<char, Length> m_key{};
};

// The constructor copies exactly Length characters, so without this check a longer default would
// be cut silently.
static_assert(kDefaultInterviewKeyBase.size() == kInterviewKeyBaseLength && kDefaultQorKey.size() == kQorKeyLength);

constinit CKeySetting<kInterviewKeyBaseLength> interviewKeyBase(kDefaultInterviewKeyBase);
constinit CKeySetting<kQorKeyLength> qorKey(kDefaultQorKey);

}  // namespace

bool SetInterviewKeyBase(std::string_view text)
{
    return interviewKeyBase.Set(text);
}

std::string GetInterviewKeyBase()
{
    return interviewKeyBase.Get();
}

bool SetQorKey(std::string_view key)
{
    return qorKey.Set(key);
}

std::string GetQorKey()
{
    return qorKey.Get();
}

}  // namespace velto
