/*
 * Keeps the links between DOM elements: it counts positions, collects descendants, moves branches
 * and restores links from ids. Moves end in RawAdoptChild, which takes the child out through
 * Orphan before inserting it, so that parent and child lists stay in step. Positions that see
 * through merged pages are first turned into a real parent and index. The links are plain pointers
 * that own nothing, which is why they have to be looked up again by id when the elements belong to
 * another questionnaire.
 */
#include "platform/collections.h"
#include "questionnaire/questionnaire.h"
#include "screens/dom_element.h"

namespace velto {

namespace {

// Where a child is to be inserted. An index of -1 means last, since RawAdoptChild appends for an
// index outside the list.
struct Place {
    CDOMElement* parent = nullptr;
    int64_t index = -1;
};

/// A merged page takes one position for each of its children. The first of them names the place before the page, and
/// the last the end of the page.
Place FindMergedPlace(CDOMElement& parent, int64_t position, bool placesPage)
{
    if (position < 0)
        return {&parent, -1};

    int64_t first = 0;
    // With children A, a merged page M of three, and B, the spans are 1, 3 and 1. Position 1 is
    // before M, 2 is index 1 in M, 3 is the end of M and 4 is before B. A page placed at 2 or 3
    // goes right after M instead.
    for (int i = 0; i < parent.GetChildrenCount(); ++i) {
        if (first == position)
            return {&parent, i};
        CDOMElement* child = parent.GetChild(i);
        const int64_t span = child->IsPageMerged() ? child->GetChildrenCount() : 1;
        const int64_t offset = position - first;
        if (offset < span) {
            // Merged pages do not nest.
            if (placesPage)
                return {&parent, i + 1};
            return {child, offset == span - 1 ? span : offset};
        }
        first += span;
    }
    // A position past the end gives the child count, which is no valid index and so appends.
    return {&parent, parent.GetChildrenCount()};
}

CDOMElement* FindById(const CQuestionnaire& questionnaire, int32_t id)
{
    CDOMElement* element = nullptr;
    return questionnaire.FindDOMElementById(id, element) ? element : nullptr;
}

}  // namespace

const CDOMElement* CDOMElement::GetChild(int index) const
{
    return IsValidIndex(m_children, index) ? m_children[index] : nullptr;
}

CDOMElement* CDOMElement::GetChild(int index)
{
    return IsValidIndex(m_children, index) ? m_children[index] : nullptr;
}

// Deleted siblings are not counted, so the result can be lower than the index in the list and must
// not be used to insert.
int32_t CDOMElement::GetPosition() const
{
    if (!m_parent)
        return -1;
    int32_t position = 0;
    for (const CDOMElement* sibling : m_parent->m_children) {
        if (sibling == this)
            break;
        if (!sibling->IsDeleted())
            ++position;
    }
    return position;
}

// Counts as FindMergedPlace does, deleted siblings included. After a plain child and a merged page
// of three, the next merged page has position 1 + 3 = 4.
int32_t CDOMElement::GetMergedPosition() const
{
    if (!IsPageMerged())
        return -1;
    int32_t position = 0;
    for (const CDOMElement* sibling : m_parent->m_children) {
        if (sibling == this)
            break;
        position += sibling->IsPageMerged() ? sibling->GetChildrenCount() : 1;
    }
    return position;
}

// Lists each child before its own descendants and leaves out the element itself. Live caption
// numbers depend on this order.
void CDOMElement::GetAllSubElements(std::vector<const CDOMElement*>& elements) const
{
    for (const CDOMElement* child : m_children) {
        elements.push_back(child);
        child->GetAllSubElements(elements);
    }
}

std::vector<const CDOMElement*> CDOMElement::FindLiveCaptions() const
{
    std::vector<const CDOMElement*> captions;
    GetAllSubElements(captions);
    std::erase_if(captions, [](const CDOMElement* element) {
        return element->GetType() != Type::Caption || !element->IsLiveCaption();
    });
    return captions;
}

void CDOMElement::FindControlSubElements(std::vector<CDOMElement*>& controls)
{
    if (GetType() == Type::Control)
        controls.push_back(this);
    for (CDOMElement* child : m_children)
        child->FindControlSubElements(controls);
}

// The children of a merged page take up positions in the page around it, so they move along with
// it.
void CDOMElement::MarkAsMoving()
{
    SetCurrentlyMoving(true);
    if (IsPageMerged())
        MarkChildrenAsMoved();
}

void CDOMElement::MarkChildrenAsMoved()
{
    for (CDOMElement* child : m_children)
        child->MarkAsMoving();
}

// The parent is cleared last, because its list and the remaining siblings are still reached
// through it. The siblings are marked too, since their positions may have shifted.
void CDOMElement::Orphan()
{
    if (!m_parent)
        return;
    if (const int index = IndexOf(m_parent->m_children, this); index >= 0)
        RemoveAt(m_parent->m_children, index);
    MarkAsMoving();
    m_parent->MarkChildrenAsMoved();
    m_parent = nullptr;
}

void CDOMElement::RawAdoptChild(int64_t position, CDOMElement* child)
{
    // Below itself the child's branch would hang in a circle that no page leads to, with all it holds, and every walk
    // up its parents would go round for ever: such a move leaves the tree as it is.
    for (const CDOMElement* above = this; above; above = above->m_parent) {
        if (above == child)
            return;
    }
    // The index applies to the list after the child has left it: moving A to 1 in A, B, C gives B,
    // A, C.
    child->Orphan();
    m_children.insert(IsValidIndex(m_children, position) ? m_children.begin() + position : m_children.end(), child);
    child->m_unlinkedParentId = GetId();
    SetCurrentlyMoving(true);
    MarkChildrenAsMoved();
    child->m_parent = this;
}

// Links children that hang nowhere yet: they are not taken out of a former parent, tested for
// circles or marked as moving.
void CDOMElement::AppendChildren(const std::vector<CDOMElement*>& children)
{
    for (CDOMElement* child : children) {
        child->m_parent = this;
        child->m_unlinkedParentId = GetId();
        m_children.push_back(child);
    }
}

void CDOMElement::AdoptChildThroughMergedPages(int64_t position, CDOMElement* child)
{
    CDOMElement* parent = nullptr;
    int64_t index = -1;
    FindTargetParentAndPositionThroughMergedPages(position, child, parent, index);
    parent->RawAdoptChild(index, child);
}

void CDOMElement::FindTargetParentAndPositionThroughMergedPages(int64_t position, CDOMElement* child,
                                                                CDOMElement*& parent, int64_t& index)
{
    // The child is taken out while the positions are counted. GetPosition would not do to put it back: it passes over
    // deleted siblings.
    const Place former{child->m_parent, child->m_parent ? IndexOf(child->m_parent->m_children, child) : -1};
    // Taken out so that the child's own place does not shift the count. RawAdoptChild takes it out
    // again before inserting, so the index found here still fits then.
    child->Orphan();
    const Place target = FindMergedPlace(*this, position, child->GetType() == Type::Page);
    // Restores the old shape of the tree, so that the move itself is left to the caller. The
    // moving marks stay set.
    if (former.parent)
        former.parent->RawAdoptChild(former.index, child);
    parent = target.parent;
    index = target.index;
}

// Replaces each link by the element with the same id in the given questionnaire. The old elements
// are read for their ids and must still exist. Children without a counterpart are dropped, and a
// missing parent becomes null.
bool CDOMElement::RemapFamilyLinksToQuestionnaire(CQuestionnaire* questionnaire)
{
    if (m_parent)
        m_parent = FindById(*questionnaire, m_parent->GetId());
    for (CDOMElement*& child : m_children)
        child = FindById(*questionnaire, child->GetId());
    std::erase(m_children, nullptr);
    return true;
}

// Turns stored ids into links once all elements are loaded, and passes over unknown children. It
// appends to the list, so a second call would add the children twice.
bool CDOMElement::ReuniteUnlinkedFamily(CQuestionnaire* questionnaire)
{
    if (m_unlinkedParentId != -1)
        m_parent = FindById(*questionnaire, m_unlinkedParentId);
    for (const int32_t id : m_unlinkedChildrenIds) {
        if (CDOMElement* child = FindById(*questionnaire, id))
            m_children.push_back(child);
    }
    return true;
}

}  // namespace velto
