// The questions, controls and design packages that a DOM element and its subtree stand for.

#include <algorithm>

#include "model/media_resource.h"
#include "model/question.h"
#include "questionnaire/questionnaire.h"
#include "screens/dom_element.h"

namespace velto {

namespace {

/// The keys of the questionnaire's default controls, for questions outside loops.
enum class ControlKind : int32_t { Chapter = 0, Single = 1, Numeric = 2, Date = 3, Open = 4, Multiple = 5 };
// Keys for questions in loops follow the plain ones in the same order, so a numeric question has
// key 2 outside a loop and 2 + 6 = 8 inside one. The offset has to stay equal to the number of
// kinds, or the two ranges would overlap.
constexpr int32_t kInLoopKindOffset = 6;

// The tests run in order and the first that holds decides. Single is what remains when none of
// them does.
ControlKind ControlKindOf(const CQuestion& question)
{
    if (question.IsChapter())
        return ControlKind::Chapter;
    if (question.EstNumeriqueLibre())
        return ControlKind::Numeric;
    if (question.EstDate())
        return ControlKind::Date;
    if (question.EstOuverte())
        return ControlKind::Open;
    return question.EstCommeUneMultiple() ? ControlKind::Multiple : ControlKind::Single;
}

/// Whether the question is the one that carries the control of the bundle around it.
bool OpensBundle(const CQuestionnaire& questionnaire, int index, BundleType bundle)
{
    // Other bundle types have no control of their own here, so the parent is looked up just for
    // these two.
    if (bundle != BundleType::OfLoop && bundle != BundleType::OfQuestions)
        return false;
    const CQuestion& parent = questionnaire.GetQuestion(questionnaire.GetParentQuestion(index));
    const bool parentFits = bundle == BundleType::OfLoop ? parent.IsLoop() : parent.IsBundleContainer();
    // A previous sibling of -1 means that the question comes first in its parent. Later siblings
    // get false and fall back to the control of their own kind.
    return parentFits && questionnaire.GetPreviousSiblingQuestion(index) == -1;
}

// The bundle's control takes precedence over the question's own kind. Returns whatever id the
// questionnaire holds for the key, which callers compare with -1.
int32_t DefaultControlId(const CQuestionnaire& questionnaire, int index)
{
    const BundleType bundle = questionnaire.GetBundleTypeContainingQuesiton(index);
    if (OpensBundle(questionnaire, index, bundle))
        return questionnaire.GetBundleTypeDefaultControlId(bundle);

    const ControlKind kind = ControlKindOf(questionnaire.GetQuestion(index));
    // Chapters keep key 0 even inside a loop, so key 6 is never asked for.
    const bool inLoop = kind != ControlKind::Chapter && questionnaire.IsQuestionInLoop(index);
    return questionnaire.GetQuestionTypeDefaultControlId(static_cast<int32_t>(kind) + (inLoop ? kInLoopKindOffset : 0));
}

}  // namespace

// Adds to the set without clearing it, so one set can gather several trees. Deleted and
// unreachable elements count too, while negative ids are left out.
void CDOMElement::GetUsedQuestionIDs(std::set<int32_t>& ids, const CQuestionnaire& questionnaire) const
{
    if (GetQuestionId() >= 0)
        ids.insert(GetQuestionId());
    for (const CDOMElement* child : m_children)
        child->GetUsedQuestionIDs(ids, questionnaire);
}

// Looks at the element itself first, then goes down depth first and stops at the first match.
bool CDOMElement::EstPourCodeQuestion(int32_t questionId, const CQuestionnaire& questionnaire) const
{
    const auto isForQuestion = [&](const CDOMElement* child) {
        return child->EstPourCodeQuestion(questionId, questionnaire);
    };
    return GetQuestionId() == questionId || std::ranges::any_of(m_children, isForQuestion);
}

// Walks from the element up to the root, since a deleted or unreachable ancestor hides everything
// below it. Rendering passes true for controlsNeedQuestion, which also refuses the control of a
// chapter; RunSetQmxProperties passes false.
bool CDOMElement::IsReachable(const CQuestionnaire& questionnaire, bool controlsNeedQuestion) const
{
    for (const CDOMElement* element = this; element; element = element->GetParent()) {
        if (element->IsDeleted())
            return false;
        if (int question = -1; questionnaire.FindQuestionById(element->GetQuestionId(), question)) {
            const bool needsQuestion = controlsNeedQuestion && element->GetType() == Type::Control;
            if (!questionnaire.IsQuestionReachable(question) ||
                (needsQuestion && questionnaire.GetQuestion(question).IsChapter()))
                return false;
        } else if (element->GetType() == Type::MergingPage) {
            // A merging page without a known question ends the walk with success, so nothing above
            // it is tested.
            break;
        }
    }
    return true;
}

CString CDOMElement::GetDefaultCaption(const CQuestionnaire& questionnaire) const
{
    return JoinUsedShortcuts(questionnaire).value_or(CString());
}

// Both the entry and the question have to match, because the same question can have several
// entries. When nothing matches, found keeps the value it came with.
bool CDOMElement::FindControl(ScreenElementType type, int entry, int32_t questionId, int32_t responseCode,
                              CDOMElement*& found)
{
    switch (GetType()) {
    case Type::Page:
    case Type::Container:
    case Type::MergingPage:
        return std::ranges::any_of(m_children, [&](CDOMElement* child) {
            return child->FindControl(type, entry, questionId, responseCode, found);
        });
    case Type::Control:
        if (GetPositionSaisie() != entry || GetQuestionId() != questionId)
            return false;
        found = this;
        return true;
    default: return false;
    }
}

bool CDOMElement::FindControl(ScreenElementType type, int entry, int32_t questionId, int32_t responseCode,
                              CElementVirtual*& found)
{
    // A separate pointer is needed because a reference to a base class pointer cannot bind to a
    // derived one. It starts as null, so the result of the inner search need not be tested.
    CDOMElement* control = nullptr;
    FindControl(type, entry, questionId, responseCode, control);
    found = control;
    return found != nullptr;
}

// Rewrites the entry of the whole subtree, so none is left from an earlier call. An element whose
// question is not in the map gets -1, which rendering takes as having no entry of its own.
void CDOMElement::AssignResponseIndex(const std::map<int32_t, int>& entryByQuestionId)
{
    const auto entry = entryByQuestionId.find(GetQuestionId());
    SetPositionSaisie(entry == entryByQuestionId.end() ? -1 : entry->second);
    for (CDOMElement* child : m_children)
        child->AssignResponseIndex(entryByQuestionId);
}

// Returns an index among the questionnaire's resources, not an id. A control id of -1 stands for
// the default control; a set id that cannot be found gives -1 and does not fall back to the
// default.
int CDOMElement::GetControlResource(const CQuestionnaire& questionnaire) const
{
    int resource = -1;
    if (GetControlId() == -1)
        return GetDefaultControl(&questionnaire, resource) == -1 ? -1 : resource;
    const bool found = IsControlInPortal() ? questionnaire.FindResourceControlByPortalId(GetControlId(), resource)
                                           : questionnaire.FindResourceById(GetControlId(), resource);
    return found ? resource : -1;
}

// Unlike the control lookup this has no default of its own: FindPageTemplate goes on to the wider
// templates when it gets -1.
int CDOMElement::GetQMPResource(const CQuestionnaire& questionnaire) const
{
    if (GetPageTemplateId() == -1)
        return -1;
    int resource = -1;
    const bool found = IsPageInPortal()
                           ? questionnaire.FindResourcePageTemplateByPortalId(GetPageTemplateId(), resource)
                           : questionnaire.FindResourceById(GetPageTemplateId(), resource);
    return found ? resource : -1;
}

// Null when no resource is found, and also when the one found is not a control, so GetControl is
// called on the right type alone.
const CQmcControl* CDOMElement::GetQMCControl(const CQuestionnaire& questionnaire) const
{
    const int index = GetControlResource(questionnaire);
    if (index == -1)
        return nullptr;
    const CMediaResource& resource = questionnaire.GetResource(index);
    return resource.GetType() == ResourceType::Control ? resource.GetControl() : nullptr;
}

// Gives two results, the portal id as return value and the resource index through the parameter.
// The index counts only when the return value is not -1.
int32_t CDOMElement::GetDefaultControl(const CQuestionnaire* questionnaire, int& resource) const
{
    int question = -1;
    if (!questionnaire->FindQuestionById(GetQuestionId(), question))
        return -1;
    const int32_t id = DefaultControlId(*questionnaire, question);
    return id != -1 && questionnaire->FindResourceControlByPortalId(id, resource) ? id : -1;
}

}  // namespace velto
