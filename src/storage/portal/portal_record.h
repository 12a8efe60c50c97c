#pragma once

#include "platform/ole_date_time.h"
#include "storage/table_record.h"

namespace velto {

/// The base of the portal's record classes: one row of a table in public members. A NULL flag reads as false.
class CPortalRecord : public CTableRecord {
public:
    void ReadData(bool write) override;

protected:
    CPortalRecord(const TableLayout& layout, CDatabase* database) : CTableRecord(layout, kAnyFileVersion, database) {}
};

/// A row that ends with the audit columns. `Time` is COleDateTime or TIMESTAMP_STRUCT.
template <class Time>
class CAuditedRecord : public CPortalRecord {
public:
    /// Starts the stamps of a new row.
    void StampCreated(int32_t userId, const Time& now)
    {
        m_createdBy = userId;
        m_createdAt = now;
        StampUpdated(userId, now);
        StampDeleted(false, userId, now);
    }
    void StampUpdated(int32_t userId, const Time& now)
    {
        m_updatedBy = userId;
        m_updatedAt = now;
    }
    /// A row that was deleted before keeps who did it, and when. True when this call deletes it.
    bool StampDeleted(bool deleted, int32_t userId, const Time& now)
    {
        const bool isFirstDeletion = deleted && !m_isDeleted;
        m_isDeleted = deleted;
        if (isFirstDeletion) {
            m_deletedBy = userId;
            m_deletedAt = now;
        } else if (!deleted) {
            SetNull(m_deletedBy);
            m_deletedAt = NullTimeOf<Time>();
        }
        return isFirstDeletion;
    }
    /// All that a save of the whole object stamps.
    void Stamp(bool isNew, bool deleted, int32_t userId, const Time& now)
    {
        if (isNew)
            StampCreated(userId, now);
        StampUpdated(userId, now);
        StampDeleted(deleted, userId, now);
    }

    int32_t m_createdBy = 0;
    Time m_createdAt = {};
    int32_t m_updatedBy = 0;
    Time m_updatedAt = {};
    bool m_isDeleted = false;
    int32_t m_deletedBy = 0;
    Time m_deletedAt = {};

protected:
    using CPortalRecord::CPortalRecord;

    /// The layout with the audit columns behind its own.
    static TableLayout Audited(TableLayout layout)
    {
        const Column<CAuditedRecord> columns[] = {
            {u"CreatedBy", &CAuditedRecord::m_createdBy, ColumnType::Long},
            {u"CreatedAt", &CAuditedRecord::m_createdAt, ColumnType::Date},
            {u"UpdatedBy", &CAuditedRecord::m_updatedBy, ColumnType::Long},
            {u"UpdatedAt", &CAuditedRecord::m_updatedAt, ColumnType::Date},
            {u"IsDeleted", &CAuditedRecord::m_isDeleted, ColumnType::Boolean},
            {u"DeletedBy", &CAuditedRecord::m_deletedBy, ColumnType::Long},
            {u"DeletedAt", &CAuditedRecord::m_deletedAt, ColumnType::Date},
        };
        layout.AppendColumns(columns);
        return layout;
    }
};

using CDatedRecord = CAuditedRecord<COleDateTime>;
using CTimeStampedRecord = CAuditedRecord<TIMESTAMP_STRUCT>;

/// A name and its value. `m_surveyId` or `m_ownerId` is unused in a table that has no such column.
class CPropertyRecord : public CPortalRecord {
public:
    void Add(int32_t surveyId, int32_t ownerId, const CString& name, const CString& value);
    /// Adds a row for each pair of a name and a value.
    template <class Properties>
    void AddAll(int32_t surveyId, int32_t ownerId, const Properties& properties)
    {
        for (const auto& [name, value] : properties)
            Add(surveyId, ownerId, name, value);
    }

    int32_t m_surveyId = 0;
    int32_t m_ownerId = 0;  ///< The question, routing, element or theme.
    CString m_name;
    CString m_value;

protected:
    using CPortalRecord::CPortalRecord;
    /// An empty `ownerColumn` means that the survey itself is the owner.
    static TableLayout MakeLayout(const CString& table, std::u16string_view ownerColumn);
};

/// One item in a list of ids that belongs to an object of the survey, or to the survey itself.
class CListItemRecord : public CPortalRecord {
public:
    void Add(int32_t surveyId, int32_t ownerId, int32_t itemId);

    int32_t m_surveyId = 0;
    int32_t m_ownerId = 0;  ///< The question or response.
    int32_t m_itemId = 0;   ///< The tag, category, language or routing module.

protected:
    using CPortalRecord::CPortalRecord;
    /// An empty `ownerColumn` means that the survey itself is the owner.
    static TableLayout MakeLayout(const CString& table, std::u16string_view ownerColumn,
                                  std::u16string_view itemColumn);
};

/// What identifies a row. It is no primary key, so that the rows keep the order in which they were inserted.
inline IndexDefinition RowKey(CStringArray columns)
{
    return {u"RowKey", std::move(columns), false, true};
}

/// What the rows are looked up by.
inline IndexDefinition OwnerIndex(CStringArray columns)
{
    return {u"Owner", std::move(columns)};
}

}  // namespace velto
