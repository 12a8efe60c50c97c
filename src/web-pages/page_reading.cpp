// Reading a posted page into the interview.

#include <algorithm>
#include <iterator>
#include <map>

#include "design-packages/qmc_control.h"
#include "foundation/static_tools.h"
#include "foundation/time_tools.h"
#include "interview/entry_error.h"
#include "interview/masque_saisie.h"
#include "model/question.h"
#include "questionnaire/questionnaire.h"
#include "screens/dom_element.h"
#include "screens/ecran.h"
#include "web-pages/internet_options.h"
#include "web-pages/posted_choices.h"
#include "web-pages/posted_fields.h"
#include "web-server/isapi_parameter.h"

namespace velto {
namespace {

using ErrorPtr = CMasqueSaisie::ErrorPtr;

/// Stands before a question's shortcut in the name of a field that sets that question.
constexpr char16_t kHiddenFieldPrefix = u'_';

bool IsBlocking(const ErrorPtr& error)
{
    return error->IsBlocking();
}

bool IsLiveRoutingRequest(const CIsapiParameter& parameters)
{
    const CString& action = parameters.Get(u"Action");
    return EqualsNoCase(action, u"EvaluateRouting") || EqualsNoCase(action, u"DoLiveRouting");
}

/// Only the beginning of a name counts, because an image button posts "Next.x" and "Next.y".
NavigationAction FindNavigationAction(const CIsapiParameter& parameters)
{
    if (IsLiveRoutingRequest(parameters) || EqualsNoCase(parameters.Get(u"Action"), u"GoTo"))
        return NavigationAction::Previous;
    for (auto field = parameters.GetMap().rbegin(); field != parameters.GetMap().rend(); ++field) {
        const CString& name = field->first;
        if (name.StartsWith(u"Next"))
            return NavigationAction::Next;
        if (name.StartsWith(u"Pause"))
            return NavigationAction::Pause;
        if (name.StartsWith(u"Previous"))
            return NavigationAction::Previous;
        if (StartsWithNoCase(name, u"veltoStay"))
            return NavigationAction::Stay;
    }
    return NavigationAction::Next;
}

/// The element whose question control shows a question; null when there is none.
const CElementVirtual* FindGridElement(CEcranVirtual& screen, int32_t questionId, const CQuestionnaire& questionnaire)
{
    if (auto* page = dynamic_cast<CDOMElement*>(&screen)) {
        std::vector<CDOMElement*> controls;
        page->FindControlSubElements(controls);
        const auto found = std::ranges::find(controls, questionId, &CDOMElement::GetQuestionId);
        return found == controls.end() ? nullptr : *found;
    }
    for (const auto& element : dynamic_cast<const CEcran&>(screen).GetElements()) {
        if (element->GetType() == ScreenElementType::ResponseBlock && element->GetCodeQuestion() == questionId &&
            element->GetQMCControl(questionnaire))
            return element.get();
    }
    return nullptr;
}

/// Stores the answers of one posted page, entry by entry, and runs the routings between them.
class PageReader {
public:
    /// What the reading adds to.
    struct Results {
        CStringArray& routingErrors;
        EntryErrorList& answerErrors;
        std::set<int>& routedEntries;
        CMasqueAjaxImpact* impact;
    };

    PageReader(const CIsapiParameter& parameters, CEcranVirtual& screen, CMasqueSaisie& interview, Results results)
        : m_parameters(parameters),
          m_fields(parameters),
          m_screen(screen),
          m_interview(interview),
          m_results(results),
          m_start(interview.GetReponseActive()),
          m_action(FindNavigationAction(parameters))
    {}

    NavigationAction GetAction() const { return m_action; }
    bool HasMovedBack() const { return m_movedBack; }
    /// The entries whose fields were read, of the page or named by a hidden field.
    const std::set<int>& GetReadEntries() const { return m_readEntries; }

