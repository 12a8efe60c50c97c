#pragma once

#include "interview/masque_saisie.h"
#include "platform/database/ado_connection.h"

namespace velto {

struct AnswerKeys;

/// Puts the stored answers into an interview that has just been created, and runs the routings behind each, so that
/// skips and loops come out as they were. Notes in `unread` the questions whose answers were left unread for want of
/// their key. Throws CDatabaseError.
void ReadStoredAnswers(CADOConnection& connection, const CString& dataTable, int loopDepth, int32_t interviewId,
                       const AnswerKeys& keys, CMasqueSaisie& interview,
                       CMasqueSaisie::ValuesUnreadForWantOfKey& unread);

}  // namespace velto
