/*
 * Compiles and runs scripts and turns the result into one text, so that a value, a compile error
 * and a stopped run can all be compared as strings. CompileAndRun collects an Outcome and Describe
 * words it; the value checks compare that wording, while ExpectErrors looks at the fault itself.
 * The plain language supplies what the base leaves open: it refuses question names and gives a
 * fixed date.
 */
#include "support/script_checks.h"

#include <gtest/gtest.h>

#include "platform/encoding.h"
#include "script/token_run_value.h"

namespace velto {
namespace {

// When compiled is false, ran is false too. The value says something about the script only when
// ran is true.
struct Outcome {
    bool compiled = false;
    bool ran = false;
    ScriptFault fault;
    CString value;
};

CString TextOf(const CTokenRunValue& value)
{
    if (value.GetRunType() == ValueType::RunError)
        return u"<run error>";
    return value.GetRunType() == ValueType::Unset ? CString(u"<unset>") : value.GetValueAsString(0);
}

// Walks the text beside its origins, one origin for each character, and puts marks where the
// origin changes. For "abc" with the origins Author, Outside, Outside it gives "a[[bc]]".
CString MarkedTextOf(const CTokenRunValue& value)
{
    TextOrigins origins;
    const CString text = value.GetValueAsString(0, origins);
    // A value without origins needs no marks. Returning here also means that the call to back()
    // below never meets an empty list.
    if (origins.empty())
        return TextOf(value);
    // The loop uses one index for both, so their lengths must agree.
    if (CountOf(origins) != text.GetLength())
        return u"<origins that do not fit>";
    const auto isOutside = [](TextOrigin origin) {
        return origin == TextOrigin::Outside || origin == TextOrigin::OutsideJson;
    };
    const auto closing = [&](TextOrigin origin) { return isOutside(origin) ? u"]]" : u"}}"; };
    CString marked;
    for (int index = 0; index < text.GetLength(); ++index) {
        const TextOrigin origin = origins[index];
        // The text counts as preceded by author text, so a stretch that starts at index 0 still
        // gets its opening mark.
        const TextOrigin before = index > 0 ? origins[index - 1] : TextOrigin::Author;
        // The old stretch is closed before the new one is opened. Outside followed by OutsideJson
        // therefore gives two stretches, as in "[[a]][[b]]", although both use the same marks.
        if (origin != before && before != TextOrigin::Author)
            marked += closing(before);
        if (origin != before && origin != TextOrigin::Author)
            marked += isOutside(origin) ? u"[[" : u"{{";
        marked += text[index];
    }
    // The loop closes a stretch only when another origin follows, so one that reaches the end of
    // the text is closed here.
    if (origins.back() != TextOrigin::Author)
        marked += closing(origins.back());
    return marked;
}

Outcome CompileAndRun(CVeltoLanguage& language, const CString& text, bool marked = false)
{
    Outcome outcome;
    ScriptFault& fault = outcome.fault;
    CPrecompiledScript script;
    CTokenRunValue value;
    outcome.compiled =
        language.Compile(text, ScriptMode::ByShortcut, script, true, fault.code, fault.start, fault.length);
    // Runs only what compiled. Both steps report through the same fault code, but the start and
    // length come from Compile alone.
    outcome.ran = outcome.compiled && language.Run(script, value, fault.code, 0);
    outcome.value = marked ? MarkedTextOf(value) : TextOf(value);
    return outcome;
}

CString Describe(const Outcome& outcome)
{
    const ScriptFault& fault = outcome.fault;
    if (!outcome.compiled)
        return Formatted(u"<error %d at %d+%d>", fault.code, fault.start, fault.length);
    return outcome.ran ? outcome.value : Formatted(u"<stopped %d>", fault.code);
}

std::string Excerpt(const CString& script)
{
    constexpr int kShownLength = 600;
    return ToUtf8(script.Left(kShownLength));
}

}  // namespace

bool CPlainLanguage::IsRecognisedKeyword(const CString& word, const CKeyword*& keyword)
{
    keyword = GetKeywordMap().Find(word);
    return keyword != nullptr;
}

// Refuses every name. The error is set only while ok is still true, so an error that was found
// earlier keeps its code.
bool CPlainLanguage::FindTokenQuestion(const CString&, ScriptMode, TokenType& type, int&, CString&, bool& ok,
                                       int& error, CString*)
{
    type = TokenType::Unresolved;
    if (ok)
        error = ScriptError::UnknownQuestion;
    ok = false;
    return false;
}

// The qualified call is not virtual: a derived class that overrides only FindTokenQuestion does
// not change the answer here or for entry codes.
bool CPlainLanguage::FindTokenQuestionValue(const CString& name, ScriptMode mode, TokenType& type, int& question,
                                            CString& tokenText, bool& ok, int& error, CString* rebuilt)
{
    return CPlainLanguage::FindTokenQuestion(name, mode, type, question, tokenText, ok, error, rebuilt);
}

bool CPlainLanguage::FindTokenQuestionEntryCode(const CString& name, ScriptMode mode, TokenType& type, int& question,
                                                CString& tokenText, bool& ok, int& error, CString* rebuilt)
{
    return CPlainLanguage::FindTokenQuestion(name, mode, type, question, tokenText, ok, error, rebuilt);
}

// Gives the same moment whatever the token, so expected values do not depend on the clock.
bool CPlainLanguage::RunDynamicDate(const CToken&, CTokenRunValue& result)
{
    result.SetDate(kNow);
    return true;
}

CString Evaluate(CVeltoLanguage& language, const CString& script)
{
    return Describe(CompileAndRun(language, script));
}

CString EvaluateMarked(CVeltoLanguage& language, const CString& script)
{
    return Describe(CompileAndRun(language, script, true));
}

// EXPECT_EQ does not stop at a failure, so the remaining rows are still checked, and the excerpt
// tells which row failed.
void ExpectMarkedValues(CVeltoLanguage& language, const std::vector<ScriptValue>& rows)
{
    for (const ScriptValue& row : rows)
        EXPECT_EQ(ToUtf8(EvaluateMarked(language, row.script)), ToUtf8(row.value)) << Excerpt(row.script);
}

CString Evaluate(const CString& script)
{
    CPlainLanguage language;
    return Evaluate(language, script);
}

void ExpectValues(CVeltoLanguage& language, const std::vector<ScriptValue>& rows)
{
    for (const ScriptValue& row : rows)
        EXPECT_EQ(ToUtf8(Evaluate(language, row.script)), ToUtf8(row.value)) << Excerpt(row.script);
}

// A new language for each row keeps anything that one script leaves in it from reaching the next.
// The overload that takes a language shares it between its rows.
void ExpectValues(const std::vector<ScriptValue>& rows)
{
    for (const ScriptValue& row : rows) {
        CPlainLanguage language;
        ExpectValues(language, {row});
    }
}

void ExpectErrors(CVeltoLanguage& language, const std::vector<ScriptFailure>& rows)
{
    // kAnywhere accepts any number. A row with code 103, position 5 and no length asks for error
    // 103 at 5, however long the marked part is.
    const auto fits = [](int expected, int found) { return expected == ScriptFailure::kAnywhere || expected == found; };
    for (const ScriptFailure& row : rows) {
        const Outcome outcome = CompileAndRun(language, row.script);
        const ScriptFault& fault = outcome.fault;
        // A failed compilation and a stopped run both leave ran false, so one test covers both. A
        // script that runs to its end fails the row whatever its fault holds.
        EXPECT_TRUE(!outcome.ran && fault.code == row.code && fits(row.position, fault.start) &&
                    fits(row.length, fault.length))
            << Excerpt(row.script) << "\ngives " << ToUtf8(Describe(outcome)) << ", not error " << row.code << " at "
            << row.position << "+" << row.length;
    }
}

void ExpectErrors(const std::vector<ScriptFailure>& rows)
{
    for (const ScriptFailure& row : rows) {
        CPlainLanguage language;
        ExpectErrors(language, {row});
    }
}

}  // namespace velto
