/*
 * Drives an interview without screens from textual answers. An answer is converted according to
 * the kind of its question and stored at the active entry, then the interview advances to the next
 * stop, whose name goes back to the caller. Names are resolved to positions by a scan of the
 * current entries, so no position is kept between calls. The walker throws on failure, while the
 * free function reports a refusal by its result.
 */
#include "support/interview_walker.h"

#include <stdexcept>

#include "foundation/static_tools.h"
#include "interview/entry_error.h"
#include "model/question.h"

namespace velto {
namespace {

[[noreturn]] void Fail(const CString& reason)
{
    throw std::runtime_error(std::string(CStaticTools::ToUTF8(reason)));
}

// Turns positions into response codes. With the codes 11, 12 and 15, "1;3" gives 11 and 15, while
// a value of zero or below, such as -1, passes through unchanged.
std::vector<int32_t> ResponseIds(const CQuestion& question, const CString& answer)
{
    std::vector<int32_t> all;
    std::vector<int32_t> chosen;
    question.GetAllModalityCodes(all, false);
    CStaticTools::FindTokensLong(answer, u';', chosen);
    for (int32_t& each : chosen)
        each = each > 0 ? At(all, each - 1) : each;
    return chosen;
}

}  // namespace

bool StoreAnswer(CMasqueSaisie& interview, int position, const CString& answer,
                 std::unique_ptr<CMasqueEntryError>* reason)
{
    // The position must hold a question, as the pointer is not tested here; Store tests it before
    // the call.
    const CQuestion& question = *interview.GetQuestionParNroReponse(position);
    std::unique_ptr<CMasqueEntryError> unused;
    std::unique_ptr<CMasqueEntryError>& error = reason ? *reason : unused;
    // This case must precede the plain list, which would split the respondent's own text into
    // numbers. For ":Teal" the code found for "Teal" is stored negated.
    if (question.EstAModalite() && answer.StartsWith(u":"))
        return interview.StockerReponseModalite(
            position, true, std::vector<int32_t>{-interview.GetSemiOpenCode(&question, answer.Mid(1))}, error);
    if (question.EstAModalite())
        return interview.StockerReponseModalite(position, true, ResponseIds(question, answer), error);
    if (question.EstNumeriqueLibre())
        return interview.StockerReponseNumerique(position, answer, true, error);
    if (question.EstDate())
        return interview.StockerReponseDate(position, answer, true, error);
    if (question.EstOuverte())
        return interview.StockerReponseOuverte(position, answer, true, error);
    // Other kinds of question take no text: the answer is ignored and the call succeeds.
    interview.StockerAutreReponse(position, true);
    return true;
}

InterviewWalker::InterviewWalker(const CQuestionnaire& questionnaire, int32_t seed) : m_interview(&questionnaire)
{
    m_interview.Creer(seed, 1, true);
}

CString InterviewWalker::Next()
{
    std::set<int> executed;
    // Without a further entry to stop at, the routings of the end run at the position one past the
    // last entry.
    if (m_interview.Avancer(executed, nullptr, true))
        m_interview.GetAdrReponse(m_interview.GetReponseActive())->SetArret(true);
    else
        m_interview.IntegrerFiltre(m_interview.GetNbreReponse(), true, RoutingTiming::After, false, nullptr, nullptr);
    return Current();
}

CString InterviewWalker::Answer(const CString& answer)
{
    // With no active entry the walk first moves to one, so a call to Next beforehand is optional.
    if (m_interview.GetReponseActive() == -1)
        Next();
    Store(m_interview.GetReponseActive(), answer);
    return Next();
}

CString InterviewWalker::Finish(const CString& answer)
{
    // Bounds a walk that a backward routing would keep going round: the 10,001st name throws.
    constexpr int kMostSteps = 10'000;
    CString names;
    CString name = m_interview.GetReponseActive() == -1 ? Next() : Current();
    for (int step = 0; !name.IsEmpty(); name = Answer(answer)) {
        if (++step > kMostSteps)
            Fail(u"the interview does not end");
        names += name + u' ';
    }
    return names.TrimRight();
}

void InterviewWalker::BackTo(const CString& name)
{
    if (!m_interview.ReculerUpTo(Position(name)))
        Fail(u"no way back to " + name);
}

void InterviewWalker::Store(int position, const CString& answer)
{
    // The question is tested first because StoreAnswer dereferences it.
    if (!m_interview.GetQuestionParNroReponse(position) || !StoreAnswer(m_interview, position, answer))
        Fail(Formatted(u"\"%s\" refuses the answer \"%s\"", Name(position), answer));
}

CString InterviewWalker::Name(int position) const
{
    const CQuestion* question = m_interview.GetQuestionParNroReponse(position);
    const CString name = m_interview.GetPositionAsString(position);
    return question && name.IsEmpty() ? question->GetShortcut() : name;
}

int InterviewWalker::Position(const CString& name) const
{
    // A full name wins over a shortcut found earlier. If "Score:1" at position 1 has the shortcut
    // "Score" and position 4 is named "Score", the result for "Score" is 4.
    int byShortcut = -1;
    for (int position = 0; position < m_interview.GetNbreReponse(); ++position) {
        if (Name(position) == name)
            return position;
        if (byShortcut == -1 && m_interview.GetQuestionParNroReponse(position)->GetShortcut() == name)
            byShortcut = position;
    }
    if (byShortcut == -1)
        Fail(u"no entry is named " + name);
    return byShortcut;
}

CString InterviewWalker::Layout() const
{
    CString names;
    for (int position = 0; position < m_interview.GetNbreReponse(); ++position)
        names += Name(position) + u' ';
    return names.TrimRight();
}

}  // namespace velto
