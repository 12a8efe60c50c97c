/*
 * Compiles the scripts cached under ContentMode::Modules and gathers their modules in m_modules,
 * so the readers must fill m_files before they call it.
 */
#include "design-packages/qmx_object.h"
#include "questionnaire/questionnaire.h"
#include "routing/script_dialect.h"
#include "script/precompiled_module.h"
#include "script/velto_language.h"

namespace velto {

bool CQmxObject::CompileModules()
{
    for (const auto& file : At(m_files, static_cast<int>(ContentMode::Modules))) {
        // A package serves any questionnaire, so its modules can name no question.
        const CQuestionnaire noQuestions;
        CPrecompiledScript script;
        int error = 0;
        int position = 0;
        int length = 0;
        const auto compiler = MakeCompiler(ScriptDialect::ReadWrite, noQuestions, -1);
        // A script that does not compile is skipped and its fault dropped; the others still load.
        if (!compiler->Compile(file.second, script, true, error, position, length))
            continue;
        for (auto& module : script.ReleaseModules())
            m_modules.push_back(std::move(module));
    }
    return true;
}

}  // namespace velto
