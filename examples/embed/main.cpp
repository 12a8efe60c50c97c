// Answers a survey page by page with fixed answers, as one respondent would, and prints the interview as XML.
//
//     answer-survey examples/surveys/coffee.xml

#include <cstdint>
#include <iostream>
#include <memory>
#include <set>
#include <string_view>
#include <vector>

#include "foundation/time_tools.h"
#include "interview/masque_saisie.h"
#include "library.h"
#include "model/question.h"
#include "platform/encoding.h"
#include "platform/markup.h"
#include "questionnaire/questionnaire.h"
#include "screens/ecran.h"

using namespace velto;

namespace {

/// The answer to one entry, named as the interview names it: the ids of the chosen responses, or a text.
struct Answer {
    std::u16string_view entry;
    std::vector<int32_t> responses;
    std::u16string_view text;
};

const Answer kAnswers[] = {
    {u"Drink", {4}, {}},
    {u"DrinkOther", {}, u"Mate"},
    {u"Moments", {5, 7}, {}},
    {u"Cups", {}, u"3"},
    {u"Decaf", {11}, {}},
    {u"DecafShare", {}, u"40"},
    {u"Matters", {15, 13}, {}},
    {u"Since", {}, u"01/09/2010"},
    {u"Known", {18, 19, 20}, {}},
    {u"Rating:1", {23}, {}},
    {u"Rating:2", {24}, {}},
    {u"Rating:3", {25}, {}},
    {u"Comment", {}, u"Strong, and no sugar."},
};

/// Checks and stores the answer of one entry. False, with the reason, when the interview refuses it.
bool Store(CMasqueSaisie& interview, int position, CString& reason)
{
    const CString name = interview.GetPositionAsString(position);
    const CQuestion& question = *interview.GetQuestionParNroReponse(position);
    const Answer* answer = nullptr;
    for (const Answer& each : kAnswers) {
        if (name == each.entry)
            answer = &each;
    }
    if (!answer) {
        // A chapter's entry, which takes no answer.
        interview.StockerAutreReponse(position, true);
        return true;
    }

    const CString text(answer->text);
    std::unique_ptr<CMasqueEntryError> error;
    bool stored = false;
    if (question.EstAModalite())
        stored = interview.StockerReponseModalite(position, true, answer->responses, error);
    else if (question.EstNumeriqueLibre())
        stored = interview.StockerReponseNumerique(position, text, true, error);
    else if (question.EstDate())
        stored = interview.StockerReponseDate(position, text, true, error);
    else
        stored = interview.StockerReponseOuverte(position, text, true, error);
    if (!stored)
        reason = name + u": " + (error ? error->GetMessage() : CString(u"refused"));
    return stored;
}

/// Walks the interview from page to page, answering each entry on a page and running its routings.
bool AnswerAllPages(CMasqueSaisie& interview, CString& reason)
{
    std::unique_ptr<CEcran> screen;
    std::set<int> routed;
    while (interview.AvancerEcran(screen, nullptr, nullptr, true)) {
        std::set<int> entries;
        screen->FindEntryPositions(entries, interview);
        for (const int position : entries) {
            // An answer earlier on the page may have skipped it.
            if (interview.GetReponse(position).EstTypeReponseSautee())
                continue;
            if (!Store(interview, position, reason))
                return false;
            interview.IntegrerFiltre(position, true, RoutingTiming::After, false, nullptr, nullptr);
        }
        if (!entries.empty())
            interview.SetReponseActive(*entries.rbegin());
        interview.Avancer(routed, nullptr, true);
    }
    // Past the last page, where the end routings have run.
    interview.SetEndTime(CTimeTools::GetCurrentTimeUTC(), interview.GetCurrentUTCOffset());
    interview.SetCompleted(true);
    return true;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::cerr << "usage: answer-survey SURVEY.xml\n";
        return 2;
    }
    AttachLibrary();
    CQuestionnaire survey;
    CMarkup xml;
    if (!xml.Load(FromUtf8(argv[1])) || !survey.FromXML(xml)) {
        const CString& error = xml.GetError().IsEmpty() ? survey.GetLastError() : xml.GetError();
        std::cerr << argv[1] << ": " << ToUtf8(error) << '\n';
        return 1;
    }
    survey.PrepareSurveyForCollection(true);

    CMasqueSaisie interview(&survey);
    CString reason;
    if (!interview.Creer(1, 1, true) || !AnswerAllPages(interview, reason)) {
        std::cerr << ToUtf8(reason.IsEmpty() ? interview.GetLastError() : reason) << '\n';
        return 1;
    }
    CMarkup result;
    interview.ToXml(result, false);
    std::cout << ToUtf8(result.GetDoc());
    DetachLibrary();
    return 0;
}
