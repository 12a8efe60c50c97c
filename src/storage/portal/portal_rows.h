#pragma once

#include <concepts>
#include <optional>
#include <type_traits>
#include <unordered_map>

#include "model/audit_stamps.h"
#include "storage/portal/portal_record.h"
#include "storage/row_mapping.h"

// The few ways in which the portal store reads and writes its tables. Failures throw CDatabaseError.

namespace velto {

/// Who saves, and when, in the three forms that rows and objects keep.
struct SaveStamp {
    static SaveStamp Local(int32_t userId);
    static SaveStamp Utc(int32_t userId);

    int32_t userId;
    SYSTEMTIME time;
    TIMESTAMP_STRUCT timeStamp;
    COleDateTime date;
};

/// The filter of all rows of one survey.
inline CString OfSurvey(int32_t surveyId)
{
    return Formatted(u"SurveyId = %ld", surveyId);
}

inline CString OfSurveyWithId(int32_t surveyId, int32_t id)
{
    return Formatted(u"SurveyId = %ld AND Id = %ld", surveyId, id);
}

inline CString WithId(int32_t id)
{
    return Formatted(u"Id = %ld", id);
}

/// The ids of some items, for an IN list.
template <class Items, class IdOf = std::identity>
CString IdList(const Items& items, IdOf idOf = {})
{
    CString list;
    for (const auto& item : items)
        list.AppendFormat(list.IsEmpty() ? u"%ld" : u",%ld", static_cast<int32_t>(std::invoke(idOf, item)));
    return list;
}

template <class Map>
CString KeyList(const Map& map)
{
    return IdList(map, &Map::value_type::first);
}

// ---- Reading ----

template <class Record, class Visitor>
void ReadRows(const ConnectionPtr& connection, const CString& filter, Visitor visit)
{
    Record row;
    row.m_strFilter = filter;
    row.ForEachRow(connection, [&] { visit(row); });
}

template <class Record>
std::optional<Record> ReadFirstRow(const ConnectionPtr& connection, const CString& filter)
{
    Record row;
    row.m_strFilter = filter;
    row.ADOOpen(connection, LockType::ReadOnly);
    if (row.IsADOEOF())
        return std::nullopt;
    row.ReadData(false);
    return row;
}

// ---- Writing ----

/// Opens a record set for adding. Its changes are sent at once or, in a batch, by ADOUpdateBatch.
void OpenForAdding(CTableRecord& rows, const ConnectionPtr& connection, LockType lock);

template <class Record>
void DeleteRows(const ConnectionPtr& connection, const CString& filter)
{
    Record rows;
    Opened(connection).Execute(Formatted(u"DELETE FROM %s WHERE %s", rows.GetDefaultSQL(), filter));
}

/// Sends what `add(rows)` adds as one batch.
template <class Record, class Adder>
void AddRows(const ConnectionPtr& connection, Adder add)
{
    Record rows;
    OpenForAdding(rows, connection, LockType::BatchOptimistic);
    add(rows);
    rows.ADOUpdateBatch();
}

template <class Record, class Adder>
void ReplaceRows(const ConnectionPtr& connection, const CString& filter, Adder add)
{
    DeleteRows<Record>(connection, filter);
    AddRows<Record>(connection, add);
}

/// Calls `change(row)` with each row in the members, which calls ADOUpdate or ADODelete where it needs to, and sends
/// the changes as one batch.
template <class Record, class Changer>
void ChangeRows(const ConnectionPtr& connection, const CString& filter, Changer change)
{
    Record row;
    row.m_strFilter = filter;
    for (row.ADOOpen(connection, LockType::BatchOptimistic); !row.IsADOEOF(); row.ADOMoveNext()) {
        row.ADOEdit();
        change(row);
    }
    row.ADOUpdateBatch();
}

/// Writes the row that the filter selects, or a new one, as `fill(row, isNew)` sets it. The result holds the row as
/// stored, with its auto-number.
template <class Record, class Filler>
Record SaveRow(const ConnectionPtr& connection, const CString& filter, Filler fill)
{
    Record row;
    row.m_strFilter = filter;
    row.ADOOpen(connection, LockType::Optimistic, CursorType::Keyset, false, false);
    const bool isNew = row.IsADOEOF();
    if (isNew)
        row.ADOAddNew();
    else
        row.ADOEdit();
    fill(row, isNew);
    row.ADOUpdate();
    row.ReadData(false);
    return row;
}

/// What becomes of a stored row whose id no object has.
enum class OtherRows { Keep, Delete };

/// Writes one row for each object, as `fill(row, object, isNew)` sets it, in one batch, and calls `other(row)` with
/// each stored row that no object has, which calls ADOUpdate or ADODelete where it changes it.
template <class Record, class Object, class IdOf, class Other, class Filler>
requires std::invocable<Other&, Record&>
void MergeRows(const ConnectionPtr& connection, const CString& filter, const std::vector<Object*>& objects, IdOf idOf,
               Other other, Filler fill)
{
    std::unordered_map<int32_t, size_t> firstWithId;
    for (size_t i = 0; i < objects.size(); ++i)
        firstWithId.emplace(std::invoke(idOf, *objects[i]), i);

    std::vector<bool> isStored(objects.size());
    Record row;
    row.m_strFilter = filter;
    row.ADOOpen(connection, LockType::BatchOptimistic, CursorType::ForwardOnly, true, false);
    for (; !row.IsADOEOF(); row.ADOMoveNext()) {
        row.ADOEdit();
        if (const auto found = firstWithId.find(row.m_id); found != firstWithId.end()) {
            fill(row, *objects[found->second], false);
            row.ADOUpdate();
            isStored[found->second] = true;
        } else {
            other(row);
        }
    }
    for (size_t i = 0; i < objects.size(); ++i) {
        if (isStored[i])
            continue;
        row.ADOAddNew();
        fill(row, *objects[i], true);
        row.ADOUpdate();
    }
    row.ADOUpdateBatch();
}

/// Writes one row for each object, as `fill(row, object, isNew)` sets it, in one batch.
template <class Record, class Object, class IdOf, class Filler>
void MergeRows(const ConnectionPtr& connection, const CString& filter, const std::vector<Object*>& objects, IdOf idOf,
               OtherRows others, Filler fill)
{
    MergeRows<Record>(
        connection, filter, objects, idOf,
        [&](Record& row) {
            if (others == OtherRows::Delete)
                row.ADODelete();
        },
        fill);
}

// ---- Audit columns ----

/// A row's time as the model's objects keep it.
inline const COleDateTime& ModelTime(const COleDateTime& date)
{
    return date;
}
SYSTEMTIME ModelTime(const TIMESTAMP_STRUCT& stamp);

/// Gives an object the audit columns of its row, in the work that `work` marks where a save reads them back. Who
/// deleted it, and when, stay unless the row is deleted. The items of the libraries, which no save reads back, keep
/// their stamps in fields of their own.
template <class Time, class Object>
void ReadStamps(const CAuditedRecord<Time>& row, Object& object, CWorkMark work = {})
{
    if constexpr (std::is_base_of_v<CAuditStamps<std::decay_t<decltype(ModelTime(row.m_createdAt))>>, Object>) {
        auto stamps = object.GetStamps();
        stamps.createdBy = row.m_createdBy;
        stamps.createdAt = ModelTime(row.m_createdAt);
        stamps.updatedBy = row.m_updatedBy;
        stamps.updatedAt = ModelTime(row.m_updatedAt);
        if (row.m_isDeleted) {
            stamps.deletedBy = row.m_deletedBy;
            stamps.deletedAt = ModelTime(row.m_deletedAt);
        }
        object.SetStamps(std::move(stamps), std::move(work));
    } else {
        object.SetCreatedBy(row.m_createdBy);
        object.SetCreatedAt(ModelTime(row.m_createdAt));
        object.SetUpdatedBy(row.m_updatedBy);
        object.SetUpdatedAt(ModelTime(row.m_updatedAt));
        if (row.m_isDeleted) {
            object.SetDeletedBy(row.m_deletedBy);
            object.SetDeletedAt(ModelTime(row.m_deletedAt));
        }
    }
    object.SetDeleted(row.m_isDeleted);
}

/// The stamps of a save, in the work that wrote its row, so that a rollback of that work takes them back.
template <class Time>
void MarkUpdated(CAuditStamps<Time>& object, int32_t userId, const Time& now, CWorkMark work)
{
    auto stamps = object.GetStamps();
    stamps.updatedBy = userId;
    stamps.updatedAt = now;
    object.SetStamps(std::move(stamps), std::move(work));
}

template <class Time>
void MarkDeleted(CAuditStamps<Time>& object, int32_t userId, const Time& now, CWorkMark work)
{
    auto stamps = object.GetStamps();
    stamps.deletedBy = userId;
    stamps.deletedAt = now;
    object.SetStamps(std::move(stamps), std::move(work));
}

}  // namespace velto
