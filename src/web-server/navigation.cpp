// Moving an interview as the button of a posted page, or a link, asks.

#include <algorithm>

#include "interview/entry_error.h"
#include "model/question.h"
#include "screens/ecran_virtual.h"
#include "web-pages/internet_options.h"
#include "web-pages/masque_ajax_impact.h"
#include "web-server/exchange.h"

namespace velto {
namespace {

constexpr const char16_t* kForwardSaveContext = u"CVeltoExtension::NextPage(ACTION_FORWARD)";

bool IsBlocking(const std::unique_ptr<CMasqueEntryError>& error)
{
    return error->IsBlocking();
}

std::set<int> EntriesOf(const CEcranVirtual& screen, const CMasqueSaisie& interview)
{
    std::set<int> entries;
    screen.FindEntryPositions(entries, interview);
    return entries;
}

}  // namespace

/// One posted page, from the reading of its fields to the answer.
class CHttpMasqueServerVirtual::PageCommit : private Exchange {
public:
    // The position, its move counter and the entries are noted before ReadFields runs, since
    // reading the fields can move the interview. GoForward compares against these values later.
    // Members are initialised in the order of their declaration, so m_entries has to stay declared
    // before m_impact, which is built from it.
    PageCommit(const Exchange& exchange, CEcranVirtual& screen)
        : Exchange(exchange),
          m_screen(screen),
          m_start(m_interview->GetReponseActive()),
          m_startMoves(m_interview->GetPositionMoves()),
          m_entries(EntriesOf(screen, *m_interview)),
          m_impact(m_entries)
    {}

    // Reads the posted fields, settles the quota if it was touched, then hands over to one method
    // for each action, which sends the answer.
    void Run()
    {
        const NavigationAction action = ReadFields();
        if (m_interview->IsQuotaModified()) {
            // A refused quota ends the commit with the modified flag still set; the flag is
            // cleared only once the check has passed.
            if (!VerifyQuota(m_start))
                return;
            m_interview->SetQuotaModified(false);
        }
        switch (action) {
        case NavigationAction::Previous: return GoBack();
        case NavigationAction::Pause: return Pause();
        // One blocking error is enough to show the page again. Errors that do not block let the
        // interview go forward and are passed along with the next screen.
        case NavigationAction::Next: return std::ranges::any_of(m_errors, IsBlocking) ? ShowErrors() : GoForward();
        case NavigationAction::Stay: return Stay();
        }
    }

private:
    // The set is sorted, so its ends are the lowest and highest positions: {4, 5, 7} gives 4 here
    // and 7 in LastEntry. A screen without entries falls back on the position at which the post
    // arrived.
    int FirstEntry() const { return m_entries.empty() ? m_start : *m_entries.begin(); }
    int LastEntry() const { return m_entries.empty() ? m_start : *m_entries.rbegin(); }

    NavigationAction ReadFields()
    {
        // Next stands unless the reading of the fields sets another action.
        NavigationAction action = NavigationAction::Next;
        CStringArray routingErrors;
        CInternetOptions::ReadEntryFromWeb(m_parameters, &m_screen, *m_interview, action, routingErrors, m_errors,
                                           m_entries, m_routed, m_movedBack, &m_impact, &m_readEntries);
        for (const CString& line : routingErrors)
            m_server.LogError(u"CHttpMasqueServerVirtual::NextPage", u"%s", {line});
        return action;
    }

    // Reopens answers without erasing them: only visible entries in the state Answered become
    // AskAgain, and entries of the page before the given position keep their state.
    void AskPageAgainFrom(int first)
    {
        for (const int position : m_entries) {
            const CReponse& entry = m_interview->GetReponse(position);
            if (position >= first && entry.EstVisible() && entry.GetTypeReponse() == EntryState::Answered)
                m_interview->GetAdrReponse(position)->SetTypeReponse(EntryState::AskAgain);
        }
    }

    void RunRoutingsAfterPage(bool execute)
    {
        m_interview->RunRoutingsAfterPage(LastEntry(), RoutingTiming::After, execute, nullptr, &m_impact);
    }

    void GoBack()
    {
        const CString context = u"NextPage(ACTION_BACK)";
        // When the reading has already moved the interview back, a second step would go one page
        // too far. Otherwise the answers are reopened first, because Reculer changes the active
        // position from which both calls start.
        if (!m_movedBack) {
            AskPageAgainFrom(m_interview->GetReponseActive());
            m_interview->Reculer(m_interview->GetReponseActive());
        }
        RunRoutingsAfterPage(false);
        if (!Save(context))
            return;
        if (const std::shared_ptr<CEcranVirtual> screen = FindScreen())
            return AnswerScreen(screen.get(), {}, HeartBeatKind::Back);
        m_server.LogError(context, u"Cannot go back to first screen %ld", {m_interview->GetSeed()});
        AnswerError(ServerError::NoScreen);
    }

