// Indenting, unindenting and moving questions. A subtree always travels with its root, and every question whose place
// or level changes is flagged as moving, which tells the stores what to write again.

#include <functional>
#include <map>
#include <optional>

#include "questionnaire/merging_pages.h"
#include "questionnaire/question_helpers.h"

namespace velto {
namespace {

using Positions = std::set<int>;

bool IsSemiOpenQuestion(const CQuestion& question)
{
    return question.GetSemiOpenResponseId() != -1;
}

void ShiftIndent(CQuestion& question, int levels)
{
    question.SetIndent(static_cast<int16_t>(question.GetIndent() + levels));
}

/// Nothing when an id names no question.
std::optional<Positions> PositionsOf(const CQuestionnaire& questionnaire, const std::set<int>& selection)
{
    Positions positions;
    for (const int id : selection) {
        int index = 0;
        if (!questionnaire.FindQuestionById(id, index))
            return std::nullopt;
        positions.insert(index);
    }
    return positions;
}

/// The selected questions that do not follow a selected ancestor anyway.
std::optional<Positions> RootsOf(const CQuestionnaire& questionnaire, const std::set<int>& selection)
{
    const std::optional<Positions> positions = PositionsOf(questionnaire, selection);
    if (!positions)
        return std::nullopt;
    Positions roots;
    for (const int position : *positions) {
        if (roots.empty() || !questionnaire.IsQuestionAncestor(position, *roots.rbegin()))
            roots.insert(position);
    }
    return roots;
}

bool Refuse(CQuestionnaire& questionnaire, const CString& reason)
{
    questionnaire.SetLastError(reason);
    return false;
}

/// The roots of a selection that may change its place at all.
std::optional<Positions> MovableRootsOf(CQuestionnaire& questionnaire, const std::set<int>& selection)
{
    std::optional<Positions> roots = RootsOf(questionnaire, selection);
    const auto isSemiOpen = [&](int root) { return IsSemiOpenQuestion(questionnaire.GetQuestion(root)); };
    if (!roots || std::ranges::none_of(*roots, isSemiOpen))
        return roots;
    Refuse(questionnaire, u"Semi-open questions are not allowed to be moved");
    return std::nullopt;
}

/// The first question after `index` that is not deleted and lies no deeper than `level`; -1 for none.
int EndOfSubtree(const CQuestionnaire& questionnaire, int index, int level)
{
    do {
        index = NextLiveQuestion(questionnaire, index);
    } while (index != -1 && questionnaire.GetQuestion(index).GetIndent() > level);
    return index;
}

/// Deleted questions keep their level. Gives the end of the subtree.
int ShiftSubtree(CQuestionnaire& questionnaire, int root, int levels)
{
    const int end = EndOfSubtree(questionnaire, root, questionnaire.GetQuestion(root).GetIndent());
    for (int index = root; index != end; index = NextLiveQuestion(questionnaire, index))
        ShiftIndent(*questionnaire.GetAdrQuestion(index), levels);
    return end;
}

/// Calls `change` with each root and the question before it; it answers whether it changed the root. A root stays as
/// it is when it is the first question, or when the one before it is a root that stayed.
template <class Change>
void ChangeLevels(const CQuestionnaire& questionnaire, const Positions& roots, Change change)
{
    Positions unchanged;
    for (const int root : roots) {
        const int previous = PreviousLiveQuestion(questionnaire, root);
        if (previous == -1 || unchanged.contains(previous) || !change(root, previous))
            unchanged.insert(root);
    }
}

/// Raises roots by one level. Their later siblings would then hang under them, so those are moved in front.
class Unindenter {
public:
    Unindenter(CQuestionnaire& questionnaire, Positions roots)
        : m_questionnaire(questionnaire), m_roots(std::move(roots))
    {}

    bool Run()
    {
        ChangeLevels(m_questionnaire, m_roots, [this](int root, int /*previous*/) { return Unindent(root); });

        // From the end of the list, so that no move shifts the target of another.
        std::map<std::pair<int, int>, std::set<int>, std::greater<>> groups;
        for (const auto& [position, place] : m_leftBehind) {
            const CQuestion& question = m_questionnaire.GetQuestion(position);
            groups[{place.target, place.level.value_or(question.GetIndent())}].insert(question.GetCodeQuestion());
        }
        bool success = true;
        for (const auto& [place, ids] : groups)
            success &= m_questionnaire.MoveQuestionsAndDOMElements(ids, place.first, place.second);
        return success;
    }

private:
    struct Place {
        int target;
        std::optional<int> level;  ///< None keeps the level that the question has by then.
    };

    int IndentAt(int index) const { return m_questionnaire.GetQuestion(index).GetIndent(); }

    bool Unindent(int root)
    {
        const int level = IndentAt(root);
        if (level <= 1)
            return false;
        int index = ShiftSubtree(m_questionnaire, root, -1);
        while (index != -1 && IndentAt(index) >= level) {
            const bool isRoot = m_roots.contains(index);
            if (isRoot && IndentAt(index) == level) {
                // It is unindented in its own turn, and takes its subtree along.
                index = EndOfSubtree(m_questionnaire, index, level);
                continue;
            }
            m_leftBehind.try_emplace(index, Place{root, isRoot ? std::nullopt : std::optional(level)});
            index = NextLiveQuestion(m_questionnaire, index);
        }
        if (index != -1 && IndentAt(index) == level - 1) {
            m_questionnaire.GetAdrQuestion(index)->SetCurrentlyMoving(true);
            m_questionnaire.MarkNextSiblingsQuestionsAsMoved(index);
        }
        return true;
    }

