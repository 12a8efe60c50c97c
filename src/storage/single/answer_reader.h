#pragma once

#include "platform/database/ado_connection.h"

namespace velto {

class CMasqueSaisie;
struct AnswerKeys;

/// Puts the stored answers into an interview that has just been created, and runs the routings behind each, so that
/// skips and loops come out as they were. Throws CDatabaseError.
void ReadStoredAnswers(CADOConnection& connection, const CString& dataTable, int loopDepth, int32_t interviewId,
                       const AnswerKeys& keys, CMasqueSaisie& interview);

}  // namespace velto
