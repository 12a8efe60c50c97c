// The keystrokes, clicks and time that the answers of an interview took.

#include <algorithm>
#include <set>

#include "foundation/static_tools.h"
#include "interview/masque_saisie.h"
#include "model/question.h"
#include "questionnaire/questionnaire.h"
#include "routing/filtre.h"

namespace velto {
namespace {

// Three keystrokes weigh as much as one click in the speed.
constexpr double kClicksPerKeystroke = 1.0 / 3;
constexpr double kSecondsPerMinute = 60;

/// The questions that a web service fills, so that nobody types their answers.
class WebServiceTargets {
public:
    explicit WebServiceTargets(const CQuestionnaire& questionnaire)
    {
        for (int index = 0; index < questionnaire.GetNbreFiltre(); ++index) {
            const CFiltre& routing = questionnaire.GetFiltre(index);
            if (routing.GetTypeFiltre() == RoutingType::WebService)
                m_questionIds.insert(routing.GetCodeQuestionArrivee());
        }
    }

    bool IsQuestionTargetAQueryWebServiceAsRouting(const CQuestion& question) const
    {
        return m_questionIds.contains(question.GetCodeQuestion());
    }

private:
    std::set<int32_t> m_questionIds;
};

int CountKeystrokes(const CQuestion& question, const CReponse& entry, const WebServiceTargets& targets)
{
    if (question.EstOuverte() || question.EstNumeriqueLibre()) {
        // Text in an entry that is not visible, or that a web service filled, took no typing and
        // counts as 0 keystrokes.
        const bool typed = entry.EstVisible() && !targets.IsQuestionTargetAQueryWebServiceAsRouting(question);
        return typed ? entry.GetReponse().GetLength() : 0;
    }
    if (!question.EstDate())
        return 0;
    const double date = CStaticTools::ToDouble(entry.GetReponse(), true);
    // A date counts by the length of its formatted text, since only its number is kept here. Zero
    // and kEmptyNumber both mean that there is no date to count.
    return date == 0 || date == kEmptyNumber ? 0 : COleDateTime(date).Format().GetLength();
}

int CountClicks(const CQuestion& question, const CReponse& entry)
{
    if (!question.EstAModalite() || !entry.EstVisible())
        return 0;
    std::vector<int32_t> codes;
    entry.GetReponseAModalite(codes);
    // A visible closed entry without any code still counts as one click.
    return std::max(CountOf(codes), 1);
}

}  // namespace

void CMasqueSaisie::EvaluateClicksAndKeyStroke(int32_t& keystrokes, int& clicks, double& duration, double& speed) const
{
    keystrokes = 0;
    clicks = 0;
    duration = 0;
    const WebServiceTargets targets(*m_questionnaire);
    for (int position = 0; position < GetNbreReponse(); ++position) {
        const CReponse& entry = m_entries[position];
        const CQuestion* question = GetQuestionParNroReponse(position);
        // An entry without a question, not modifiable or skipped adds no keystrokes or clicks, yet
        // its time is still added below.
        if (question && entry.EstTypeReponseModifiable() && !entry.EstTypeReponseSautee()) {
            keystrokes += CountKeystrokes(*question, entry, targets);
            clicks += CountClicks(*question, entry);
        }
        // A negative duration adds nothing, so it cannot reduce the time of the other entries.
        duration += std::max(0.0, entry.GetDuration());
    }
    // With 30 keystrokes and 5 clicks in 45 seconds, (10 + 5) / 45 * 60 gives a speed of 20 per
    // minute. A total time of 0 gives 0 instead of a division by zero.
    speed = duration == 0 ? 0 : (keystrokes * kClicksPerKeystroke + clicks) / duration * kSecondsPerMinute;
}

void CMasqueSaisie::EvaluateClicksAndKeyStroke()
{
    EvaluateClicksAndKeyStroke(m_keyStrokeCount, m_clickCount, m_duration, m_speed);
}

}  // namespace velto
