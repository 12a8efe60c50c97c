/*
 * Checks that a language derived from the plain one can add keywords, a question notation and
 * object properties, and that compiling, translating and running follow them. At compile time
 * CQuizLanguage looks names up in its own keyword table and turns question names into ids; at run
 * time handlers from the table rows compute properties from those ids. The table is shared by all
 * instances, and a later test frees it and lets several threads ask for it at once.
 */
#include <gtest/gtest.h>

#include <set>
#include <thread>
#include <vector>

#include "platform/encoding.h"
#include "platform/numbers.h"
#include "platform/random.h"
#include "script/token_run_value.h"
#include "support/script_checks.h"

namespace velto {
namespace {

/// Question Qn has the id n and the answer 10 n. "Value" is its implicit property, and "Note" can be assigned.
class CQuizLanguage : public CPlainLanguage {
public:
    using CVeltoLanguage::SeedRandomGenerator;
    static void PrepareQuizKeywords(CKeywordMap& map)
    {
        static constexpr KeywordRow kRows[] = {
            {u"Value", TokenType::Property, 1, ObjectType::Question, {}, ObjectType::Number, RunValue},
            {u"Note", TokenType::SettableProperty, 2, ObjectType::Question, {}, ObjectType::Number, RunNote},
            {u"Total",
             TokenType::Function,
             FunctionId::Max,
             ObjectType::None,
             {ParameterCode::Number, ParameterCode::Repeat},
             ObjectType::Number},
            {u"CurrentQMC", TokenType::CurrentQmc},
            {u"Reply", TokenType::CustomObject1},
        };
        // The assignment replaces the whole map, so the inherited keywords must come first and the
        // new rows after them. The base table itself stays without these rows.
        map = m_pMapKeywords.Get();
        map.AddKeywords(kRows);
    }
    static inline CSharedKeywordMap keywords{&PrepareQuizKeywords};

protected:
    const CKeywordMap& GetKeywordMap() const override { return keywords.Get(); }

    bool FindTokenQuestion(const CString& name, ScriptMode mode, TokenType& type, int& question, CString& text,
                           bool& ok, int& error, CString* rebuilt) override
    {
        return Resolve(name, mode, u"??", question, rebuilt) ||
               CPlainLanguage::FindTokenQuestion(name, mode, type, question, text, ok, error, rebuilt);
    }
    // Text by id loses its marks, ^2^ becoming Q2, and text by shortcut gains them, Q2 becoming
    // ^2^. Unlike FindTokenQuestion, a miss is not passed on to the base class.
    bool IsQuestionObject(const CString& name, ScriptMode mode, bool, int& question, bool&, CString* rebuilt) override
    {
        return Resolve(name, mode, mode == ScriptMode::ById ? u"" : u"^", question, rebuilt);
    }
    bool ReduceQuestion(CToken& token, int16_t&, ValueType& type) override
    {
        type = ValueType::Number;
        return token.GetQuestion() != 9;
    }
    CToken* AddImplicitObjectProperty(CToken& object, CCompilation& compilation) const override
    {
        CToken& property = compilation.NewToken(*GetKeywordMap().Find(u"Value"), object);
        if (!ReduceProperty(object, property, compilation.GetFault().code))
            return nullptr;
        compilation.AddToFinalStack(property);
        return &property;
    }
    void RunQuestion(const CToken& token, CTokenRunValue& result) override
    {
        result.SetValue(10. * token.GetQuestion());
    }
    // Keeps the bare id, not the answer, because RunValue multiplies by ten later: Dim q = Q4
    // holds 4, and q.Value gives 40.
    bool RunQuestionObject(const CToken& token, CTokenRunValue& result) override
    {
        result.SetScalar(ValueType::Question, token.GetQuestion());
        return true;
    }

private:
    static bool Resolve(const CString& name, ScriptMode mode, const CString& marker, int& question, CString* rebuilt)
    {
        const bool byId = mode == ScriptMode::ById;
        question = byId ? LeadingInt32(name) : name.StartsWith(u"Q") ? LeadingInt32(name.Mid(1)) : 0;
        if (question > 0 && rebuilt)
            rebuilt->AppendFormat(u"%s%s%d%s", marker, byId ? u"Q" : u"", question, marker);
        return question > 0;
    }
    static bool RunValue(CVeltoLanguage*, int index, const TokenList& tokens, SlotList& slots, int&)
    {
        At(slots, index)->SetValue(10 * At(slots, At(tokens, index)->GetParameter(0))->GetValue());
        return true;
    }
    static bool RunNote(CVeltoLanguage* language, int index, const TokenList& tokens, SlotList& slots, int&)
    {
        double& note = static_cast<CQuizLanguage*>(language)->m_note;
        // A second parameter is present just for an assignment. In both cases the note becomes the
        // result, so after Q1.Note = True has stored 1, Q1.Note + 1 gives 2.
        if (At(tokens, index)->GetParameterCount() == 2)
            note = At(slots, At(tokens, index)->GetParameter(1))->GetValue();
        At(slots, index)->SetValue(note);
        return true;
    }

