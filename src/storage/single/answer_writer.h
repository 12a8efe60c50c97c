#pragma once

#include <set>

#include "platform/collections.h"
#include "platform/database/schema.h"

namespace velto {

class CMasqueSaisie;
struct AnswerKeys;

/// The batches of SQL that insert an interview's answers into the data table, in as few statements as SQL Server
/// takes. Throws CDatabaseError for an answer that is to be encrypted and cannot be.
CStringArray MakeAnswerBatches(const CString& dataTable, int32_t interviewId, const CMasqueSaisie& interview,
                               const std::set<int32_t>& invisibleRoutings, const AnswerKeys& keys);

/// A statement that inserts one row, and the values of each row that it inserts.
struct AnswerInsert {
    CString statement;
    std::vector<Row> rows;
};

/// The same rows in the same order, for an engine that compiles a statement once and takes its values bound: the
/// statements are the same for every interview whose rows have the same columns.
std::vector<AnswerInsert> MakeAnswerInserts(const CString& dataTable, int32_t interviewId,
                                            const CMasqueSaisie& interview, const std::set<int32_t>& invisibleRoutings,
                                            const AnswerKeys& keys);

}  // namespace velto
