// Requests from a page that stays in the browser and changes in place.

#include <optional>

#include "foundation/data_object.h"
#include "interview-script/masque_language_context.h"
#include "interview/entry_error.h"
#include "model/question.h"
#include "routing/filtre.h"
#include "screens/dom_element.h"
#include "screens/ecran.h"
#include "web-pages/masque_ajax_impact.h"
#include "web-server/exchange.h"

namespace velto {
namespace {

constexpr const char16_t* kSaveContext = u"EvaluateRouting";

/// Adds the entries that the live routings of an entry can hide. False when they could hide any.
bool AddEntriesDependentOn(const CMasqueSaisie& interview, int entry, std::set<int>& dependent)
{
    const CQuestion* question = interview.GetQuestionParNroReponse(entry);
    if (!question)
        return true;
    const CQuestionnaire& questionnaire = *interview.GetQuestionnaire();
    std::vector<const CFiltre*> routings;
    questionnaire.GetRoutingsForQuestion(kStartAtEveryQuestion, routings);
    questionnaire.GetRoutingsForQuestion(question->GetCodeQuestion(), routings);

    for (const CFiltre* routing : routings) {
        if (!routing->IsDuring())
            continue;
        using enum RoutingType;
        const RoutingType type = routing->GetTypeFiltre();
        if (type == GoTo || type == GoToWithoutSaving || type == RunScript || type == WebService)
            return false;
        const CQuestion* target = nullptr;
        if ((type != DoNotAsk && type != Invisible && type != AskOnlyIf) ||
            !questionnaire.FindQuestionById(routing->GetCodeQuestionArrivee(), target))
            continue;
        if (const int first = interview.FindRelatedEntry(entry, *target, false); first != -1) {
            for (int offset = 0; offset <= interview.GetReponse(first).GetNbSousReponse(); ++offset)
                dependent.insert(first + offset);
        }
    }
    return true;
}

}  // namespace

/// Takes in the values that a page holds so far, and runs its During routings.
class CHttpMasqueServerVirtual::LiveRequest : private Exchange {
public:
    using Exchange::Exchange;

    void AnswerInJavaScript(int position)
    {
        if (!Evaluate(position, nullptr))
            return;
        CStringArray statements;
        m_impact->CreateAjaxCalls(*m_interview, statements);
        if (const auto* classic = dynamic_cast<const CEcran*>(m_screen.get()))
            m_interview->RunLiveLabels(*classic, statements, m_current);
        if (!Save(kSaveContext))
            return;
        CString script;
        for (const CString& statement : statements)
            script += statement;
        m_response.RunJavaScript(script);
    }

    void AnswerInJson(int position)
    {
        CMasqueLanguageContext cache;
        if (!Evaluate(position, &cache) || !Save(kSaveContext))
            return;
        if (const auto* classic = dynamic_cast<const CEcran*>(m_screen.get())) {
            m_interview->RunLiveLabels(*classic, *m_impact, m_current);
        } else {
            m_interview->RunLiveLabels(dynamic_cast<const CDOMElement&>(*m_screen), *m_impact, m_current);
        }
        CDataObject json;
        json[u"actions"] = m_impact->GetJsonObject(*m_interview);
        json[u"success"] = true;
        m_response.SendJson(json.ToJson());
    }

private:
    /// False when the position is refused or there is no screen, which has been answered.
    bool Evaluate(int position, CMasqueLanguageContext* cache)
    {
        const int32_t language = m_interview->GetLanguageId();
        const int origin = m_interview->GetReponseActive();
        if (!FindCurrentScreen() || !m_entries.contains(position)) {
            m_interview->SetReponseActive(origin);
            AnswerError(ServerError::IncorrectParameter);
            return false;
        }
        m_current = m_interview->GetReponseActive();
        m_impact.emplace(m_entries);

        RunRoutings(cache);
        ShowAllQuestionsDependentOnLiveRouting(m_entries, m_interview, *m_impact);
        m_interview->ReculerUpToExactly(m_current);
        StayOnThePage();
        return m_interview->GetLanguageId() == language || FindScreenAgain() || GiveUp(origin);
    }

    /// A routing of the page may have hidden the entry that the interview stood on, a later one of its page, from
    /// which the next showing would walk on to the next page, past values that no committed page gave: the
    /// interview then stands on the first entry of the page that is still to be asked. A page with none left is
    /// left as the walk finds it.
    void StayOnThePage()
    {
        if (m_interview->IsStoppableOnPosition(m_interview->GetReponseActive()))
            return;
        for (const int entry : m_entries) {
            if (m_interview->IsStoppableOnPosition(entry))
                return m_interview->SetReponseActive(entry);
        }
    }

