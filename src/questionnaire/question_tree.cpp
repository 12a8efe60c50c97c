/*
 * Answers where an item stands in the questionnaire's question list, which is flat: an item's
 * indent gives its depth, and its descendants follow it directly. Parents, descendant counts and
 * enclosing loops come from the tree in m_index, while the sibling searches scan the list itself
 * and pass over deleted items. The walks up the tree repeat GetParentQuestion until it gives -1.
 * On top of these, the script compiler learns how many array dimensions a reference to a question
 * has.
 */
#include "model/question.h"
#include "questionnaire/questionnaire.h"
#include "questionnaire/questionnaire_index.h"

namespace velto {
namespace {

constexpr int kBackwards = -1;
constexpr int kForwards = 1;

/// The nearest item in a direction that is not deleted and lies no deeper than the item at `start`.
int NearestNotDeeper(const CIndexedList<CQuestion>& questions, int start, int step)
{
    const int indent = At(questions, start)->GetIndent();
    // With indents 1, 2, 2, 1, a search forwards from index 0 passes the two deeper items and
    // gives 3. Backwards from index 1 it gives 0, the parent.
    for (int index = start + step; IsValidIndex(questions, index); index += step) {
        if (!questions[index]->IsDeleted() && questions[index]->GetIndent() <= indent)
            return index;
    }
    return -1;
}

int NearestSibling(const CIndexedList<CQuestion>& questions, int start, int step)
{
    const int nearest = NearestNotDeeper(questions, start, step);
    // The search stops at the first shallower item, so a cousin under another parent is never
    // taken for a sibling.
    return nearest >= 0 && questions[nearest]->GetIndent() == questions[start]->GetIndent() ? nearest : -1;
}

bool HoldsSeveralValues(const CQuestion& question)
{
    switch (question.GetTypeQuestion()) {
    case QuestionType::Closed:
    case QuestionType::ClosedValues:
    case QuestionType::ClosedRanges: return question.EstMultiple();
    case QuestionType::Open: return question.IsTableau();
    default: return false;
    }
}

}  // namespace

int CQuestionnaire::GetParentQuestion(int index) const
{
    return m_index->Tree().ParentOf(index);
}

int CQuestionnaire::GetPreviousSiblingQuestion(int index) const
{
    return NearestSibling(m_questions, index, kBackwards);
}

int CQuestionnaire::GetPreviousSiblingOrParentQuestion(int index) const
{
    return NearestNotDeeper(m_questions, index, kBackwards);
}

int CQuestionnaire::GetNextSiblingQuestion(int index) const
{
    return NearestSibling(m_questions, index, kForwards);
}

int CQuestionnaire::GetNextSiblingOrNextUncleQuestion(int index) const
{
    // The item found may be several levels shallower, not just one.
    return NearestNotDeeper(m_questions, index, kForwards);
}

int CQuestionnaire::DonnerNbreSousQuestion(int index) const
{
    return m_index->Tree().DescendantCountOf(index);
}

void CQuestionnaire::TrouverSousQuestions(CDWordArray& indexes, int index, bool childrenOnly) const
{
    // The tree holds the indents side by side, so the questions themselves stay out of the cache.
    const CTreeIndex& tree = m_index->Tree();
    // An index of -1 stands for the whole list: the scan then starts at 0, and the children are
    // the items with indent 1. Otherwise item 3 with four descendants gives the range 4 to 7.
    // Indexes are added to what the array already holds.
    const bool whole = index == -1;
    const int last = whole ? GetNbreQuestion() - 1 : index + tree.DescendantCountOf(index);
    const int childIndent = whole ? 1 : tree.IndentOf(index) + 1;
    for (int descendant = index + 1; descendant <= last; ++descendant) {
        if (!childrenOnly || tree.IndentOf(descendant) == childIndent)
            indexes.push_back(static_cast<uint32_t>(descendant));
    }
}

bool CQuestionnaire::IsQuestionAncestor(int index, int candidate) const
{
    while (index != -1) {
        index = GetParentQuestion(index);
        // The item itself does not count as its own ancestor, and a candidate of -1 never matches.
        if (index != -1 && index == candidate)
            return true;
    }
    return false;
}

[[gnu::hot]] int CQuestionnaire::GetLoopAtOrAbove(int index) const
{
    return m_index->Tree().LoopAtOrAbove(index);
}

const CItemSummaries& CQuestionnaire::GetItemSummaries() const
{
    return m_index->Summaries();
}

const CTreeIndex& CQuestionnaire::GetTreeIndex() const
{
    return m_index->Tree();
}

bool CQuestionnaire::IsQuestionInLoop(int index) const
{
    std::vector<int> loops;
    return IsQuestionInLoop(index, loops);
}

bool CQuestionnaire::IsQuestionInLoop(int index, std::vector<int>& loops) const
{
    // The caller's vector may already hold loops, so only growth counts as a find. Loops are added
    // from the innermost outwards, and the item itself is left out even if it is a loop.
    const size_t known = loops.size();
    while (index != -1) {
        index = GetParentQuestion(index);
        if (index != -1 && GetQuestion(index).IsLoop())
            loops.push_back(index);
    }
    return loops.size() > known;
}

bool CQuestionnaire::IsQuestionReachable(int index) const
{
    // A deleted item is never another's parent, so only the item's own flag can decide.
    return !GetQuestion(index).IsDeleted();
}

BundleType CQuestionnaire::GetBundleTypeContainingQuesiton(int index) const
{
    while (index != -1) {
        index = GetParentQuestion(index);
        // The nearest bundle container decides; those further out are not looked at.
        if (index != -1 && GetQuestion(index).IsBundleContainer())
            return GetQuestion(index).GetBundleType();
    }
    return BundleType::None;
}

void CQuestionnaire::GetQuestionTypeAndDimension(int index, bool withLoops, ValueType& type, int16_t& dimension,
                                                 bool loopValue) const
{
    type = ValueType::Number;
    dimension = kScalar;
    if (index == -1)
        return;

    std::vector<int> loops;
    // Outside any loop the dimension stays at kScalar.
    if (withLoops && IsQuestionInLoop(index, loops))
        dimension = static_cast<int16_t>(loops.size());

    const CQuestion& item = GetQuestion(index);
    if (item.EstDate())
        type = ValueType::Date;
    else if (item.EstOuverte())
        type = ValueType::String;

    const bool listsItsItems = loopValue && (item.Is(LoopType::Table) || item.Is(LoopType::Preliminary));
    // A loop adds its own dimension when loops are counted, or when its own value is asked for and
    // it is a table or preliminary loop. A question adds one if it holds several values: a
    // multiple closed question inside two loops has dimension 3 with loops.
    if (item.IsLoop() ? withLoops || listsItsItems : item.IsQuestion() && HoldsSeveralValues(item))
        ++dimension;
}

}  // namespace velto
