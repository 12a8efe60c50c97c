/*
 * Checks how script text becomes tokens and a result, or is refused with a code and a place. Most
 * tests hand tables to ExpectValues and ExpectErrors: a row of the first pairs a script with its
 * result as text, and a row of the second gives an error code, in many rows followed by a start,
 * counted from 1, and a length. The later tests call CPlainLanguage directly to read result types,
 * to probe the nesting limit and to feed random token sequences through Compile and Run.
 */
#include <gtest/gtest.h>

#include <iterator>
#include <memory>
#include <random>

#include "script/token_run_value.h"
#include "support/script_checks.h"

namespace velto {
namespace {

CString Repeated(const CString& text, int count)
{
    CString result;
    // A count of zero or less gives an empty string.
    while (count-- > 0)
        result += text;
    return result;
}

TEST(ScriptOperators, FollowFourLevelsOfPrecedenceFromTheLeft)
{
    // Multiplication, division and Mod bind first, then sums, then comparisons and Has, and last
    // And and Or, which share a level. So "1 Or 0 And 0" is (1 Or 0) And 0, which is 0, and "12 /
    // 2 Mod 4" is 6 Mod 4, which is 2. In "10 -2 * 3" the minus subtracts although it touches the
    // digit.
    ExpectValues({
        {u"1 + 2 * 3", u"7"},
        {u"(1 + 2) * 3", u"9"},
        {u"1 - 2 - 3", u"-4"},
        {u"12 / 2 Mod 4", u"2"},
        {u"10 -2 * 3", u"4"},
        {u"2 * 5-1", u"9"},
        {u"1 + 1 = 2 And 3 > 2", u"1"},
        {u"1 Or 0 And 0", u"0"},
        {u"1 Or (0 And 0)", u"1"},
        {u"{1;2} + {3} Has 3", u"1"},
        {u"1 True Null", u"1"},
    });
}

TEST(ScriptOperators, RefuseOperandsOfTheWrongType)
{
    // The places given are those of the operator or opening bracket, not of the operand with the
    // wrong type: in "True + 1" the fault is at character 6, the plus sign.
    ExpectErrors({
        {u"True + 1", 113, 6, 1},
        {uR"({1} + {"a"})", 113},
        {uR"(1 - "a")", 114, 3, 1},
        {u"1 - #1/1/2020#", 114},
        {u"1 | 2", 115},
        {u"{1} * 2", 116},
        {uR"("a" / 2)", 117},
        {u"#1/1/2020# Mod 2", 118, 12, 3},
        {uR"(1 = "a")", 119, 3, 1},
        {u"{#1/1/2020#} Has #1/1/2020#", 119},
        {uR"(1 And "a")", 120, 3, 3},
        {u"{1}[True]", 121, 4, 1},
        {u"1[1]", 122, 2, 1},
        {uR"({1}["k"])", 184, 4, 1},
    });
}

TEST(ScriptExpressions, RefuseMisplacedTokens)
{
    // An unclosed bracket is reported where it opens, as at 5 in "2 * (1 + (2)", and a missing
    // operand at the operator that needs it, as at 3 in "1 + ()".
    ExpectErrors({
        {u"1 + * 2", 101, 5, 1},
        {u"1 (2)", 102, 3, 1},
        {u"1 + )", 102, 5, 1},
        {u"2 * (1 + (2)", 103, 5, 1},
        {u"(1, 2)", 104, 1, 1},
        {u"{1}[]", 104, 4, 1},
        {u"1. + \"a\"", 104},
        {u"Abs Abs(1)", 105, 5, 3},
        {u"1\n2", 106, 3, 1},
        {u"1]", 107, 2, 1},
        {u"{1;2}[1", 108, 6, 1},
        {u"1 +", 109, 3, 1},
        {u"1 + ()", 109, 3, 1},
        {u"1, 2", 123, 0, 1},
        {u"1 Count", 134, 3, 5},
        {u"Count", 135, 1, 5},
        {u"1.Length", 136, 3, 6},
        {u"1 As", 138, 3, 2},
    });
}

TEST(ScriptCalls, ChooseTheMeaningThatFits)
{
    // The same function can be called with its operand in front or in parentheses, so the first
    // row is 8 + 4. Dates put the day first: the two Day calls give 4 and 5. Max flattens arrays
    // among its arguments, which makes that row 7 + 4 + 6.
    ExpectValues({
        {u"Pow(2, 3) + 2.Pow(2)", u"12"},
        {u"Abs(-2) + (-3).Abs()", u"5"},
        {u"Day(#4/7/2021#) + #5/7/2021#.Day", u"9"},
        {u"Not(True).TypeOf() + Not(1).TypeOf()", u"booleannumber"},
        {u"Max(1, {7;2}, 3) + Min(4) + {5;6}.Max()", u"17"},
        {u"Sum({1;2;3})", u"6"},
        {uR"(On(2, "x", "y", "z"))", u"y"},
        {u"SelectRandom({4;5;6}, 2).Count + Shuffle({1;2;3}).Count", u"5"},
        {uR"("abc".Left 2)", u"ab"},
    });
    // A wrong argument type is reported at the argument, as at 5 in Abs("a"), but a wrong number
    // of arguments at the name of the function, even when it follows a value, as Trim does at 5.
    ExpectErrors({
        {u"Sum()", 109, 1, 3},
        {uR"(Abs("a"))", 110, 5, 3},
        {uR"(Max("a", 1))", 110, 5, 3},
        {uR"(On("a", 1))", 110},
        {uR"(SetMaxRun("a"))", 110},
        {u"Len(1)", 111, 5, 1},
        {u"WeekDay(1)", 112},
        {u"Pow(2)", 124, 1, 3},
        {u"Pow(2 : 3)", 124},
        {u"On(1)", 124},
        {u"SelectRandom({1})", 124},
        {uR"(On(1, "x", 2))", 125, 7, 3},
        {u"FindIndexIn(1, 1)", 130},
        {u"Shuffle(1)", 131},
        {u"Len(\"a\", 1)", 132, 1, 3},
        {u"\"a\".Trim(1)", 132, 5, 4},
        {u"{1}.Sum(1)", 132},
        {u"SetMaxRun(1, 2)", 132},
    });
}

TEST(ScriptCalls, NeedNoParenthesesBeforeOneOperand)
{
    // Without parentheses a call takes one operand together with its index or member, and leaves
    // the operators after it alone. In the fifth row x is {2}, so Abs x[1] is 2 and the product is
    // -6; taking the whole product as operand would give 6.
    ExpectValues({
        {u"Not 0", u"1"},
        {u"Dim x = 0\nIf Not x Then\nReturn 1\nEndIf\nReturn 2", u"1"},
        {u"Dim x = 0\n10 + Not x + (5)", u"16"},
        {u"Dim x = 5\nNot x = 0", u"1"},
        {u"Dim x = {1;2} - {1}\nAbs x[1] * -3", u"-6"},
        {u"Dim s = \"\"\nNot s.Length And 1", u"1"},
        {u"Dim x = -4\nPow(Abs x, 2) - Abs x -1", u"11"},
        {u"Dim n = 50\nSetMaxRun n\nn", u"50"},
    });
    ExpectErrors({
        {u"1 + Not 0", 124},
        {u"Dim s = \"a\"\nAbs s", 110, 17, 1},
        {u"Dim s = \"a\"\nNot s.IsNumber()", 105},
        // The call takes the member as its operand, which is then compared; it is not assigned.
        {u"Dim d = @{\"k\": -2}\nAbs\nd[\"k\"] = 2", 110, 25, 1},
    });
}

TEST(ScriptCompiler, TellsTheResultTypeAndRetriesOnlyInCompile)
{
    CPlainLanguage language;
    ScriptFault fault;
    std::unique_ptr<CToken> result;
    // The script is dropped after each call, while the fault and the result token are shared with
    // the test, so they describe the latest call only.
    const auto verify = [&](const CString& text) {
        CPrecompiledScript script;
        return language.VerifyScript(text, ScriptMode::ById, script, fault.code, fault.start, fault.length, result);
    };
    // A refused text gives Unset, so it cannot pass for one of the types expected below. The
    // result is read only after a success.
    const auto typeOf = [&](const CString& text) {
        return verify(text) ? std::pair(result->GetValueType(), result->GetValueDimension())
                            : std::pair(ValueType::Unset, kScalar);
    };
    EXPECT_EQ(typeOf(u"1 + \"a\""), std::pair(ValueType::String, kScalar));
    EXPECT_EQ(typeOf(u"Now - Now"), std::pair(ValueType::Number, kScalar));
    EXPECT_EQ(typeOf(u"1 + Now"), std::pair(ValueType::Date, kScalar));
    EXPECT_EQ(typeOf(u"True = False"), std::pair(ValueType::Number, kScalar));
    EXPECT_EQ(typeOf(u"1 And True"), std::pair(ValueType::Boolean, kScalar));
    // The order of the operands matters here: with the variant on the left the sum is an array,
    // with it on the right a scalar.
    EXPECT_EQ(typeOf(u"@[1] + {2}"), std::pair(ValueType::Variant, kArray));
    EXPECT_EQ(typeOf(u"{2} + @[1]"), std::pair(ValueType::Variant, kScalar));
    EXPECT_EQ(typeOf(u"If 1 Then\nReturn {\"a\"}\nEndIf\nDim x"), std::pair(ValueType::String, kArray));

    EXPECT_FALSE(verify(u"7Mod4"));
    EXPECT_EQ(fault.code, ScriptError::UnknownWord);
    // A refusal need not carry an error code: here the call fails with code 0, so callers must go
    // by the returned value.
    EXPECT_FALSE(verify(u"' nothing"));
    EXPECT_EQ(std::tuple(fault.code, fault.start, fault.length), std::tuple(0, 0, 1));

    CPrecompiledScript empty;
    EXPECT_TRUE(language.Compile(u"", empty, true, fault.code, fault.start, fault.length));
    EXPECT_TRUE(empty.IsStackEmpty());
}

TEST(ScriptCompiler, RefusesNestingThatWouldExhaustTheStack)
{
    // Far deeper than the limit, so that a parser that recursed without counting its depth would
    // be likely to overflow the stack.
    constexpr int kDeep = 20'000;
    CString sums;
    // Each level has a variable of its own, I0 to I999, and the calls stay open until the row
    // below closes them.
    for (int count = 0; count < 1000; ++count)
        sums += Formatted(u"ForSum(\"I%d\", 1, ", count);
    // Exactly kMaxScriptNesting levels still compile. A long chain of additions is not nesting, so
    // 20000 of them must work.
    ExpectValues({
        {Repeated(u"(", kMaxScriptNesting) + u"1" + Repeated(u")", kMaxScriptNesting), u"1"},
        {u"0" + Repeated(u" + 1", kDeep), u"20000"},
    });
    ExpectErrors({
        {Repeated(u"(", kDeep) + u"1" + Repeated(u")", kDeep), 104},
        {Repeated(u"{1}[", kDeep) + u"1" + Repeated(u"]", kDeep), 104},
        {Repeated(u"If 1 Then\n", 1000) + Repeated(u"EndIf\n", 1000), 104},
        {Repeated(u"While 0\n", 1000) + Repeated(u"EndWhile\n", 1000), 104},
        {u"Dim i\n" + Repeated(u"For i = 1 To 0\n", 1000) + Repeated(u"Next\n", 1000), 104},
        {sums + u"1" + Repeated(u")", 1000), 104},
        {Repeated(u"Abs(", kDeep) + u"1" + Repeated(u")", kDeep), 104},
        {u"Function f(n As Number) As Number\nReturn n\nEndFunction\n" + Repeated(u"f(", kDeep) + u"1" +
             Repeated(u")", kDeep),
         104},
        {Repeated(u"Return ", kDeep) + u"1", 104},
    });
}

TEST(ScriptCompiler, GivesEveryTokenSoupAnErrorOrASoundStack)
{
    // Whole phrases stand beside unfinished ones, so that some sequences compile. The line break
    // is listed twice to be drawn twice as often.
    const char16_t* const kWords[] = {
        u"1",
        u"-2",
        u"\"k\"",
        u"{1;2}",
        u"@{}",
        u"True",
        u"x",
        u"d",
        u"v",
        u"(",
        u")",
        u"()",
        u"[",
        u"]",
        u"[1]",
        u"[\"k\"]",
        u".",
        u",",
        u":",
        u"\n",
        u"\n",
        u"+",
        u"=",
        u"And",
        u"Not",
        u"Max",
        u"On",
        u"Size",
        u"Shuffle",
        u"SelectRandom",
        u"SetMaxRun",
        u".Count",
        u".Push",
        u"f",
        u"f(",
        u"M::n",
        u"M::g",
        u"If 1 Then",
        u"Else",
        u"EndIf",
        u"Return",
        u"Dim y",
        u"ForSum(\"i\",",
        u"For x = 1 To 2\n",
        u"Next",
        u"Break",
        u"Goto z",
        u"z:",
    };
    // Declares the names that the words use, so that x, d, v, f and the members of M resolve; y
    // and z exist only where the drawn words declare them.
    const CString prelude = u"Module M\nExport Dim n = 1\nExport Function g() As Number\nReturn n\nEndFunction\n"
                            u"EndModule\nDim x = 1\nDim d = @{}\nDim v = @[1]\n"
                            u"Function f(p As Date = #1/1/2020#, q As Number = 1) As Number\nReturn q\nEndFunction\n";
    // The fixed seed gives the same texts on every run, so a round number in a failure can be
    // reproduced.
    std::mt19937 random(1);
    int compiled = 0;
    for (int round = 0; round < 6000; ++round) {
        CString text;
        for (auto count = random() % 7 + 1; count > 0; --count)
            text += CString(kWords[random() % std::size(kWords)]) + u' ';

        CPlainLanguage language;
        CPrecompiledScript script;
        ScriptFault fault;
        if (!language.Compile(prelude + text, script, true, fault.code, fault.start, fault.length)) {
            // A refusal must name an error and mark at least one character.
            ASSERT_TRUE(fault.code != ScriptError::None && fault.length > 0) << round;
            continue;
        }
        ++compiled;
        for (const CToken* token : script.GetTokens()) {
            for (int index = 0; index < token->GetParameterCount(); ++index) {
                // A jump may go one past the last token, which ends the run: with 10 tokens its
                // target lies in 0 to 10, while other parameters lie in 0 to 9.
                const int limit =
                    token->GetType() == TokenType::Jump ? script.GetTokenCount() + 1 : script.GetTokenCount();
                ASSERT_TRUE(token->GetParameter(index) >= 0 && token->GetParameter(index) < limit) << round;
            }
        }
        CTokenRunValue value;
        // Whether the run succeeds does not matter; it only has to come back. It follows the range
        // check, which would stop the test first.
        language.Run(script, value, fault.code, 0);
    }
    // Keeps the test from passing with almost every text refused, when the checks on tokens would
    // hardly be reached.
    EXPECT_GT(compiled, 300);
}

}  // namespace
}  // namespace velto