    void Read(std::set<int>& entries)
    {
        for (const int entry : entries) {
            ++m_entryCounts[m_interview.GetReponse(entry).GetNroQuestion()];
            Hold(entry);
        }
        DropEntriesSkippedFromElsewhere(entries);
        if (RefuseUnofferedValues(entries)) {
            RememberPostedTexts(entries);
            return;
        }

        const bool live = IsLiveRoutingRequest(m_parameters);
        int origin = m_start;
        for (const int entry : entries) {
            const EntryState state = m_interview.GetReponse(entry).GetTypeReponse();
            if (state != EntryState::Skipped) {
                if (state == EntryState::Answered)
                    m_interview.GetAdrReponse(entry)->SetTypeReponse(EntryState::AskAgain);
                m_interview.RunRoutingsFromAToB(origin, entry, live, m_results.routedEntries, m_results.impact);
                ReadEntry(entry);
                m_readEntries.insert(entry);
                origin = entry;
            }
            if (IsMovingForward())
                LeaveEntry(entry);
        }
        ReadHiddenFields(entries);
        if (!m_results.answerErrors.empty())
            RememberPostedTexts(entries);
        MarkValuesGivenWithoutCommit();
    }

private:
    /// What an entry held before the page was read.
    struct Held {
        CString value;
        EntryState state;
    };

    bool IsMovingForward() const { return m_action == NavigationAction::Next; }

    void Hold(int entry)
    {
        const CReponse& held = m_interview.GetReponse(entry);
        m_held.try_emplace(entry, Held{held.GetReponse(), held.GetTypeReponse()});
    }

    /// A value that this reading gave an entry is given by no committed page until the caller commits the page, once
    /// it has moved the interview on. An answer that the entry held before, and that the page posts unchanged, stays
    /// the answer that it was: a page left backwards as it was shown takes no answer back.
    void MarkValuesGivenWithoutCommit()
    {
        for (const int position : m_readEntries) {
            CReponse& entry = *m_interview.GetAdrReponse(position);
            const auto held = m_held.find(position);
            const bool wasAnswer =
                held != m_held.end() &&
                (held->second.state == EntryState::Answered || held->second.state == EntryState::AskAgain) &&
                held->second.value == entry.GetReponse();
            const EntryState state = entry.GetTypeReponse();
            if (!wasAnswer && (state == EntryState::Answered || state == EntryState::AskAgain))
                entry.SetFromUncommittedPage(true);
        }
        // An entry that the page does not carry keeps an answer that a hidden field posts unchanged; any other value
        // waits for a page that shows the entry, however this page was left.
        for (const int position : m_unseenEntries) {
            CReponse& entry = *m_interview.GetAdrReponse(position);
            const Held& held = m_held.at(position);
            const EntryState state = entry.GetTypeReponse();
            if (state != EntryState::Answered && state != EntryState::AskAgain)
                continue;
            if (held.state == EntryState::Answered && held.value == entry.GetReponse())
                entry.SetTypeReponse(EntryState::Answered);
            else if (held.state != EntryState::AskAgain || held.value != entry.GetReponse())
                entry.SetFromUncommittedPage(true);
        }
    }

    /// Nothing on the page can bring such an entry back. Whether the entry that skipped it is on the page is asked of
    /// the page as it was shown: that entry may itself be dropped here, and what it hides stays on the page.
    void DropEntriesSkippedFromElsewhere(std::set<int>& entries) const
    {
        const std::set<int> shown = entries;
        std::erase_if(entries, [&](int position) {
            const CReponse& entry = m_interview.GetReponse(position);
            return entry.EstTypeReponseSautee() && !shown.contains(entry.GetFilteringResponse());
        });
    }

