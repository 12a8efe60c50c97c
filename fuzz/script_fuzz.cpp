// Compiles the input as a routing script over a small interview and, when it compiles, runs it within the run's
// budgets of steps, memory and work; then the same in the stored form, which names questions by id, and the input as
// a caption with inline scripts.
//
// Nothing that a script does may reach outside the process. The dialect below refuses to read text files and the
// files that a script imports; "ReadBinaryFile" cannot be refused that way, so an input that names it is dropped, as
// is one that names "SetMaxRun", which lifts the step limit on purpose. A caption runs its scripts in the interview's
// own dialect, which reads files, so one that names "ReadTextFile" or "ImportFile" is not translated. Routings that
// call web services are routing actions, not script words, and the interview has none.
//
// A set in the text may span millions of numbers, which the compiler writes out one by one. That is within its limits,
// but under the sanitizers it takes seconds, and the inputs that hold such a set would crowd out all others; so an
// input with a wider range than kWidestRange is dropped too.

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string_view>

#include "foundation/static_tools.h"
#include "interview-script/masque_language_context.h"
#include "interview-script/masque_rw_language.h"
#include "platform/encoding.h"
#include "script/precompiled_script.h"
#include "script/token_run_value.h"
#include "support/interview_walker.h"
#include "support/survey_builder.h"

namespace velto {
namespace {

class SealedDialect : public CMasqueRWLanguage {
public:
    using CMasqueRWLanguage::CMasqueRWLanguage;

protected:
    CString ReadTextFileForSpecificLanguage(const CString& /*path*/, bool& read) override
    {
        read = false;
        return {};
    }
    bool OpenRelativeFile(const CString& /*baseFile*/, const CString& /*fileName*/, CString& /*text*/) override
    {
        return false;
    }
};

SurveyBuilder BuildSurvey()
{
    SurveyBuilder survey;
    CQuestion& gender = survey.Single(u"Gender", {u"Man", u"Woman", u"Other"});
    CQuestion& brands = survey.Multiple(u"Brands", {u"Alpha", u"Beta", u"Gamma", u"Delta"});
    survey.SemiOpen(brands, u"Another", u"BrandOther");
    survey.Numeric(u"Age", 0, 120);
    survey.BeginLoop(u"Shops", LoopType::Table, {u"North", u"South"});
    survey.Numeric(u"Spent", 0, 1000);
    survey.Open(u"Why");
    survey.End();
    survey.Date(u"Visit");
    CQuestion& comment = survey.Open(u"Comment");
    survey.Routing(RoutingType::DoNotAsk, gender, Has(gender, {3}), &comment);
    survey.Pages();
    survey.Prepare();
    return survey;
}

/// A question of each kind, a loop with a question inside, a routing and DOM pages, prepared once.
const CQuestionnaire& Survey()
{
    static SurveyBuilder survey = BuildSurvey();
    return survey.Get();
}

constexpr int64_t kWidestRange = 100'000;

/// Reads every piece of the text between braces and semicolons as the compiler reads an item of a set.
bool HoldsWideRange(const CString& text)
{
    constexpr std::u16string_view kRangeWord = u"To";
    int start = 0;
    for (int end = 0; end <= text.GetLength(); ++end) {
        if (end < text.GetLength() && text[end] != u'{' && text[end] != u'}' && text[end] != u';')
            continue;
        const CString item = text.Mid(start, end - start);
        start = end + 1;
        const int to = FindNoCase(item, kRangeWord);
        int32_t first = 0;
        int32_t last = 0;
        if (to >= 0 && CStaticTools::EstLong(item.Left(to), first) &&
            CStaticTools::EstLong(item.Mid(to + CountOf(kRangeWord)), last) && int64_t{last} - first > kWidestRange)
            return true;
    }
    return false;
}

bool NamesAnyOf(std::u16string_view text, std::initializer_list<std::u16string_view> words)
{
    for (const std::u16string_view word : words) {
        if (FindNoCase(text, word, 0) >= 0)
            return true;
    }
    return false;
}

void CompileAndRun(CMasqueRWLanguage& dialect, const CString& text, ScriptMode mode)
{
    CPrecompiledScript script;
    int error = 0;
    int start = 0;
    int length = 0;
    if (!dialect.Compile(text, mode, script, true, error, start, length))
        return;
    CTokenRunValue result;
    if (dialect.Run(script, result, error, 0))
        result.GetValueAsString(0);
}

}  // namespace
}  // namespace velto

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace velto;
    const CString text = FromUtf8(std::string_view(reinterpret_cast<const char*>(data), size));
    if (NamesAnyOf(text, {u"ReadBinaryFile", u"SetMaxRun"}) || HoldsWideRange(text))
        return -1;

    InterviewWalker walk(Survey());
    walk.Answer(u"2");
    walk.Answer(u"1;3");
    walk.Answer(u"42");
    const int position = walk->GetReponseActive();

    CMasqueLanguageContext cache;
    SealedDialect dialect(walk.Interview(), position, 1, &cache, false, nullptr);
    CompileAndRun(dialect, text, ScriptMode::ByShortcut);
    if (CString stored = text; dialect.TranslateScript(stored, ScriptMode::ByShortcut))
        CompileAndRun(dialect, stored, ScriptMode::ById);
    if (!NamesAnyOf(text, {u"ReadTextFile", u"ImportFile"}))
        walk->Translate(text, {.position = position, .target = TextTarget::Html});
    return 0;
}
