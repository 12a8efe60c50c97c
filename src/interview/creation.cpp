// Expanding a questionnaire into answer entries.

#include <algorithm>

#include "foundation/time_tools.h"
#include "interview/masque_saisie.h"
#include "model/question.h"
#include "questionnaire/questionnaire.h"
#include "questionnaire/questionnaire_index.h"

namespace velto {
namespace {

/// Up to this file version the question that opens a preliminary or counter loop is always asked.
constexpr int kLastVersionWithoutHiddenLoops = 305;

}  // namespace

// Empties what an earlier interview left in this object, then lets Creer build the entries. A
// questionnaire must already be set, since it is used without a check. The start time is not reset
// here, and Creer keeps one that is valid.
bool CMasqueSaisie::CreateNew(int32_t seed, int32_t id, bool rotate)
{
    m_entries.Clear();
    m_semiOpens.clear();
    // Numbering can start again at the base because the list of semi-opens has just been emptied.
    m_lastSemiOpenCode = kSemiOpenCodeBase;
    m_externalCalls.clear();
    m_previousEntries.clear();
    m_recordings.clear();

    m_position = -1;
    m_languageId = m_questionnaire->GetDefaultLanguageId();
    SetCurrentErrorLanguage(m_languageId);
    m_questionnaireRevision = m_questionnaire->GetRevisionID();

    m_completionState = ForcedCompletionState::None;
    // Positions count from 0, so -1 stands for no position.
    m_completionPosition = -1;
    m_completionRoutingId = -1;
    m_mainInterviewCode = 0;
    m_secondaryInterviewCode = 0;
    m_keyStrokeCount = 0;
    m_errorsOnVerifyCount = -1;
    m_saveInterview = true;
    m_modified = false;
    return Creer(seed, id, rotate);
}

// Appends to m_entries without emptying it; CreateNew does that beforehand. Returns false as soon
// as one item cannot be expanded, leaving the entries appended up to then in place.
bool CMasqueSaisie::Creer(int32_t seed, int32_t id, bool rotate)
{
    m_seed = seed;
    m_interviewId = id;
    m_unreadForWantOfKey = {};
    // The offset has to be known before the start time is set, because SetStartTime and
    // m_endTimeOffset both take it. An offset that was set earlier is kept.
    if (m_currentUTCOffset == kUnknownUTCOffset)
        m_currentUTCOffset = CTimeTools::GetCurrentUTCOffsetLocal();
    if (!m_startTime.IsValid())
        SetStartTime(CTimeTools::GetCurrentTimeUTC(), m_currentUTCOffset);
    m_endTimeOffset = m_currentUTCOffset;
    CGuid::Create(static_cast<GUID&>(m_guid));

    m_created = true;
    // The top level is the items of indent 1. None of an item's descendants is one, so they are passed over unread.
    const CTreeIndex& tree = m_questionnaire->GetTreeIndex();
    for (int index = 0; index < m_questionnaire->GetNbreQuestion();) {
        if (tree.IndentOf(index) != 1) {
            ++index;
            continue;
        }
        if (!AppendEntriesOf(index, -1, true, rotate))
            return false;
        // Descendants directly follow their item, so the next candidate lies just behind them: an
        // item at index 4 with 3 descendants leads to index 8. AppendEntriesOf has already
        // expanded indexes 5 to 7.
        index += tree.DescendantCountOf(index) + 1;
    }
    return true;
}

// Appends the entries of the given questions below the parent, in the order of the list. It and
// AppendEntriesOf call each other, which walks the tree depth first and puts each entry's
// descendants directly behind it.
bool CMasqueSaisie::CreerMasque(const CDWordArray& questions, int parent, bool visible, bool rotate)
{
    for (const uint32_t index : questions) {
        if (!AppendEntriesOf(static_cast<int>(index), parent, visible, rotate))
            return false;
    }
    // Whatever was appended since the parent is its descendants, at every depth, so the count
    // follows from the length of the list. With the parent at 5 and 9 entries in the list, it is 9
    // - 5 - 1 = 3, for positions 6 to 8. This must run before anything else is appended. A parent
    // of -1 means the top level, which has no entry to update.
    if (parent != -1)
        m_entries.EditUnmarked(parent).SetNbSousReponse(GetNbreReponse() - parent - 1);
    return true;
}

// Expands one item into its entry, or one entry per iteration for a loop, and then into those of
// its descendants.
bool CMasqueSaisie::AppendEntriesOf(int questionIndex, int parent, bool visible, bool rotate)
{
    // The summaries lie side by side, so that the questions themselves stay out of the cache.
    const ItemSummary& item = m_questionnaire->GetItemSummaries()[questionIndex];
    // Visibility is inherited: below a hidden item the descendants start hidden as well, whatever
    // their own setting.
    visible = visible && item.visible;
    CDWordArray children;
    if (m_questionnaire->GetTreeIndex().DescendantCountOf(questionIndex) > 0)
        m_questionnaire->TrouverSousQuestions(children, questionIndex, true);

    switch (item.kind) {
    case ElementKind::Chapter: {
        const int position = AppendEntry(questionIndex, item.id, parent, visible);
        if (!item.pause)
            m_entries.EditUnmarked(position).SetTypeReponse(EntryState::Structure);
        // The children are reordered before their entries exist, so that entry positions follow
        // the rotated order and nothing has to be moved later.
        if (rotate && !children.empty())
            EffectuerRotation(item.rotation, item.rotationSeed, item.id, children);
        return CreerMasque(children, position, visible, rotate);
    }
    case ElementKind::Question: {
        const int position = AppendEntry(questionIndex, item.id, parent, visible);
        LinkToSource(position, item);
        // A new entry counts no descendants yet, which is right for a question without sub-questions.
        return children.empty() || CreerMasque(children, position, visible, rotate);
    }
    case ElementKind::Loop: {
        // A loop gets at least one iteration, even if its maximum is 0. Each iteration has its own
        // full set of sub-entries: a maximum of 3 with two plain sub-questions makes 3 * (1 + 2) =
        // 9 entries, and if the first is at 10, the iterations open at 10, 13 and 16.
        std::vector<int> iterations(std::max<int>(item.maxCount, 1));
        for (int& position : iterations) {
            position = AppendEntry(questionIndex, item.id, parent, visible);
            LinkToSource(position, item);
            if (!CreerMasque(children, position, visible, rotate))
                return false;
        }
        // This waits until the whole loop has been appended, because it needs the positions of all
        // iterations.
        SetUpIterations(questionIndex, iterations);
        return true;
    }
    // An item without a kind gets no entry, and its descendants are not expanded either. It does
    // not count as a failure.
    case ElementKind::Unset: break;
    }
    return true;
}

int CMasqueSaisie::AppendEntry(int questionIndex, int32_t questionId, int parent, bool visible)
{
    const int position = m_entries.AddOf(questionIndex, questionId);
    CReponse& entry = m_entries.EditUnmarked(position);
    entry.SetReponseSource(parent);
    entry.SetVisible(visible);
    return position;
}

// Must follow AppendEntry for the same position. The source is sought backward by its question id,
// and the link is stored as an entry position, not as that id.
void CMasqueSaisie::LinkToSource(int position, const ItemSummary& item)
{
    if (item.link == LinkType::None)
        return;
    CReponse& entry = m_entries.EditUnmarked(position);
    entry.SetTypeLiaison(item.link);
    entry.SetLiaisonReponse(TrouverCodeQuestion(item.sourceId, SearchDirection::Backward, -1));
}

void CMasqueSaisie::SetUpIterations(int loopIndex, const std::vector<int>& iterations)
{
    const ItemSummary& loop = m_questionnaire->GetItemSummaries()[loopIndex];
    switch (loop.GetLoopType()) {
    case LoopType::Table: SetUpTableIterations(m_questionnaire->GetQuestion(loopIndex), iterations); break;
    case LoopType::Iteration:
        // Each iteration from the second on is linked to the one before it: with iterations at 10,
        // 13 and 16, entry 13 points to 10 and entry 16 to 13. The first keeps the link that
        // LinkToSource may have given it.
        for (size_t i = 1; i < iterations.size(); ++i) {
            CReponse& entry = m_entries.EditUnmarked(iterations[i]);
            entry.SetTypeLiaison(LinkType::NotYetChosen);
            entry.SetLiaisonReponse(iterations[i - 1]);
        }
        break;
    case LoopType::Preliminary:
    case LoopType::Counter:
        // Version 305 still shows the opening entry, and 306 is the first to hide it. Only that
        // entry is hidden: its sub-entries were appended earlier with the loop's own visibility,
        // so they are not affected.
        if (!loop.pause && m_questionnaire->GetVersion() > kLastVersionWithoutHiddenLoops)
            m_entries.EditUnmarked(iterations.front()).SetVisible(false);
        // The first iteration is left out, so it keeps its entry type and the later ones become
        // read-only.
        for (size_t i = 1; i < iterations.size(); ++i)
            m_entries.EditUnmarked(iterations[i]).SetTypeReponse(EntryState::ReadOnly);
        break;
    case LoopType::Unset: break;
    }
}

// Gives each iteration of a table loop one item of the table, in the order that
// FindQuestionTableOrder finds for the first iteration.
void CMasqueSaisie::SetUpTableIterations(const CQuestion& loop, const std::vector<int>& iterations)
{
    std::vector<const CModalite*> items;
    FindQuestionTableOrder(iterations.front(), loop, items);
    for (size_t i = 0; i < iterations.size(); ++i) {
        CReponse& entry = m_entries.EditUnmarked(iterations[i]);
        // The flag is local, so filling in the item codes during set-up is not reported through
        // m_modified.
        bool changed = false;
        entry.SetTypeReponse(EntryState::Structure);
        // There may be fewer items than iterations. With 3 items and 5 iterations, the iterations
        // at index 3 and 4 get kNoResponseCode and are passed to NePasPoser. Items beyond the last
        // iteration are not used.
        entry.SetReponseAModalite(i < items.size() ? items[i]->GetCode() : kNoResponseCode, changed);
        if (i >= items.size())
            NePasPoser(iterations.front(), iterations[i], kNoRouting, nullptr);
    }
}

}  // namespace velto
