/*
 * Checks how patterns with tokens such as %1.s% are split, filled in from a survey's questions and
 * turned into new questions. The split is tested directly; the fixture then builds a survey of Q5
 * and Q9 and maps parameters 0 and 1 to them. The last two tests merge a whole model and read back
 * the question it made. Tokens count parameters from 1, the maps from 0.
 */
#include "model/modalite.h"
#include "model/question.h"
#include "module_fixture.h"

namespace velto::module_test {
namespace {

class Expander : public CMergeQuestionnaire {
public:
    using CMergeQuestionnaire::MergeCaptions;
    using CMergeQuestionnaire::MergeQuestionStructure;
};

// Separators stand between items even when these are empty, so two empty parts read as one bar.
CString Joined(const CStringArray& items, const char16_t* separator = u"|")
{
    CString text;
    for (size_t index = 0; index < items.size(); ++index)
        text += (index ? CString(separator) : CString()) + items[index];
    return text;
}

TEST(TemplateTokens, SplitTheTextAndLeaveOtherPercentSignsAlone)
{
    struct Case {
        const char16_t* text;
        const char16_t* parts;
        const char16_t* tokens;
        std::vector<int> parameters;
        std::vector<int> codes;
    };
    // There is one more part than tokens. In a%2.3#why%b%C% the first token gives parameter 1 and
    // code 3; the second has no number, so parameter 0, and its letter gives code -2. %x.s% and
    // %-1% are no tokens and stay in the text.
    const Case cases[] = {
        {u"%1.s%_%2.s%", u"|_|", u"1.s|2.s", {0, 1}, {-1, -1}},
        {u"50 % off and 100%", u"50 % off and 100%", u"", {}, {}},
        {u"a%2.3#why%b%C%", u"a|b|", u"2.3#why|C", {1, 0}, {3, -2}},
        {u"%x.s%%Z%", u"%x.s%|", u"Z", {0}, {-5}},
        {u"%L%%N%%Y%", u"|||", u"L|N|Y", {0, 0, 0}, {-3, -4, -6}},
        {u"%-1% %q%", u"%-1% %q%", u"", {}, {}},
        {u"%0.n%", u"|", u"0.n", {-1}, {-4}},
    };
    for (const Case& c : cases) {
        CStringArray parts;
        CStringArray tokens;
        std::vector<int> parameters;
        std::vector<int> codes;
        CMergeQuestionnaire::FindsTokensForMerge(c.text, parts, tokens, parameters, codes, u"");
        SCOPED_TRACE(CString(c.text));
        EXPECT_EQ(Joined(parts), c.parts);
        EXPECT_EQ(Joined(tokens), c.tokens);
        EXPECT_EQ(parameters, c.parameters);
        EXPECT_EQ(codes, c.codes);
    }
}

class TemplateExpansion : public testing::Test {
protected:
    // Q5 gets a French long caption and French responses but an English short caption, and Q9 gets
    // no French here. The expected results depend on that.
    TemplateExpansion()
    {
        m_survey.Language(kFrench);
        CQuestion& first = m_survey.Single(u"Q5", {u"A", u"B", u"C"});
        first.SetLongCaption(kFrench, u"Cinq");
        first.SetShortCaption(kEnglish, u"five");
        for (int index = 0; index < first.GetNbreModalite(); ++index)
            first.GetAdrModalite(index)->SetLocalisedLongCaption(
                kFrench, first.GetModalite(index).GetLongCaption(kEnglish) + u"fr");
        m_survey.Single(u"Q9", {u"x", u"y"});
        m_parameters = {{0, 0}, {1, 1}};
    }

    // The map is taken by value, so a case cannot change m_parameters for the next one.
    CString Expand(const CString& pattern, std::map<int, int> parameters)
    {
        CMergeQuestionnaire::IdList languages;
        CStringArray texts;
        Expander::MergeCaptions(pattern, parameters, languages, texts, m_survey.Get(), nullptr);
        CString list;
        for (size_t index = 0; index < languages.size(); ++index)
            list += Formatted(u"%s%d:%s", index ? u" " : u"", languages[index], texts[index]);
        return list;
    }

