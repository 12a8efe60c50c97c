#pragma once

#include <set>

#include "platform/collections.h"

namespace velto {

class CMasqueSaisie;
struct AnswerKeys;

/// The batches of SQL that insert an interview's answers into the data table, in as few statements as SQL Server
/// takes. Throws CDatabaseError for an answer that is to be encrypted and cannot be.
CStringArray MakeAnswerBatches(const CString& dataTable, int32_t interviewId, const CMasqueSaisie& interview,
                               const std::set<int32_t>& invisibleRoutings, const AnswerKeys& keys);

}  // namespace velto
