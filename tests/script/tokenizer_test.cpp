/*
 * Runs the plain language's tokenizer on short scripts and checks the tokens it cuts, the values
 * of literals, the first error with its place, and the colours sent to an editor. Token lists are
 * compared as text through TokensOf. Colouring is checked with a window that only records its
 * messages.
 */
#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

#include "platform/encoding.h"
#include "platform/wnd.h"
#include "support/script_checks.h"

namespace velto {
namespace {

/// The active tokens as "type/id@start+length".
std::string TokensOf(const CString& text, bool lettersOnly = false)
{
    // The fault is not looked at, so a script with an error gives the tokens found all the same.
    CPrecompiledScript script;
    ScriptFault fault;
    CPlainLanguage().FindTokens(text, script, fault.code, fault.start, fault.length, ScriptMode::ById, lettersOnly,
                                nullptr, nullptr);
    CString list;
    for (const CToken* token : script.GetTokens()) {
        // Tokens that are not put on the stack are left out, which is why "Exit For" shows one
        // entry, at Exit with length 4.
        if (token->IsAddToStack())
            list.AppendFormat(u"%d/%g@%d+%d ", token->GetType(), token->GetValue(), token->GetStart(),
                              token->GetLength());
    }
    return ToUtf8(list.Trim());
}

class CEditor : public CWnd {
public:
    /// Message, colour, position, length.
    using Message = std::tuple<uint32_t, int, int, int>;
    std::vector<Message> messages;

protected:
    // Unpacks lParam, with the position in the low 16 bits and the length above them.
    LRESULT WindowProc(uint32_t message, WPARAM wParam, LPARAM lParam) override
    {
        messages.emplace_back(message, wParam, lParam & 0xFFFF, lParam >> 16);
        return 0;
    }
};

TEST(ScriptTokenizer, CutsSymbolsNumbersAndTwoWordForms)
{
    // Places count from 1. The longer symbol wins, so <> is one token of length 2.
    EXPECT_EQ(TokensOf(u"1<>2<3"), "3/1@1+1 1/1@2+2 3/2@4+1 1/2@5+1 3/3@6+1");
    // A minus directly before a digit belongs to the number, even after another number; followed
    // by a space it is an operator.
    EXPECT_EQ(TokensOf(u"1 -5 - .5"), "3/1@1+1 3/-5@3+2 2/1@6+1 3/0.5@8+2");
    EXPECT_EQ(TokensOf(u"12. ' note"), "3/12@1+2 29/0@3+1 36/0@5+1");
    EXPECT_EQ(TokensOf(u"End If Exit For End While Continue While"), "34/1@1+3 20/8@8+4 20/11@17+3 20/9@27+8");
    EXPECT_EQ(TokensOf(u"Dim x\nx"), "32/-1@1+3 21/-3@5+1 36/0@6+1 21/-3@7+1");
    // A digit normally continues a name, so this is not the operator Mod; with letters only, the
    // word ends before the 2.
    EXPECT_EQ(TokensOf(u"Mod2"), "");
    EXPECT_EQ(TokensOf(u"Mod2", true), "2/5@1+3 3/2@4+1");
}

TEST(ScriptTokenizer, ReadsLiterals)
{
    // Brackets index from 1, and separators or brackets inside quotes do not count. The range up
    // to 2147483647 must end without counting past the largest int. A comment ends with its line,
    // so the sum goes on to 3.
    ExpectValues({
        {uR"("say \"hi\"")", uR"(say "hi")"},
        {uR"("C:\temp\\")", uR"(C:\temp\\)"},
        {uR"("a" + CrLf)", u"a\r\n"},
        {u"{}.Count", u"0"},
        {u"{1;3 To 5; dk ;true;False}", u"1;3;4;5;-1;1;0"},
        {u"{2147483646 to 2147483647}", u"2147483646;2147483647"},
        {uR"({ "a;b" ; "c" }[1])", u"a;b"},
        {u"{#01/02/2020#; #03/04/2021#}[1].Month", u"2"},
        {u"#01/02/2020#.Day", u"1"},
        {uR"(@{"k": ["]", 2]}["k"].Count)", u"2"},
        {u"7Mod4", u"3"},
        {u"1 + ' one\r\n 2", u"3"},
    });
}

TEST(ScriptTokenizer, ReportsTheFirstErrorWithItsPlace)
{
    // Each row gives the script, the error code, and the start, counted from 1, with the length.
    // When two things are wrong the earlier one is reported: what2 at 5, not the string left open
    // after it.
    ExpectErrors({
        {u"1 + 1.2.3", 1, 5, 5},
        {u"1 ? 2", 2, 3, 1},
        {u"??Q1", 3, 1, 2},
        {u"1 + ??Q1???", 4, 5, 7},
        {u"^Q1^", 4, 1, 4},
        {u"#1/2/2020", 6, 1, 1},
        {u"#soon# + nothing", 7, 1, 1},
        {u"1 + \"open", 10, 5, 1},
        {u"{1", 11, 1, 1},
        {u"{0}", 12, 1, 3},
        {u"{5 To 3}", 12, 1, 8},
        {u"{1;;2}", 12},
        {u"{1 To 2147483647}", 12},
        {uR"({"a" "b"})", 12},
        {u"{#1/2/2020#;3}", 12},
        {u"1 & 2", 13, 3, 1},
        {u"$$Q1", 14, 1, 2},
        {u"%%Q1", 15, 1, 2},
        {u"1 + what2 + \"open", 16, 5, 5},
        {u"ImportFile 3", 111, 1, 10},
        {u"Dim 1x", 127, 5, 2},
        {u"Dim Max", 127, 5, 3},
        {u"^Q1", 137, 1, 1},
        {u"Goto If", 155, 6, 2},
        {u"back:\nGoto back", 156, 12, 4},
        {u"Goto gone\n1", 157, 6, 4},
        {u"here:\nhere:", 158, 7, 4},
        {u"@[1 2]", 183, 4, 1},
        {u"@x", 183, 1, 1},
    });
}

TEST(ScriptTokenizer, ColoursTheWholeTextDespiteAnError)
{
    CEditor editor;
    ScriptFault fault;
    EXPECT_FALSE(CPlainLanguage().ColorizeScript(u"Function f(ByVal n As Number) As Number\nEndFunction zz 'c\n1",
                                                 fault.code, fault.start, fault.length, &editor));
    // Here positions count from 0. The name zz gets a different message from the rest, and the
    // comment and the 1 after it are still coloured although the call returns false.
    const std::vector<CEditor::Message> expected = {
        {1125, 60, 0, 8},  {1125, 21, 9, 1},   {1125, 0, 10, 1}, {1125, 34, 11, 5}, {1125, 21, 17, 1}, {1125, 0, 28, 1},
        {1125, 36, 39, 1}, {1125, 60, 40, 11}, {1126, 0, 52, 2}, {1125, 28, 55, 3}, {1125, 3, 58, 1},
    };
    EXPECT_EQ(editor.messages, expected);
}

TEST(ScriptErrors, HaveTextsInEnglishAndFrenchOnly)
{
    const auto text = [](int code, uint16_t language) {
        return ToUtf8(CVeltoLanguage::GetErrorMessageFromCode(code, language));
    };
    EXPECT_EQ(text(0, 12), "Script vide");
    EXPECT_EQ(text(102, 9), "Unexpected parenthesis ");
    EXPECT_EQ(text(177, 9), "You cannot define this variable as \"Export\"");
    EXPECT_EQ(text(182, 7), "");
    // Runs one code past each end, so that codes without a text, including the gap from 17 to 100
    // and 142, are checked to give an empty string in both languages.
    for (int code = -1; code <= 190; ++code) {
        const bool known = (code >= 0 && code <= 16) || (code >= 101 && code <= 189 && code != 142);
        EXPECT_EQ(text(code, 9).empty(), !known) << code;
        EXPECT_EQ(text(code, 12).empty(), !known) << code;
    }
}

}  // namespace
}  // namespace velto
