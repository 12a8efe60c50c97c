#pragma once

#include <cstdint>

#include "platform/ole_date_time.h"

namespace velto {

/// Who created, updated and deleted a record, and when. Stamps travel through the stores only, never through archives.
/// `Time` is SYSTEMTIME, all zero until stamped, or COleDateTime, null until stamped. A user id of -1 is nobody.
template <class Time>
class CAuditStamps {
public:
    int32_t GetCreatedBy() const { return m_createdBy; }
    void SetCreatedBy(int32_t value) { m_createdBy = value; }
    const Time& GetCreatedAt() const { return m_createdAt; }
    void SetCreatedAt(const Time& value) { m_createdAt = value; }
    int32_t GetUpdatedBy() const { return m_updatedBy; }
    void SetUpdatedBy(int32_t value) { m_updatedBy = value; }
    const Time& GetUpdatedAt() const { return m_updatedAt; }
    void SetUpdatedAt(const Time& value) { m_updatedAt = value; }
    int32_t GetDeletedBy() const { return m_deletedBy; }
    void SetDeletedBy(int32_t value) { m_deletedBy = value; }
    const Time& GetDeletedAt() const { return m_deletedAt; }
    void SetDeletedAt(const Time& value) { m_deletedAt = value; }

protected:
    void ClearStamps() { *this = CAuditStamps(); }

private:
    int32_t m_createdBy = -1;
    int32_t m_updatedBy = -1;
    int32_t m_deletedBy = -1;
    Time m_createdAt = NullTimeOf<Time>();
    Time m_updatedAt = NullTimeOf<Time>();
    Time m_deletedAt = NullTimeOf<Time>();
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
