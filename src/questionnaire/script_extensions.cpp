/*
 * Compiles the script modules held in the questionnaire's resources and lets scripts find them by
 * name. PrepareExtensions reads the sources, compiles them in passes and fills m_scriptExtensions,
 * which FindScriptExtension searches; until it has run, there is nothing to find. The last two
 * methods turn script text into stored bytes and back: written as marked UTF-16, read as that or
 * as Windows-1252.
 */
#include <algorithm>
#include <optional>

#include "design-packages/qmx_object.h"
#include "model/media_resource.h"
#include "platform/encoding.h"
#include "questionnaire/list_helpers.h"
#include "questionnaire/questionnaire.h"
#include "routing/filtre.h"
#include "routing/script_dialect.h"
#include "script/precompiled_module.h"
#include "script/velto_language.h"

namespace velto {
namespace {

constexpr std::string_view kUtf16Mark = "\xFF\xFE";

struct ModuleSource {
    // Becomes the identifier of the compiled modules and is what PrepareExtensions reports on
    // failure.
    int resourceIndex;
    CString text;
};

std::vector<ModuleSource> ReadModuleSources(const CQuestionnaire& questionnaire, bool fromDirectory)
{
    std::vector<ModuleSource> sources;
    for (int index = 0; index < questionnaire.GetResourceCount(); ++index) {
        const CMediaResource& resource = questionnaire.GetResource(index);
        if (resource.GetType() != ResourceType::Duz)
            continue;
        CString text;
        // The file in the directory is preferred, with the stored bytes as fallback if it cannot
        // be read. A resource that yields no text from either is left out.
        if ((fromDirectory && CQmxObject::ReadTextFileFromDirectory(resource.GetPath(), text)) ||
            CQuestionnaire::GetScriptFromMemory(resource.GetFile(), resource.GetFileSize(), text))
            sources.push_back({index, std::move(text)});
    }
    return sources;
}

/// Appends the modules that the source defines. A failure gives its script error code.
std::optional<int> CompileModules(const CQuestionnaire& questionnaire, const ModuleSource& source,
                                  CPrecompiledScript::Modules& modules)
{
    CPrecompiledScript script;
    int error = 0;
    int position = 0;
    int length = 0;
    // Nothing is added to modules unless the whole source compiles, so a source that failed can be
    // tried again without leaving duplicates.
    if (!MakeCompiler(ScriptDialect::ReadWrite, questionnaire, kNoStartQuestion)
             ->Compile(source.text, script, true, error, position, length))
        return error;
    for (std::unique_ptr<CPrecompiledModule>& module : script.ReleaseModules()) {
        module->SetIdentifier(source.resourceIndex);
        modules.push_back(std::move(module));
    }
    return std::nullopt;
}

}  // namespace

bool CQuestionnaire::PrepareExtensions(bool fromDirectory, std::vector<int>& failedResources,
                                       std::vector<int>& errorCodes) const
{
    // Compiled scripts point to the modules that they import.
    for (const auto& routing : m_routings)
        routing->PrepareCache(*this);
    m_scriptExtensions.clear();

    bool success = true;
    // Entries are added in pairs, so a position in one list belongs to the same position in the
    // other. Neither list is emptied here; the caller should pass both empty.
    const auto fail = [&](const ModuleSource& source, int error) {
        failedResources.push_back(source.resourceIndex);
        errorCodes.push_back(error);
        success = false;
    };

    // A module may use one that comes later in the list, so those that miss one are tried until none gets further.
    std::vector<ModuleSource> pending = ReadModuleSources(*this, fromDirectory);
    // Ends when a pass leaves as many sources as it began with. If A uses B and B uses C, listed
    // as A, B, C, the passes compile C, then B, then A, and pending shrinks 3, 2, 1, 0. Two
    // modules that use each other stay at 2 and are reported below.
    for (size_t triedBefore = 0; !pending.empty() && pending.size() != triedBefore;) {
        triedBefore = pending.size();
        // The exchange empties pending, so sources can be put back into it while the old list is
        // being walked.
        for (ModuleSource& source : std::exchange(pending, {})) {
            const std::optional<int> error = CompileModules(*this, source, m_scriptExtensions);
            // Only a missing module can be cured by a later pass; other errors are reported at
            // once and not retried.
            if (error == ScriptError::UnknownModule)
                pending.push_back(std::move(source));
            else if (error)
                fail(source, *error);
        }
    }
    for (const ModuleSource& source : pending)
        fail(source, ScriptError::UnknownModule);
    return success;
}

bool CQuestionnaire::FindScriptExtension(const CString& name, const CPrecompiledModule*& module) const
{
    int index = 0;
    // Case is ignored, so of two modules whose names differ only in case, the first in the list is
    // found.
    const auto isNamed = [&](const CPrecompiledModule& candidate) { return EqualsNoCase(candidate.GetName(), name); };
    return FindFirst(m_scriptExtensions, index, isNamed) && ReportObject(m_scriptExtensions, index, module);
}

CByteArray CQuestionnaire::GetMemoryFromScript(std::u16string_view script)
{
    const std::string bytes = std::string(kUtf16Mark) + ToUtf16Le(script);
    return {bytes.begin(), bytes.end()};
}

bool CQuestionnaire::GetScriptFromMemory(const uint8_t* bytes, int size, CString& script)
{
    // Null bytes fail and leave script as it was, whereas a size of zero or less succeeds with an
    // empty text.
    if (!bytes)
        return false;
    const std::string_view block(reinterpret_cast<const char*>(bytes), static_cast<size_t>(std::max(size, 0)));
    script = block.starts_with(kUtf16Mark) ? FromUtf16Le(block.substr(kUtf16Mark.size())) : FromWindows1252(block);
    // Writers of 8-bit text may have stored its terminator.
    if (const int terminator = script.Find(u'\0'); terminator >= 0)
        script.Truncate(terminator);
    return true;
}

}  // namespace velto
