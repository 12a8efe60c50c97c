/*
 * Runs small scripts and compares the text of each result with the expected one, from arithmetic,
 * comparison and shared elements to the limits that end a run. Most tests hand pairs of script and
 * result to ExpectValues, where the last expression of a script is its result and marks in angle
 * brackets stand for a run that failed or was stopped. Two tests compile a script themselves and
 * run it directly, one token by token and one from several threads at once. The limit tests build
 * values by repeated doubling, so that their sizes are exact powers of two.
 */
#include <gtest/gtest.h>

#include <thread>

#include "script/global_values.h"
#include "support/printers.h"
#include "support/script_checks.h"

namespace velto {
namespace {

// ASSERT_TRUE leaves just this helper, so a calling test goes on after a failure. The compiled
// script outlives the temporary language that made it and can be run by another one.
void MustCompile(const CString& text, CPrecompiledScript& script)
{
    ScriptFault fault;
    ASSERT_TRUE(CPlainLanguage().Compile(text, script, false, fault.code, fault.start, fault.length)) << fault.code;
}

TEST(ScriptEvaluator, ComputesWithMissingNumbersDatesAndSets)
{
    // Mod cuts both operands to whole numbers: 7.9 Mod 2.5 is 7 Mod 2 = 1, and 5 Mod 0.5 divides
    // by 0 and gives DK. The result takes the sign of the left operand. Now + 1.5 relies on a
    // clock fixed at 15/03/2021 12:00. Adding sets appends what the left one lacks; repeated new
    // numbers stay, as in 3;3, but a repeated new text is added once.
    ExpectValues({
        {u"2 + DK = DK", u"1"},
        {u"DK + -888888.88", u"-888888.88"},
        {u"5 / 0 = DK", u"1"},
        {u"5 Mod 0.5 = DK", u"1"},
        {u"-7 Mod 3", u"-1"},
        {u"-6 Mod 3", u"0"},
        {u"7.9 Mod 2.5", u"1"},
        {u"-2147483648 Mod -1", u"0"},
        {u"10000000001 Mod 10", u"1"},
        {uR"(3 + "ab" + {1;2})", u"3ab1;2"},
        {uR"("ab" + {1;2} + 0.5)", u"ab1;20.5"},
        {u"Now + 1.5", u"17/03/2021 00:00:00"},
        {u"Now - (Now - 0.25)", u"0.25"},
        {u"{1;2;2} + {2;3;3}", u"1;2;2;3;3"},
        {uR"({"a";"b";"b"} + {"b";"c";"c"})", u"a;b;b;c"},
        {u"{1;2;2;3} - 2", u"1;3"},
        {u"3 + {1;2}", u"3;1;2"},
        {u"{1;2;2} Intersection {2;5}", u"2;2"},
        {uR"({"a"} Intersection {"a";"a"})", u"a;a"},
        {u"{#01/01/2020#} + #02/01/2020#", u"01/01/2020;02/01/2020"},
        {uR"(@[1,"x"] + {1;2})", uR"([1,"x",2])"},
        {u"Dim v As Variant = \"4\"\nv * 2", u"8"},
        {u"Dim v As Variant = \"4\"\nv Mod 2", u"<run error>"},
    });
}

TEST(ScriptEvaluator, ComparesScalarsAndSets)
{
    // Equality of sets and arrays ignores order and repeats. Text compares by character code, so
    // "B" (66) comes before "a" (97). Dates 0.4 seconds apart are equal and 0.6 seconds apart are
    // not; a day has 86400 seconds. The term 0 * -1 gives a negative zero, which must still match
    // the plain 0 on the left. Range(1,0) is empty: it is In {1}, yet HasAndNoOther is false for
    // it.
    ExpectValues({
        {u"{1;2} < {1;2}", u"1"},
        {u"{1;3} <= {1;2}", u"0"},
        {u"{1;3} > 3", u"1"},
        {uR"("B" < "a")", u"1"},
        {uR"("a" = "A")", u"0"},
        {u"{1;2;2} = {2;1}", u"1"},
        {uR"({"a";"b"} = {"b";"a";"a"})", u"1"},
        {u"@[1,[2,3]] = @[[3,2],true]", u"1"},
        {u"Now = Now + 0.4 / 86400", u"1"},
        {u"Now >= Now + 0.6 / 86400", u"0"},
        {u"3 = True", u"0"},
        {u"{1;2} Has {2;5}", u"1"},
        {u"(0 + {2} + {2}) Has ((0 * -1) + {5})", u"1"},
        {u"Range(1,40) Has {41;40}", u"1"},
        {u"Range(1,40) HasNone (0 + {41})", u"1"},
        {u"Range(1,40) HasNone {39;41}", u"0"},
        {u"{1;2} HasNone {2;5}", u"0"},
        {u"{1;2;3} HasAll {3;1}", u"1"},
        {u"{1;2} HasAndNoOther {1;2;3}", u"1"},
        {u"Range(1,0) HasAndNoOther {1}", u"0"},
        {u"Range(1,0) In {1}", u"1"},
        {uR"({"abc"} Has "ABC")", u"0"},
        {u"DK And 1", u"0"},
        {u"True And 1", u"true"},
    });
}

TEST(ScriptEvaluator, SharesElementsUntilTheNextAssignment)
{
    // Indexes start at 1 and are rounded, so [1.5] reads the second element. Reading a missing key
    // creates it with null. A variable set from an element shares it: Push through v shows up in
    // d, while v = 7 only detaches v. In the last case each pass adds 2 + 2, making 12; constants
    // that kept their pushes would give 4 + 6 + 8 = 18.
    ExpectValues({
        {u"{4;5;6}[1.5]", u"5"},
        {u"{4;5;6}[0] = DK", u"1"},
        {u"@[1][2]", u"null"},
        {u"Dim d As Dictionary\nDim v = d[\"new\"]\nd", uR"({"new":null})"},
        {u"Dim d = @{\"k\":[1]}\nDim v = d[\"k\"]\nv.Push(2)\nv = 7\nv.ToString() + d.ToString()", uR"(7{"k":[1,2]})"},
        {u"Dim d = @{\"k\":[1]}\nDim v = d[\"k\"]\nd.Clear()\nv", u"[1]"},
        {u"Dim v As Variant = @{\"k\":{\"k\":3}}\nv = v[\"k\"]\nv = v[\"k\"]\nv", u"3"},
        // Neither a counter nor an error of a later pass may be written into an element.
        {u"Dim s = {1;2}\ns.Shuffle(1)\ns.Sort()\ns.Shuffle(1)\nDim i\nFor i = s[1] To 5\ni = s[2] + i\nNext\n"
         u"s.Sum()",
         u"3"},
        {u"Dim list = @[[7],2]\nDim i\nDim v As Variant\nFor i = 1 To 2\nv = list[i][1]\nNext\nlist", u"[[7],2]"},
        {u"Dim list = @[{\"k\":7},2]\nDim i\nDim v As Variant\nFor i = 1 To 2\nv = list[i][\"k\"]\nNext\nlist",
         uR"([{"k":7},2])"},
        // Every pass starts from a fresh constant.
        {u"Dim n = 0\nDim i\nFor i = 1 To 3\nn = n + @[1].Push(2).Count + {\"a\"}.Push(\"b\").Count\nNext\nn", u"12"},
    });
}

TEST(ScriptEvaluator, BindsArgumentsAndGlobalsToTheVariablesThemselves)
{
    const CString put = u"Function Put(ByRef target As Variant, source As Dictionary) As Number\n"
                        u"target = source[\"k\"]\nReturn 0\nEndFunction\nDim d = @{\"k\":5}\n";
    // Put binds its target to an element of d, and the value must survive d.Clear(). The target
    // may itself be an array element, as list[2] is.
    ExpectValues({
        {put + u"Dim v As Variant = 1\nPut(v, d)\nd.Clear()\nv", u"5"},
        {put + u"Dim list = @[1,2]\nPut(list[2], d)\nlist", u"[1,5]"},
    });
    // Plain parameters are copies: Grow returns 3 but leaves x at 1, so 3 * 10 + 1 = 31. Outer's
    // parameter g hides the global only inside Outer, so h becomes 320 and Inner still adds the
    // global 1. In the Load case, r must keep the failure of the first LoadJSON after the second
    // has succeeded.
    ExpectValues({
        {u"Function Fact(n As Number) As Number\nIf n < 2 Then\nReturn 1\nEndIf\nReturn n * Fact(n - 1)\n"
         u"EndFunction\nFact(10)",
         u"3628800"},
        {u"Function Grow(n As Number, by As Number = 2) As Number\nn = n + by\nReturn n\nEndFunction\n"
         u"Dim x = 1\nGrow(x) * 10 + x",
         u"31"},
        {u"Dim g = 1\nDim h = 20\nFunction Inner() As Number\nReturn g + h\nEndFunction\n"
         u"Function Outer(g As Number) As Number\nh = h + g\nReturn Inner()\nEndFunction\nOuter(300)",
         u"321"},
        // The callee re-points the global, and frees what the caller's operand still shows.
        {u"Dim d = @{\"k\":\"old\"}\nDim v = d[\"k\"]\nFunction Drop() As String\nv = \"new\"\nd.Clear()\n"
         u"Return \"-\"\nEndFunction\nv + Drop() + v",
         u"old-new"},
        {u"Module Tally\nExport Dim total = 10\nExport Function Bump() As Number\ntotal = total + 1\n"
         u"Return total\nEndFunction\nEndModule\nFunction Peek() As Number\nReturn TALLY::total\nEndFunction\n"
         u"tally::Bump()\nTally::total = Tally::total * 2\nPeek()",
         u"22"},
        {u"Function Load() As Boolean\nDim d As Dictionary\nDim r = d.LoadJSON(\"{\")\nd.LoadJSON(\"{}\")\n"
         u"Return r.Success\nEndFunction\nLoad()",
         u"false"},
    });
}

TEST(ScriptEvaluator, StopsAtTheStepLimitAndTheCallDepth)
{
    const CString down = u"Function Down(n As Number) As Number\nIf n = 1 Then\nReturn 1\nEndIf\n"
                         u"Return Down(n - 1) + 1\nEndFunction\n";
    // Down(n) nests n invocations, so 101 is the deepest that still runs.
    ExpectValues({{down + u"Down(101)", u"101"}, {down + u"Down(102)", u"<stopped 0>"}});
    ExpectValues({
        {u"SetMaxRun(5)\n1 + 2", u"3"},
        {u"SetMaxRun(4)\n1 + 2", u"<stopped 182>"},
        {u"SetMaxRun(4)\nSetMaxRun(-1)\nSetMaxRun(0)\nForSum(\"I\", 100, I)", u"5050"},
    });
    // Each invocation has the limit to itself, but all of them together only a hundred times as much.
    const CString twice = u"Function Twice(n As Number) As Number\nIf n = 0 Then\nReturn 1\nEndIf\n"
                          u"Return Twice(n - 1) + Twice(n - 1)\nEndFunction\nSetMaxRun(1000)\n";
    const CString loop = u"Function Loop() As Number\nReturn ForSum(\"I\", 250, I)\nEndFunction\nSetMaxRun(1000)\n";
    // Twice(10) makes 2047 calls and gives 2^10, each call counting its steps afresh. Twice(60)
    // nests only 61 deep, so the shared total of 100 * 1000 steps stops it, not the call depth.
    // Loop returns 250 * 251 / 2 = 31375, and a hundred of them give 3137500.
    ExpectValues({
        {twice + u"Twice(10)", u"1024"},
        {twice + u"Twice(60)", u"<stopped 182>"},
        {loop + u"ForSum(\"J\", 100, Loop())", u"3137500"},
        {loop + u"ForSum(\"J\", 200, Loop())", u"<stopped 182>"},
    });
}

TEST(ScriptEvaluator, SurvivesValuesOfAnyDepth)
{
    // Each pass reads a missing key and so adds a level. Copying, writing out and releasing 100000
    // levels must all work.
    ExpectValues({
        {u"Dim d As Dictionary\nDim v = d[\"k\"]\nDim i\nFor i = 1 To 100000\nv = v[\"k\"]\nNext\n"
         u"Dim copy = d\ncopy.ToString().Left(6)",
         uR"({"k":{)"},
    });
    const CString nested = CString(u'[', 400) + u"1" + CString(u']', 400);
    // The equal pair gives 1 and the less-than gives 0, so the sum is 1 only if both comparisons
    // are right.
    ExpectValues({{u"Dim v As Array\nv.LoadJSON(\"" + nested + u"\")\nDim w = v\n(v = w) + (v < w)", u"1"}});
}

TEST(ScriptEvaluator, StopsValuesThatWouldGrowPastTheSizeLimits)
{
    // A text may hold 2^26 units, an array 2^24 elements at every depth.
    const auto repeated = [](const CString& start, const CString& step) {
        return u"Dim v = " + start + u"\nDim i\nFor i = 1 To 40\n" + step + u"\nNext\n";
    };
    // Doubling two units 24 times gives 2^25, half of what a text may hold, so t + t just fits and
    // one more unit fails.
    const CString longText = u"Dim t = \"ab\"\nDim i\nFor i = 1 To 24\nt = t + t\nNext\n";
    const CString kilo = u"Dim k = \"a\"\nDim j\nFor j = 1 To 10\nk = k + k\nNext\n";
    // Holds 2^22 numbers below a single element. Each v.Push(v) about doubles the total: the first
    // reaches a little over 2^23, the second passes 2^24, although Size counts just the top level.
    const CString nested = u"Dim d As Dictionary\nd[\"r\"] = Range(1, 4194304)\nDim v As Variant\nv.Push(d)\n";
    // Texts inside an array or set count together: two copies of t fill the limit exactly, and a
    // third fails. Merging v with itself adds nothing, so it passes. Splitting at 2^24 separators
    // would give 2^24 + 1 parts, one too many. Joining 1 to 1000 with k takes 2893 digits and 999
    // * 1024 units, together 1025869.
    ExpectValues({
        {longText + u"t = t + t\nLen(t)", u"67108864"},
        {longText + u"t = t + t\nt + \"c\"", u"<run error>"},
        {repeated(u"\"ab\"", u"v = v + v") + u"v", u"<run error>"},
        {repeated(u"\"ab\"", u"v = 1 + v + v") + u"v", u"<run error>"},
        {u"Dim v = {1;2}\nDim i\nFor i = 1 To 23\nv.InsertAt(1, v)\nNext\nSize(v)", u"16777216"},
        {repeated(u"{1;2}", u"v.InsertAt(1, v)") + u"v", u"<run error>"},
        {nested + u"v.Push(v)\nSize(v)", u"2"},
        {nested + u"v.Push(v)\nv.Push(v)\nv", u"<run error>"},
        {nested + u"Dim i\nFor i = 1 To 40\nv.Push(v)\nNext\nv", u"<run error>"},
        {nested + u"v.InsertAt(1, v)\nv.InsertAt(1, v)\nv", u"<run error>"},
        {longText + u"Dim v As Variant\nv.Push(t)\nDim w As Variant\nw.Push(t + \"b\")\nv.Merge(v)\nv.Merge(w)\nv",
         u"<run error>"},
        {longText + u"Dim v As Variant\nv.Push(t)\nv.Merge(v)\nv.Merge(v)\nSize(v)", u"1"},
        {longText + u"Dim v As StringArray\nv.Push(t)\nv.InsertAt(1, v)\nSize(v)", u"2"},
        {longText + u"Dim v As StringArray\nv.Push(t)\nv.InsertAt(1, v)\nv.Push(t)\nv", u"<run error>"},
        {longText + u"Dim v = {\"x\"} + t\nSize(v + v + {\"y\"})", u"3"},
        {longText + u"Dim v = {\"x\"} + t\nDim w = {\"y\"} + (t + \"b\")\nv + w", u"<run error>"},
        {u"Size(Range(1, 16777216) + Range(1, 1))", u"16777216"},
        {u"Range(1, 16777216) + Range(0, 0)", u"<run error>"},
        {u"Range(1, 16777217)", u"<run error>"},
        {u"Dim c = \",\"\nDim i\nFor i = 1 To 24\nc = c + c\nNext\nc.SplitToNumbers()", u"<run error>"},
        {u"Dim c = \",,\"\nDim i\nFor i = 1 To 24\nc = c + c\nNext\nc.Split(\",,\")", u"<run error>"},
        {kilo + u"Len(Replace(k, \"a\", k)) + \";\" + Len(Replace(k + k, \"a\", k))", u"1048576;2097152"},
        {kilo + u"Len(Replace(Replace(k, \"a\", k), \"a\", \"bb\"))", u"2097152"},
        {kilo + u"Replace(Replace(k, \"a\", k), \"a\", k)", u"<run error>"},
        {kilo + u"k.Replace(\"A\", k).Replace(\"A\", k)", u"<run error>"},
        {kilo + u"Len(Range(1, 1000).Join(k))", u"1025869"},
        {kilo + u"Range(1, 100000).Join(k + k)", u"<run error>"},
    });
}

TEST(ScriptEvaluator, StopsARunThatHoldsTooMuch)
{
    // Each of these values is within the limits of one value, but together they pass what a run may hold.
    const CString longText = u"Dim t = \"ab\"\nDim i\nFor i = 1 To 24\nt = t + t\nNext\n";
    // Every level keeps its own u alive while the deeper ones run, so the long texts add up with
    // the depth.
    const CString down = u"Function Down(n As Number, t As String) As Number\nDim u = t + n\nIf n = 0 Then\n"
                         u"Return Len(u)\nEndIf\nReturn Down(n - 1, u)\nEndFunction\n";
    // The XML text is about 42 million units and within the limit for a text, but the elements
    // read from it are not within that of a run. In the loop that passes, u is replaced each time:
    // 20 * 2^25 units and 31 digits make 671088671.
    ExpectValues({
        {longText + u"Dim d As Dictionary\nFor i = 1 To 40\nd[\"k\" + i] = t + i\nNext\ni", u"<stopped 0>"},
        {u"Dim r = Range(1, 16777216)\nDim d As Dictionary\nDim i\nFor i = 1 To 20\nd[\"k\" + i] = r\nNext\ni",
         u"<stopped 0>"},
        {longText + down + u"Down(30, t)", u"<stopped 0>"},
        {u"Dim x = \"<i a='1'/>\"\nDim i\nFor i = 1 To 22\nx = x + x\nNext\nDim d As Dictionary\n"
         u"d.LoadXML(\"<r>\" + x + \"</r>\").Success",
         u"<stopped 0>"},
        // A token of JSON takes many times the unit of text that it is read from.
        {u"Dim j = \"]\"\nDim i\nFor i = 1 To 24\nj = j + j\nNext\nDim d As Dictionary\nd.LoadJSON(j + \"]]\").Success",
         u"<stopped 0>"},
        // What is given back counts no more.
        {longText + u"Dim n = 0\nFor i = 1 To 20\nDim u = t + i\nn = n + Len(u)\nNext\nn", u"671088671"},
        {longText + down + u"Down(1, t)", u"33554434"},
    });
}

TEST(ScriptEvaluator, StopsARunThatReadsLongTextsTooOften)
{
    // A long sought text that nearly matches everywhere, and the distance of two long texts.
    const CString mega = u"Dim t = \"a\"\nDim i\nFor i = 1 To 24\nt = t + t\nNext\nDim n = t.Left(65536) + \"b\"\n";
    // The text t has 2^24 letters and n has 65536 of them before its b, so a search that starts
    // over at each place would take about 2^40 steps. The match begins at 2^24 + 1. The distance
    // of two texts of 65537 units or more takes over 4 * 10^9 cells and is stopped, while one
    // million cells are accepted.
    ExpectValues({
        {mega + u"InStr(n, t + n) + \";\" + (t + n).IndexOf(n, True) + \";\" + (t + n).IndexOf(UCase(n))",
         u"16777217;16777217;16777217"},
        {mega + u"Len(Replace(t + n, n, \"x\")) + \";\" + Len((t + n).Replace(UCase(n), \"x\")) + \";\" + "
                u"Size((t + n).Split(n))",
         u"16777217;16777217;2"},
        {mega + u"n.DLdistance(n + \"c\")", u"<stopped 0>"},
        // Each pass reads a long text whole.
        {mega + u"Dim s\nFor i = 1 To 100000\ns = t.IndexOf(\"b\", True)\nNext\ns", u"<stopped 0>"},
        {mega + u"Dim s\nFor i = 1 To 10\ns = t.IndexOf(\"b\", True)\nNext\ns", u""},
        {mega + u"n.Left(1000).DLdistance(n.Left(999) + \"c\")", u"1"},
    });
}

// The numbers 1 to 1000000 have 5888896 digits and 999999 separators, together 6888895. Up to
// 10000000 the digits alone pass 2^26, so writing that text is a run error.
TEST(ScriptEvaluator, StopsARunThatReadsLargeArraysTooOften)
{
    // Each pass reads a large array whole, and the text of an array can only be measured once it is written.
    ExpectValues({
        {u"Dim v = Range(1, 4000000)\nDim w\nDim i\nFor i = 1 To 100000\nw = v\nNext\nSize(w)", u"<stopped 0>"},
        {u"Dim v = Range(1, 4000000)\nDim s\nDim i\nFor i = 1 To 10\ns = v.Sum()\nNext\ns", u"8000002000000"},
        {u"Len(Range(1, 1000000).ToString()) + \";\" + Range(1, 10000000).ToString()", u"<run error>"},
        {u"Len(Range(1, 1000000).ToString())", u"6888895"},
    });
}

TEST(ScriptEvaluator, StopsARunThatComparesTooManyValues)
{
    // Dates match within half a second, so they are compared one with another.
    const auto merge = [](int count) {
        return Formatted(
            u"Dim w As Variant\nDim x As Variant\nDim i\nFor i = 1 To %d\nw.Push(Now + i)\nx.Push(Now - i)\n"
            u"Next\nSize(w + x)",
            count);
    };
    // The dates of w lie after Now and those of x before it, so none match and every pair counts:
    // 4 million for 2000 dates, 400 million for 20000.
    ExpectValues({{merge(2000), u"4000"}, {merge(20000), u"<stopped 0>"}});
}

TEST(ScriptEvaluator, RunsTokenByTokenOnTheCallersValues)
{
    CPrecompiledScript script;
    MustCompile(u"Dim list = @[3,4]\nlist[2] + 1", script);
    CPlainLanguage language;
    CPrecompiledScript::CGlobalValues values;
    int error = 0;
    ASSERT_TRUE(language.AllocateValuesAndModules(script, values, error));
    SlotList slots = values.slots;
    int64_t steps = 0;
    // RunToken moves the index on itself, so the loop has no increment. Without jumps or calls,
    // each token takes one step.
    for (int index = 0; index < script.GetTokenCount();)
        ASSERT_TRUE(language.RunToken(script, slots, values, index, error, steps, 0));
    EXPECT_EQ(slots.back()->GetValue(), 5);
    EXPECT_EQ(steps, script.GetTokenCount());
    CVeltoLanguage::DereferenceValues(script, values);
}

class CSeededLanguage : public CPlainLanguage {
public:
    // Seeding in the constructor gives every new instance the same start, so random picks repeat
    // from run to run.
    CSeededLanguage() { SeedRandomGenerator(1); }

protected:
    int32_t GetBaseSeed() override { return -9; }
    int32_t GetCustomSeed() override { return 2; }
};

TEST(ScriptEvaluator, GivesEveryThreadTheSameResultsFromOneCompiledScript)
{
    CPrecompiledScript script;
    MustCompile(
        u"Function Tag(name As String = \"t\") As String\nReturn name\nEndFunction\n"
        u"Dim d = @{\"list\":[1,{\"n\":2}]}\nd[\"list\"][2][\"n\"] = Tag()\nd[\"list\"].Push({\"x\";\"y\"}[2])\n"
        u"d[\"picked\"] = Range(1,9).SelectRandom(3)\nd[\"order\"] = Shuffle({1;2;3;4;5})\nd",
        script);
    // Each run has its own language and result; only the compiled script is shared. A run that
    // wrote into the script's constants would change the next one, for example by pushing "y" onto
    // a list that already holds it. A failed run gives an empty text, which cannot equal the
    // expected one.
    const auto run = [&script] {
        CSeededLanguage language;
        CTokenRunValue result;
        int error = 0;
        return language.Run(script, result, error, 0) ? result.GetJSONValue() : CString();
    };
    const CString expected = uR"({"list":[1,{"n":"t"},"y"],"order":[5,2,1,4,3],"picked":[3,4,6]})";
    // Declared after all that the threads capture by reference, so they are joined before any of
    // it is destroyed.
    std::vector<std::jthread> threads;
    for (int thread = 0; thread < 4; ++thread) {
        threads.emplace_back([&] {
            for (int pass = 0; pass < 50; ++pass)
                ASSERT_EQ(run(), expected);
        });
    }
}

}  // namespace
}  // namespace velto
