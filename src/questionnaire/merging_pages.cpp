// A page stays in a merging page only next to other questions of it, a loop is never merged with what follows it, and
// a merging page with fewer than two pages disappears.

#include "questionnaire/merging_pages.h"

#include <map>
#include <set>
#include <utility>

#include "questionnaire/question_helpers.h"
#include "screens/dom_element.h"

namespace velto {
namespace {

using Type = CDOMElement::Type;

// The type, the id and the children are not copied, so `to` stays an element of its own.
void CopyMarkupTexts(const CDOMElement& from, CDOMElement& to)
{
    to.SetBeforeStart(from.GetBeforeStart());
    to.SetAfterStart(from.GetAfterStart());
    to.SetBeforeEnd(from.GetBeforeEnd());
    to.SetAfterEnd(from.GetAfterEnd());
    to.SetClasses(from.GetClasses());
    to.SetAttributes(from.GetAttributes());
    to.SetStyle(from.GetStyle());
}

/// Questions are named by their indexes in the list.
class PageArranger {
public:
    explicit PageArranger(CQuestionnaire& questionnaire) : m_questionnaire(questionnaire) {}

    // Settles one question at its new place: it stays in its merging page beside the previous
    // question, else goes into that of the next one, else stands alone.
    bool ArrangeOne(int index)
    {
        const int previous = PreviousLiveQuestion(m_questionnaire, index);
        const int next = NextLiveQuestion(m_questionnaire, index);
        CDOMElement* page = LivePageOf(index);
        CDOMElement* previousPage = LivePageOf(previous);
        CDOMElement* nextPage = LivePageOf(next);
        // Without a page for the question or for a neighbour that exists, it gives up before
        // anything has changed.
        if (!page || (previous != -1 && !previousPage) || (next != -1 && !nextPage))
            return false;

        // The old id and the parents of the neighbours are read first, since Orphan, Join and
        // Release change them.
        const int32_t ownId = MergingIdOf(index);
        CDOMElement* before = previousPage ? previousPage->GetParent() : nullptr;
        CDOMElement* after = nextPage ? nextPage->GetParent() : nullptr;
        // The page must leave its parent before the positions below are counted. If A of the
        // children A, B, C has moved behind B, B is then at 0 and A goes to 1, which gives B, A,
        // C. Counted with A still there, the position would be 2.
        page->Orphan();
        if (before && before->GetId() == ownId && !IsLoop(m_questionnaire.GetPreviousSiblingOrParentQuestion(index)))
            Join(index, *before, IndexOf(before->GetChildren(), previousPage) + 1);
        else if (after && (after->GetId() == ownId || after == before) && !IsLoop(FollowerOf(index)))
            Join(index, *after, IndexOf(after->GetChildren(), nextPage));
        else
            Release(index);
        // Where the id has changed, SetMergingId has noted the merging page that lost the
        // question, and it may now hold too few pages.
        return DeleteDeserted();
    }

    /// For the moved questions from `first` to `last` that came from one merging page, or from none.
    bool ArrangeGroup(int32_t mergingId, int first, int last)
    {
        CDOMElement* mergingPage = nullptr;
        if (mergingId != kNotMerged && m_questionnaire.FindDOMElementById(mergingId, mergingPage)) {
            // Noted by hand, because questions that join the page again under the same id are not
            // noted by SetMergingId.
            m_shrunk.insert(mergingId);
            // The run takes in the questions around the group that have the same id. If it is
            // wider than the group, the group still touches questions of its merging page. With a
            // group at 5 to 6 and the same id at 7 and 8, the run is 5 to 8, and these pages
            // become the children 0 to 3.
            const int runFirst = EdgeOfRun(first, -1, mergingId);
            const int runLast = EdgeOfRun(last, 1, mergingId);
            if (runFirst != first || runLast != last) {
                Gather(Range(runFirst, runLast), *mergingPage);
                // What follows a loop must not share its merging page, so in that example 7 and 8
                // would go to a new one with the same texts. If nothing of the run follows the
                // group, the range is empty and SplitOff does nothing.
                if (EndsWithLoop(first, last))
                    SplitOff(Range(last + 1, runLast), mergingPage);
                return DeleteDeserted();
            }
        }
        // The group has lost touch with its merging page: several questions get a new one, a
        // single one stands alone. Several questions that were not merged are left as they are.
        if (mergingId != kNotMerged || first == last)
            SplitOff(Range(first, last), nullptr);
        if (!DeleteDeserted())
            return false;
        // A group that lands inside a merging page cuts it in two. If questions 3 to 6 were merged
        // and two others land behind 4, the old 5 and 6 are now 7 and 8 and get a merging page of
        // their own, while 3 and 4 keep the old one.
        SplitOff(RunCutOffBy(first, last), nullptr);
        return DeleteDeserted();
    }

private:
    CQuestion& Question(int index) const { return *m_questionnaire.GetAdrQuestion(index); }
    int32_t MergingIdOf(int index) const { return Question(index).GetMergingPageElementId(); }
    bool IsLoop(int index) const { return index != -1 && Question(index).IsLoop(); }