    // One value for the whole language object, not one for each question.
    double m_note = 0;
};

TEST(ScriptDialect, GivesObjectsTheirImplicitAndSettableProperties)
{
    CQuizLanguage language;
    // With Q1 = 10, Q2 = 20 and Q3 = 30, the second case is 10 + 20 * 30 = 610. Not binds tighter
    // than +, so the fifth is 0 + 0 + 1.
    ExpectValues(language, {
                               {u"Q1", u"10"},
                               {u"Q1 + ^Q2^ * ??Q3??", u"610"},
                               {u"Q1 < Q2", u"1"},
                               {u"Pow(Q1, 2)", u"100"},
                               {u"Not Q1 + Not Q2.Value + 1", u"1"},
                               {u"Dim q = Q4\nq.Value", u"40"},
                               {u"Total(1, Q3, 2)", u"30"},
                               {u"Q1.Note = True\nQ1.Note + 1", u"2"},
                           });
    // After the error code come the first character, counted from 1, and the length: the text in
    // Total(1, "a") starts at 10 and takes 3 with its quotes.
    ExpectErrors(language, {
                               {u"Total(1, \"a\")", 110, 10, 3},
                               {u"Len(Q1)", 111, 5, 2},
                               {u"Q1 And 1", 120},
                               {u"Reply", 134, 1, 5},
                               {u"Q1.Note = \"a\"", 141},
                               {u"CurrentQMC", 154, 1, 10},
                               {u"??Q9??", 161, 1, 6},
                           });
}

TEST(ScriptDialect, TranslatesQuestionsAndKeepsAllElseAsWritten)
{
    const CString byShortcut = u"Module M\r\n Export Function f(n As Number = 2)  As Number ' Q1\n  Return Q2+n\n"
                               u" End Function\nEndModule\nM ::f() + ??Q3?? + \"\\\"Q4\" + { 1 to 2 }[1] + @[1].Count";
    // Just the two live questions change; Q1 in the comment, Q4 in the string, the mixed line ends
    // and the double blanks must come through as they are.
    CString byId = byShortcut;
    byId.Replace(u"Q2", u"^2^");
    byId.Replace(u"Q3", u"3");

    CQuizLanguage language;
    CString text = byShortcut;
    EXPECT_TRUE(language.TranslateScript(text, ScriptMode::ByShortcut));
    EXPECT_EQ(ToUtf8(text), ToUtf8(byId));
    EXPECT_TRUE(language.TranslateScript(text, ScriptMode::ById));
    EXPECT_EQ(ToUtf8(text), ToUtf8(byShortcut));

    CPrecompiledScript script;
    ScriptFault fault;
    ASSERT_TRUE(language.Compile(byId, script, false, fault.code, fault.start, fault.length));
    std::set<int> questions;
    script.FindQuestionUsage(questions);
    EXPECT_EQ(questions, (std::set{2, 3}));
}

TEST(ScriptDialect, LosesNoTextWhenATranslationFails)
{
    CQuizLanguage language;
    const auto translated = [&](CString text) {
        EXPECT_FALSE(language.TranslateScript(text, ScriptMode::ById));
        return ToUtf8(text);
    };
    EXPECT_EQ(translated(u"??1?? + \"open + ??2??"), "??1?? + \"open + ??2??");
    EXPECT_EQ(translated(u"??1?? + ??x?? + what + {0} + #no# + ^2^"), "??Q1?? + ??x?? + what + {0} + #no# + Q2");
    EXPECT_EQ(translated(u"Function f(1) ^2^ EndFunction"), "Function f(1) Q2 EndFunction");
}

TEST(ScriptKeywordTables, AreRebuiltOnceByRacingThreads)
{
    // Both tables are freed because building the derived one asks for the base one, so the threads
    // can meet in either build.
    CQuizLanguage::keywords.Free();
    CVeltoLanguage::FreeKeywords();
    std::vector<std::jthread> threads;
    for (int count = 0; count < 4; ++count) {
        threads.emplace_back([] {
            EXPECT_NE(CQuizLanguage::keywords.Get().Find(u"NOTE"), nullptr);
            EXPECT_TRUE(CVeltoLanguage::IsRegisteredKeyword(u"sUCCESS"));
            EXPECT_FALSE(CVeltoLanguage::IsRegisteredKeyword(u"Note"));
        });
    }
}

TEST(ScriptSeeds, DropDrawsByTheLastDigitOfTheSeed)
{
    // INT32_MIN ends in 8 but drops one draw, not the eleven of seed 8, so the sign counts too.
    for (const auto& [seed, dropped] : {std::pair(0, 3), {9, 2}, {8, 11}, {INT32_MIN, 1}, {INT32_MAX, 1}}) {
        CRandomGenerator expected(static_cast<uint32_t>(seed));
        for (int draw = 0; draw < dropped; ++draw)
            expected.Next();
        CQuizLanguage::SeedRandomGenerator(seed);
        EXPECT_EQ(Rand(), expected.Next()) << seed;
    }
}

}  // namespace
}  // namespace velto
