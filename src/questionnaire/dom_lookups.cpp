/*
 * Finds the DOM elements that belong to an id or a question: page, container, caption and control.
 * The public methods build a short-lived ElementFinder over the questionnaire and its index, get a
 * position in m_domElements from it, and hand that out as an index or as a pointer, with false for
 * a miss. Whether an element marked as deleted counts differs between lookups, and in places
 * between overloads of one name, so check this before swapping one for another. The control of a
 * question can also be found by walking the tree under its page.
 */
#include "model/question.h"
#include "questionnaire/list_helpers.h"
#include "questionnaire/questionnaire.h"
#include "questionnaire/questionnaire_index.h"
#include "screens/dom_element.h"

namespace velto {
namespace {

using Type = CDOMElement::Type;

// Says whether an element marked as deleted may be the result of a lookup.
enum class Deleted { Included, Skipped };

/// Gives positions in the list of DOM elements, -1 for a miss.
struct ElementFinder {
    // References only: a finder must not outlive the questionnaire that made it, and the methods
    // below use it within one expression.
    const CQuestionnaire& questionnaire;
    CQuestionnaireIndex& index;

    int ById(int32_t id, Deleted deleted) const
    {
        // The test runs inside the search, so a deleted element can be passed over in favour of a
        // later one with the same id.
        return index.ElementsById().First(id, [&](int position) { return Counts(position, deleted); });
    }

    int ByQuestion(int32_t questionId, Type type, Deleted deleted) const
    {
        // Elements of several types share one question id, so the type has to be tested along with
        // the deletion mark.
        return index.ElementsByQuestionId().First(questionId, [&](int position) {
            return questionnaire.GetDOMElement(position).GetType() == type && Counts(position, deleted);
        });
    }

    int Caption(int32_t questionId) const
    {
        // The question itself must still exist; an element left over from a question that is gone
        // counts as a miss.
        return Question(questionId) ? ByQuestion(questionId, Type::Caption, Deleted::Included) : -1;
    }

    int Control(int32_t questionId) const
    {
        const CQuestion* question = Question(questionId);
        // For a chapter this gives -1 even if a control element carries its id.
        return question && !question->IsChapter() ? ByQuestion(questionId, Type::Control, Deleted::Included) : -1;
    }

    // The page that shows the question: its own, or the one it has been merged into. The parameter
    // concerns the merged page alone; a question's own page must not be deleted in either case.
    int TopMostPage(int32_t questionId, Deleted deletedMergingPage) const
    {
        const CQuestion* question = Question(questionId);
        if (!question)
            return -1;
        // Here -1 means that the question is not merged into another page.
        if (question->GetMergingPageElementId() == -1)
            return ByQuestion(questionId, Type::Page, Deleted::Skipped);
        return ById(question->GetMergingPageElementId(), deletedMergingPage);
    }

    bool Counts(int position, Deleted deleted) const
    {
        return deleted == Deleted::Included || !questionnaire.GetDOMElement(position).IsDeleted();
    }

