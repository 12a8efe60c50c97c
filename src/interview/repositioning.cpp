// Moving back, and replaying the interview up to a position.

#include <algorithm>

#include "interview/masque_saisie.h"
#include "questionnaire/questionnaire.h"
#include "screens/dom_element.h"
#include "screens/ecran.h"
#include "screens/screen_group.h"

namespace velto {
namespace {

bool MayBeAsked(const CReponse& entry)
{
    return entry.EstVisible() && entry.EstTypeReponseARemplir();
}

bool MayOpenScreen(const CReponse& entry)
{
    return entry.EstTypeReponseARemplir() || entry.GetTypeReponse() == EntryState::Structure;
}

}  // namespace

void CMasqueSaisie::AskAgain(int position)
{
    if (m_entries[position].GetTypeReponse() == EntryState::Answered)
        m_entries.Edit(position).SetTypeReponse(EntryState::AskAgain);
}

bool CMasqueSaisie::Reculer(int from)
{
    for (int position = from - 1; position >= 0; --position) {
        const CReponse& entry = m_entries[position];
        if (!entry.EstVisible())
            continue;
        AskAgain(position);
        if (entry.EstArret() && MayOpenScreen(entry)) {
            m_position = position;
            return true;
        }
    }
    return false;
}

bool CMasqueSaisie::ReculerUpTo(int target)
{
    while (m_position > target) {
        if (!Reculer(m_position))
            return false;
    }
    return true;
}

void CMasqueSaisie::ReculerUpToExactly(int target)
{
    for (int position = m_position; position >= target; --position) {
        if (m_position >= GetNbreReponse()) {
            --m_position;
        } else if (MayBeAsked(m_entries[position])) {
            AskAgain(position);
            m_position = position;
        }
    }
    if (!MayOpenScreen(m_entries[target])) {
        ReculerUpTo(target);
        return;
    }

    int opening = target;
    for (; opening >= 0 && !m_entries[opening].EstArret(); --opening)
        AskAgain(opening);
    m_position = std::max(opening, 0);
}

bool CMasqueSaisie::MoveBackForEntry(int position)
{
    while (--position >= 0) {
        if (MayBeAsked(m_entries[position])) {
            AskAgain(position);
            m_position = position;
            return true;
        }
    }
    return false;
}

void CMasqueSaisie::RewindUpTo(int target)
{
    m_position = -1;
    for (int position = std::min(target, GetNbreReponse() - 1); position >= 0; --position)
        AskAgain(position);
}

void CMasqueSaisie::AcceptAnswers(const std::set<int>& positions)
{
    for (const int position : positions) {
        if (m_entries.Contains(position) && m_entries[position].GetTypeReponse() == EntryState::AskAgain)
            m_entries.Edit(position).SetTypeReponse(EntryState::Answered);
    }
}

void CMasqueSaisie::StepBackFromEnd()
{
    if (m_position > 0 && m_position == GetNbreReponse())
        Reculer(m_position);
}

bool CMasqueSaisie::HasScreensOrPages() const
{
    if (m_questionnaire->IsUsingDOMScreens()) {
        for (int index = 0; index < m_questionnaire->GetDOMElementCount(); ++index) {
            const CDOMElement::Type type = m_questionnaire->GetDOMElement(index).GetType();
            if (type == CDOMElement::Type::Page || type == CDOMElement::Type::MergingPage)
                return true;
        }
        return false;
    }
    return m_group >= 0 && m_group < m_questionnaire->GetScreenGroupCount() &&
           m_questionnaire->GetScreenGroup(m_group).GetScreensCount() > 0;
}

void CMasqueSaisie::Reposition(int target)
{
    RewindUpTo(target);
    // Without screens or pages the replay goes from entry to entry, each of which the host showed on its own; looking
    // for a screen would take it to the end.
    const bool screens = HasScreensOrPages();
    std::set<int> visited;
    while (m_position < target) {
        // A routing that jumps back would otherwise replay the same stretch for ever.
        if (visited.contains(m_position))
            m_position = *visited.rbegin() + 1;
        visited.insert(m_position);

        std::set<int> executed;
        const bool stopped = Avancer(executed, nullptr, true);
        if (m_position == target)
            break;

        std::set<int> shown;
        if (!screens) {
            if (!stopped) {
                RunEndRoutings();
                break;
            }
            shown.insert(m_position);
        } else if (std::shared_ptr<CEcranVirtual> screen; GetActiveScreen(screen, nullptr, nullptr, true, true)) {
            screen->FindEntryPositions(shown, *this);
        } else {
            if (m_position >= GetNbreReponse())
                break;
            continue;
        }
        if (shown.contains(target))
            break;
        if (std::ranges::none_of(shown, [this](int position) { return CheckBlockedByMessage(position); }))
            AcceptAnswers(shown);
    }
    StepBackFromEnd();
}

bool CMasqueSaisie::SoftForward(int& position)
{
    if (GetNbreReponse() == 0)
        return false;
    while (++position < GetNbreReponse()) {
        if (IsStoppableOnPosition(position))
            return true;
        CheckIterationSkip(position, nullptr);
    }
    position = GetNbreReponse();
    return false;
}

bool CMasqueSaisie::SoftAvancerEcran(std::unique_ptr<CEcran>& screen, int position)
{
    for (int index = 0; !EstEcranPourPosition(position, index);) {
        if (!SoftForward(position))
            return false;
    }
    m_position = position;
    screen = CopyPreparedScreen(nullptr, nullptr, false);
    return true;
}

std::unique_ptr<CEcranVirtual> CMasqueSaisie::SoftFindScreen(int position)
{
    if (!m_questionnaire->IsUsingDOMScreens()) {
        std::unique_ptr<CEcran> screen;
        SoftAvancerEcran(screen, position);
        return screen;
    }
    while (!GetPage(position)) {
        if (!SoftForward(position))
            return nullptr;
    }
    m_position = position;
    return CopyPreparedPage(nullptr, nullptr, false);
}

void CMasqueSaisie::SoftReposition(int target)
{
    RewindUpTo(target);
    const bool screens = HasScreensOrPages();
    int position = -1;
    while (position < target && SoftForward(position) && position < target) {
        std::set<int> shown{position};
        if (screens) {
            const std::unique_ptr<CEcranVirtual> screen = SoftFindScreen(position);
            if (!screen)
                break;
            // The screen may begin past an entry that has none of its own.
            position = m_position;
            shown.clear();
            screen->FindEntryPositions(shown, *this);
        }
        if (shown.contains(target) || position > target)
            break;
        AcceptAnswers(shown);
    }
    m_position = position;
    StepBackFromEnd();
}

}  // namespace velto
