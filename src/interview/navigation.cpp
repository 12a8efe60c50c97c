// Moving forward, entry by entry and screen by screen.

#include <algorithm>
#include <unordered_set>
#include <utility>

#include "interview-script/masque_language_context.h"
#include "interview/masque_saisie.h"
#include "interview/outside_text.h"
#include "model/question.h"
#include "questionnaire/questionnaire.h"
#include "routing/filtre.h"
#include "screens/dom_element.h"
#include "screens/ecran.h"
#include "screens/screen_group.h"

namespace velto {
namespace {

/// Bounds a walk whose routings keep jumping back over entries that have nothing to show.
constexpr int64_t kStepsPerEntry = 3;

}  // namespace

bool CMasqueSaisie::IsStoppableOnPosition(int position) const
{
    if (position == -1 || position == GetNbreReponse())
        return false;
    const CReponse& entry = m_entries[position];
    const EntryState state = entry.GetTypeReponse();
    return entry.EstVisible() && (state == EntryState::ToAsk || state == EntryState::AskAgain);
}

bool CMasqueSaisie::Avancer(std::set<int>& executed, CMasqueAjaxImpact* impact, bool run)
{
    const int count = GetNbreReponse();
    if (count == 0 || m_position >= count)
        return false;

    if (run && !executed.contains(m_position)) {
        CheckIterationSkip(m_position, impact);
        IntegrerFiltre(m_position, true, RoutingTiming::After, false, nullptr, impact);
        executed.insert(m_position);
    }

    int departure = m_position;
    int next = departure + 1;
    int64_t jumpsOnArrival = 0;
    while (next < count) {
        if (run) {
            const uint32_t moves = m_positionMoves;
            ArriveAt(next, impact);
            // A routing on arrival that jumps back takes the walk to its target, which is where it stops: the entry
            // arrived at is no longer the one to ask.
            if (m_positionMoves != moves) {
                if (++jumpsOnArrival > kStepsPerEntry * count)
                    return false;
                departure = m_position;
                next = departure + 1;
                continue;
            }
        }
        if (IsStoppableOnPosition(next))
            break;
        if (run)
            CheckIterationSkip(next, impact);

        const int passed = next++;
        if (run && !executed.contains(passed)) {
            const uint32_t moves = m_positionMoves;
            IntegrerFiltre(passed, true, RoutingTiming::After, false, nullptr, impact);
            executed.insert(passed);
            // A jump back to the entry after the departure leaves the position as it was, and is a move all the same.
            if (m_position != departure || m_positionMoves != moves) {
                departure = m_position;
                next = std::max(departure, 0);
            }
        }
    }

    // On a stop the recordings are checked against the entry that was left, and at the end against the end.
    if (next >= count)
        m_position = next = count;
    if (run)
        CheckRecordings();
    m_position = next;
    return next < count;
}

void CMasqueSaisie::ArriveAt(int position, CMasqueAjaxImpact* impact)
{
    // The next pages are mostly those of the next entries, and in a large questionnaire their questions are no longer
    // in the cache. Fetching them starts now and runs beside the work of this page: the question two entries on, and
    // the caption of the next one, whose question was fetched on arrival at the entry before.
    if (const CQuestion* afterNext = GetQuestionParNroReponse(position + 2))
        afterNext->PrefetchForPage();
    if (const CQuestion* next = GetQuestionParNroReponse(position + 1))
        next->PrefetchCaptionForPage(m_languageId);
    if (m_entries[position].EstTypeReponseARemplir())
        DoODBCImport(position);
    DoIVRCheck(position);
    IntegrerFiltre(position, true, RoutingTiming::Before, false, nullptr, impact);
}

bool CMasqueSaisie::AvancerUpTo(int target, std::set<int>& executed, CMasqueAjaxImpact* impact)
{
    while (m_position < target) {
        const int departure = m_position;
        if (!Avancer(executed, impact, true) || m_position <= departure)
            return false;
    }
    return true;
}

bool CMasqueSaisie::GetScreenForPosition(int position, int& screen) const
{
    const CQuestion* question = GetQuestionParNroReponse(position);
    if (!question || m_group < 0 || m_group >= m_questionnaire->GetScreenGroupCount())
        return false;
    const int found = m_questionnaire->GetScreenGroup(m_group).FindScreenForQuestion(question->GetCodeQuestion());
    if (found == -1)
        return false;
    screen = found;
    return true;
}

bool CMasqueSaisie::EstEcranPourPosition(int position, int& screen) const
{
    return IsStoppableOnPosition(position) && GetScreenForPosition(position, screen);
}

const CDOMElement* CMasqueSaisie::GetPage(int position) const
{
    const CQuestion* question = GetQuestionParNroReponse(position);
    if (!question)
        return nullptr;
    if (question->GetMergingPageElementId() != -1) {
        CDOMElement* mergingPage = nullptr;
        m_questionnaire->FindDOMElementById(question->GetMergingPageElementId(), mergingPage);
        return mergingPage;
    }
    const CDOMElement* page = nullptr;
    if (!m_questionnaire->FindDOMElementPageByQuestionId(question->GetCodeQuestion(), page))
        return nullptr;
    return page->GetParent() ? page->GetParent() : page;
}

void CMasqueSaisie::RunEndRoutings()
{
    IntegrerFiltre(GetNbreReponse(), true, RoutingTiming::After, false, nullptr, nullptr);
}

bool CMasqueSaisie::IsAtScreen() const
{
    if (!IsStoppableOnPosition(m_position))
        return false;
    if (m_questionnaire->IsUsingDOMScreens())
        return GetPageActive() != nullptr;
    int screen = 0;
    return GetScreenForPosition(m_position, screen);
}

bool CMasqueSaisie::WalkToScreen(CMasqueAjaxImpact* impact, bool run, bool endRoutings)
{
    // Each step leaves its entry afresh, so that after a jump back over an entry without a screen its routings run
    // again, as they did the first time. A walk whose routings keep jumping back over entries that have nothing to
    // show gives up after a number of steps that is the same over classic screens and pages; a step that arrives at a
    // screen is never refused.
    const int count = GetNbreReponse();
    int64_t allowance = kStepsPerEntry * count;
    while (!IsAtScreen()) {
        if (allowance-- <= 0)
            return false;
        std::set<int> executed;
        if (Avancer(executed, impact, run))
            continue;
        if (m_position < count)
            return false;
        // Only the end of the interview runs its end routings. One of them that jumps back takes the walk on from its
        // target as any routing does: the interview has not ended, and the next request would show the screen there.
        if (!run || !endRoutings)
            return false;
        const uint32_t moves = m_positionMoves;
        RunEndRoutings();
        if (m_positionMoves == moves)
            return false;
    }
    return true;
}

std::unique_ptr<CEcran> CMasqueSaisie::CopyPreparedScreen(CMasqueAjaxImpact* impact, const EntryErrorList* errors,
                                                          bool forDisplay)
{
    int index = -1;
    GetScreenForPosition(m_position, index);
    auto screen = std::make_unique<CEcran>(m_questionnaire->GetEcran(index));
    PrepareScreenForDisplay(screen.get(), impact, errors, forDisplay);
    return screen;
}

std::unique_ptr<CDOMElement> CMasqueSaisie::CopyPreparedPage(CMasqueAjaxImpact* impact, const EntryErrorList* errors,
                                                             bool forDisplay)
{
    std::unique_ptr<CDOMElement> page = GetPageActive()->CloneTree();
    PreparePageForDisplay(page.get(), impact, errors, forDisplay);
    return page;
}

bool CMasqueSaisie::AvancerEcran(std::unique_ptr<CEcran>& screen, CMasqueAjaxImpact* impact,
                                 const EntryErrorList* errors, bool forDisplay)
{
    const bool pages = m_questionnaire->IsUsingDOMScreens();
    if (!WalkToScreen(pages ? nullptr : impact, true, true))
        return false;
    // A page is prepared only for what that does to the entries: their stop marks, updates and imports.
    if (pages)
        CopyPreparedPage(impact, errors, forDisplay);
    else
        screen = CopyPreparedScreen(impact, errors, forDisplay);
    return true;
}

bool CMasqueSaisie::GetActiveScreen(std::shared_ptr<CEcranVirtual>& screen, CMasqueAjaxImpact* impact,
                                    const EntryErrorList* errors, bool forDisplay, bool run)
{
    // The screen shown is always the one at the position, and a routing of the screen's own entries that runs as it
    // is shown may move that, or take out the entry there: the walk then goes on from where it was taken, as far as it
    // would go over entries. One that answers, skips or brings back another entry of the screen changes what the
    // screen holds, which is then prepared again, so that the screen shown is the one that a reload shows. Those
    // preparations are one showing, which applies the value routings and imports of each entry, and runs the Before
    // routings of each entry shown, once, also when a jump forward walks on to another entry of the same screen; a
    // jump back asks again, and is a showing of its own.
    ShowingRuns runs{.routedAfter = forDisplay && run};
    const struct Showing {
        ShowingRuns*& member;
        ShowingRuns* outer;
        ~Showing() { member = outer; }
    } showing{m_showing, std::exchange(m_showing, &runs)};
    std::vector<const CFiltre*> routings;
    for (int64_t allowance = kStepsPerEntry * GetNbreReponse();; --allowance) {
        if (allowance < 0 || !FindScreenFromPosition(screen, impact, errors, forDisplay, run))
            return false;
        if (!forDisplay || !run)
            return true;
        const uint32_t moves = m_positionMoves;
        const int departure = m_position;
        std::set<int> shown;
        screen->FindEntryPositions(shown, *this);
        CMasqueLanguageContext cache;
        bool routed = false;
        const auto hasBefore = [&](int position) {
            routings.clear();
            AppendRoutingsOfEntry(position, routings);
            return std::ranges::any_of(routings, [](const CFiltre* each) { return each->IsBefore(); });
        };
        for (const int position : shown) {
            routed = routed || hasBefore(position);
            if (runs.routed.insert(position).second)
                IntegrerFiltre(position, true, RoutingTiming::Before, false, &cache, nullptr);
        }
        // The preparation also applies the value routings of the entries between those shown, which no screen shows,
        // and one that answers a shown entry takes it off a classic screen prepared again.
        for (int position = m_position + 1; !routed && !shown.empty() && position < *shown.rbegin(); ++position)
            routed = !shown.contains(position) && hasBefore(position);
        if (routed && m_positionMoves == moves)
            SettleShowing(*shown.rbegin(), &shown);
        if (m_positionMoves != moves || !IsAtScreen()) {
            if (m_position < departure)
                runs = {.routedAfter = true};
            continue;
        }
        if (!routed)
            return true;
        std::shared_ptr<CEcranVirtual> again;
        if (!FindScreenFromPosition(again, impact, errors, forDisplay, run))
            return false;
        std::set<int> shownAgain;
        again->FindEntryPositions(shownAgain, *this);
        if (shownAgain == shown) {
            screen = std::move(again);
            return true;
        }
    }
}

void CMasqueSaisie::SettleShowing(int last, const std::set<int>* shown)
{
    // A request runs a screen's routings once, in one order: as it prepares the screen, the value routings of the
    // entries after the position up to the last one shown, whatever those entries hold; then the Before routings of
    // each entry shown, in the order of the entries and of each entry's routings. Where two of them give an answer a
    // value, the later one's stands, and a condition reads what those before it left. But an earlier one decided on
    // what a later one then changed, a value or an entry skipped or brought back, and a walk that arrives at an entry
    // of the screen, once the preparation has answered the one it stood on, runs that entry's routings again after
    // the later ones. A reload runs them all in the order again on what the screen then holds, so that order is read
    // again here, as often as a reading changes what the next one reads: what is left is what running them once more
    // leaves as it is, which is what a reload shows. Only what a reload would change is read again: the skips, jumps
    // and completion, a value that the routing's condition now gives otherwise, and one that another routing changed
    // since, which a reload gives again before the routings after it read it; what counts, calls out or imports has
    // run once for this showing, as it does on every request. A chain of routings settles within one reading for each
    // of its links. Routings that keep undoing each other have no such state: the readings stop at that bound, what
    // the last one leaves is shown, and each request reads on from there alike on classic screens and pages.
    const uint32_t moves = m_positionMoves;
    const std::set<int> none;
    const std::set<int>& entries = shown ? *shown : none;
    size_t bound = 1;
    for (const auto& [position, routing] : m_showing->updates)
        bound += position > m_position && position <= last ? 1 : 0;
    std::vector<const CFiltre*> routings;
    for (const int position : entries)
        AppendRoutingsOfEntry(position, routings);
    bound += routings.size();
    std::map<int, CString> written;
    for (size_t reading = 0; reading < bound; ++reading) {
        const uint32_t changes = m_skipChanges;
        CMasqueLanguageContext cache;
        written.clear();
        ReadUpdatesAgain(last, cache, written);
        for (const int position : entries) {
            ReadBeforeRoutingsAgain(position, cache, written);
            if (m_positionMoves != moves)
                return;
        }
        // Two routings that give one answer two values give them both again on each reading, and leave it as before.
        const bool setAgain = std::ranges::any_of(
            written, [&](const auto& entry) { return GetReponse(entry.first).GetReponse() != entry.second; });
        if (m_skipChanges == changes && !setAgain)
            return;
    }
}

bool CMasqueSaisie::FindScreenFromPosition(std::shared_ptr<CEcranVirtual>& screen, CMasqueAjaxImpact* impact,
                                           const EntryErrorList* errors, bool forDisplay, bool run)
{
    if (!WalkToScreen(impact, run, true))
        return false;
    if (m_questionnaire->IsUsingDOMScreens())
        screen = CopyPreparedPage(impact, errors, forDisplay);
    else
        screen = CopyPreparedScreen(impact, errors, forDisplay);
    return true;
}

void CMasqueSaisie::CheckIterationSkip(int position, CMasqueAjaxImpact* impact)
{
    if (position == -1 || position == GetNbreReponse())
        return;
    const CReponse& entry = m_entries[position];
    if (!entry.EstVisible() || entry.GetTypeReponse() != EntryState::Structure)
        return;
    const CQuestion* loop = GetQuestionParNroReponse(position);
    const int origin = entry.GetFilteringResponse();
    if (!loop || !loop->IsLoop() || (entry.IsSkippedByRouting() && origin != position))
        return;

    std::vector<const CModalite*> items;
    std::vector<bool> excluded;
    std::vector<CMixedText> captions;
    std::vector<bool> selectable;
    loop->GetAdrModalities(items, false);
    ImpactLinks(position, items, excluded, captions, selectable);
    std::unordered_set<int32_t> available;
    for (size_t i = 0; i < items.size(); ++i) {
        if (!At(excluded, i))
            available.insert(items[i]->GetCode());
    }

    const bool skippedBefore = !m_entries.FindMarked(position, kNoRouting).empty();
    for (const int iteration : GetIterationsFrom(position)) {
        if (!available.contains(m_entries[iteration].GetReponseAModalite()))
            NePasPoser(position, iteration, kNoRouting, impact);
        else if (skippedBefore)
            RemoveSkipIteration(position, iteration);
    }
}

void CMasqueSaisie::RemoveSkipIteration(int origin, int iteration)
{
    for (int position = iteration, last = GetSubTreeEnd(iteration); position <= last; ++position) {
        const CReponse& entry = m_entries[position];
        if (entry.GetFilteringResponse() == origin && entry.GetFiltreID() == kNoRouting)
            RemoveSkip(position, nullptr);
    }
}

void CMasqueSaisie::DoIVRCheck(int position)
{
    const CQuestion* question = GetQuestionParNroReponse(position);
    if (question && question->IsChapter() && !question->GetIVRNumber().IsEmpty() &&
        !m_entries[position].IsSkippedByRouting())
        m_ivrNumber = question->GetIVRNumber();
}

bool CMasqueSaisie::CheckBlockedByMessage(int position) const
{
    const CQuestion* question = GetQuestionParNroReponse(position);
    if (!question)
        return false;
    return std::ranges::any_of(GetRoutingList(question->GetCodeQuestion()), [&](const CFiltre* routing) {
        if (routing->IsDeleted() || routing->GetTypeFiltre() != RoutingType::Message || !routing->EstBloquant())
            return false;
        CMasqueLanguageContext cache;
        return ConditionHolds(position, *routing, &cache);
    });
}

void CMasqueSaisie::ApplySkipRoutings()
{
    std::set<std::pair<int, int32_t>> appliedLoops;
    for (int position = 0; position < GetNbreReponse(); ++position) {
        const CQuestion* question = GetQuestionParNroReponse(position);
        if (!question || !question->Is(LoopType::Preliminary)) {
            CheckIterationSkip(position, nullptr);
        } else if (appliedLoops.emplace(m_entries[position].GetReponseSource(), question->GetCodeQuestion()).second) {
            CDWordArray codes;
            bool changed = false;
            DonnerTouteReponseBoucle(position, codes);
            m_entries.Edit(position).SetReponseAModalite(codes, changed);
            StockerBoucle(*question, position);
        }
        IntegrerFiltre(position, false, RoutingTiming::After, true, nullptr, nullptr);
    }
}

}  // namespace velto
