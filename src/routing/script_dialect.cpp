/*
 * Chooses the compiler class that matches a dialect and gives the caller a new compiler to own,
 * bound to the questionnaire and the current question.
 */
#include "routing/script_dialect.h"

#include "interview-script/masque_qmx_language.h"
#include "interview-script/masque_web_service_language.h"

namespace velto {

std::unique_ptr<CVeltoLanguage> MakeCompiler(ScriptDialect dialect, const CQuestionnaire& questionnaire,
                                             int32_t questionId)
{
    switch (dialect) {
    case ScriptDialect::ReadWrite: return std::make_unique<CMasqueRWLanguage>(questionnaire, questionId);
    case ScriptDialect::WebService: return std::make_unique<CMasqueWebServiceLanguage>(questionnaire, questionId);
    case ScriptDialect::Qmx: return std::make_unique<CMasqueQmxLanguage>(questionnaire, questionId);
    // Leaves the switch for the return below, which also serves a value outside the enum.
    case ScriptDialect::Interview: break;
    }
    return std::make_unique<CMasqueLanguage>(questionnaire, questionId);
}

}  // namespace velto