    void Pause()
    {
        // The routings run before the save, so that what they change is saved too, and the pause
        // page is sent only if Save succeeds.
        RunRoutingsAfterPage(true);
        if (Save(u"CVeltoExtension::NextPage(ACTION_PAUSE)"))
            AnswerExitPage(m_interview->GeneratePausePage());
    }

    void ShowErrors()
    {
        AskPageAgainFrom(FirstEntry());
        // The position returns to the page's first entry, so that FindScreen looks for the page
        // from there and not from where the reading left it.
        m_interview->SetReponseActive(FirstEntry());
        if (Save(kForwardSaveContext)) {
            if (const std::shared_ptr<CEcranVirtual> screen = FindScreen(&m_impact, &m_errors)) {
                AnswerScreen(screen.get(), m_errors, HeartBeatKind::Forward);
            } else {
                m_server.LogError(u"NextPage(ACTION_FORWARD)", u"Cannot get current screen %ld",
                                  {m_interview->GetSeed()});
                AnswerError(ServerError::NoScreen);
            }
        }
        // The previous entries are cleared whether or not the save and the search for a screen
        // succeeded.
        m_interview->SetPreviousEntries({});
    }

    void GoForward()
    {
        // Only here is the page committed: its values are answers from now on, which a link may pass again.
        m_interview->CommitPageValues(m_readEntries);
        // A jump back to the entry after the page's first leaves the position where it stood, and is a move all the
        // same.
        const bool movedByRouting = m_movedBack || m_interview->GetReponseActive() != m_start ||
                                    m_interview->GetPositionMoves() != m_startMoves;
        // StopAtEntryLeftOpen comes first in the condition because it must run even after a move
        // by routing: it imports values and can set the active position. For the same reason
        // movedByRouting is worked out before this line. LeavePage runs only if neither has
        // settled where the interview stands.
        if (!StopAtEntryLeftOpen() && !movedByRouting)
            LeavePage();
        RunRoutingsAfterPage(true);

        // No further screen means that the interview has reached its end.
        const std::shared_ptr<CEcranVirtual> screen = FindScreen();
        if (!screen)
            return Complete();
        m_server.CheckMissingData(*m_interview);
        // The quota check comes before the save, and both before any screen is sent, so a refusal
        // by either ends the method here.
        if (!VerifyQuota(FirstEntry()) || !Save(kForwardSaveContext))
            return;
        if (m_server.IsInterviewAbandonedByGenerator(*m_interview))
            AnswerExitPage(m_interview->GenerateFinalPage());
        else
            AnswerScreen(screen.get(), m_errors, HeartBeatKind::Forward);
    }

    /// A page need not show every entry between its first and its last, and those are still to be asked.
    bool StopAtEntryLeftOpen()
    {
        // Looks strictly between the two ends: for a page with the entries 4 and 7 it visits 5 and
        // 6, and for a page with one entry it visits nothing.
        for (int position = FirstEntry() + 1; position < LastEntry(); ++position) {
            // The import comes before the state is read, since an imported value can answer the
            // entry, which then need not stop the interview.
            ImportIfAsked(position);
            const EntryState state = m_interview->GetReponse(position).GetTypeReponse();
            if (state == EntryState::ToAsk || state == EntryState::AskAgain) {
                m_interview->SetReponseActive(position);
                return true;
            }
        }
        return false;
    }

    // Moves on from the page's last entry. For a page whose last entry is 7, entry 8 is imported
    // first, then Avancer starts from 7. When ShouldPositionBeChanged returns true, Avancer is not
    // called.
    void LeavePage()
    {
        ImportIfAsked(LastEntry() + 1);
        m_interview->SetReponseActive(LastEntry());
        if (!m_server.ShouldPositionBeChanged(*m_interview, m_routed))
            m_interview->Avancer(m_routed, nullptr, true);
    }

    void ImportIfAsked(int position)
    {
        // IsEntry comes first because LeavePage asks for the position after the last entry of the
        // page, which may lie beyond the interview.
        if (IsEntry(*m_interview, position) && m_interview->GetReponse(position).EstTypeReponseARemplir())
            m_interview->DoODBCImport(position);
    }

    void Complete()
    {
        // OnCompletedInterview can clear the flag, and then no final page is sent from here.
        // Formats other than Html get none either.
        bool done = true;
        m_server.OnCompletedInterview(m_request, m_response, m_interview, done, m_format);
        if (done && m_format == OutputFormat::Html)
            AnswerExitPage(m_interview->GenerateFinalPage());
    }