    /// Only the page that the respondent has in front of him may be read and routed, and the position must be one of
    /// its entries. The page is the one that the interview stands on, never one found from the position: walked from
    /// an entry that a routing has hidden, the search would go on to the next page and leave the interview there,
    /// past every check of the page. An interview at its end has no page left.
    bool FindCurrentScreen()
    {
        if (!IsEntry(*m_interview, m_interview->GetReponseActive()) ||
            !m_interview->GetActiveScreen(m_screen, nullptr, nullptr, false, false))
            return false;
        m_screen->FindEntryPositions(m_entries, *m_interview);
        return true;
    }

    /// The search for a screen has run to the end, where the next post would find the interview over.
    bool GiveUp(int origin)
    {
        m_interview->SetReponseActive(origin);
        AnswerError(ServerError::NoScreen);
        return false;
    }

    void RunRoutings(CMasqueLanguageContext* cache)
    {
        std::set<int> skipped;
        NoteSkippedEntries(-1, skipped);
        ReadFields();
        for (const int entry : m_entries) {
            m_interview->IntegrerFiltre(entry, true, RoutingTiming::During, false, cache, &*m_impact);
            // The fields of a question that has just come back were passed over while it was skipped.
            if (NoteSkippedEntries(entry, skipped))
                ReadFields();
        }
    }

    /// Brings the set up to date for the page's entries after `position`. True when one of them has left it.
    bool NoteSkippedEntries(int position, std::set<int>& skipped) const
    {
        bool cameBack = false;
        for (auto entry = m_entries.upper_bound(position); entry != m_entries.end(); ++entry) {
            if (m_interview->GetReponse(*entry).EstTypeReponseSautee())
                skipped.insert(*entry);
            else if (skipped.erase(*entry) > 0)
                cameBack = true;
        }
        return cameBack;
    }

    /// The respondent has not finished the page, so its errors are not reported.
    void ReadFields()
    {
        NavigationAction action = NavigationAction::Previous;
        CStringArray routingErrors;
        EntryErrorList answerErrors;
        std::set<int> entries;
        bool movedBack = false;
        CInternetOptions::ReadEntryFromWeb(m_parameters, m_screen.get(), *m_interview, action, routingErrors,
                                           answerErrors, entries, m_routed, movedBack, &*m_impact);
    }

    /// In the language to which a routing has switched.
    bool FindScreenAgain()
    {
        m_interview->SetReponseActive(m_current);
        m_screen = FindScreen();
        if (!m_screen) {
            m_interview->ReculerUpTo(m_current);
            m_screen = FindScreen();
        }
        return m_screen != nullptr;
    }

    std::shared_ptr<CEcranVirtual> m_screen;
    int m_current = -1;
    std::set<int> m_entries;
    std::set<int> m_routed;
    std::optional<CMasqueAjaxImpact> m_impact;
};

void CHttpMasqueServerVirtual::DoEvaluateRouting(CHttpInputVirtual& request, CHttpOutputVirtual& response,
                                                 const WebInterviewPtr& interview, int32_t position)
{
    LiveRequest(*this, request, response, interview, OutputFormat::JavaScript).AnswerInJavaScript(position);
}

void CHttpMasqueServerVirtual::DoLiveRouting(CHttpInputVirtual& request, CHttpOutputVirtual& response,
                                             const WebInterviewPtr& interview, int32_t position)
{
    LiveRequest(*this, request, response, interview, OutputFormat::Json).AnswerInJson(position);
}

void CHttpMasqueServerVirtual::DoGetChapters(CHttpInputVirtual& /*request*/, CHttpOutputVirtual& response,
                                             const WebInterviewPtr& interview, int32_t position)
{
    response.RunJavaScript(Formatted(u"VeltoScript.updateChapters(%s);", interview->GetChaptersToJson(position)));
}

void CHttpMasqueServerVirtual::ShowAllQuestionsDependentOnLiveRouting(const std::set<int>& pageEntries,
                                                                      const WebInterviewPtr& interview,
                                                                      CMasqueAjaxImpact& impact)
{
    std::set<int> dependent;
    for (const int entry : pageEntries) {
        if (!AddEntriesDependentOn(*interview, entry, dependent)) {
            dependent = pageEntries;
            break;
        }
    }
    for (const int entry : pageEntries) {
        if (dependent.contains(entry) && !interview->GetReponse(entry).EstTypeReponseSautee())
            impact.AddShowQuestion(entry);
    }
}

}  // namespace velto
