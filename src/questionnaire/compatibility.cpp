// Whether another copy of a questionnaire may take the place of one that is in use.

#include <algorithm>
#include <cmath>

#include "model/revision.h"
#include "questionnaire/check_helpers.h"

namespace velto {
namespace {

// COleDateTime counts in days, so half a second is 0.5 / 86400, about 0.0000058.
constexpr double kHalfSecondInDays = 0.5 / (24 * 60 * 60);

/// Stores round the date of a revision, and the last one may have changed more routings since.
bool MatchLoosely(const CRevision& own, const CRevision& other)
{
    // The dates match when both are valid and less than half a second apart, or when both are
    // null. Any other status never matches, even if both sides share it. Modified routings are
    // left out of the comparison.
    const COleDateTime& date = own.GetDate();
    const COleDateTime& otherDate = other.GetDate();
    const bool close = date.m_status == COleDateTime::valid && std::abs(date.m_dt - otherDate.m_dt) < kHalfSecondInDays;
    return own.GetId() == other.GetId() && date.m_status == otherDate.m_status &&
           (close || date.m_status == COleDateTime::null) &&
           own.GetModifiedModalities() == other.GetModifiedModalities() &&
           own.GetModifiedQuestions() == other.GetModifiedQuestions();
}

// Compares the revisions pairwise up to the end of the shorter history. With equal pairs, 5 own
// revisions against 3 give SourceRevisionOlder, while 3 against 5 give None, because the other
// copy merely continues this history.
FindingType CompareHistories(const CQuestionnaire& own, const CQuestionnaire& other)
{
    const int common = std::min(own.GetRevisionCount(), other.GetRevisionCount());
    // An empty history on either side gives no common ground, even when both are empty.
    if (common == 0)
        return FindingType::RevisionHistoriesDiffer;
    for (int index = 0; index < common; ++index) {
        if (own.GetRevision(index) == other.GetRevision(index))
            continue;
        // Only the last common revision may differ slightly, and not when it is also the first.
        // With 3 in common, a mismatch at index 0 or 1 ends here, and one at index 2 goes on to
        // the loose match.
        if (index < common - 1 || common == 1)
            return FindingType::RevisionHistoriesDiffer;
        if (!MatchLoosely(own.GetRevision(index), other.GetRevision(index)))
            return FindingType::LastRevisionDiffers;
    }
    return other.GetRevisionCount() < own.GetRevisionCount() ? FindingType::SourceRevisionOlder : FindingType::None;
}

// Major version 7 and minor version 2 give "7.2".
CString VersionText(const CQuestionnaire& questionnaire)
{
    return Formatted(u"%d.%d", questionnaire.GetMajorVersion(), questionnaire.GetMinorVersion());
}

/// Whether the answers given to `before` would not fit `after`. A chapter has none.
bool HasTypeChanged(const CQuestion& before, const CQuestion& after)
{
    if (before.IsChapter())
        return false;
    // Chapters have been ruled out before this, so what remains is a former question, or a loop
    // that did or did not run over responses.
    if (after.IsLoop())
        return before.IsQuestion() || before.EstAModalite() != after.EstAModalite();
    if (!after.IsQuestion())
        return false;
    // Each test asks whether the new question is of a kind that the old one was not. The test runs
    // one way: a question that merely loses one of these kinds counts as unchanged.
    return !before.IsQuestion() || (after.EstNumeriqueLibre() && !before.EstNumeriqueLibre()) ||
           (after.EstDate() && !before.EstDate()) || (after.EstOuverte() && !before.EstOuverte()) ||
           (after.EstAModalite() && !before.EstAModalite());
}

// Gives ids instead of indexes, because the same loop may stand at another position in the other
// questionnaire. The order stays innermost first.
std::vector<int32_t> LoopIdsAround(const CQuestionnaire& questionnaire, int index)
{
    std::vector<int32_t> ids;
    for (const int loop : LoopsAround(questionnaire, index))
        ids.push_back(questionnaire.GetQuestion(loop).GetCodeQuestion());
    return ids;
}

/// One for another depth; otherwise one for each loop that is another.
int CountLevelChanges(const std::vector<int32_t>& before, const std::vector<int32_t>& after)
{
    // Loops {5, 2} against {7, 3} count 2 changes and against {5, 3} only 1; {5} against {5, 2}
    // counts 1, since the depths differ.
    if (before.size() != after.size())
        return 1;
    int changes = 0;
    for (size_t depth = 0; depth < before.size(); ++depth)
        changes += before[depth] != after[depth];
    return changes;
}

// Sorting lets callers compare two lists whatever the order of the responses, and is what the
// binary search in GivesSameEntries relies on.
std::vector<int32_t> SortedResponseIds(const CQuestion& question, bool withDeleted)
{
    std::vector<int32_t> ids;
    question.GetAllModalityCodes(ids, withDeleted);
    std::ranges::sort(ids);
    return ids;
}

bool GivesSameEntries(const CQuestion& own, const CQuestion& other)
{
    if (own.GetCodeQuestion() != other.GetCodeQuestion() || own.GetTypeElement() != other.GetTypeElement() ||
        own.GetTypeQuestion() != other.GetTypeQuestion() || own.GetIndent() != other.GetIndent())
        return false;
    if (!own.IsLoop())
        return true;
    // The other loop must keep every response id of this one, but may have more. Ids {1, 2}
    // against {1, 2, 3} pass, while the reverse fails. For a loop that does not run over
    // responses, only the maximum counts.
    const std::vector<int32_t> otherIds = SortedResponseIds(other, true);
    const auto isKept = [&](int32_t id) { return std::ranges::binary_search(otherIds, id); };
    return own.GetNbMaxReponse() == other.GetNbMaxReponse() &&
           (!own.EstAModalite() || std::ranges::all_of(SortedResponseIds(own, true), isKept));
}

}  // namespace

// The results are joined with &=, which does not short-circuit, so each check runs and reports
// even after an earlier one has failed. Structure, screens and routings are checked on the other
// questionnaire alone.
bool CQuestionnaire::IsCompatibleWith(const CQuestionnaire& other, bool checkLevelAndType, CheckResults& results) const
{
    bool compatible = IsRevisionHistoryCompatibleWith(other, results);
    compatible &= other.CheckStructure(results);
    compatible &= other.CheckScreenGeneration(results);
    compatible &= other.CheckRoutings(results);
    if (checkLevelAndType)
        compatible &= CheckQuestionLevelAndType(other, results);
    return compatible;
}

bool CQuestionnaire::IsCompatibleWithForAPI(const CQuestionnaire& other, CheckResults& results) const
{
    // Kept in a variable so that the routings are checked, and their findings added, even when the
    // structure has failed.
    const bool structureSound = other.CheckStructure(results);
    return other.CheckRoutings(results) && structureSound;
}

// Adds at most one finding. Any finding makes the answer false, even LastRevisionDiffers, whose
// severity is only Low.
bool CQuestionnaire::IsRevisionHistoryCompatibleWith(const CQuestionnaire& other, CheckResults& results) const
{
    const FindingType finding = CompareHistories(*this, other);
    if (finding != FindingType::None)
        results.Add(finding);
    return finding == FindingType::None;
}

// The results may be null when only the answer matters. The answer depends on GetVersion alone;
// the major and minor numbers serve only as names in the findings.
bool CQuestionnaire::IsFileVersionCompatibleWith(const CQuestionnaire& other, CheckResults* results) const
{
    if (results && other.GetVersion() > GetVersion())
        results->Add(FindingType::SurveyFileVersionOlder, -1, VersionText(other), -1, VersionText(*this));
    else if (results && other.GetVersion() < GetVersion())
        results->Add(FindingType::SourceFileVersionOlder, -1, VersionText(other));
    return other.GetVersion() == GetVersion();
}

// Walks the questions of the other questionnaire and looks up each one here by id. New questions
// are skipped, and questions that exist only here are not reported.
bool CQuestionnaire::CheckQuestionLevelAndType(const CQuestionnaire& other, CheckResults& results) const
{
    CCheckReport report(results);
    for (int otherIndex = 0; otherIndex < other.GetNbreQuestion(); ++otherIndex) {
        const CQuestion& after = other.GetQuestion(otherIndex);
        int index = 0;
        if (!FindQuestionById(after.GetCodeQuestion(), index))
            continue;
        const CQuestion& before = GetQuestion(index);

        if (HasTypeChanged(before, after))
            report.Add(FindingType::QuestionTypeChanged, after);
        // Loops and chapters get no level check of their own; a moved loop shows in the questions
        // inside it.
        if (after.IsQuestion()) {
            for (int left = CountLevelChanges(LoopIdsAround(*this, index), LoopIdsAround(other, otherIndex)); left > 0;
                 --left)
                report.Add(FindingType::QuestionLevelChanged, after);
        }
        // Only the step between None and any other value counts; a change from one kind of
        // anonymity to another adds nothing.
        const bool anonymous = after.GetAnonymity() != AnonymityType::None;
        if (anonymous != (before.GetAnonymity() != AnonymityType::None))
            report.Add(anonymous ? FindingType::NowAnonymized : FindingType::NoLongerAnonymized, after);
    }
    // Covers only what was added since the report was made, so findings already in the caller's
    // list do not spoil the answer.
    return report.IsClean();
}

// Each question here must exist in the other questionnaire with the same response ids, deleted
// ones left out. Questions that only the other one has are ignored.
bool CQuestionnaire::VerifyStructureChangesCompatibleWithQuota(const CQuestionnaire& other) const
{
    return std::ranges::all_of(m_questions, [&](const auto& question) {
        const CQuestion* counterpart = nullptr;
        return other.FindQuestionById(question->GetCodeQuestion(), counterpart) &&
               SortedResponseIds(*question, false) == SortedResponseIds(*counterpart, false);
    });
}

// Compares by position, so an added, removed or moved question gives false. Since a loop may gain
// responses but not lose them, swapping the two questionnaires can change the answer.
bool CQuestionnaire::WouldGenerateSameMasque(const CQuestionnaire& other) const
{
    return std::ranges::equal(m_questions, other.m_questions, [](const auto& own, const auto& counterpart) {
        return GivesSameEntries(*own, *counterpart);
    });
}

bool CQuestionnaire::IsEqualTo(CQuestionnaire& /*other*/, CheckResults* /*results*/)
{
    return false;
}

}  // namespace velto