    void Stay()
    {
        // The values are saved before the filters run on the page's entries. The filters can move
        // the interview, so it is taken back to its starting position before the screen is looked
        // up.
        if (!Save(u"CVeltoExtension::NextPage(ACTION_STAY)"))
            return;
        for (const int position : m_entries)
            m_interview->IntegrerFiltre(position, true, RoutingTiming::During, false, nullptr, &m_impact);
        m_interview->ReculerUpToExactly(m_start);
        const std::shared_ptr<CEcranVirtual> screen = FindScreen();
        if (!screen)
            return AnswerError(ServerError::NoScreen);
        // The respondent has not asked to leave the page, so blocking errors are dropped and only
        // the others are shown.
        std::erase_if(m_errors, IsBlocking);
        AnswerScreen(screen.get(), m_errors, HeartBeatKind::Forward);
    }

    // Only a reference: NextPage keeps the screen alive through its shared pointer until Run has
    // returned.
    CEcranVirtual& m_screen;
    /// The current entry when the post arrived.
    const int m_start;
    // Shows a move that ends where it began, which the position alone cannot tell.
    const uint32_t m_startMoves;
    std::set<int> m_entries;
    /// The entries whose After routings have run.
    std::set<int> m_routed;
    /// The entries to which the page gave values.
    std::set<int> m_readEntries;
    CMasqueAjaxImpact m_impact;
    EntryErrorList m_errors;
    bool m_movedBack = false;
};

void CHttpMasqueServerVirtual::NextPage(CHttpInputVirtual& request, CHttpOutputVirtual& response,
                                        const WebInterviewPtr& interview, int32_t /*position*/,
                                        const CIsapiParameter& parameters, OutputFormat format)
{
    // IsPastEndOfInterview fills this in; it is dereferenced only when that call returns false.
    std::shared_ptr<CEcranVirtual> screen;
    if (!IsPastEndOfInterview(request, response, interview, format, screen, false))
        PageCommit(Exchange(*this, request, response, interview, format, &parameters), *screen).Run();
}

namespace {

/// The first entry of a question, or -1.
int FindFirstEntry(const CMasqueSaisie& interview, const CString& shortcut)
{
    const CQuestionnaire& questionnaire = *interview.GetQuestionnaire();
    int index = -1;
    if (!questionnaire.FindQuestionByShortcut(shortcut, index, false))
        return -1;
    return interview.TrouverCodeQuestion(questionnaire.GetQuestion(index).GetCodeQuestion(), SearchDirection::FromStart,
                                         -1);
}

/// Going back reopens the answers that it passes; going forward accepts those that were reopened.
void JumpTo(CMasqueSaisie& interview, int target)
{
    // Target 3 from position 6 goes back through ReculerUpToExactly. Target 6 from position 3
    // looks at 3, 4 and 5 and turns AskAgain into Answered, while entry 6 keeps its state.
    if (target < interview.GetReponseActive()) {
        interview.ReculerUpToExactly(target);
    } else {
        // The active position can be negative, before the first entry, so the loop starts at 0 at
        // the earliest.
        for (int position = std::max(interview.GetReponseActive(), 0); position < target; ++position) {
            if (interview.GetReponse(position).GetTypeReponse() == EntryState::AskAgain)
                interview.GetAdrReponse(position)->SetTypeReponse(EntryState::Answered);
        }
    }
    interview.SetReponseActive(target);
}

}  // namespace

// A target that is no entry is looked up by the question's shortcut instead. If that finds nothing
// either, the interview stays put and its current screen is sent.
void CHttpMasqueServerVirtual::DoGoto(CHttpInputVirtual& request, CHttpOutputVirtual& response,
                                      const WebInterviewPtr& interview, int32_t target, const CString& shortcut)
{
    const int origin = interview->GetReponseActive();
    if (!IsEntry(*interview, target))
        target = FindFirstEntry(*interview, shortcut);
    // A link may go back to any question asked, and forward no further than the first one still to be asked; one
    // that goes further leaves the interview where it stands.
    if (target != -1 && target <= interview->GetFirstEntryToAsk())
        JumpTo(*interview, target);

    Exchange exchange(*this, request, response, interview, OutputFormat::Html);
    std::shared_ptr<CEcranVirtual> screen = exchange.FindScreen();
    if (screen) {
        if (!exchange.Save(u"CVeltoExtension::DoGoto"))
            return;
    } else if (IsEntry(*interview, origin)) {
        // The target has no screen to show, so the interview returns to where it stood and that
        // screen is sent, without a save.
        interview->ReculerUpToExactly(origin);
        screen = exchange.FindScreen();
    } else {
        // The origin is no entry, so there is nothing to step back to. Only the position is
        // restored, and the answer is the NoScreen error.
        interview->SetReponseActive(origin);
    }

    if (screen)
        exchange.AnswerScreen(screen.get(), {}, HeartBeatKind::Forward);
    else
        exchange.AnswerError(ServerError::NoScreen);
}

}  // namespace velto
