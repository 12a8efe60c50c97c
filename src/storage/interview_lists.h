/*
 * Runs a read-only query for chosen columns of one table and spreads its rows over vectors that
 * the caller owns. Into pairs a vector with a column name, ListInterviews builds the query from
 * these names, and the element type of each vector selects the AppendListed overload that converts
 * the value. Each row adds one item to each list, so equal indexes belong to the same row.
 */
#pragma once

#include "platform/database/sql_lexer.h"
#include "storage/db_structure_ado.h"
#include "storage/main_table.h"

namespace velto {

/// A list that takes one column of a table of interviews.
template <class Item>
struct ListedColumn {
    CString name;
    std::vector<Item>& items;
};

inline void AppendListed(const CRowset& rows, const ListedColumn<int32_t>& column)
{
    column.items.push_back(CDBStructureAdo::GetFieldValueAsLong(rows, column.name));
}

inline void AppendListed(const CRowset& rows, const ListedColumn<bool>& column)
{
    column.items.push_back(CDBStructureAdo::GetFieldValueAsBool(rows, column.name));
}

inline void AppendListed(const CRowset& rows, const ListedColumn<COleDateTime>& column)
{
    // NULL gives an invalid date, not a missing item, which keeps the lists aligned.
    column.items.push_back(StoredDate(rows.GetValue(column.name)));
}

inline void AppendListed(const CRowset& rows, const ListedColumn<CString>& column)
{
    column.items.push_back(CDBStructureAdo::GetFieldValueAsString(rows, column.name));
}

template <class Item>
ListedColumn<Item> Into(std::vector<Item>& items, CString name)
{
    // The result refers to the vector, which must outlive it.
    return {std::move(name), items};
}

/// Refills the lists, with one item for each row.
template <class... Items>
bool ListInterviews(CDBStructureAdo& store, std::u16string_view operation, const CString& table,
                    const ListedColumn<Items>&... columns)
{
    (columns.items.clear(), ...);
    return store.Attempt({operation}, [&] {
        const RowQuery query = {SqlNames({columns.name...}), SqlName(table), {}, {}};
        for (CRowset rows(store.GetConnection(), query, LockType::ReadOnly); !rows.IsEOF(); rows.MoveNext())
            (AppendListed(rows, columns), ...);
    });
}

}  // namespace velto