    // Both ends are included, and a `last` below `first` gives an empty list.
    static std::vector<int> Range(int first, int last)
    {
        std::vector<int> indexes;
        for (int index = first; index <= last; ++index)
            indexes.push_back(index);
        return indexes;
    }

    // An index of -1 means that there is no such question and gives null, so callers can pass a
    // neighbour's index unchecked.
    CDOMElement* LivePageOf(int index) const
    {
        CDOMElement* page = nullptr;
        if (index != -1)
            m_questionnaire.FindDOMElementPageByQuestionId(Question(index).GetCodeQuestion(), page);
        return page;
    }

    /// A deleted page stays with its question too.
    CDOMElement* PageOf(int index) const
    {
        if (CDOMElement* page = LivePageOf(index))
            return page;
        // This lookup gives a const pointer only, so the element is fetched again by its position
        // to get one that can be changed.
        const CDOMElement* deleted = nullptr;
        m_questionnaire.FindDOMElementPageByQuestionId(Question(index).GetCodeQuestion(), deleted);
        int position = 0;
        return m_questionnaire.FindDOMElementByAdr(deleted, position) ? m_questionnaire.GetAdrDOMElement(position)
                                                                      : nullptr;
    }

    /// The next question that lies no deeper or, without one, the last of the list.
    int FollowerOf(int index) const
    {
        const int follower = m_questionnaire.GetNextSiblingOrNextUncleQuestion(index);
        return follower != -1 ? follower : PreviousLiveQuestion(m_questionnaire, m_questionnaire.GetNbreQuestion());
    }

    // Goes one index at a time, with `step` -1 or 1, and stops before the first question with
    // another id, deleted or not. The id at `index` itself is not checked.
    int EdgeOfRun(int index, int step, int32_t mergingId) const
    {
        while (index + step >= 0 && index + step < m_questionnaire.GetNbreQuestion() &&
               MergingIdOf(index + step) == mergingId)
            index += step;
        return index;
    }

    /// Whether the question after the group now has a loop of the group as its previous sibling.
    bool EndsWithLoop(int first, int last) const
    {
        if (last + 1 == m_questionnaire.GetNbreQuestion())
            return false;
        // Going back from the end, deeper questions are passed over: for a loop at indent 1 with
        // children at indent 2, followed by a question at indent 1, the loop itself decides.
        for (int index = last; index >= first; --index) {
            if (!Question(index).IsDeleted() && Question(index).GetIndent() == Question(last + 1).GetIndent())
                return IsLoop(index);
        }
        return false;
    }

    /// The merged questions right behind a group that has landed between two questions.
    std::vector<int> RunCutOffBy(int first, int last) const
    {
        std::vector<int> run;
        int index = NextLiveQuestion(m_questionnaire, last);
        if (index == -1 || MergingIdOf(index) == kNotMerged || PreviousLiveQuestion(m_questionnaire, first) == -1)
            return run;
        // The id is taken once, from the first question behind the group. Deleted questions in
        // between are passed over and do not end the run.
        for (const int32_t id = MergingIdOf(index); index != -1 && MergingIdOf(index) == id;
             index = NextLiveQuestion(m_questionnaire, index))
            run.push_back(index);
        return run;
    }

    // Notes the merging page that a question leaves, so that DeleteDeserted checks it. Setting the
    // same id again notes nothing.
    void SetMergingId(int index, int32_t id)
    {
        if (MergingIdOf(index) != id && MergingIdOf(index) != kNotMerged)
            m_shrunk.insert(MergingIdOf(index));
        Question(index).SetMergingPageElementId(id);
    }

    // Keeps the page's parent and the question's id in step. Without any page, neither is changed
    // and the caller must deal with the question.
    bool Join(int index, CDOMElement& mergingPage, int position)
    {
        CDOMElement* page = PageOf(index);
        if (!page)
            return false;
        mergingPage.RawAdoptChild(position, page);
        SetMergingId(index, mergingPage.GetId());
        return true;
    }

    void Release(int index)
    {
        if (CDOMElement* page = PageOf(index))
            page->Orphan();
        // The id is cleared even when there is no page, so the question does not go on naming a
        // merging page.
        SetMergingId(index, kNotMerged);
    }

    /// Makes the pages the first children of the merging page, in this order.
    void Gather(const std::vector<int>& questions, CDOMElement& mergingPage)
    {
        // Moves on only after a page has joined, so a question without a page leaves no gap among
        // the children.
        int position = 0;
        for (const int index : questions) {
            if (Join(index, mergingPage, position))
                ++position;
            else
                Release(index);
        }
    }