    const CQuestion* Question(int32_t id) const
    {
        // Starts as null, which is what the callers get for an unknown id, as the result of the
        // lookup is not used.
        const CQuestion* question = nullptr;
        questionnaire.FindQuestionById(id, question);
        return question;
    }
};

// Goes depth first and tests an element before its children, so an outer match wins over one
// inside it. The root can be the result; null means no match in the tree.
CDOMElement* FirstInTree(CDOMElement& root, int32_t questionId, Type type)
{
    if (root.GetQuestionId() == questionId && root.GetType() == type)
        return &root;
    for (CDOMElement* child : root.GetChildren()) {
        if (CDOMElement* found = FirstInTree(*child, questionId, type))
            return found;
    }
    return nullptr;
}

}  // namespace

bool CQuestionnaire::FindDOMElementById(int32_t id, int& index) const
{
    return ReportPosition(m_domElements, ElementFinder{*this, *m_index}.ById(id, Deleted::Included), index);
}

bool CQuestionnaire::FindDOMElementById(int32_t id, CDOMElement*& element) const
{
    int index = 0;
    return FindDOMElementById(id, index) && ReportObject(m_domElements, index, element);
}

bool CQuestionnaire::FindDOMElementByAdr(const CDOMElement* element, int& index) const
{
    // Null is turned away before the list is asked, because PositionOf takes a reference.
    const int position = element ? m_domElements.PositionOf(*element) : -1;
    return position >= 0 && ReportPosition(m_domElements, position, index);
}

bool CQuestionnaire::FindDOMElementPageByQuestionId(int32_t questionId, int& index) const
{
    // Skips deleted pages, and the overload with a plain pointer follows suit because it goes
    // through this one.
    const int position = ElementFinder{*this, *m_index}.ByQuestion(questionId, Type::Page, Deleted::Skipped);
    return ReportPosition(m_domElements, position, index);
}

bool CQuestionnaire::FindDOMElementPageByQuestionId(int32_t questionId, CDOMElement*& page) const
{
    int index = 0;
    return FindDOMElementPageByQuestionId(questionId, index) && ReportObject(m_domElements, index, page);
}

// Unlike the two overloads above, this one also finds deleted pages. The constness of the caller's
// pointer thus decides which rule applies.
bool CQuestionnaire::FindDOMElementPageByQuestionId(int32_t questionId, const CDOMElement*& page) const
{
    const int position = ElementFinder{*this, *m_index}.ByQuestion(questionId, Type::Page, Deleted::Included);
    return ReportObject(m_domElements, position, page);
}

bool CQuestionnaire::FindDOMElementContainerByQuestionId(int32_t questionId, int& index) const
{
    // The container is the element of type Question; a deleted one counts too.
    const int position = ElementFinder{*this, *m_index}.ByQuestion(questionId, Type::Question, Deleted::Included);
    return ReportPosition(m_domElements, position, index);
}

bool CQuestionnaire::FindDOMElementContainerByQuestionId(int32_t questionId, CDOMElement*& container) const
{
    int index = 0;
    return FindDOMElementContainerByQuestionId(questionId, index) && ReportObject(m_domElements, index, container);
}

bool CQuestionnaire::FindDOMElementCaptionByQuestionId(int32_t questionId, int& index) const
{
    return ReportPosition(m_domElements, ElementFinder{*this, *m_index}.Caption(questionId), index);
}

bool CQuestionnaire::FindDOMElementCaptionByQuestionId(int32_t questionId, CDOMElement*& caption) const
{
    return ReportObject(m_domElements, ElementFinder{*this, *m_index}.Caption(questionId), caption);
}

bool CQuestionnaire::FindDOMElementControlByQuestionId(int32_t questionId, int& index) const
{
    return ReportPosition(m_domElements, ElementFinder{*this, *m_index}.Control(questionId), index);
}

bool CQuestionnaire::FindDOMElementControlByQuestionId(int32_t questionId, CDOMElement*& control) const
{
    return ReportObject(m_domElements, ElementFinder{*this, *m_index}.Control(questionId), control);
}

bool CQuestionnaire::FindTopMostDOMElementPageByQuestionId(int32_t questionId, int& index) const
{
    // A deleted merging page is a miss here, while the pointer overload below accepts it. The two
    // can therefore disagree about the same question.
    const int position = ElementFinder{*this, *m_index}.TopMostPage(questionId, Deleted::Skipped);
    return ReportPosition(m_domElements, position, index);
}

bool CQuestionnaire::FindTopMostDOMElementPageByQuestionId(int32_t questionId, CDOMElement*& page) const
{
    const int position = ElementFinder{*this, *m_index}.TopMostPage(questionId, Deleted::Included);
    return ReportObject(m_domElements, position, page);
}

// Searches the tree under the topmost page, so the control of a question merged into another page
// is found there by its question id. Null if there is no page or no matching element.
CDOMElement* CQuestionnaire::FindControlDOMElementForQuestion(const CQuestion& question) const
{
    CDOMElement* page = nullptr;
    if (!FindTopMostDOMElementPageByQuestionId(question.GetCodeQuestion(), page))
        return nullptr;
    // A control element of a chapter renders nothing, while a caption that holds a control renders through it: so a
    // chapter's control is set on its caption.
    return FirstInTree(*page, question.GetCodeQuestion(), question.IsChapter() ? Type::Caption : Type::Control);
}

bool CQuestionnaire::IsDOMElementReachable(int index, bool controlsNeedQuestion) const
{
    // The index is tested first, because GetDOMElement must not be called with a position outside
    // the list.
    return IsValidIndex(m_domElements, index) && GetDOMElement(index).IsReachable(*this, controlsNeedQuestion);
}

}  // namespace velto