    /// A page that posts a value it did not offer stores nothing and runs no routing: such a post does not come from
    /// the page as shown, and the respondent answers that page again. The entries that a routing of the page skips are
    /// looked at too, since another answer of the same post may bring them back before they are read.
    bool RefuseUnofferedValues(const std::set<int>& entries)
    {
        bool refused = false;
        for (const int entry : entries) {
            const CQuestion* question = m_interview.GetQuestionParNroReponse(entry);
            if (!question || !question->EstAModalite())
                continue;
            PostedChoices& choices =
                m_choices.insert_or_assign(entry, CollectChoices(m_parameters, m_fields, entry, *question, m_interview))
                    .first->second;
            if (!choices.unoffered)
                continue;
            refused = true;
            if (IsFirstError(entry)) {
                ErrorPtr error;
                const MessageCode::Code code =
                    CMasqueSaisie::MissingChoiceCode(question->EstCommeUneMultiple(), GridPlaceOf(entry));
                m_interview.CreateError(error, code, entry, *question, {}, {});
                m_results.answerErrors.push_back(std::move(error));
            }
        }
        return refused;
    }

    /// A page shown again shows what the respondent typed, accepted or not, rather than what the interview holds.
    void RememberPostedTexts(const std::set<int>& entries)
    {
        // A live request shows no page, and what it posted is not yet the respondent's.
        if (IsLiveRoutingRequest(m_parameters))
            return;
        CMasqueSaisie::PreviousEntries previous = m_interview.GetPreviousEntries();
        for (const int entry : entries) {
            const CQuestion* question = m_interview.GetQuestionParNroReponse(entry);
            if (!question || question->EstAModalite())
                continue;
            const bool dontKnow = !m_parameters.Get(FieldName(FieldKind::Multiple, entry, kDontKnowCode)).IsEmpty();
            for (const FieldKind kind : {FieldKind::Numeric, FieldKind::Open, FieldKind::Date, FieldKind::Time}) {
                const CString name = FieldName(kind, entry);
                if (CString text; m_parameters.Lookup(name, text)) {
                    if (kind == FieldKind::Open)
                        text.Replace(u"0D0A", u"\r\n");
                    previous[name] = dontKnow ? CString() : text;
                }
            }
        }
        m_interview.SetPreviousEntries(previous);
    }

    GridPlace GridPlaceOf(int entry)
    {
        if (m_entryCounts[m_interview.GetReponse(entry).GetNroQuestion()] <= 1)
            return GridPlace::None;
        const CQuestion& question = *m_interview.GetQuestionParNroReponse(entry);
        return CInternetOptions::FindGridOrientation(question.GetCodeQuestion(), entry, &m_screen, m_interview);
    }

    void LeaveEntry(int entry)
    {
        if (!m_interview.IntegrerFiltre(entry, true, RoutingTiming::After, false, nullptr, nullptr) &&
            !m_interview.GetLastError().IsEmpty())
            m_results.routingErrors.push_back(
                Formatted(u"DoPageSuivante(ACTION_FORWARD) - Run Filters: %s", m_interview.GetLastError()));
        m_results.routedEntries.insert(entry);

        if (m_interview.GetReponseActive() < m_start) {
            m_action = NavigationAction::Previous;
            m_movedBack = true;
        } else if (EntryErrorList errors;
                   !m_interview.IsValidityFilterOK(entry, RoutingTiming::After, errors) && IsFirstError(entry)) {
            std::ranges::move(errors, std::back_inserter(m_results.answerErrors));
        }
    }

    bool IsFirstError(int entry)
    {
        return !CInternetOptions::IsQuestionAlreadyInError(m_interview, entry, m_questionsInError);
    }

    void ReadEntry(int entry)
    {
        const CQuestion* question = m_interview.GetQuestionParNroReponse(entry);
        if (!question)
            return;
        ErrorPtr error;
        bool accepted = true;
        if (question->EstAModalite())
            accepted = ReadChoices(entry, *question, error);
        else if (question->EstNumeriqueLibre())
            accepted = ReadNumber(entry, *question, error);
        else if (question->EstOuverte())
            accepted = ReadText(entry, *question, error);
        else if (question->EstDate())
            accepted = ReadDate(entry, *question, error);
        else
            m_interview.StockerAutreReponse(entry, IsMovingForward());
        if (!accepted && error && IsFirstError(entry))
            m_results.answerErrors.push_back(std::move(error));
    }