    /// One question comes to stand alone. Several get a new merging page, with the texts of `model` when it is given.
    void SplitOff(const std::vector<int>& questions, const CDOMElement* model)
    {
        if (questions.size() == 1)
            Release(questions.front());
        if (questions.size() < 2)
            return;
        // The element is appended first because that gives it its id, which Gather then hands to
        // the questions.
        CDOMElement& mergingPage =
            *m_questionnaire.GetAdrDOMElement(m_questionnaire.AppendDOMElement(std::make_unique<CDOMElement>()));
        mergingPage.SetType(Type::MergingPage);
        if (model)
            CopyMarkupTexts(*model, mergingPage);
        Gather(questions, mergingPage);
        // Questions without a page do not join, so even the new merging page may hold fewer than
        // two.
        m_shrunk.insert(mergingPage.GetId());
    }

    bool DeleteDeserted()
    {
        bool resolved = true;
        // The set is emptied before the loop, so the next call starts afresh. `&=` does not cut
        // the loop short: the remaining ids are tried even after one has failed.
        for (const int32_t id : std::exchange(m_shrunk, {}))
            resolved &= m_questionnaire.TryDeleteDesertedMergingPage(id);
        return resolved;
    }

    CQuestionnaire& m_questionnaire;
    /// The merging pages that may hold too few pages by now.
    std::set<int32_t> m_shrunk;
};

}  // namespace

// Brings the questions' ids in line with the pages that the merging page uses. Elements of another
// type are ignored, and ids without a question are passed over.
void ClaimMergedQuestions(CQuestionnaire& questionnaire, const CDOMElement& element)
{
    if (element.GetType() != Type::MergingPage)
        return;
    std::set<int32_t> ids;
    element.GetUsedQuestionIDs(ids, questionnaire);
    for (const int32_t id : ids) {
        if (CQuestion* question = nullptr; questionnaire.FindQuestionById(id, question))
            question->SetMergingPageElementId(element.GetId());
    }
}

void DiscardPages(CQuestionnaire& questionnaire)
{
    questionnaire.DeleteDOMElements();
    for (int index = 0; index < questionnaire.GetNbreQuestion(); ++index)
        questionnaire.GetAdrQuestion(index)->SetMergingPageElementId(kNotMerged);
}

// Expects the questions at their new places in the list, since the indexes are read from there. No
// moved questions give true.
bool RearrangePagesAfterMove(CQuestionnaire& questionnaire, const std::vector<CQuestion*>& moved)
{
    PageArranger arranger(questionnaire);
    if (moved.size() == 1)
        return arranger.ArrangeOne(IndexOfQuestion(questionnaire, *moved.front()));

    // The groups are formed by the old ids before any arranging, which changes these ids.
    // ArrangeGroup gets just the lowest and highest index of a group and takes in what lies
    // between.
    std::map<int32_t, std::set<int>> groups;
    for (const CQuestion* question : moved)
        groups[question->GetMergingPageElementId()].insert(IndexOfQuestion(questionnaire, *question));
    for (const auto& [mergingId, indexes] : groups) {
        if (!arranger.ArrangeGroup(mergingId, *indexes.begin(), *indexes.rbegin()))
            return false;
    }
    return true;
}

// An id that is not found leaves the pointer null, which counts as done.
bool CQuestionnaire::TryDeleteDesertedMergingPage(int mergingPageId)
{
    CDOMElement* mergingPage = nullptr;
    FindDOMElementById(mergingPageId, mergingPage);
    return TryDeleteDesertedMergingPage(mergingPage);
}

bool CQuestionnaire::TryDeleteDesertedMergingPage(CDOMElement* mergingPage)
{
    if (!mergingPage)
        return true;
    if (mergingPage->GetType() != Type::MergingPage)
        return false;
    // Works on a copy of the children, so that dropping other types from the count does not take
    // them from the merging page.
    std::vector<CDOMElement*> pages = mergingPage->GetChildren();
    std::erase_if(pages, [](const CDOMElement* child) { return child->GetType() != Type::Page; });
    if (pages.size() >= 2)
        return true;

    // The element is marked as deleted, not taken from the list. A last remaining page is then set
    // free and its question's id cleared. False means that this question was not found, or that
    // the element was no merging page.
    mergingPage->SetDeleted(true);
    mergingPage->SetCurrentlyMoving(true);
    if (pages.empty())
        return true;
    pages.front()->Orphan();
    CQuestion* question = nullptr;
    if (!FindQuestionById(pages.front()->GetQuestionId(), question))
        return false;
    question->SetMergingPageElementId(kNotMerged);
    return true;
}

void CQuestionnaire::RawMoveDOMElement(int32_t parentId, int32_t index, CDOMElement* element)
{
    CDOMElement* parent = nullptr;
    // With an unknown parent nothing is moved, and the caller is not told.
    if (FindDOMElementById(parentId, parent))
        parent->RawAdoptChild(index, element);
}

}  // namespace velto
