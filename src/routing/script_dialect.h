#pragma once

#include <cstdint>
#include <memory>

#include "platform/string.h"
#include "script/script_mode.h"

namespace velto {

class CQuestionnaire;
class CVeltoLanguage;

/// The interview dialects in which a questionnaire's scripts are written.
enum class ScriptDialect { Interview, ReadWrite, WebService, Qmx };

/// The dialect in the form that only compiles, with `questionId` as the current question.
std::unique_ptr<CVeltoLanguage> MakeCompiler(ScriptDialect dialect, const CQuestionnaire& questionnaire,
                                             int32_t questionId);

/// Rewrites a script that is written in mode `from` in the other mode. A failure leaves it unchanged.
bool TryTranslateScript(CString& script, ScriptMode from, ScriptDialect dialect, const CQuestionnaire& questionnaire,
                        int32_t questionId);

}  // namespace velto