    bool ReadChoices(int entry, const CQuestion& question, ErrorPtr& error)
    {
        const auto collected = m_choices.find(entry);
        PostedChoices choices = collected != m_choices.end()
                                    ? std::move(collected->second)
                                    : CollectChoices(m_parameters, m_fields, entry, question, m_interview);
        if (const auto other = std::ranges::find(choices.codes, static_cast<uint32_t>(kSemiOpenCode));
            other != choices.codes.end() && !choices.typedText.IsEmpty())
            *other = static_cast<uint32_t>(-m_interview.GetSemiOpenCode(&question, choices.typedText));

        if (!choices.ranks.empty()) {
            std::vector<int32_t> ranked;
            return m_interview.EstReponseRangOk(entry, choices.ranks, ranked, IsMovingForward(), error) &&
                   m_interview.StockerReponseModalite(entry, IsMovingForward(), ranked, error);
        }
        return m_interview.StockerReponseModalite(entry, IsMovingForward(), choices.codes, error, GridPlaceOf(entry));
    }

    bool ReadNumber(int entry, const CQuestion& question, ErrorPtr& error)
    {
        CString text;
        if (m_parameters.Lookup(FieldName(FieldKind::Numeric, entry), text) &&
            !CheckDontKnowBox(entry, question, text, error))
            return false;
        return m_interview.StoreTypedNumber(entry, text, IsMovingForward(), error);
    }

    bool ReadText(int entry, const CQuestion& question, ErrorPtr& error)
    {
        CString text;
        if (m_parameters.Lookup(FieldName(FieldKind::Open, entry), text)) {
            text.Replace(u"0D0A", u"\r\n");
            if (!CheckDontKnowBox(entry, question, text, error))
                return false;
        } else if (ShowsMediaSelection(entry, question)) {
            // Such a control has no field: the program around the page stores its answer.
            text = m_interview.GetReponse(entry).GetReponse();
        } else {
            return true;
        }
        return m_interview.StockerReponseOuverte(entry, text, IsMovingForward(), error);
    }

    bool ReadDate(int entry, const CQuestion& question, ErrorPtr& error)
    {
        CString text = m_parameters.Get(FieldName(FieldKind::Date, entry));
        if (const CString& time = m_parameters.Get(FieldName(FieldKind::Time, entry)); !time.IsEmpty())
            text = text.IsEmpty() ? time : text + u' ' + time;
        return CheckDontKnowBox(entry, question, text, error) &&
               m_interview.StockerReponseDate(entry, text, IsMovingForward(), error);
    }

    /// Where "don't know" is offered beside a field, one of the two must be filled, and the box empties the text.
    /// False when nothing is to be stored, which is an error unless the entry is skipped.
    bool CheckDontKnowBox(int entry, const CQuestion& question, CString& text, ErrorPtr& error) const
    {
        const bool dropDown = m_parameters.Contains(FieldName(FieldKind::DropDown, entry));
        if (!dropDown && !Shows(ScreenElementType::ExclusiveCheckBox, entry, question, kDontKnowCode))
            return true;
        if (!m_parameters.Get(FieldName(FieldKind::Multiple, entry, kDontKnowCode)).IsEmpty()) {
            text.Empty();
            return true;
        }
        if (!text.IsEmpty())
            return true;
        if (m_interview.GetReponse(entry).EstTypeReponseSautee())
            return false;
        // A DOM page cannot tell whether its control has such a box, so an optional question may stay blank there.
        if (!dropDown && question.EstNonReponse() && m_interview.GetQuestionnaire()->IsUsingDOMScreens())
            return true;
        m_interview.CreateError(error, MessageCode::AnswerExpected, entry, question, {}, {});
        return false;
    }