    SurveyBuilder m_survey;
    std::map<int, int> m_parameters;
};

TEST_F(TemplateExpansion, FillsPatternsInEveryLanguage)
{
    struct Case {
        const char16_t* pattern;
        const char16_t* expanded;
    };
    // A token that finds nothing takes the text up to the next token with it: %1.9% asks for a
    // ninth response of three, so " lost," vanishes. z is the last response, y the one before it.
    // In the last case parameter 2 has no entry in the map and reads as question 0.
    const Case cases[] = {
        {u"%1.s%_%2.s%", u"2057:Q5_Q9"},
        {u"plain", u"2057:plain"},
        {u"%1.z%,%1.y%,%1.3%,%1.9% lost,%2.s%", u"2057:C,B,C,Q9 1036:Cfr,Bfr,Cfr,Q9"},
        {u"%l% word", u"2057:Q5 word 1036:Cinq word"},
        {u"<%1.1%>", u"2057:<A> 1036:<Afr>"},
        {u"%c%!", u"2057:five!"},
        {u"%0.n% and %3.s%", u"2057:Q5"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Expand(c.pattern, m_parameters), c.expanded) << CString(c.pattern);
    EXPECT_EQ(Expand(u"%2.s%", {{1, 7}}), u"2057:") << "a parameter outside the questionnaire";
}

TEST_F(TemplateExpansion, MakesOneResponsePerCombinationOfChosenResponses)
{
    SurveyBuilder model;
    model.Open(u"Skipped");
    // Three responses of Q5 times two of Q9 give six, the first parameter changing fastest. The
    // pattern -%1.c% fills in as -five, and neither it nor "five stars" is among the expected
    // responses.
    CQuestion& grid = model.Single(u"T_%1.s%", {u"%1.n%-%2.n%", u"five stars|one|two", u"-%1.c%"});
    grid.SetLongCaption(kEnglish, u"About %2.l%");
    CQuestionnaire& target = m_survey.Get();
    const int32_t highestResponse = target.GetCodeModaliteMax();

    Expander expander;
    // Model question 0 already stands for target question 1, so it is not made again and the grid
    // becomes question 2.
    std::map<int, int> existing{{0, 1}};
    CMergeQuestionnaire::QuestionMapping mapping;
    expander.MergeQuestionStructure(target, model.Get(), m_parameters, existing, mapping);

    ASSERT_EQ(mapping, (CMergeQuestionnaire::QuestionMapping{1, 2}));
    const CQuestion& made = target.GetQuestion(2);
    EXPECT_EQ(made.GetShortcut(), u"T_Q5");
    EXPECT_EQ(made.GetLongCaption(kEnglish), u"About Q9");
    CStringArray english;
    CStringArray french;
    std::set<int32_t> ids;
    for (int index = 0; index < made.GetNbreModalite(); ++index) {
        english.push_back(made.GetModalite(index).GetLocalisedLongCaption(kEnglish));
        french.push_back(made.GetModalite(index).GetLocalisedLongCaption(kFrench));
        EXPECT_GT(made.GetModalite(index).GetCode(), highestResponse);
        ids.insert(made.GetModalite(index).GetCode());
    }
    EXPECT_EQ(Joined(english), u"A-x|B-x|C-x|A-y|B-y|C-y|one|two");
    // Six texts of five characters and five bars make 35, so the French texts of the last two
    // responses are not compared.
    EXPECT_EQ(Joined(french, u"|").Left(35), u"Afr-x|Bfr-x|Cfr-x|Afr-y|Bfr-y|Cfr-y");
    EXPECT_EQ(ids.size(), 8u);

    ExpectSoundStructure(m_survey.Prepare());
    EXPECT_EQ(InterviewWalker(m_survey.Prepare()).Finish(u"1"), u"Q5 Q9 T_Q5");
}

TEST_F(TemplateExpansion, LeavesOutChosenResponsesOfParametersThatNameNoQuestion)
{
    SurveyBuilder model;
    model.Single(u"T", {u"%0.n%-%2.n%", u"%3.n%!|Other"});
    // existing starts empty on each call, so T is made anew and is the last question of the
    // target.
    const auto captions = [&](CQuestionnaire& target, std::map<int, int> parameters) {
        std::map<int, int> existing;
        Expander().MergeStructure(target, model.Get(), parameters, existing);
        const CQuestion& made = target.GetQuestion(target.GetNbreQuestion() - 1);
        CStringArray english;
        for (int index = 0; index < made.GetNbreModalite(); ++index)
            english.push_back(made.GetModalite(index).GetLocalisedLongCaption(kEnglish));
        return Joined(english);
    };
    // Parameter 3 names no question: it adds no response list and its tokens add nothing.
    EXPECT_EQ(captions(m_survey.Get(), {{0, 0}, {1, 1}, {2, 9}}), u"x|y||Other");
    SurveyBuilder empty;
    // Without any question both token responses are still made, each with an empty text.
    EXPECT_EQ(captions(empty.Get(), {}), u"||Other");
}

}  // namespace
}  // namespace velto::module_test
