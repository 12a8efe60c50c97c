/*
 * Checks how statements are compiled and run: declarations and assignments, If blocks, For and
 * While loops, the aggregates that loop inside an expression, and Goto and Return. Each test first
 * lists scripts with the value they end in, then scripts that must fail, with the error code and,
 * in some rows, the start and length of the stretch at fault. Positions count from 1. Neighbouring
 * rows often differ in one detail, such as a line break or a type, that decides between success
 * and failure or between two codes.
 */
#include <gtest/gtest.h>

#include "support/script_checks.h"

namespace velto {
namespace {

TEST(ScriptVariables, KeepTheTypeOfTheirFirstValueAndConvertVariants)
{
    // Parentheses turn "=" into a comparison, so (x = 2) gives 0 and leaves x alone. A Variant is
    // converted to the declared type: "12" as a Number plus 1 is 13, while 12 as a String plus 1
    // is "121". Push returns the array itself, so sorting its result sorts s.
    ExpectValues({
        {u"Dim x\nX = 5\nx = x + 1\nx", u"6"},
        {u"Dim x = 1\n(x = 2)", u"0"},
        {u"Dim count = 2\ncount = count + {1;2}.Count\ncount", u"4"},
        {u"Dim v As Variant = \"12\"\nDim n As Number = v\nn + 1", u"13"},
        {u"Dim v As Variant = 12\nDim s As String = v\ns + 1", u"121"},
        {u"Dim v As Variant = {1;2}\nDim n As NumberArray = v\nn.Sum()", u"3"},
        {u"Dim v As Array = {1;2}\nv.Count", u"2"},
        {u"Dim b As Boolean = 3\nb", u"true"},
        {u"Dim n As Number = True\nn", u"1"},
        {u"Dim d As Date = #2/3/2021#\nd.Month", u"3"},
        {u"Dim d As Dictionary\nd[\"k\"] = {1;2}\nd[\"j\"] = 5\n(d[\"j\"] = 5) + d.Count", u"3"},
        {u"Dim s = {3}\ns.Push(1)\ns.Push(2).Sort()\ns", u"1;2;3"},
    });
    // A variable without a type or a first value cannot be read (140), and its first value fixes
    // its type (141). A name declared inside an If block ends with the block, hence 129 at the x
    // after EndIf. Names ignore case, so Dim X repeats Dim x.
    ExpectErrors({
        {u"Dim x = ", 104, 7, 1},
        {u"Function f() As Number\nEndFunction\nDim f", 126},
        {u"Dim x\nDim X", 128},
        {u"If 1 Then\nDim x = 1\nEndIf\nx", 129, 27, 1},
        {u"1 + Dim x", 138},
        {u"Dim x = 1\n2 + x = 3", 139},
        {u"Dim x\nx + 1", 140, 7, 1},
        {u"Dim x\nx = 5\nx = \"a\"", 141, 15, 1},
        {u"Dim s As String = 1", 141},
        {u"Dim n As Number = {1}", 141},
        {u"Dim v As Variant\nDim w As Array = v", 141},
        {u"Dim x As 3", 170, 10, 1},
        {u"Dim d = @{}\nd[\"k\"] = d.LoadJSON(\"{}\")", 170},
    });
}

TEST(ScriptConditions, RunExactlyOneBranch)
{
    // Values 2 and 3 share the ElseIf branch and are told apart by the inner If, which checks that
    // its Else and End If are not taken for those of the outer block. r has no type until a branch
    // assigns it, and each branch assigns a text.
    const auto choose = [](int n) {
        return Formatted(u"Dim n = %d\nDim r\nIf n = 1 Then\nr = \"one\"\nElseIf n < 4 Then\n"
                         u"If n = 2 Then\nr = \"two\"\nElse\nr = \"three\"\nEnd If\n"
                         u"ElseIf n = 4 Then\nr = \"four\"\nElse\nr = \"many\"\nEndIf\nr",
                         n);
    };
    ExpectValues({
        {choose(1), u"one"},
        {choose(2), u"two"},
        {choose(3), u"three"},
        {choose(4), u"four"},
        {choose(5), u"many"},
        {u"If True Then Return 1 EndIf\n2", u"1"},
        {u"If 0 Then\nReturn 1\nElseIf 0 Then\nReturn 2\nEndIf\n3", u"3"},
    });
    // Then has to stand on the line of its If. For a block that is never closed the position is
    // that of the opening If, not the end of the script.
    ExpectErrors({
        {u"If 1 Then\n5\nEndIf", 106, 11, 1},
        {u"Else", 106},
        {u"If 0 Then\nElseIf True Then\nEndIf", 110, 18, 4},
        {u"If 1\nThen\nEndIf", 144, 1, 2},
        {u"EndIf", 144},
        {u"If 1 Then\nIf 1 Then\nEndIf", 145, 1, 2},
        {u"If 1 Then\nElse\nElse\nEndIf", 146, 16, 4},
        {u"If \"a\" Then\nEndIf", 185, 4, 3},
    });
}

TEST(ScriptLoops, CountBreakAndContinue)
{
    // The first loop adds 1, 3, 5 and 7, as even numbers are skipped and 9 breaks off. Exit For
    // leaves the inner loop alone, giving 1, 12 and 123. In the While loop the increment stands
    // before Continue; behind it, i would stay at 2 for ever. The sum there is 1 + 3 + 4.
    ExpectValues({
        {u"Dim i\nDim s = 0\nFor i = 1 To 10\nIf i Mod 2 = 0 Then\nContinue\nEndIf\nIf i > 7 Then\nBreak\nEndIf\n"
         u"s = s + i\nNext i\ns",
         u"16"},
        {u"Dim i\nDim j\nDim s = \"\"\nFor i = 1 To 3\nFor j = 1 To 3\nIf j > i Then Exit For EndIf\ns = s + j\n"
         u"Next\nNext\ns",
         u"112123"},
        {u"Dim i\nFor i = 3 To 1\nReturn 0\nNext\ni", u"3"},
        {u"Dim i\nDim v = {5;1}\nv.Push(2)\nv = Shuffle(v).Sort()\nFor i = v[1] To 3\nNext\nv", u"1;2;5"},
        {u"Dim i = 0\nDim s = 0\nWhile i < 9\ni = i + 1\nIf i = 2 Then Continue While EndIf\n"
         u"If i = 5 Then Break EndIf\ns = s + i\n7\nEnd While\ns",
         u"8"},
    });
    // The line break matters: "While 1" alone gives 163, but with a break after it 143. A name
    // after Next has to be that of the loop, and the error points at the For.
    ExpectErrors({
        {u"Dim i\nFor i = \"a\" To 3\nNext", 110, 15, 3},
        {u"Dim s = \"\"\nFor s = 1 To 3\nNext", 141},
        {u"Dim i\nDim j\nFor i = 1 To 3\nNext j", 143, 13, 3},
        {u"Dim i\nFor i = 1 To 3\n", 143},
        {u"Dim i\nFor i = 1\nTo 3\nNext", 143},
        {u"Continue", 143},
        {u"While 1\n", 143},
        {u"Break", 162, 1, 5},
        {u"While 1", 163},
        {u"Exit", 163},
        {u"While 1\nEndWhile", 182},
        {u"While {1}\nEndWhile", 185},
    });
}

TEST(ScriptLoops, GatherValuesInAggregates)
{
    // ForSum over a nested ForSum gives 1 + 6 + 18 = 25. ForSet keeps values in the order of their
    // first appearance, so 0 comes last for I Mod 7. When its body is an array, the first one is
    // taken with its repeats and later ones add just what is new: 1;1;1, then 2, then 3. The large
    // row adds 60000 and 5000050000, beyond 32 bits.
    ExpectValues({
        {uR"(ForSum("I",3,ForSum("J",I,I*J)))", u"25"},
        {uR"(100 + ForSum("I", ForMax("J", 2, J * 2), I))", u"110"},
        {u"ForSet(\n\"i\",\n3, i * i)", u"1;4;9"},
        {uR"(ForSet("I", 40, I Mod 7))", u"1;2;3;4;5;6;0"},
        {uR"(ForSet("I", 3, ("1,1," + I).SplitToNumbers()))", u"1;1;1;2;3"},
        {uR"(ForSet("I", 2, ForSet("J", 3, J * I)))", u"1;2;3;4;6"},
        {uR"(Size(ForSet("I", 100000, I Mod 60000)) + ForSet("I", 100000, I).Sum())", u"5000110000"},
        {uR"(ForMin("I", 3, 10 - I))", u"7"},
        {uR"(ForSum("I", 3, "x" + I))", u"x1x2x3"},
    });
    // The loop name is a quoted text that must be a valid name, and 127 covers it with its quotes.
    // A nested loop cannot reuse the name of the outer one, even in other case.
    ExpectErrors({
        {uR"(ForSum("I", "3", I))", 110, 16, 1},
        {uR"(ForSet("I", 3, "x"))", 113, 1, 6},
        {uR"(ForMax("I", 3, {1}))", 119},
        {uR"(ForSum("I", 3))", 124},
        {u"ForSum(1, 3, 1)", 126},
        {uR"(ForSum("1", 3, 1))", 127, 8, 3},
        {uR"(ForSum("I", 3, ForSum("i", 2, 1)))", 128},
    });
}

TEST(ScriptJumps, GoForwardAndReturnOneType)
{
    // Labels ignore case and may share their name with a member such as Length.
    ExpectValues({
        {u"Dim x = 1\nIf x Then\nGoto Done\nEndIf\nx = 2\ndone:\nx", u"1"},
        {u"Dim x = 1\nGoto Length\nx = 2\nLENGTH:\nx", u"1"},
        {u"Return 5\nDim x = 1\nx", u"5"},
        {u"If 1 Then\nReturn 5\nEndIf\nDim x = 1", u"5"},
    });
    // The value a script ends with counts like a Return, so Return "a" followed by 1 mixes two
    // types. The error points at the earlier Return, at 11 in the row with two of them.
    ExpectErrors({
        {u"Return", 104, 1, 6},
        {u"(here: 1)", 104},
        {u"If 1 Then\nReturn 1\nEndIf\nReturn \"a\"", 147, 11, 6},
        {u"Return \"a\"\n1", 147, 1, 6},
    });
}

}  // namespace
}  // namespace velto
