// Which classic response table holds each answer slot of a question.

#include <algorithm>

#include "foundation/static_tools.h"
#include "model/question.h"

namespace velto {

// Expects both vectors empty, since the positions count from their front. `tables[0]` is the main
// table, and each slot holds a position in `tables`, not a table number. With main table 10, last
// slot 6 and "10:1,2;12:3,6", the result is tables 10, 12 and slots 0, 0, 0, 1, 1, 1, 1.
void CQuestion::GetTablePerResponse(std::vector<int>& tables, std::vector<int>& slots) const
{
    const int lastSlot = GetNbMaxReponse();
    tables.push_back(GetNroTableReponse());
    slots.insert(slots.end(), static_cast<size_t>(std::max(lastSlot + 1, 0)), 0);

    CStringArray runs;
    CStaticTools::LireChaineSeparateurString(GetAdditionalTables(), u';', runs);
    for (const CString& run : runs) {
        CStringArray pieces;
        CStaticTools::LireChaineSeparateurString(run, u':', pieces);
        int32_t table = 0;
        if (pieces.size() != 2 || !CStaticTools::EstLong(pieces[0], table))
            continue;
        std::vector<int32_t> range;
        CStaticTools::FindTokensLong(pieces[1], u',', range);
        // Slots count from 1, so slot 0 keeps its 0. A reversed run such as "10:1,0" is skipped,
        // and an end past the last slot is clipped below.
        if (range.size() != 2 || range[0] < 1 || range[0] > std::min(range[1], lastSlot))
            continue;

        if (IndexOf(tables, table) < 0)
            tables.push_back(table);
        std::fill(slots.begin() + range[0], slots.begin() + std::min(range[1], lastSlot) + 1, IndexOf(tables, table));
    }
}

void CQuestion::SetTablePerResponse(const std::vector<int>& tables, const std::vector<int>& slots)
{
    SetAdditionalTables(AdditionalTablesOf(tables, slots));
}

// The inverse of GetTablePerResponse: tables 10, 12 with slots 0, 0, 0, 1, 1, 1, 1 give
// "10:1,2;12:3,7".
CString CQuestion::AdditionalTablesOf(const std::vector<int>& tables, const std::vector<int>& slots)
{
    CString text;
    // With the main table alone there is nothing to add; reading the empty text puts every slot
    // back on it.
    if (tables.size() < 2)
        return text;

    // The first run is always the main table's, even when it is empty, and the last one ends past the last slot.
    int position = 0;
    int first = 1;
    for (int slot = 1; slot < CountOf(slots); ++slot) {
        if (slots[slot] == position)
            continue;
        text.AppendFormat(u"%d:%d,%d;", At(tables, position), first, slot - 1);
        position = slots[slot];
        first = slot;
    }
    text.AppendFormat(u"%d:%d,%d", At(tables, position), first, CountOf(slots));
    return text;
}

void CQuestion::ResetZEVSettings()
{
    SetNroTableReponse(0);
    SetNroTableReponseBoucle(0);
    SetNroTableReponseReference(0);
    SetAdditionalTables({});
}

}  // namespace velto
