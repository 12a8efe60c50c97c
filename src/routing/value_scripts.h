#pragma once

#include "routing/script_dialect.h"

namespace velto {

class CFiltre;

/// Which of a routing's two value texts are scripts, and in which dialect.
struct ValueScripts {
    bool ifTrue = false;
    bool ifFalse = false;
    ScriptDialect dialect = ScriptDialect::Interview;
};

ValueScripts ValueScriptsOf(const CFiltre& routing);

/// The script in the other mode, or unchanged when it cannot be translated.
CString TranslatedScript(CString script, ScriptMode from, ScriptDialect dialect, const CQuestionnaire& questionnaire,
                         int32_t questionId);

}  // namespace velto