    bool ShowsMediaSelection(int entry, const CQuestion& question) const
    {
        using enum ScreenElementType;
        return Shows(SelectPicture, entry, question, 0) || Shows(SelectSound, entry, question, 0) ||
               Shows(SelectVideo, entry, question, 0);
    }

    bool Shows(ScreenElementType type, int entry, const CQuestion& question, int32_t responseCode) const
    {
        CElementVirtual* element = nullptr;
        return m_screen.FindControl(type, entry, question.GetCodeQuestion(), responseCode, element);
    }

    void ReadHiddenFields(const std::set<int>& pageEntries)
    {
        const int firstEntry = pageEntries.empty() ? m_start : *pageEntries.begin();
        // A question before the page takes a hidden field's value only from a page that the interview leaves forward.
        // No page that the walk shows again would take up a value that a page left otherwise gave, by a live request,
        // backwards, paused, kept or refused, and the interview would end holding an answer that no committed page
        // gave.
        const bool committing = IsMovingForward() && std::ranges::none_of(m_results.answerErrors, IsBlocking);
        const CQuestionnaire& questionnaire = *m_interview.GetQuestionnaire();
        for (const auto& [name, value] : m_parameters.GetMap()) {
            int index = -1;
            if (name[0] != kHiddenFieldPrefix || !questionnaire.FindQuestionByShortcut(name.Mid(1), index, false))
                continue;
            const CQuestion& question = questionnaire.GetQuestion(index);
            int entry =
                m_interview.TrouverCodeQuestion(question.GetCodeQuestion(), SearchDirection::Forward, firstEntry + 1);
            if (entry == -1)
                entry =
                    m_interview.TrouverCodeQuestion(question.GetCodeQuestion(), SearchDirection::Backward, firstEntry);
            if (entry == -1 || (entry < firstEntry && !committing))
                continue;
            Hold(entry);
            // A page may fill a question of its own accord that the respondent has not seen: a later one, or one that
            // lies between its own entries and that it does not carry, a question with a page of its own, another
            // iteration of a loop, or one skipped from elsewhere. The value stays as the answer to offer when a page
            // shows it, and no commit of this page makes it an answer that a walk, a link or a resumed interview may
            // pass. Its During routings run all the same, as for the entries of the page: they decide only what the
            // entry's page shows, and run again when it is shown.
            const bool unseen = entry > firstEntry && !pageEntries.contains(entry);
            StoreHiddenValue(entry, question, value, IsMovingForward() && !unseen);
            (unseen ? m_unseenEntries : m_readEntries).insert(entry);
            m_interview.IntegrerFiltre(entry, true, RoutingTiming::During, false, nullptr, m_results.impact);
        }
    }

    /// The respondent cannot correct such a value, so its errors are dropped.
    void StoreHiddenValue(int entry, const CQuestion& question, const CString& value, bool forward)
    {
        ErrorPtr error;
        if (question.EstAModalite()) {
            if (int32_t code = 0;
                CStaticTools::EstLong(value, code) && (code == 0 || IsOfferedCode(question, code, m_interview))) {
                CDWordArray codes = {static_cast<uint32_t>(code)};
                m_interview.StockerReponseModalite(entry, forward, codes, error);
            }
        } else if (question.EstNumeriqueLibre()) {
            m_interview.StockerReponseNumerique(entry, value, forward, error);
        } else if (question.EstOuverte()) {
            m_interview.StockerReponseOuverte(entry, value, forward, error);
        } else if (question.EstDate()) {
            m_interview.StockerReponseDate(entry, value, forward, error);
        }
    }

