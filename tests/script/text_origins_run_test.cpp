#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "foundation/text_origin.h"
#include "platform/encoding.h"
#include "script/call.h"
#include "script/keyword_map.h"
#include "script/precompiled_script.h"
#include "script/token_run_value.h"
#include "support/printers.h"
#include "support/script_checks.h"

namespace velto {
namespace {

/// The base language with a way in for outside text: Typed("Bob") gives "Bob" as a respondent's text.
class CTypedLanguage : public CPlainLanguage {
public:
    static void PrepareKeywords(CKeywordMap& map)
    {
        static constexpr KeywordRow kRows[] = {
            {u"Typed",
             TokenType::Function,
             FunctionId::Max,
             ObjectType::None,
             {ParameterCode::String},
             ObjectType::String,
             RunTyped},
            {u"Blend",
             TokenType::Function,
             FunctionId::Max,
             ObjectType::None,
             {ParameterCode::String, ParameterCode::String},
             ObjectType::String,
             RunBlend},
            {u"Spliced",
             TokenType::Function,
             FunctionId::Max,
             ObjectType::None,
             {ParameterCode::String, ParameterCode::String},
             ObjectType::String,
             RunSpliced},
            {u"Pair",
             TokenType::Function,
             FunctionId::Max,
             ObjectType::None,
             {ParameterCode::String, ParameterCode::String},
             ObjectType::StringArray,
             RunPair},
        };
        map = m_pMapKeywords.Get();
        map.AddKeywords(kRows);
    }
    static inline CSharedKeywordMap keywords{&PrepareKeywords};

protected:
    const CKeywordMap& GetKeywordMap() const override { return keywords.Get(); }

private:
    static bool RunTyped(CVeltoLanguage* language, int index, const TokenList& tokens, SlotList& slots, int&)
    {
        CCall call(language, index, tokens, slots);
        call.Result().SetOutsideText(call.Text(0));
        return true;
    }
    /// Joins its two texts and says nothing of their origins, as a function does that cannot trace them.
    static bool RunBlend(CVeltoLanguage* language, int index, const TokenList& tokens, SlotList& slots, int&)
    {
        CCall call(language, index, tokens, slots);
        call.Result().SetValue(call.Text(0) + call.Text(1));
        return true;
    }
    /// Joins them with the origin of each unit.
    static bool RunSpliced(CVeltoLanguage* language, int index, const TokenList& tokens, SlotList& slots, int&)
    {
        CCall call(language, index, tokens, slots);
        TextOrigins origins = call.Origins(0);
        AppendOrigins(origins, call.Text(0).GetLength(), call.Origins(1), call.Text(1).GetLength());
        call.Result().SetValue(call.Text(0) + call.Text(1), std::move(origins));
        call.ResultOriginsAreExact();
        return true;
    }
    static bool RunPair(CVeltoLanguage* language, int index, const TokenList& tokens, SlotList& slots, int&)
    {
        CCall call(language, index, tokens, slots);
        call.Result().SetValue(CStringArray{call.Text(0), call.Text(1)});
        return true;
    }
};

std::string Letters(const TextOrigins& origins)
{
    std::string letters;
    for (const TextOrigin origin : origins)
        letters += "aomf"[static_cast<int>(origin)];
    return letters;
}

struct Marked {
    CString script;
    CString text;         ///< The display text of the script's value.
    std::string origins;  ///< A letter for each of its units: a for the author's, o for outside text; empty when all
                          ///< are the author's.
};

void ExpectMarks(const std::vector<Marked>& rows)
{
    for (const Marked& row : rows) {
        SCOPED_TRACE(ToUtf8(row.script));
        CTypedLanguage language;
        CPrecompiledScript script;
        ScriptFault fault;
        CTokenRunValue value;
        ASSERT_TRUE(
            language.Compile(row.script, ScriptMode::ByShortcut, script, true, fault.code, fault.start, fault.length))
            << fault.code << " at " << fault.start;
        ASSERT_TRUE(language.Run(script, value, fault.code, 0)) << fault.code;
        TextOrigins origins;
        EXPECT_EQ(value.GetValueAsString(0, origins), row.text);
        EXPECT_EQ(Letters(origins), row.origins);
    }
}

TEST(TextOriginsInRuns, EveryWayAValueMovesKeepsTheMarksOfTheAnswer)
{
    const CString put = u"Function Put(ByRef target As String, source As String) As Number\n"
                        u"target = \"<\" + source + \">\"\nReturn 0\nEndFunction\n";
    ExpectMarks({
        // Literals, and the way in itself.
        {u"\"Hi \" + \"Bob\"", u"Hi Bob", ""},
        {u"Typed(\"Bob\")", u"Bob", "ooo"},
        // Concatenation, variables and assignment.
        {u"Dim s = Typed(\"Bob\")\nDim t = \"<i>\" + s + \"</i>\"\nt", u"<i>Bob</i>", "aaaoooaaaa"},
        {u"Dim s As String\ns = Typed(\"x\")\ns = s + s + 1\ns", u"xx1", "ooa"},
        {u"Dim s = Typed(\"x\")\ns = \"plain\"\ns", u"plain", ""},
        // Arrays: elements, Push, InsertAt, SetAt, Merge and the joined display text.
        {u"Dim list = {\"a\"}\nlist.Push(Typed(\"b\"))\nlist.InsertAt(1, Typed(\"c\"))\nlist", u"c;a;b", "oaaao"},
        {u"Dim list = {\"a\";\"b\"}\nlist.SetAt(2, Typed(\"z\"))\nlist.Merge({\"q\"})\nlist", u"a;z;q", "aaoaa"},
        {u"Dim list = {\"a\"}\nlist.Push(Typed(\"b\"))\nlist[2] + list[1]", u"ba", "oa"},
        {u"Dim v As Variant\nv.Push(Typed(\"b\"))\nv.Push(2)\nv", uR"(["b",2])", "aaoaaaa"},
        {u"Dim list = {\"a\"}\nDim copy = list\ncopy.Push(Typed(\"b\"))\nlist", u"a", ""},
        // Dictionaries: members and keys.
        {u"Dim d As Dictionary\nd[\"k\"] = Typed(\"v\")\nd[\"k\"]", u"v", "o"},
        {u"Dim d As Dictionary\nd[Typed(\"k\")] = \"v\"\nd", uR"({"k":"v"})", "aaoaaaaaa"},
        {u"Dim d As Dictionary\nd.Set(Typed(\"k\"), 1)\nd.Set(\"a\", Typed(\"b\"))\nd.Keys", u"a;k", "aao"},
        {u"Dim d = @{\"a\":\"p\"}\nd.Set(\"b\", Typed(\"x\"))\nd.Values", uR"(["p","x"])", "aaaaaaoaa"},
        // Calls: arguments by value and by reference, returns, globals and modules.
        {u"Function F(s As String) As String\nReturn \"[\" + s + \"]\"\nEndFunction\nF(Typed(\"x\"))", u"[x]", "aoa"},
        {put + u"Dim t As String\nPut(t, Typed(\"x\"))\nt", u"<x>", "aoa"},
        {u"Dim g = \"\"\nFunction Keep() As Number\ng = Typed(\"x\")\nReturn 0\nEndFunction\nKeep()\ng", u"x", "o"},
        {u"Module M\nExport Dim held = \"\"\nExport Function Hold(s As String) As String\nheld = s + \"!\"\n"
         u"Return held\nEndFunction\nEndModule\nM::Hold(Typed(\"x\"))\nM::held",
         u"x!", "oa"},
    });
}

TEST(TextOriginsInRuns, ABuiltInThatCannotTraceItsUnitsMarksAllOfItsTextOutsideWhenAnyInputWas)
{
    ExpectMarks({
        {u"Blend(Typed(\"x\"), \"<i>\")", u"x<i>", "oooo"},
        {u"Blend(\"<i>\", \"x\")", u"<i>x", ""},
        {u"Dim s = \"<\" + Typed(\"x\")\nBlend(\"\", s)", u"<x", "oo"},
        {u"Pair(\"y\", Typed(\"x\"))", u"y;x", "oao"},
        // One that says where each unit came from is left as it is.
        {u"Spliced(Typed(\"x\"), \"<i>\")", u"x<i>", "oaaa"},
        {u"(\"<\" + Typed(\"b\") + \">\").ToString()", u"<b>", "aoa"},
        // A number, a date or a boolean computed from outside text is no text of the respondent's.
        {u"InStr(\"b\", Typed(\"abc\"))", u"2", ""},
        {u"Dim n = InStr(\"b\", Typed(\"abc\"))\n\"<\" + n", u"<2", ""},
        {u"Typed(\"abc\") = \"abc\"", u"1", ""},
        // A member of a dictionary that holds outside text is the member, with its own origins.
        {u"Dim d = @{\"a\":\"p\"}\nd.Set(\"b\", Typed(\"x\"))\nd[\"a\"] + d.ContainsKey(\"a\")", u"ptrue", ""},
    });
}

TEST(TextOriginsInRuns, ComparisonsSortsAndSetTestsDoNotSeeTheMarks)
{
    ExpectValues(*std::make_unique<CTypedLanguage>(),
                 {
                     {u"Typed(\"Bob\") = \"Bob\"", u"1"},
                     {u"Dim list = "
                      u"{\"b\"}\nlist.Push(Typed(\"a\"))\nlist.Push(\"a\")\nlist.RemoveDuplicates()\nlist.Sort()\nlist",
                      u"a;b"},
                     {u"Dim list = {\"b\"}\nlist.Push(Typed(\"a\"))\n(list Has {\"a\"}) + list.IndexOf(\"a\")", u"3"},
                 });
}

}  // namespace
}  // namespace velto
