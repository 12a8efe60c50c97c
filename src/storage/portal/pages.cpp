/*
 * Loads the page elements of a survey with the packages they use, and saves them back. Reading
 * collects all rows first, links them into trees, hands the surviving elements to the
 * questionnaire, and then adds properties, captions, controls and page templates. One table of
 * column links serves both directions, so reading and writing stay in step. Saving a single
 * element covers its row, properties and caption, while the save of a list merges the rows alone.
 * In both saves the deletion stamp must be set before the element's columns are copied into the
 * row.
 */
#include <set>
#include <unordered_set>

#include "questionnaire/questionnaire.h"
#include "screens/dom_element.h"
#include "storage/portal/db_structure_portal.h"
#include "storage/portal/element_records.h"
#include "storage/portal/entity_rows.h"
#include "storage/portal/library_items.h"
#include "storage/portal/tree_places.h"

namespace velto {
namespace {

// Stands for no id, no parent and no position in memory; the rows hold NULL instead.
constexpr int32_t kNone = -1;

// A code outside the known element types gives Page, so that an unknown number never becomes an
// invalid enum value in the object.
CDOMElement::Type FromPortalElementType(int32_t code)
{
    const auto type = static_cast<CDOMElement::Type>(code);
    return type > CDOMElement::Type::Page && type <= CDOMElement::Type::MergingPage ? type : CDOMElement::Type::Page;
}

// The caller's `link` decides the direction: ReadElements passes IntoObject and SaveElementInTbl
// passes IntoRow. A column added here is therefore both read and saved. Where a fourth argument is
// given, it is the value that stands for NULL. Parent, position, type and the deleted flag need
// conversions and are handled by the callers.
template <class Row, class Link>
void LinkElementColumns(Row& row, Link link)
{
    using E = CDOMElement;
    link(row.m_id, &E::GetId, &E::SetId);
    link(row.m_questionId, &E::GetQuestionId, &E::SetQuestionId, kNone);
    link(row.m_isLiveCaption, &E::IsLiveCaption, &E::SetLiveCaption);
    link(row.m_controlId, &E::GetControlId, &E::SetControlId, kNone);
    link(row.m_pageTemplateId, &E::GetPageTemplateId, &E::SetPageTemplateId, kNone);
    link(row.m_beforeStart, &E::GetBeforeStart, &E::SetBeforeStart);
    link(row.m_afterStart, &E::GetAfterStart, &E::SetAfterStart);
    link(row.m_beforeEnd, &E::GetBeforeEnd, &E::SetBeforeEnd);
    link(row.m_afterEnd, &E::GetAfterEnd, &E::SetAfterEnd);
    link(row.m_classes, &E::GetClasses, &E::SetClasses);
    link(row.m_attributes, &E::GetAttributes, &E::SetAttributes);
    link(row.m_style, &E::GetStyle, &E::SetStyle);
}

// Owns an element until ReadElements hands it to the questionnaire. The plain pointers kept
// elsewhere stay valid, as moving the unique_ptr does not move the element.
struct StoredElement {
    std::unique_ptr<CDOMElement> element;
    int32_t parentId;
    uint32_t position;  ///< Unsigned, so that NULL and negative positions come last.
};

using ElementsById = std::map<int32_t, CDOMElement*>;

/// Links the trees and gives their elements. A deleted element hides what stands below it, and is kept, deleted, when
/// something live does, so that it stays hidden where it stood; one with nothing live below it is left out. A live one
/// that no root leads to names a parent that the survey does not hold, or one below itself: the rows are damaged.
ElementsById LinkTrees(const std::map<int32_t, StoredElement>& stored)
{
    // Keyed by the parent's id, with the roots under -1. Elements whose parent has no row end up
    // in a list that the walk below never asks for.
    std::unordered_map<int32_t, std::vector<CDOMElement*>> childrenOf;
    for (const auto& [id, item] : stored)
        childrenOf[item.parentId].push_back(item.element.get());

    // Each element before its descendants, and each list of children in its order.
    std::vector<CDOMElement*> reached;
    // Takes the roots out of the map and starts the stack with them.
    std::vector<CDOMElement*> waiting = std::exchange(childrenOf[kNone], {});
    // Each element is in exactly one list of children, so it is stacked at most once. Elements
    // that form a ring are under no root and are never reached, so damaged rows cannot keep the
    // loop running.
    while (!waiting.empty()) {
        CDOMElement* element = waiting.back();
        waiting.pop_back();
        reached.push_back(element);
        std::vector<CDOMElement*>& children = childrenOf[element->GetId()];
        // A deleted element counts no sibling, so one that has the position of a live sibling stood before it.
        std::ranges::stable_sort(children, {}, [&](const CDOMElement* child) {
            // False sorts before true, so with a deleted and a live child both at position 2, the
            // keys are (2, false) and (2, true) and the deleted one goes first. Remaining ties
            // keep the ascending order of ids in which the lists were filled.
            return std::pair(stored.at(child->GetId()).position, !child->IsDeleted());
        });
        waiting.insert(waiting.end(), children.begin(), children.end());
    }
    std::unordered_set<const CDOMElement*> kept;
    // Walks backwards, so that the children of an element have been decided before the element
    // itself. With deleted 1 above deleted 2 above live 3, the 3 is kept, then 2 because of 3,
    // then 1 because of 2. If 3 were deleted as well, none would be kept.
    for (auto element = reached.rbegin(); element != reached.rend(); ++element) {
        const auto& children = childrenOf[(*element)->GetId()];
        if (!(*element)->IsDeleted() ||
            std::ranges::any_of(children, [&](const CDOMElement* child) { return kept.contains(child); }))
            kept.insert(*element);
    }
    // Every live element that was reached has been kept, so a live one missing here was not
    // reached. For example, element 7 with parent 9 fails when no row 9 exists. Deleted elements
    // that were not reached are dropped without an error.
    for (const auto& [id, item] : stored) {
        if (!item.element->IsDeleted() && !kept.contains(item.element.get()))
            throw CDatabaseError(CDatabaseError::Code::Failed,
                                 Formatted(u"The page element %ld names the parent %ld, which does not lead to the top "
                                           u"of the survey: the survey's rows are damaged.",
                                           id, item.parentId));
    }

    ElementsById linked;
    for (CDOMElement* element : reached) {
        if (!kept.contains(element))
            continue;
        linked[element->GetId()] = element;
        // Works on a copy whose dropped children are removed; the sorted order remains, and
        // AppendChildren receives the siblings in it.
        std::vector<CDOMElement*> children = childrenOf[element->GetId()];
        std::erase_if(children, [&](const CDOMElement* child) { return !kept.contains(child); });
        element->AppendChildren(children);
    }
    return linked;
}

ElementsById ReadElements(const ConnectionPtr& connection, CQuestionnaire& questionnaire)
{
    std::map<int32_t, StoredElement> stored;
    int32_t highestId = 0;
    ReadRows<CTblElementsPortal>(connection, OfSurvey(questionnaire.GetId()), [&](const auto& row) {
        // Counts every row, also those that LinkTrees leaves out, since their ids are still taken
        // in the table.
        highestId = std::max(highestId, row.m_id);
        auto element = std::make_unique<CDOMElement>(false);
        LinkElementColumns(row, IntoObject<CDOMElement>{*element});
        element->SetType(FromPortalElementType(row.m_type));
        ReadStamps(row, *element);
        element->SetDeleted(row.m_isDeleted != 0);
        // NULL and any negative position become -1, which turns into 4294967295 when made unsigned
        // and so sorts behind every real position. Position 0 stays 0 and comes first.
        const int32_t position = std::max(row.m_position, kNone);
        stored[row.m_id] = {std::move(element), ValueOr(row.m_parentId, kNone), static_cast<uint32_t>(position)};
    });

    const ElementsById elements = LinkTrees(stored);
    // Only linked elements pass to the questionnaire. The others are destroyed with `stored` when
    // the function returns.
    for (const auto& [id, element] : elements)
        questionnaire.AddDOMElement(std::move(stored[id].element));
    // Never lowers the counter, which may already stand above the ids in the table.
    questionnaire.SetCodeDOMElementMax(std::max(questionnaire.GetCodeDOMElementMax(), highestId));
    // An element that has just been read agrees with its row, so marks left by filling and linking
    // it must not count as a change.
    for (int i = 0; i < questionnaire.GetDOMElementCount(); ++i) {
        questionnaire.GetAdrDOMElement(i)->SetMoved(false);
        questionnaire.GetAdrDOMElement(i)->SetCurrentlyMoving(false);
    }
    return elements;
}

// Needs at least one element, because an empty list of ids would give an invalid IN clause. The
// filter admits only ids from `elements`, so the lookups with at() find their element.
void ReadPropertiesAndCaptions(const ConnectionPtr& connection, int32_t surveyId, const ElementsById& elements)
{
    const CString ids = KeyList(elements);
    const CString filter = Formatted(u"SurveyId = %ld AND ElementId IN (%s)", surveyId, ids);
    ReadRows<CTblElementExtensionPropertiesPortal>(connection, filter, [&](const auto& row) {
        elements.at(row.m_ownerId)->SetExtensionProperty(row.m_name, row.m_value);
    });
    ReadRows<CTblElementThemePropertiesPortal>(connection, filter, [&](const auto& row) {
        elements.at(row.m_ownerId)->SetThemeProperty(row.m_name, row.m_value);
    });
    for (const EntityText& text : ReadTexts(connection, OfEntities(surveyId, CaptionEntityType::DOMElement, ids))) {
        // Texts of other caption types are read with the rest but skipped here.
        if (text.type == CaptionType::Caption)
            elements.at(text.entityId)->SetLanguageCaption(text.languageId, text.text);
    }
}

// Takes the ids by value in order to remove -1, which elements without a control or template
// contribute. With no id left there is nothing to query, and an empty IN list would not be valid
// SQL.
template <class Record>
void ReadPackages(const ConnectionPtr& connection, CQuestionnaire& questionnaire, ResourceType type,
                  std::set<int32_t> ids)
{
    ids.erase(kNone);
    if (ids.empty())
        return;
    ReadRows<Record>(connection, Formatted(u"Id in (%s)", IdList(ids)), [&](const Record& row) {
        const auto package = std::make_shared<CMediaResource>();
        ReadPackageRow(row, type, *package);
        package->SetPath(row.m_name + (type == ResourceType::Control ? u".qmc" : u".qmp"));
        package->SetLanguageID(questionnaire.GetDefaultLanguageId());
        // Only templates are prepared from their data here; controls are added as they were read.
        if (type == ResourceType::PageTemplate)
            package->PrepareQmxObjectFromMemoryWithoutExtraction(nullptr);
        questionnaire.AddResourceFromPortal(package);
    });
}

// Replaces the rows instead of merging them, so that a property removed from the element also goes
// from the table.
void SaveProperties(const ConnectionPtr& connection, int32_t surveyId, const CDOMElement& element)
{
    const CString filter = Formatted(u"SurveyId = %ld AND ElementId = %ld", surveyId, element.GetId());
    ReplaceRows<CTblElementExtensionPropertiesPortal>(connection, filter, [&](auto& rows) {
        rows.AddAll(surveyId, element.GetId(), element.GetExtensionProperties());
    });
    ReplaceRows<CTblElementThemePropertiesPortal>(
        connection, filter, [&](auto& rows) { rows.AddAll(surveyId, element.GetId(), element.GetThemeProperties()); });
}

void SaveCaption(const ConnectionPtr& connection, int32_t surveyId, const CDOMElement& element, const SaveStamp& stamp)
{
    const auto type = CaptionEntityType::DOMElement;
    // The element may have captions of other types too, which another program may have put before its own.
    const CString filter =
        OfEntity(surveyId, type, element.GetId()) + Formatted(u" AND Type = %d", StoredCode(CaptionType::Caption));
    // The returned record supplies the id under which the translations are stored, whether the row
    // was found or has just been created.
    const auto caption = SaveRow<CTblCaptionsPortal>(connection, filter, [&](auto& row, bool isNew) {
        if (isNew)
            FillNewCaption(row, surveyId, type, element.GetId(), CaptionType::Caption, stamp.userId, stamp.date);
        row.StampDeleted(element.IsDeleted(), stamp.userId, stamp.date);
    });
    ReplaceTranslations(connection, caption.m_id, element.GetMapLanguageCaption());
}

}  // namespace

bool CDBStructurePortal::LireEcrans(CQuestionnaire& questionnaire)
{
    return Read(u"LireEcrans", &questionnaire, [&](const ConnectionPtr& connection) {
        const ElementsById elements = ReadElements(connection, questionnaire);
        // Without elements there is no owner for properties or captions, and the query could not
        // be formed.
        if (!elements.empty())
            ReadPropertiesAndCaptions(connection, questionnaire.GetId(), elements);

        std::set<int32_t> controlIds;
        // The survey's default template is loaded even if no element names it. The sets make sure
        // that a package used by many elements is read once.
        std::set<int32_t> templateIds{questionnaire.GetDefaultPageTemplateId()};
        for (const auto& [id, element] : elements) {
            controlIds.insert(element->GetControlId());
            templateIds.insert(element->GetPageTemplateId());
        }
        ReadPackages<CTblControlsPortal>(connection, questionnaire, ResourceType::Control, controlIds);
        ReadPackages<CTblPageTemplatesPortal>(connection, questionnaire, ResourceType::PageTemplate, templateIds);
    });
}

// Copies the element into the row. It overwrites the deleted flag, by which StampDeleted
// recognizes a first deletion, so callers stamp first. In the other order a newly deleted element
// would look as if it had been deleted before, and its user and time of deletion would not be
// recorded.
void CDBStructurePortal::SaveElementInTbl(const CQuestionnaire& questionnaire, int /*index*/, CDOMElement& element,
                                          CTblElementsPortal& row, bool /*isNew*/)
{
    row.m_surveyId = questionnaire.GetId();
    LinkElementColumns(row, IntoRow<CDOMElement>{element});
    row.m_parentId = NullIf(element.GetParent() ? element.GetParent()->GetId() : kNone, kNone);
    // A position of -1 is stored as NULL, which ReadElements sorts last.
    row.m_position = NullIf(element.GetPosition(), kNone);
    row.m_type = StoredCode(element.GetType());
    CADORecordset::SetNull(row.m_captionType);
    row.m_isDeleted = element.IsDeleted();
}

// Sets the stamps only, and compares against the flag still held by the row; it has to run before
// the overload that copies the columns.
void CDBStructurePortal::SaveElementInTbl(const CQuestionnaire* /*questionnaire*/, CDOMElement* element,
                                          CTblElementsPortal& row, int32_t userId, COleDateTime now)
{
    row.StampUpdated(userId, now);
    row.StampDeleted(element->IsDeleted(), userId, now);
}

bool CDBStructurePortal::SaveAllDOMElements(CQuestionnaire& questionnaire, int32_t userId)
{
    return WriteAll(u"SaveAllDOMElements", &questionnaire, [&](const ConnectionPtr& connection) {
        for (int i = 0; i < questionnaire.GetDOMElementCount(); ++i) {
            CDOMElement& element = *questionnaire.GetAdrDOMElement(i);
            // The first element that cannot be saved ends the loop, and false is passed on to
            // WriteAll.
            if (!SaveDOMElement(questionnaire, element, userId))
                return false;
            element.SetCurrentlyMoving(false, connection->MarkWork());
        }
        return true;
    });
}

bool CDBStructurePortal::SaveDOMElement(CQuestionnaire& questionnaire, CDOMElement& element, int32_t userId)
{
    const int32_t surveyId = questionnaire.GetId();
    const SaveStamp stamp = SaveStamp::Local(userId);
    return Write(u"SaveDOMElement", &questionnaire, [&](const ConnectionPtr& connection) {
        SaveRow<CTblElementsPortal>(connection, OfSurveyWithId(surveyId, element.GetId()), [&](auto& row, bool isNew) {
            // StampCreated leaves a new row undeleted, so for an element that is deleted before
            // its first save the next call still records the deletion.
            if (isNew)
                row.StampCreated(userId, stamp.date);
            row.StampDeleted(element.IsDeleted(), userId, stamp.date);
            SaveElementInTbl(questionnaire, -1, element, row, isNew);
        });
        element.SetMoved(false, connection->MarkWork());
        SaveProperties(connection, surveyId, element);
        // Captions are stored only for this type of element; others write just their row and
        // properties.
        if (element.GetType() == CDOMElement::Type::Caption)
            SaveCaption(connection, surveyId, element, stamp);
    });
}

bool CDBStructurePortal::SaveDOMElements(CQuestionnaire& questionnaire, const std::vector<CDOMElement*>& elements,
                                         int32_t userId)
{
    const SaveStamp stamp = SaveStamp::Local(userId);
    return Write(u"SaveDOMElements", &questionnaire, [&](const ConnectionPtr& connection) {
        // Stamps first and copies second. The element itself is marked as updated in the same work
        // as its row.
        const auto fill = [&](CTblElementsPortal& row, CDOMElement& element, bool isNew) {
            if (isNew)
                row.StampCreated(userId, stamp.date);
            SaveElementInTbl(&questionnaire, &element, row, userId, stamp.date);
            SaveElementInTbl(questionnaire, -1, element, row, isNew);
            MarkUpdated(element, userId, stamp.date, connection->MarkWork());
        };
        // Keep leaves the survey's other element rows alone, so the list may hold just some of its
        // elements.
        MergeRows<CTblElementsPortal>(connection, OfSurvey(questionnaire.GetId()), elements, &CDOMElement::GetId,
                                      OtherRows::Keep, fill);
    });
}

}  // namespace velto
