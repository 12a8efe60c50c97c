#pragma once

#include <cstdint>
#include <string_view>

#include "web-server/http_masque_saisie.h"

namespace velto {

/// Holds a web interview and, once locked, its mutex, until the holder lets go of it in any way. A holder stays on the
/// thread that locked it. A host hands an interview to the library like this:
///
///     holder.SetMasque(interview);
///     if (!holder.Lock(u"FindMasqueInCache", __LINE__, timeout))
///         holder.SetMasque(nullptr);
class CLockedMasqueVirtualPtr {
public:
    CLockedMasqueVirtualPtr() = default;
    /// The copy of a locked holder takes the mutex for itself.
    CLockedMasqueVirtualPtr(const CLockedMasqueVirtualPtr& other);
    CLockedMasqueVirtualPtr& operator=(const CLockedMasqueVirtualPtr& other);
    virtual ~CLockedMasqueVirtualPtr();

    bool IsValid() const { return m_interview != nullptr; }
    const WebInterviewPtr& operator->() const { return m_interview; }
    operator const WebInterviewPtr&() const { return m_interview; }
    const WebInterviewPtr& Get() const { return m_interview; }
    /// The locks on another interview are undone first.
    void SetMasque(WebInterviewPtr interview);

    /// Locks nest. The caller and its line go to the interview's full log. True when the holder has the mutex.
    bool Lock(std::u16string_view caller, int32_t line, uint32_t milliseconds);
    void Unlock(std::u16string_view caller, int32_t line);

private:
    void UnlockAll(std::u16string_view caller, int32_t line);
    void ShareLocksOf(const CLockedMasqueVirtualPtr& other);

    WebInterviewPtr m_interview;
    int m_lockCount = 0;
};

}  // namespace velto