    CQuestionnaire& m_questionnaire;
    Positions m_roots;
    std::map<int, Place> m_leftBehind;
};

/// The selected questions with their descendants that are not deleted, as subtrees under the ids of their roots.
std::map<int32_t, std::vector<CQuestion*>> SubtreesOf(const CQuestionnaire& questionnaire, const Positions& selected)
{
    Positions moved = selected;
    for (const int position : selected) {
        for (int index = position + questionnaire.DonnerNbreSousQuestion(position); index > position; --index) {
            if (!questionnaire.GetQuestion(index).IsDeleted())
                moved.insert(index);
        }
    }

    std::map<int32_t, std::vector<CQuestion*>> subtrees;
    int root = -1;
    for (const int position : moved) {
        if (!questionnaire.IsQuestionAncestor(position, root))
            root = position;
        subtrees[questionnaire.GetQuestion(root).GetCodeQuestion()].push_back(questionnaire.GetAdrQuestion(position));
    }
    return subtrees;
}

}  // namespace

bool CQuestionnaire::CanIndentQuestions(const std::set<int>& selection)
{
    const std::optional<Positions> roots = MovableRootsOf(*this, selection);
    if (!roots)
        return false;
    for (const int root : *roots) {
        if (root > 0 && !selection.contains(GetQuestion(root - 1).GetCodeQuestion()) &&
            IsSemiOpenQuestion(GetQuestion(root - 1)))
            return Refuse(*this, u"Cannot indent question into a semi-open questions");
    }
    return true;
}

bool CQuestionnaire::CanUnindentQuestions(const std::set<int>& selection)
{
    return MovableRootsOf(*this, selection).has_value();
}

bool CQuestionnaire::CanMoveQuestions(const std::set<int>& selection, int32_t parentId, int offset)
{
    if (!MovableRootsOf(*this, selection))
        return false;
    int parent = -1;
    if (parentId != -1 && !FindQuestionById(parentId, parent))
        return Refuse(*this, u"Cannot found parent question as move target");
    if (parent != -1 && IsSemiOpenQuestion(GetQuestion(parent)))
        return Refuse(*this, u"Cannot append questions into a semi-open question");

    if (offset < 0 || offset >= GetNbreQuestion() - (parent + 1))
        return true;
    const int target = parent + 1 + offset;
    const auto isSemiOpenChild = [&](int index) {
        return GetParentQuestion(index) == parent && IsSemiOpenQuestion(GetQuestion(index));
    };
    if (!isSemiOpenChild(target))
        return true;
    if (offset == 0)
        return Refuse(*this, u"Cannot prepend questions before a semi-open question");
    return !isSemiOpenChild(target - 1) || Refuse(*this, u"Cannot insert questions between 2 semi-open questions");
}

bool CQuestionnaire::IndentQuestionsAndDOMElements(const std::set<int>& selection)
{
    const std::optional<Positions> roots = RootsOf(*this, selection);
    if (!roots)
        return false;
    ChangeLevels(*this, *roots, [this](int root, int previous) {
        if (GetQuestion(previous).GetIndent() < GetQuestion(root).GetIndent())
            return false;
        MarkNextSiblingsQuestionsAsMoved(root);
        ShiftSubtree(*this, root, 1);
        return true;
    });
    return true;
}

bool CQuestionnaire::UnindentQuestionsAndDOMElements(const std::set<int>& selection)
{
    const std::optional<Positions> roots = RootsOf(*this, selection);
    return roots && Unindenter(*this, *roots).Run();
}

bool CQuestionnaire::MoveQuestionsAndDOMElements(const std::set<int>& selection, int targetIndex, int targetIndent)
{
    const std::optional<Positions> selected = PositionsOf(*this, selection);
    if (!selected || targetIndex < 0 || targetIndex > GetNbreQuestion())
        return false;

    std::vector<CQuestion*> moved;
    for (const auto& [rootId, subtree] : SubtreesOf(*this, *selected)) {
        const int levels = static_cast<int16_t>(targetIndent) - subtree.front()->GetIndent();
        for (CQuestion* member : subtree) {
            const int index = IndexOfQuestion(*this, *member);
            std::unique_ptr<CQuestion> question = RemoveQuestion(index);
            ShiftIndent(*question, levels);
            InsertQuestion(targetIndex <= index ? targetIndex++ : targetIndex - 1, std::move(question));
            moved.push_back(member);
        }
    }
    // A classic document has no pages to bring along.
    return !IsUsingDOMScreens() || RearrangePagesAfterMove(*this, moved);
}

void CQuestionnaire::MarkNextSiblingsQuestionsAsMoved(int index)
{
    while ((index = GetNextSiblingQuestion(index)) != -1)
        GetAdrQuestion(index)->SetCurrentlyMoving(true);
}

}  // namespace velto
