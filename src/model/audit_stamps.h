#pragma once

#include <cstdint>
#include <utility>

#include "platform/database/work_mark.h"
#include "platform/ole_date_time.h"

namespace velto {

/// Who created, updated and deleted a record, and when. Stamps travel through the stores only, never through archives.
/// `Time` is SYSTEMTIME, all zero until stamped, or COleDateTime, null until stamped. A user id of -1 is nobody.
template <class Time>
class CAuditStamps {
public:
    /// The stamps together, as a row's audit columns hold them.
    struct Stamps {
        int32_t createdBy = -1;
        int32_t updatedBy = -1;
        int32_t deletedBy = -1;
        Time createdAt = NullTimeOf<Time>();
        Time updatedAt = NullTimeOf<Time>();
        Time deletedAt = NullTimeOf<Time>();
    };

    int32_t GetCreatedBy() const { return m_stamps.Get().createdBy; }
    void SetCreatedBy(int32_t value) { Change(&Stamps::createdBy, value); }
    const Time& GetCreatedAt() const { return m_stamps.Get().createdAt; }
    void SetCreatedAt(const Time& value) { Change(&Stamps::createdAt, value); }
    int32_t GetUpdatedBy() const { return m_stamps.Get().updatedBy; }
    void SetUpdatedBy(int32_t value) { Change(&Stamps::updatedBy, value); }
    const Time& GetUpdatedAt() const { return m_stamps.Get().updatedAt; }
    void SetUpdatedAt(const Time& value) { Change(&Stamps::updatedAt, value); }
    int32_t GetDeletedBy() const { return m_stamps.Get().deletedBy; }
    void SetDeletedBy(int32_t value) { Change(&Stamps::deletedBy, value); }
    const Time& GetDeletedAt() const { return m_stamps.Get().deletedAt; }
    void SetDeletedAt(const Time& value) { Change(&Stamps::deletedAt, value); }

    const Stamps& GetStamps() const { return m_stamps.Get(); }
    /// Stamps that a store wrote or read back in the work that `work` marks: a rollback of that work takes them back
    /// with its rows.
    void SetStamps(Stamps stamps, CWorkMark work) { m_stamps.Set(std::move(stamps), std::move(work)); }

protected:
    void ClearStamps() { *this = CAuditStamps(); }

private:
    template <class Value>
    void Change(Value Stamps::*field, const Value& value)
    {
        Stamps stamps = m_stamps.Get();
        stamps.*field = value;
        m_stamps.Set(std::move(stamps));
    }

    CUndoable<Stamps> m_stamps;
};

/// The stamps of a record that stays in its list, flagged, from its deletion until the next save.
template <class Time>
class CDeletableStamps : public CAuditStamps<Time> {
public:
    bool IsDeleted() const { return m_deleted; }
    void SetDeleted(bool value) { m_deleted = value; }

private:
    bool m_deleted = false;
};

}  // namespace velto