    const CIsapiParameter& m_parameters;
    const CPostedFields m_fields;
    CEcranVirtual& m_screen;
    CMasqueSaisie& m_interview;
    const Results m_results;
    /// The current entry before the reading.
    const int m_start;
    NavigationAction m_action;
    bool m_movedBack = false;
    /// How often the page shows each question, by its index.
    std::map<int, int> m_entryCounts;
    std::vector<int> m_questionsInError;
    /// The choices of the closed entries, read before anything is stored.
    std::map<int, PostedChoices> m_choices;
    std::map<int, Held> m_held;
    std::set<int> m_readEntries;
    /// The entries after the page's first one that it does not carry, to which a hidden field gave a value; this page
    /// never commits them.
    std::set<int> m_unseenEntries;
};

}  // namespace

void CInternetOptions::ReadEntryFromWeb(const CIsapiParameter& parameters, CEcranVirtual* screen,
                                        CMasqueSaisie& interview, NavigationAction& action,
                                        std::vector<CString>& routingErrors, EntryErrorList& answerErrors,
                                        std::set<int>& pageEntries, std::set<int>& routedEntries, bool& movedBack,
                                        CMasqueAjaxImpact* impact, std::set<int>* readEntries)
{
    // What an earlier reading left to be shown again belongs to the page as it was then.
    interview.SetPreviousEntries({});
    screen->FindEntryPositions(pageEntries, interview);
    pageEntries.erase(-1);
    SaveEntryDuration(screen, interview);

    PageReader reader(parameters, *screen, interview, {routingErrors, answerErrors, routedEntries, impact});
    reader.Read(pageEntries);
    action = reader.GetAction();
    movedBack = reader.HasMovedBack();
    if (readEntries)
        readEntries->insert(reader.GetReadEntries().begin(), reader.GetReadEntries().end());
}

void CInternetOptions::SaveEntryDuration(const CEcranVirtual* screen, CMasqueSaisie& interview)
{
    std::set<int> entries;
    screen->FindEntryPositions(entries, interview);
    const COleDateTime& since =
        interview.GetEndTimeUTC().IsValid() ? interview.GetEndTimeUTC() : interview.GetStartTimeUTC();
    interview.AllocateDuration(CTimeTools::GetCurrentTimeUTC() - since, entries);
    interview.SetEndTime(CTimeTools::GetCurrentTimeUTC(), interview.GetCurrentUTCOffset());
}

bool CInternetOptions::IsQuestionAlreadyInError(const CMasqueSaisie& interview, int entry,
                                                std::vector<int>& questionsInError)
{
    const int question = interview.GetReponse(entry).GetNroQuestion();
    if (std::ranges::find(questionsInError, question) != questionsInError.end())
        return true;
    questionsInError.push_back(question);
    return false;
}

GridPlace CInternetOptions::FindGridOrientation(int32_t questionId, int entry, CEcranVirtual* screen,
                                                const CMasqueSaisie& interview)
{
    const CString name(kGridOrientationProperty);
    const CQuestionnaire& questionnaire = *interview.GetQuestionnaire();
    const CElementVirtual* element = FindGridElement(*screen, questionId, questionnaire);
    const CQmcControl* control = element ? element->GetQMCControl(questionnaire) : nullptr;
    const CQmxObject::CQmxProperty* property = nullptr;
    if (!control || !control->FindProperty(name, property))
        return GridPlace::Row;

    PropertyMap values;
    element->GetQMCProperties(values);
    const CString& value = values[name];
    CMixedText orientation = interview.TranslateMixed(CMixedText(value.IsEmpty() ? property->GetDefaultValue() : value),
                                                      {.position = entry});
    // As on the page that the control lays out: an answer does not give it its orientation.
    if (property->IsStructural() && orientation.HasOutsideText()) {
        orientation = interview.TranslateMixed(CMixedText(property->GetDefaultValue()), {.position = entry});
        if (orientation.HasOutsideText())
            orientation = CMixedText();
    }
    return EqualsNoCase(orientation.Text(), u"horizontal") ? GridPlace::Row : GridPlace::Column;
}

}  // namespace velto
