/*
 * Checks user functions, parameters passed by value and by reference, and modules, whether written
 * in the script, imported from files or supplied by name. Simple cases are tables for ExpectValues
 * and ExpectErrors. Cases with files write them to a TemporaryFolder and go through RunBeside,
 * which sets the path of the script, compiles it and then runs it. Two tests generate scripts from
 * a seeded generator and compare them with a second way of getting the answer: the same assignment
 * made directly, or a sum worked out in C++.
 */
#include <gtest/gtest.h>

#include <memory>

#include "platform/encoding.h"
#include "platform/random.h"
#include "script/precompiled_module.h"
#include "script/token_run_value.h"
#include "support/script_checks.h"
#include "support/temporary_folder.h"

namespace velto {
namespace {

// total starts at 10 and each Bump adds its argument times 2, so Bump() gives 12 and a following
// Bump(2) gives 16. stride and Hidden are not exported: a user reaches them only through Bump, and
// naming them from outside is an error.
const CString kCounter = u"Module Counter\nExport Dim total = 10\nDim stride = 2\n"
                         u"Function Hidden() As Number\nReturn stride\nEndFunction\n"
                         u"Export Function Bump(times As Number = 1) As Number\n"
                         u"total = total + times * Hidden()\nReturn total\nEndFunction\nEnd Module\n";

/// Compiles and runs the text as a script that stands in the folder under the name given, so that the files that it
/// imports are found beside it. Gives the result, or the fault as "code at start+length".
std::string RunBeside(CPlainLanguage& language, const TemporaryFolder& folder, const CString& name, const CString& text)
{
    CPrecompiledScript script;
    // The path has to be set before Compile, since files are looked up during compilation,
    // relative to it. The script itself need not exist on disk.
    script.SetPath(folder.PathOf(name));
    ScriptFault fault;
    CTokenRunValue value;
    if (!language.Compile(text, script, false, fault.code, fault.start, fault.length))
        return ToUtf8(Formatted(u"%d at %d+%d", fault.code, fault.start, fault.length));
    language.Run(script, value, fault.code, 0);
    return ToUtf8(value.GetValueAsString(0));
}

TEST(ScriptFunctions, TakeArgumentsDefaultsAndGlobals)
{
    // In the second row f(1) uses the default -2 and the last expression serves as the result, so
    // the sum is -2 + 30. In the third, indices count from 1: n[2] is 2 and t[1] is "p". The
    // fourth shows what is passed by reference: r because it says so and the array s by default,
    // while the number v and the ByVal array c keep their old state, hence "2121". In the sixth,
    // Outer's parameter hides g from Outer only, so Inner still adds 1 + 20 to 300.
    ExpectValues({
        {u"Function Fact(n As Number) As Number\nIf n <= 1 Then\nReturn 1\nEndIf\nReturn n * Fact(n - 1)\n"
         u"EndFunction\nfact(10)",
         u"3628800"},
        {u"Function f(n As Number, m As Number = -2 ) As Number\nn * m\nEnd Function\nf(1) + f(1, 30)", u"28"},
        {u"Function f(s As String = \"x\", d As Date = #4/7/2021#, b As Boolean = True, n As NumberArray = {1;2},"
         u" t As StringArray = {\"p\";\"q\"}) As String\nReturn s + d.Day + b + n[2] + t[1]\nEndFunction\nf()",
         u"x4true2p"},
        {u"Function f(ByRef r As Number, v As Number, s As NumberArray, ByVal c As NumberArray) As Number\n"
         u"r = 2\nv = 2\ns.Push(2)\nc.Push(2)\nReturn 0\nEndFunction\n"
         u"Dim r = 1\nDim v = 1\nDim s = {1}\nDim c = {1}\nf(r, v, s, c)\n\"\" + r + v + s.Count + c.Count",
         u"2121"},
        {u"Function f(ByRef r As Variant) As Number\nDim d = @{\"k\": 7}\nr = d[\"k\"]\nReturn 0\nEndFunction\n"
         u"Dim v As Variant = 1\nf(v)\nv",
         u"7"},
        {u"Dim g = 1\nDim h = 20\nFunction Inner() As Number\nReturn g + h\nEndFunction\n"
         u"Function Outer(g As Number) As Number\nReturn g + Inner()\nEndFunction\nOuter(300)",
         u"321"},
        {u"Dim g = 1\nFunction f() As Number\nDim g = 5\nReturn g\nEndFunction\nf() + g", u"6"},
        {u"Function Left(count As Number) As Number\nReturn count\nEndFunction\nLeft(3)", u"3"},
    });
}

TEST(ScriptFunctions, RefuseBadDefinitions)
{
    // Builds a whole definition around the part under test. The word Function and its space take
    // nine characters, so the first character of the head is at 10 in the places below.
    const auto define = [](const CString& head, const CString& body = u"Return 1") {
        return u"Function " + head + u"\n" + body + u"\nEndFunction\n";
    };
    // A function must be defined before the text that calls it, and defaults must be plain values:
    // even 1 + 1 is refused. A parameter without a default cannot follow one that has it, and the
    // fault is put on that later parameter. Names of parameters are compared without case, so n
    // and N clash. A stray comma is reported at the comma itself.
    ExpectErrors({
        {define(u"f() As Number", u"Return later()") + define(u"later() As Number"), 16},
        {define(u"f(n As Number) As Number") + u"f(\"a\")", 110},
        {define(u"f(n As Number) As Number") + u"f()", 124},
        {u"Dim g\n" + define(u"f() As Number", u"g = 1"), 140},
        {define(u"f() As String"), 147, 31, 1},
        {define(u"Max() As Number"), 165, 10, 3},
        {define(u"f As Number"), 166, 12, 1},
        {define(u"f(n As Number = 1 + 1) As Number"), 166},
        {define(u"f(n As Number = \"a\") As Number"), 166},
        {u"Function f() As Number\nReturn 1", 166},
        {u"EndFunction", 166, 1, 11},
        {define(u"f(ByVal 1) As Number"), 167},
        {define(u"f(p As Number,) As Number"), 167, 23, 1},
        {define(u"f(p As Number , ) As Number"), 167, 24, 1},
        {define(u"f(,) As Number"), 167, 12, 1},
        {define(u"f(n As Number, N As Number) As Number"), 168, 25, 1},
        {define(u"f(n) As Number"), 169},
        {define(u"f(n As Array) As Number"), 170, 17, 5},
        {define(u"f() As Thing"), 170},
        {define(u"f() As Number", define(u"g() As Number")), 171},
        {define(u"f(n As Number = 1, m As Number) As Number"), 180, 29, 1},
    });
}

TEST(ScriptFunctions, AVariantParameterKeepsTheTypeOfTheCallersVariable)
{
    // An assignment to the parameter acts on the caller's variable as the same assignment would where that variable
    // is declared: a variant is converted to its type, and a value of another type is refused.
    const CString show = u"Function Show(x As Variant) As Number\nx = \"[\" + x + \"]\"\nReturn 0\nEndFunction\n";
    // Assigns a member of a dictionary, whose type is known only at run time, to the caller's
    // variable. KEY stands for the member: "k" is a number, "t" a text that reads as a number and
    // "a" an array.
    const CString member =
        u"Function Take(ByRef x As Variant) As Number\nDim d = @{\"k\": 7, \"t\": \"7.5\", \"a\": [1]}\n"
        u"x = d[KEY]\nReturn 0\nEndFunction\n";
    const auto taking = [&](const char16_t* key) {
        // Replace works in place, so it needs a copy; the template stays usable for the next key.
        CString text = member;
        text.Replace(u"KEY", key);
        return text;
    };
    // Where the caller's variable is a Number, the text "7.5" becomes 7.5 and doubles to 15; where
    // it is a String, the number 7 becomes "7" and adding 1 gives "71". ByVal cuts the link to the
    // variable, so n stays 3 and the second row gives 4.
    ExpectValues({
        {show + u"Dim v As Variant = 3\nShow(v)\nv + 1", u"[3]1"},
        {u"Function Show(ByVal x As Variant) As Number\nx = \"[\" + x + \"]\"\nReturn 0\nEndFunction\n"
         u"Dim n As Number = 3\nShow(n)\nn + 1",
         u"4"},
        {show + u"Dim s As String = \"a\"\nShow(s)\ns + 1", u"[a]1"},
        {taking(u"\"k\"") + u"Dim n As Number = 3\nTake(n)\nn + 1", u"8"},
        {taking(u"\"t\"") + u"Dim n As Number = 3\nTake(n)\nn * 2", u"15"},
        {taking(u"\"k\"") + u"Dim s As String = \"a\"\nTake(s)\ns + 1", u"71"},
        {taking(u"\"a\"") + u"Dim s As String = \"a\"\nTake(s)\ns + \"!\"", u"[1]!"},
        {u"Function Load(ByRef x As Variant) As Number\nx.LoadJSON(\"[1,2]\")\nReturn 0\nEndFunction\n"
         u"Dim s As String = \"a\"\nLoad(s)\ns + \"!\"",
         u"[1,2]!"},
        {show + u"Function Pass(x As Variant) As Number\nReturn Show(x)\nEndFunction\n"
                u"Dim v As Variant = 3\nPass(v)\nv",
         u"[3]"},
        // An element keeps the type of its array, a member of a dictionary takes any, and the result of an
        // expression belongs to no variable.
        {taking(u"\"k\"") + u"Dim t As StringArray = {\"p\";\"q\"}\nTake(t[1])\nt[1] + 1", u"71"},
        {show + u"Dim t As StringArray = {\"p\";\"q\"}\nShow(t[2])\nt[2] + 1", u"[q]1"},
        {taking(u"\"k\"") + u"Dim d As Dictionary\nd[\"m\"] = \"a\"\nTake(d[\"m\"])\nd[\"m\"] + 1", u"8"},
        {show + u"Dim n As Number = 3\nShow(n + 1)\nn", u"3"},
    });
    // Show assigns a value that is already known to be a String, which is not converted to fit a
    // Number, unlike the text "7.5" taken from a dictionary above. The refusal also holds when the
    // variable passes through a second function.
    ExpectErrors({
        {show + u"Dim n As Number = 3\nShow(n)\nn + 1", ScriptError::VariableTypeChange},
        {show + u"Dim n As NumberArray = {1;2}\nShow(n)\nn.Count", ScriptError::VariableTypeChange},
        {show + u"Function Pass(x As Variant) As Number\nReturn Show(x)\nEndFunction\n"
                u"Dim n As Number = 3\nPass(n)\nn",
         ScriptError::VariableTypeChange},
        {u"Function Json(ByRef x As Variant) As Number\nx = @[1, 2]\nReturn 0\nEndFunction\n"
         u"Dim s As String = \"a\"\nJson(s)\ns",
         ScriptError::VariableTypeChange},
    });
}

/// What a script gives, with a refusal told by its code alone, wherever in the text or in the run it comes.
CString Outcome(const CString& script)
{
    // Evaluate tells a failure as text, which starts with one prefix or the other depending on the
    // kind of failure.
    CString value = Evaluate(script);
    // Only a prefix at the very start counts, so a value that holds such words further on is left
    // as it is. What follows the first space, up to the next space or closing angle bracket, is
    // the code: "<stopped 140>" becomes "refused 140", the same as for "<error 140>", so that the
    // two kinds compare equal.
    if (value.Find(u"<error ") == 0 || value.Find(u"<stopped ") == 0)
        return u"refused " + value.Mid(value.Find(u" ") + 1).SpanExcluding(u" >");
    return value;
}

TEST(ScriptFunctions, AnAssignmentThroughAVariantParameterActsAsItWouldWhereTheVariableIsDeclared)
{
    // Generated pairs of a declared variable and a value: assigning the value to a variant parameter that the variable
    // is passed to, by reference or through a second call, gives the variable what the same assignment gives it where
    // it is declared, or is refused with the same code.
    const char16_t* const declarations[] = {
        u"Number = 3",
        u"String = \"a\"",
        u"Date = #4/7/2021#",
        u"Boolean = True",
        u"NumberArray = {1;2}",
        u"StringArray = {\"p\";\"q\"}",
        u"Dictionary = @{\"k\": 1}",
        u"Variant = 3",
    };
    const char16_t* const values[] = {
        u"5",
        u"\"7\"",
        u"\"x\"",
        u"True",
        u"#1/2/2020#",
        u"{4;5}",
        u"{\"r\"}",
        u"@{\"k\": 7}[\"k\"]",
        u"@{\"t\": \"7.5\"}[\"t\"]",
        u"@{\"a\": [1, 2]}[\"a\"]",
        u"@{\"d\": {\"e\": 1}}[\"d\"]",
        u"@{\"b\": true}[\"b\"]",
        u"@{\"n\": null}[\"n\"]",
    };
    // Put assigns at once; Pass hands its own variant parameter on, so the link to v has to
    // survive two calls.
    const char16_t* const passings[] = {u"Put(v)", u"Pass(v)"};
    CRandomGenerator random(46);
    // There are 8 declarations, 13 values, 2 ways of passing and 2 of writing the parameter, 416
    // combinations in all. The draws can repeat, so a run covers only part of them.
    for (int draw = 0; draw < 400; ++draw) {
        const CString declaration = declarations[random.Next() % std::size(declarations)];
        const CString value = values[random.Next() % std::size(values)];
        const CString passing = passings[random.Next() % std::size(passings)];
        // Only Put gets the optional word. Both forms must act alike, because a variant parameter
        // refers to the caller's variable unless it is marked ByVal.
        const CString byRef = random.Next() % 2 ? u"ByRef " : u"";
        // The reference: the same declaration and assignment with no function between them. Both
        // scripts end with v, so the final value is what gets compared.
        const CString here = u"Dim v As " + declaration + u"\nv = " + value + u"\nv";
        const CString through = u"Function Put(" + byRef + u"x As Variant) As Number\nx = " + value +
                                u"\nReturn 0\nEndFunction\nFunction Pass(x As Variant) As Number\nReturn Put(x)\n"
                                u"EndFunction\nDim v As " +
                                declaration + u"\n" + passing + u"\nv";
        EXPECT_EQ(ToUtf8(Outcome(through)), ToUtf8(Outcome(here))) << ToUtf8(through);
    }
}

TEST(ScriptModules, ShareTheirExportedVariablesWithEveryUser)
{
    // Names of modules and members ignore case. The two calls in the first row raise total to 12
    // and then to 16. An assignment in a branch that is not taken, or that Goto jumps over, must
    // leave total alone, hence 5 + 2 = 7 and 10. In the ForSum row the terms are 10 + 10 and 20 +
    // 10, as Bump(0) returns total unchanged.
    ExpectValues({
        {kCounter + u"Counter::Bump()\nCOUNTER ::bump(2)\ncounter::TOTAL", u"16"},
        {kCounter + u"Counter::total = 1\nCounter::Bump()", u"3"},
        {kCounter + u"If 0 Then\nCounter::total = 1\nElse\nCounter::total = 5\nEndIf\nCounter::Bump()", u"7"},
        {kCounter + u"Goto skip\nCounter::total = 1\nskip:\nCounter::total", u"10"},
        {kCounter + u"Function f() As Number\nReturn Counter::total\nEndFunction\nf() + Counter::total", u"20"},
        {kCounter + u"ForSum(\"I\", 2, I * Counter::total + Counter::Bump(0))", u"50"},
        // Each module starts after those defined before it, whatever their names.
        {u"Module Zed\nExport Dim v = 2\nEndModule\nModule Base\nExport Dim w = Zed::v + 1\nEndModule\n"
         u"Module Alpha\nExport Dim x = Base::w * 10\nEndModule\nAlpha::x",
         u"30"},
        // A module defined again takes the name over, but the one before keeps its values for those that used it.
        {u"Module T\nExport Dim v = 1\nEndModule\nModule U\nExport Dim w = T::v\nEndModule\n"
         u"Module T\nExport Dim v = 2\nEndModule\nT::v * 10 + U::w",
         u"21"},
    });
    // Members that are not exported give 176, whether variable or function, and a dot in place of
    // the double colon gives 175. Modules cannot be nested, and the fault is put on the inner
    // Module word. Export is refused outside a module.
    ExpectErrors({
        {u"Dim x = 1\nModule M\nx = 2\nEndModule", 13},
        {u"Module M\nFunction f() As Number\nEndModule", 166},
        {u"EndModule", 172},
        {u"Module M\nModule N\nEndModule", 173, 10, 6},
        {u"Module If\nEndModule", 174, 8, 2},
        {kCounter + u"Counter.total", 175},
        {kCounter + u"Counter::stride", 176},
        {kCounter + u"Counter::Hidden()", 176},
        {u"Export Dim x", 177, 1, 6},
        {u"Import Nothing", 179},
    });
}

TEST(ScriptModules, ComeFromFilesInEveryCompilation)
{
    const TemporaryFolder folder;
    // The byte order mark must be skipped, here in UTF-8 and in the next file in UTF-16.
    folder.Write(u"lib/counter.txt", "\xEF\xBB\xBF" + ToUtf8(kCounter));
    // This file also imports itself, which must neither loop nor define anything twice. The name
    // counter.txt is found because it is looked up beside this file, not beside main.txt.
    folder.Write(u"lib/all.txt", ToUtf16Le(u"\uFEFFImportFile \"counter.txt\"\nImportFile \"all.txt\"\n"));
    folder.Write(u"bad.txt", "Module M\nwhat\nEndModule");
    folder.Write(u"lib/zed.txt", "Module Zed\nExport Dim v = 2\nEndModule\n");
    folder.Write(u"lib/base.txt", "ImportFile \"zed.txt\"\nModule Base\nExport Dim w = Zed::v + 1\nEndModule\n");
    // These read as tokens, but do not compile.
    folder.Write(u"lib/broken.txt", "Module Broken\nExport Dim x = 1 +\nEndModule\n");
    folder.Write(u"lib/outer.txt", "Module Outer\nImportFile \"wrong.txt\"\nEndModule\n");
    folder.Write(u"lib/wrong.txt", "Module Wrong\nFunction f() As Number\nReturn \"a\"\nEndFunction\nEndModule\n");

    CPlainLanguage language;
    const auto run = [&](const CString& text) { return RunBeside(language, folder, u"main.txt", text); };
    EXPECT_EQ(run(u"ImportFile \"lib/all.txt\"\nCounter::Bump()"), "12");
    EXPECT_EQ(run(u"ImportFile \"lib/all.txt\"\ncOUNTER::Bump()\ncounter::total"), "12");
    // A file that is not there gives 188, and one that does not compile gives 189. The place
    // covers the name with its quotes: ImportFile and a space take 11 characters, so it starts at
    // 12, and "none.txt" is 10 long.
    EXPECT_EQ(run(u"ImportFile \"none.txt\"\n1"), "188 at 12+10");
    EXPECT_EQ(run(u"ImportFile \"bad.txt\"\n1"), "189 at 12+9");

    // A module starts after the modules of the files that it or its file imports.
    EXPECT_EQ(run(u"ImportFile \"lib/base.txt\"\nBase::w"), "3");
    EXPECT_EQ(run(u"Module Base\nImportFile \"lib/zed.txt\"\nExport Dim w = Zed::v + 1\nEndModule\nBase::w"), "3");
    // The modules of a file imported in a function start with the run, as those of the script do.
    EXPECT_EQ(run(u"Function f() As Number\nImportFile \"lib/base.txt\"\nReturn Base::w\nEndFunction\nf() + f()"), "6");
    // The import inside g does not start Zed again on each call: v goes from 2 to 3 and then to 4,
    // so the sum is 30 + 4.
    EXPECT_EQ(run(u"Module M\nExport Function g() As Number\nImportFile \"lib/zed.txt\"\nZed::v = Zed::v + 1\n"
                  u"Return Zed::v\nEndFunction\nEndModule\nM::g() * 10 + M::g()"),
              "34");

    // The fault of a file is reported at the name of the file in the text that imports it.
    EXPECT_EQ(run(u"ImportFile \"lib/broken.txt\"\n1"), "189 at 12+16");
    // The fault lies in wrong.txt, two files down, but is told at the name that the script itself
    // writes. The first line takes 10 characters with its line break, which moves the start from
    // 12 to 22.
    EXPECT_EQ(run(u"Dim n = 1\nImportFile \"lib/outer.txt\"\nn"), "189 at 22+15");
    EXPECT_EQ(run(u"Module M\nImportFile \"lib/wrong.txt\"\nEndModule\n1"), "189 at 21+15");
}

TEST(ScriptModules, LibrariesThatShareAFileWorkTogether)
{
    const TemporaryFolder folder;
    // calls counts across the whole run and is not exported, so the numbers that Take returns show
    // whether two users share one Zed or have a copy each.
    folder.Write(u"lib/zed.vs", "Module Zed\nExport Dim v = 2\nDim calls = 0\n"
                                "Export Function Take() As Number\ncalls = calls + 1\nReturn calls\nEndFunction\n"
                                "EndModule\n");
    folder.Write(u"lib/alpha.vs", "ImportFile \"zed.vs\"\nModule Alpha\nExport Dim tens = Zed::v * 10\n"
                                  "Export Function Tally() As Number\nReturn Zed::Take()\nEndFunction\nEndModule\n");
    folder.Write(u"lib/beta.vs", "ImportFile \"zed.vs\"\nModule Beta\nExport Dim hundreds = Zed::v * 100\n"
                                 "Export Function Tally() As Number\nReturn Zed::Take()\nEndFunction\nEndModule\n");
    // Unlike the two files above, this one imports inside its module; both forms must lead to the
    // same Zed.
    folder.Write(u"lib/gamma.vs",
                 "Module Gamma\nImportFile \"zed.vs\"\nExport Dim thousands = Zed::v * 1000\nEndModule\n");
    // Two files of the same name, each beside the library that imports it.
    folder.Write(u"lib/x/libx.vs", "ImportFile \"util.vs\"\nModule X\nExport Dim fromX = UtilX::u\nEndModule\n");
    folder.Write(u"lib/x/util.vs", "Module UtilX\nExport Dim u = 1\nEndModule\n");
    folder.Write(u"lib/y/liby.vs", "ImportFile \"util.vs\"\nModule Y\nExport Dim fromY = UtilY::u\nEndModule\n");
    folder.Write(u"lib/y/util.vs", "Module UtilY\nExport Dim u = 2\nEndModule\n");

    CPlainLanguage language;
    const auto run = [&](const CString& text) { return RunBeside(language, folder, u"survey.vs", text); };
    const CString alpha = u"ImportFile \"lib/alpha.vs\"\n";
    const CString beta = u"ImportFile \"lib/beta.vs\"\n";
    const CString gamma = u"ImportFile \"lib/gamma.vs\"\n";
    // Each file that imports a module can name it, and there is one module: its state is shared.
    EXPECT_EQ(run(alpha + u"Alpha::tens"), "20");
    EXPECT_EQ(run(alpha + beta + u"Alpha::tens + Beta::hundreds"), "220");
    EXPECT_EQ(run(beta + alpha + u"Alpha::tens + Beta::hundreds"), "220");
    // The shared counter gives 1 and then 2, hence 12; a copy of Zed for each library would give
    // 11.
    EXPECT_EQ(run(alpha + beta + u"Alpha::Tally() * 10 + Beta::Tally()"), "12");
    EXPECT_EQ(run(gamma + beta + u"Gamma::thousands + Beta::hundreds"), "2200");
    EXPECT_EQ(run(beta + gamma + u"Gamma::thousands + Beta::hundreds"), "2200");
    // A file is recognised however its path is written: this spelling leads to the zed.vs that
    // alpha.vs has already brought in, so the second Take gives 2.
    EXPECT_EQ(run(alpha + u"ImportFile \"./lib/../lib/zed.vs\"\nAlpha::Tally() * 10 + Zed::Take()"), "12");
    // Each util.vs is looked up beside its own library, and the equal file names must not be taken
    // for one file: 1 * 10 + 2.
    EXPECT_EQ(run(u"ImportFile \"lib/x/libx.vs\"\nImportFile \"lib/y/liby.vs\"\nX::fromX * 10 + Y::fromY"), "12");

    const CString zed = u"ImportFile \"lib/zed.vs\"\n";
    // Two modules of one script import the same file, and each can name Zed inside its own body: 2
    // + 20.
    EXPECT_EQ(run(u"Module Early\n" + zed + u"Export Dim tens = Zed::v\nEndModule\nModule Late\n" + zed +
                  u"Export Dim hundreds = Zed::v * 10\nEndModule\nEarly::tens + Late::hundreds"),
              "22");
    // Both functions import the file, yet they count on one counter: f gives 1 and g gives 2 * 10.
    EXPECT_EQ(run(u"Function f() As Number\n" + zed + u"Return Zed::Take()\nEndFunction\nFunction g() As Number\n" +
                  zed + u"Return Zed::Take() * 10\nEndFunction\nf() + g()"),
              "21");
    // The import inside f does not serve the script outside it, so the file is imported again
    // here, with its state kept: 1 * 10 + 2 + 200.
    EXPECT_EQ(run(u"Function f() As Number\n" + zed + u"Return Zed::Take()\nEndFunction\n" + zed +
                  u"f() * 10 + Zed::Take() + Zed::v * 100"),
              "212");
}

TEST(ScriptModules, EveryFileOfALibraryNamesWhatItImports)
{
    // Generated libraries: files in three folders, each with one module whose value adds a number of its own to the
    // values of the modules of the earlier files that it imports, by names written in several ways, above its module
    // or inside it. A survey imports some of them, the earlier or the later first, and names each module that it
    // imports.
    const char* const folders[] = {"lib", "lib/a", "lib/b"};
    // How a file of the first folder writes the name of a file in the second: plainly, from "./", or from above.
    const auto relative = [](int from, int to, const std::string& name, int spelling) {
        // Rows are the folder of the importing file, columns that of the imported one. For f0.vs
        // in lib/b, imported from lib/a, the three spellings are "../b/f0.vs", "./../b/f0.vs" and
        // "../../lib/b/f0.vs".
        static const char* const kPaths[3][3] = {{"", "a/", "b/"}, {"../", "", "../b/"}, {"../", "../a/", ""}};
        if (spelling == 1)
            return "./" + std::string(kPaths[from][to]) + name;
        if (spelling == 2)
            return std::string(from == 0 ? "../lib/" : "../../lib/") + kPaths[0][to] + name;
        return kPaths[from][to] + name;
    };
    CRandomGenerator random(46);
    for (int library = 0; library < 60; ++library) {
        const TemporaryFolder folder;
        const int count = 3 + random.Next() % 4;
        std::vector<int> places;
        std::vector<long> values;
        for (int file = 0; file < count; ++file) {
            const int place = random.Next() % 3;
            places.push_back(place);
            // Each module brings a power of two of its own, to which the values of its imports are
            // added. If file 1 imports file 0 its value is 2 + 1 = 3, and a file 2 that imports
            // both has 4 + 1 + 3 = 8.
            long value = 1L << file;
            std::string imports;
            // Only earlier files are imported, so there are no cycles, and their places and values
            // are already known.
            for (int earlier = 0; earlier < file; ++earlier) {
                if (random.Next() % 2)
                    continue;
                const std::string name = "f" + std::to_string(earlier) + ".vs";
                imports += "ImportFile \"" +
                           relative(place, places[static_cast<size_t>(earlier)], name, random.Next() % 3) + "\"\n";
                value += values[static_cast<size_t>(earlier)];
            }
            std::string sum = std::to_string(1L << file);
            for (int earlier = 0; earlier < file; ++earlier) {
                // Reads back from the import lines which files were drawn, so the sum names
                // exactly those modules. The letter before the number and the quote after the name
                // keep the match exact.
                const std::string mark = "f" + std::to_string(earlier) + ".vs\"";
                if (imports.find(mark) != std::string::npos)
                    sum += " + M" + std::to_string(earlier) + "::v";
            }
            const bool inside = random.Next() % 2;
            const std::string module = "Module M" + std::to_string(file) + "\n" + (inside ? imports : "") +
                                       "Export Dim v = " + sum + "\nEndModule\n";
            // Imports come either above the Module line or just inside it, before the variable
            // that uses them.
            folder.Write(FromUtf8(std::string(folders[place]) + "/f" + std::to_string(file) + ".vs"),
                         (inside ? "" : imports) + module);
            values.push_back(value);
        }
        std::string survey;
        std::string sum = "0";
        long expected = 0;
        const bool laterFirst = random.Next() % 2;
        for (int step = 0; step < count; ++step) {
            const int file = laterFirst ? count - 1 - step : step;
            // File 0 is imported in any case, so the survey has at least one module to name. The
            // draw comes first in the condition, so it is made for file 0 too.
            if (random.Next() % 2 && file != 0)
                continue;
            survey += "ImportFile \"" + std::string(folders[places[static_cast<size_t>(file)]]) + "/f" +
                      std::to_string(file) + ".vs\"\n";
            sum += " + M" + std::to_string(file) + "::v";
            // A module reached on several paths counts once for each path, in the script as in
            // this sum, since every user adds the whole value.
            expected += values[static_cast<size_t>(file)];
        }
        CPlainLanguage language;
        CPrecompiledScript script;
        script.SetPath(folder.PathOf(u"survey.vs"));
        ScriptFault fault;
        CTokenRunValue value;
        const CString text = FromUtf8(survey + sum);
        // The message prints the survey text, and the fixed seed brings the same library back,
        // which is enough to repeat a failure.
        ASSERT_TRUE(language.Compile(text, script, false, fault.code, fault.start, fault.length))
            << "library " << library << ": " << fault.code << " at " << fault.start << "\n"
            << survey + sum;
        ASSERT_TRUE(language.Run(script, value, fault.code, 0)) << "library " << library;
        EXPECT_EQ(value.GetValue(), static_cast<double>(expected)) << "library " << library << "\n" << survey + sum;
    }
}

TEST(ScriptModules, CanBeTakenOverAndImportedByName)
{
    // A language that answers Import from modules it keeps, whatever name is asked for. The list
    // must hold a module before a script with Import is compiled, since ImportModule takes the
    // first one without looking.
    struct CImporter : CPlainLanguage {
        bool ImportModule(CPrecompiledScript& script, const CString& name) override
        {
            script.AddImportedModule(name, *modules.front());
            return true;
        }
        CPrecompiledScript::Modules modules;
    } language;
    {
        CPrecompiledScript script;
        ScriptFault fault;
        ASSERT_TRUE(language.Compile(kCounter, script, true, fault.code, fault.start, fault.length));
        // Takes the modules out of the script before the block destroys it, so that they live on
        // in the language for the scripts below.
        language.modules = script.ReleaseModules();
    }
    // This row is run twice and must give 12 both times: each run starts the imported module
    // afresh, with total at 10, so nothing is carried over from the run before.
    const ScriptValue row = {u"Import COUNTER\nCounter::Bump()\nCounter::total", u"12"};
    // The module imports Counter inside its own body and uses it while it starts: Bump() gives 12,
    // and 1 is added.
    const ScriptValue inModule = {
        u"Module Base\nImport Counter\nExport Dim w = Counter::Bump() + 1\nEndModule\nBase::w", u"13"};
    ExpectValues(language, {row, row, inModule});
}

}  // namespace
}  // namespace velto
