#pragma once

#include <chrono>
#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <vector>

#include "host_interview.h"

namespace velto::host {

/// The interviews in memory: one object for each, by number, whichever request or thread asks for it. It only keeps
/// them; their own locks serialise the work on each. Its own lock is never held while one of theirs is waited for.
class InterviewCache {
public:
    using Clock = std::chrono::steady_clock;

    struct State {
        /// Since it was last used.
        Clock::duration idle;
        /// It was handed out since it was saved last, and may hold changes.
        bool usedSinceSave;
        /// It holds changes that came without a request, from a web-service answer.
        bool pendingSave;
    };

    struct Cached {
        int32_t number;
        int32_t surveyId;
        HostInterviewPtr interview;
    };

    /// Null when it is not in memory.
    std::optional<Cached> Find(int32_t number) const;
    /// Adds the object unless another one is there already, and gives the one that is there then.
    HostInterviewPtr Insert(int32_t number, int32_t surveyId, const HostInterviewPtr& interview);
    /// Whether the object is still the one of its number: it may have been dropped while a request waited for it.
    bool Holds(int32_t number, const HostInterview* interview) const;
    void Remove(int32_t number, const HostInterview* interview);
    /// Puts `fresh` in the place of `held` while the number holds that one, as unused since its save. False otherwise.
    bool Replace(int32_t number, const HostInterview* held, const HostInterviewPtr& fresh);

    void MarkUsed(int32_t number, bool withoutRequest);
    void MarkSaved(int32_t number, const HostInterview* interview);
    std::optional<State> StateOf(int32_t number, const HostInterview* interview) const;

    std::vector<Cached> All() const;

private:
    struct Entry {
        int32_t surveyId;
        HostInterviewPtr interview;
        Clock::time_point lastUse;
        bool usedSinceSave = false;
        bool pendingSave = false;
    };

    mutable std::mutex m_lock;
    std::map<int32_t, Entry> m_entries;
};

}  // namespace velto::host
