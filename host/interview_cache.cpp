/*
 * Maps interview numbers to shared objects under one mutex, which each public method takes. Find
 * and All give out shared pointers that outlive the entry, so a caller that has since waited for
 * the interview's own lock asks Holds or StateOf whether the entry still stands. Calls that name
 * an object act only while the number maps to that very object, so a late call about a replaced
 * one changes nothing.
 */
#include "interview_cache.h"

#include <utility>

namespace velto::host {
namespace {

/// The entry of the number while it holds that object.
template <class Entries>
auto* FindEntry(Entries& entries, int32_t number, const HostInterview* interview)
{
    const auto found = entries.find(number);
    // The result points into the map, so the caller keeps m_lock for as long as it uses it.
    return found != entries.end() && found->second.interview.get() == interview ? &found->second : nullptr;
}

}  // namespace

std::optional<InterviewCache::Cached> InterviewCache::Find(int32_t number) const
{
    const std::lock_guard lock(m_lock);
    const auto found = m_entries.find(number);
    if (found == m_entries.end())
        return std::nullopt;
    return Cached{number, found->second.surveyId, found->second.interview};
}

HostInterviewPtr InterviewCache::Insert(int32_t number, int32_t surveyId, const HostInterviewPtr& interview)
{
    const std::lock_guard lock(m_lock);
    // An entry already there keeps its object, survey and last use; the caller sees that it lost
    // by comparing the returned pointer with its own.
    const auto [entry, added] = m_entries.try_emplace(number, Entry{surveyId, interview, Clock::now()});
    return entry->second.interview;
}

bool InterviewCache::Holds(int32_t number, const HostInterview* interview) const
{
    const std::lock_guard lock(m_lock);
    return FindEntry(m_entries, number, interview) != nullptr;
}

void InterviewCache::Remove(int32_t number, const HostInterview* interview)
{
    // Declared before the guard because locals are destroyed in reverse order: the other way
    // round, a last reference would run the interview's destructor under m_lock.
    HostInterviewPtr last;
    const std::lock_guard lock(m_lock);
    if (const auto found = m_entries.find(number);
        found != m_entries.end() && found->second.interview.get() == interview) {
        // Destroyed after the lock is released.
        last = std::move(found->second.interview);
        m_entries.erase(found);
    }
}

bool InterviewCache::Replace(int32_t number, const HostInterview* held, const HostInterviewPtr& fresh)
{
    HostInterviewPtr last;
    const std::lock_guard lock(m_lock);
    auto* entry = FindEntry(m_entries, number, held);
    if (!entry)
        return false;
    // Destroyed after the lock is released.
    last = std::exchange(entry->interview, fresh);
    // lastUse stays, so the idle time runs on from the replaced object.
    entry->usedSinceSave = false;
    entry->pendingSave = false;
    return true;
}

void InterviewCache::MarkUsed(int32_t number, bool withoutRequest)
{
    const std::lock_guard lock(m_lock);
    if (const auto found = m_entries.find(number); found != m_entries.end()) {
        found->second.lastUse = Clock::now();
        found->second.usedSinceSave = true;
        // Once true, it survives later uses by requests, until MarkSaved or Replace clears it.
        found->second.pendingSave = found->second.pendingSave || withoutRequest;
    }
}

void InterviewCache::MarkSaved(int32_t number, const HostInterview* interview)
{
    const std::lock_guard lock(m_lock);
    if (auto* entry = FindEntry(m_entries, number, interview)) {
        entry->usedSinceSave = false;
        entry->pendingSave = false;
    }
}

std::optional<InterviewCache::State> InterviewCache::StateOf(int32_t number, const HostInterview* interview) const
{
    const std::lock_guard lock(m_lock);
    const auto* entry = FindEntry(m_entries, number, interview);
    if (!entry)
        return std::nullopt;
    return State{Clock::now() - entry->lastUse, entry->usedSinceSave, entry->pendingSave};
}

std::vector<InterviewCache::Cached> InterviewCache::All() const
{
    const std::lock_guard lock(m_lock);
    std::vector<Cached> all;
    all.reserve(m_entries.size());
    // Copies in ascending number order, so the caller can remove entries while it walks the
    // result.
    for (const auto& [number, entry] : m_entries)
        all.push_back({number, entry.surveyId, entry.interview});
    return all;
}

}  // namespace velto::host
