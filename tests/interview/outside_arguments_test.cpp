// Answers in a program's arguments: whatever they hold, empty or not, the program gets the author's arguments in number
// and order, each answer inside the argument where its marker stands.

#include <gtest/gtest.h>

#include <random>

#include "platform/encoding.h"
#include "support/interview_walker.h"
#include "support/printers.h"
#include "support/survey_builder.h"

namespace velto {
namespace {

/// An argument of the author's around '@', which stands for a marker of Q's answer, and what the program gets with
/// that answer in it.
struct ArgumentPiece {
    const char16_t* written;
    const char16_t* before;
    const char16_t* after;
};

const ArgumentPiece kArguments[] = {
    {u"@", u"", u""},   {u"-n=@", u"-n=", u""},     {u"\"@\"", u"", u""}, {u"\"a @ b\"", u"a ", u" b"},
    {u"@x", u"", u"x"}, {u"a\\\\@", u"a\\\\", u""}, {u"\"\"@", u"", u""}, {u"@\"\"", u"", u""},
};
// `{%= %}` is left out: it writes an answer escaped for a page, as the author asks.
const char16_t* const kMarkers[] = {u"??Q??", u"!!Q!!", u"!!Q.Value!!", u"{%:= Q.Value %}"};
const char16_t* const kBlanks[] = {u" ", u"\t", u"  "};
const char16_t* const kOutside[] = {
    u"", u"", u" ", u"\t", u"\"", u"\\", u"\\\"", u"a b", u"x", u"--force", u"\"\"", u"$(id)", u"\U0001F600", u"\uFFFF",
};

/// Gives Q the answer, also an empty one, which the checks of an open answer would refuse but a script, an import or
/// a link may give it.
void Answer(CMasqueSaisie& interview, const CString& answer)
{
    ASSERT_TRUE(StoreAnswer(interview, 0, u"x"));
    bool changed = false;
    interview.GetAdrReponse(0)->SetReponse(answer, changed);
}

TEST(OutsideArguments, KeepTheAuthorsArgumentsInNumberAndOrder)
{
    SurveyBuilder survey;
    survey.Open(u"Q");
    survey.Open(u"Last");
    CMasqueSaisieErrorStoring interview(nullptr);
    interview.SetQuestionnaire(&survey.Prepare());
    interview.CreateNew(7, 1, true);

    constexpr uint32_t kSeed = 43;
    std::mt19937 random(kSeed);
    for (int index = 0; index < 3000; ++index) {
        CString answer;
        for (int count = random() % 3; count > 0; --count)
            answer += kOutside[random() % std::size(kOutside)];
        Answer(interview, answer);

        CString parameters;
        CStringArray expected;
        for (int count = 1 + random() % 4; count > 0; --count) {
            const ArgumentPiece& piece = kArguments[random() % std::size(kArguments)];
            const CString marker = kMarkers[random() % std::size(kMarkers)];
            if (!parameters.IsEmpty())
                parameters += kBlanks[random() % std::size(kBlanks)];
            CString written = piece.written;
            written.Replace(u"@", marker);
            parameters += written;
            expected.push_back(piece.before + answer + piece.after);
        }
        EXPECT_EQ(interview.TranslateProgramArguments(parameters, 1), expected)
            << "seed " << kSeed << ", case " << index << ": " << ToUtf8(parameters) << " with [" << ToUtf8(answer)
            << "]";
    }
}

TEST(OutsideArguments, LeaveOutOnlyWhatTheAuthorsBlocksLeaveOut)
{
    SurveyBuilder survey;
    survey.Open(u"Q");
    survey.Open(u"Last");
    CMasqueSaisieErrorStoring interview(nullptr);
    interview.SetQuestionnaire(&survey.Prepare());
    interview.CreateNew(7, 1, true);
    Answer(interview, u"");
    const std::pair<CString, CStringArray> cases[] = {
        {u"{% If Q.Value = \"yes\" %}-v{% EndIf %} b", {u"b"}},
        {u"{% Dim x %}{% x = 1 %} b", {u"b"}},
        {u"a {%:= \"\" %} b", {u"a", u"", u"b"}},
        {u"{%= Q.Value %} b", {u"", u"b"}},
        {u"\uFFFE ??Q??", {u"\uFFFE", u""}},
    };
    for (const auto& [parameters, expected] : cases)
        EXPECT_EQ(interview.TranslateProgramArguments(parameters, 1), expected) << ToUtf8(parameters);
}

}  // namespace
}  // namespace velto
