#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <vector>

#include "foundation/indexed_list.h"
#include "foundation/objet.h"
#include "interview/entry_error_list.h"
#include "model/audit_stamps.h"
#include "model/media_resource.h"
#include "platform/ole_date_time.h"
#include "platform/string.h"
#include "screens/ecran_virtual.h"
#include "screens/element_virtual.h"

namespace velto {

class CInternetTheme;
class CMarkup;
class CMasqueSaisieErrorStoring;
class CMediaDOMElement;

/// A node of a web page: a page holds containers, a container holds a caption and a control.
///
/// The questionnaire owns its elements in one flat list. The parent and child links own nothing, and are backed by
/// ids so that they can be rebuilt after loading or copying. Deleted elements stay in the tree.
///
/// Preparing and rendering a page write into its elements, so an interview works on its own CloneTree().
class CDOMElement : public CObjet, public CElementVirtual, public CEcranVirtual, public CAuditStamps<COleDateTime> {
public:
    static const CRuntimeClass kRuntimeClass;
    const CRuntimeClass* GetRuntimeClass() const override { return &kRuntimeClass; }

    /// The numbers are stored.
    enum class Type : int32_t {
        Page = 0,  ///< With a parent, a merged page.
        Container = 1,
        Question = 2,
        Caption = 3,
        Control = 4,
        MergingPage = 5,  ///< Shows its child pages together as one.
    };

    using PropertyMap = std::map<CString, CString>;
    /// Captions by language id.
    using CaptionMap = std::map<int, CString>;

    explicit CDOMElement(bool moved = true);
    /// The copy has the source's parent, children and media records: the same objects, not copies of them.
    CDOMElement(const CDOMElement& source);
    /// CopyProperties.
    CDOMElement& operator=(const CDOMElement& source);
    ~CDOMElement() override;

    /// A copy of this element that owns copies of all its descendants. It keeps this element's parent, which it must
    /// only read.
    std::unique_ptr<CDOMElement> CloneTree() const;
    /// Copies the ids and what the element shows. The links, the flags, the stamps and the entry position stay.
    void CopyProperties(const CDOMElement& source);
    /// Compares what the elements show, whatever their ids, questions, controls and page templates.
    bool IsPropertiesEqual(const CDOMElement& other) const;

    CListLink& GetListLink() const { return m_listLink; }

    // What the element stands for. An id of -1 means none; for the control, the question's default one. A control or
    // page template that is "in portal" is named by its portal id, otherwise by its resource id.
    int32_t GetElementID() const override { return GetId(); }
    int32_t GetId() const { return m_binding.id; }
    void SetId(int32_t id);
    int32_t GetQuestionId() const { return m_binding.questionId; }
    void SetQuestionId(int32_t id);
    int32_t GetControlId() const { return m_binding.controlId; }
    void SetControlId(int32_t value) { m_binding.controlId = value; }
    int32_t GetPageTemplateId() const { return m_binding.pageTemplateId; }
    void SetPageTemplateId(int32_t value) { m_binding.pageTemplateId = value; }
    bool IsControlInPortal() const { return m_binding.controlInPortal; }
    void SetControlInPortal(bool on) { m_binding.controlInPortal = on; }
    bool IsPageInPortal() const { return m_binding.pageInPortal; }
    void SetPageInPortal(bool on) { m_binding.pageInPortal = on; }

    // What the element shows. The first four texts stand around its opening and closing tags.
    Type GetType() const { return m_content.type; }
    void SetType(Type value) { m_content.type = value; }
    const CString& GetBeforeStart() const { return m_content.beforeStart; }
    void SetBeforeStart(const CString& text) { m_content.beforeStart = text; }
    const CString& GetAfterStart() const { return m_content.afterStart; }
    void SetAfterStart(const CString& text) { m_content.afterStart = text; }
    const CString& GetBeforeEnd() const { return m_content.beforeEnd; }
    void SetBeforeEnd(const CString& text) { m_content.beforeEnd = text; }
    const CString& GetAfterEnd() const { return m_content.afterEnd; }
    void SetAfterEnd(const CString& text) { m_content.afterEnd = text; }
    const CString& GetClasses() const { return m_content.classes; }
    void SetClasses(const CString& text) { m_content.classes = text; }
    const CString& GetAttributes() const { return m_content.attributes; }
    void SetAttributes(const CString& text) { m_content.attributes = text; }
    const CString& GetStyle() const { return m_content.style; }
    void SetStyle(const CString& text) { m_content.style = text; }
    int16_t GetRotationType() const { return m_content.rotationType; }
    void SetRotationType(int16_t value) { m_content.rotationType = value; }
    int32_t GetRotationSeed() const { return m_content.rotationSeed; }
    void SetRotationSeed(int32_t value) { m_content.rotationSeed = value; }
    const CString& GetRotationScript() const { return m_content.rotationScript; }
    void SetRotationScript(const CString& text) { m_content.rotationScript = text; }
    /// Live routing refreshes the caption while the page is shown.
    bool IsLiveCaption() const { return m_content.liveCaption; }
    void SetLiveCaption(bool on) { m_content.liveCaption = on; }
    const CaptionMap& GetMapLanguageCaption() const { return m_content.mapLanguageCaption; }
    void SetMapLanguageCaption(const CaptionMap& values) { m_content.mapLanguageCaption = values; }
    /// Empty for a language without a caption.
    CString GetLanguageCaption(int languageId) const;
    void SetLanguageCaption(int languageId, const CString& text) { m_content.mapLanguageCaption[languageId] = text; }

    // Overrides of the control's or page template's properties, and of the theme's. An absent name reads as empty.
    const PropertyMap& GetExtensionProperties() const { return m_content.extensionProperties; }
    void SetExtensionProperties(const PropertyMap& values) { m_content.extensionProperties = values; }
    CString GetExtensionProperty(const CString& name) const;
    void SetExtensionProperty(const CString& name, const CString& value)
    {
        m_content.extensionProperties[name] = value;
    }
    bool RemoveExtensionProperty(const CString& name) { return m_content.extensionProperties.erase(name) > 0; }
    void ClearExtensionProperties() { m_content.extensionProperties.clear(); }
    const PropertyMap& GetThemeProperties() const { return m_content.themeProperties; }
    void SetThemeProperties(const PropertyMap& values) { m_content.themeProperties = values; }
    CString GetThemeProperty(const CString& name) const;
    void SetThemeProperty(const CString& name, const CString& value) { m_content.themeProperties[name] = value; }
    bool RemoveThemeProperty(const CString& name) { return m_content.themeProperties.erase(name) > 0; }
    void ClearThemeProperties() { m_content.themeProperties.clear(); }
    void GetQMCProperties(PropertyMap& properties) const override { properties = m_content.extensionProperties; }
    void ApplyOverriddenQmpProperties(PropertyMap& properties) const;
    void ApplyOverriddenTheme(CInternetTheme& theme) const;

    // Marks that tell a store what to save.
    bool HasMoved() const { return m_status.moved.Get(); }
    void SetMoved(bool moved) { m_status.moved.Set(moved); }
    /// Cleared by the store that saved the place, in the work that the rollback of that save takes back.
    void SetMoved(bool moved, CWorkMark work) { m_status.moved.Set(moved, std::move(work)); }
    /// The element's parent or its place among its siblings has changed.
    bool IsCurrentlyMoving() const { return m_status.currentlyMoving.Get(); }
    void SetCurrentlyMoving(bool on) { m_status.currentlyMoving.Set(on); }
    /// Cleared by the store that saved the element, in the work that the rollback of that save takes back.
    void SetCurrentlyMoving(bool on, CWorkMark work) { m_status.currentlyMoving.Set(on, std::move(work)); }
    bool IsDeleted() const { return m_status.deleted; }
    /// A change also marks the element as moved.
    void SetDeleted(bool deleted);
    bool IsDesignPreview() const { return m_status.designPreview; }
    void SetDesignPreview(bool on) { m_status.designPreview = on; }

    // Reading the tree.
    CDOMElement* GetParent() const { return m_parent; }
    /// Sets the link alone; RawAdoptChild keeps both sides in step.
    void SetParent(CDOMElement* parent) { m_parent = parent; }
    const std::vector<CDOMElement*>& GetChildren() const { return m_children; }
    /// Sets the links alone, like SetParent.
    void SetChildren(std::vector<CDOMElement*> children) { m_children = std::move(children); }
    int GetChildrenCount() const { return static_cast<int>(m_children.size()); }
    /// Null for an index out of range.
    const CDOMElement* GetChild(int index) const;
    CDOMElement* GetChild(int index);
    bool IsPageMerged() const { return GetType() == Type::Page && m_parent; }
    /// Neither the element nor an ancestor is deleted or belongs to a question that cannot be reached. With
    /// `controlsNeedQuestion`, the control of a chapter cannot be reached either.
    bool IsReachable(const CQuestionnaire& questionnaire, bool controlsNeedQuestion) const;
    /// The number of earlier siblings that are not deleted; -1 without a parent.
    int32_t GetPosition() const;
    /// The place of a merged page when each earlier merged page counts for its children; -1 for other elements.
    int32_t GetMergedPosition() const;
    /// Appends the descendants, each before its own.
    void GetAllSubElements(std::vector<const CDOMElement*>& elements) const;
    /// The live captions below this element, depth first. The page and live routing both number them from 1 in this
    /// order, also those that the page leaves out.
    std::vector<const CDOMElement*> FindLiveCaptions() const;
    /// Appends the controls among this element and its descendants, in tree order.
    void FindControlSubElements(std::vector<CDOMElement*>& controls);

    // Changing the tree. Every element whose place may have changed is marked as currently moving.
    void Orphan();
    /// Takes the child from its parent and inserts it before `position`; at the end when that is out of range.
    void RawAdoptChild(int64_t position, CDOMElement* child);
    /// Appends children that have no parent yet, and marks nothing: for a reader that builds a whole tree.
    void AppendChildren(const std::vector<CDOMElement*>& children);
    /// Adopts at a position counted through the children of merged pages, so the child may land inside one of them.
    void AdoptChildThroughMergedPages(int64_t position, CDOMElement* child);
    /// Where AdoptChildThroughMergedPages would put the child. The order of the tree is left as it was.
    void FindTargetParentAndPositionThroughMergedPages(int64_t position, CDOMElement* child, CDOMElement*& parent,
                                                       int64_t& index);
    void MarkChildrenAsMoved();

    // Links by id. An id that the questionnaire does not hold gives no link.

    /// The id of the parent as last read or adopted.
    int32_t GetUnlinkedParentId() const { return m_unlinkedParentId; }
    void SetUnlinkedParentId(int32_t id) { m_unlinkedParentId = id; }
    /// The ids of the children as read from an archive.
    const std::vector<int32_t>& GetUnlinkedChildrenIds() const { return m_unlinkedChildrenIds; }
    /// Points the links of a copy at the elements of the same ids in its own questionnaire.
    bool RemapFamilyLinksToQuestionnaire(CQuestionnaire* questionnaire);
    /// Turns the ids read from an archive into links.
    bool ReuniteUnlinkedFamily(CQuestionnaire* questionnaire);

    // Media placements. Copies of the element share the records.
    void AddMediaDOMElement(std::shared_ptr<CMediaDOMElement> record);
    void AddMediaDOMElement(int32_t mediaId, std::shared_ptr<CMediaDOMElement> record);
    int GetMediaDOMElementCount() const { return static_cast<int>(m_mediaRecords.size()); }
    const CMediaDOMElement& GetMediaDOMElement(int index) const;
    CMediaDOMElement* GetAdrMediaDOMElement(int index);
    bool FindMediaDOMElementByMediaId(int32_t mediaId, CMediaDOMElement*& record);
    /// When there is none, `index` is the number of records.
    bool FindMediaDOMElementByMediaId(int32_t mediaId, int& index) const;
    void DeleteMediaDOMElements() { m_mediaRecords.clear(); }

    // Questions of the subtree, deleted elements included.
    void GetUsedQuestionIDs(std::set<int32_t>& ids, const CQuestionnaire& questionnaire) const override;
    bool EstPourCodeQuestion(int32_t questionId, const CQuestionnaire& questionnaire) const override;
    /// The shortcuts of the questions in questionnaire order; empty when one of them no longer exists.
    CString GetDefaultCaption(const CQuestionnaire& questionnaire) const;
    /// The first control of that entry and question. The type and the response are not compared.
    bool FindControl(ScreenElementType type, int entry, int32_t questionId, int32_t responseCode, CDOMElement*& found);
    bool FindControl(ScreenElementType type, int entry, int32_t questionId, int32_t responseCode,
                     CElementVirtual*& found) override;

    // Design packages. A resource is an index into the questionnaire's resources, or -1.
    int GetControlResource(const CQuestionnaire& questionnaire) const;
    int GetQMPResource(const CQuestionnaire& questionnaire) const;
    const CQmcControl* GetQMCControl(const CQuestionnaire& questionnaire) const override;
    /// The portal id of the control that the question gets by default, with its resource; -1 when there is none.
    int32_t GetDefaultControl(const CQuestionnaire* questionnaire, int& resource) const;

    // Binding to an interview. Never stored.

    /// Gives each element of the subtree the entry position of its question, or -1.
    void AssignResponseIndex(const std::map<int32_t, int>& entryByQuestionId);
    /// The further entry positions that a control covers.
    const std::vector<int>& GetMasqueResponses() const { return m_masqueResponses; }
    void SetMasqueResponses(const std::vector<int>& entries) { m_masqueResponses = entries; }
    void FindEntryPositions(std::set<int>& entries, const CMasqueSaisie& interview) const override;
    void FindLiveRoutingTriggers(std::set<int32_t>& questionIds, const CMasqueSaisie* interview,
                                 const std::vector<int>& entries) const override;

    // Rendering.

    struct RenderedDOMElement {
        CString Form;  ///< As given to Render.
        CString Head;
        CString Html;
        CString Foot;
        int ErrorDetail = 0;
        int Error = 0;  ///< The status of the first control that failed; rendering stops there.
        CString ErrorMessage;
    };

    /// The HTML of the subtree. With an interview, the pages of a merging page are first sorted by entry position.
    RenderedDOMElement Render(const CQuestionnaire* questionnaire, CMasqueSaisieErrorStoring* interview,
                              const CInternetPageState& state, const CString& form);
    /// The same, continuing the page's numbering of controls and of live captions.
    RenderedDOMElement Render(const CQuestionnaire* questionnaire, CMasqueSaisieErrorStoring* interview,
                              const CInternetPageState& state, const CString& form, int& controlNumber,
                              int& liveCaptionNumber);
    CMediaResource::RenderedQmc RenderControl(const CQuestionnaire* questionnaire, CMasqueSaisieErrorStoring* interview,
                                              const CInternetPageState& state, const CString& outputName,
                                              int controlNumber);
    /// The whole document of a page, through its page template. The errors may be null.
    CMediaResource::RenderedQmp RenderPage(const CQuestionnaire* questionnaire, CMasqueSaisieErrorStoring* interview,
                                           const EntryErrorList* errors, const CString& outputName,
                                           const CString& form);
    /// Runs the property routings of every control of the subtree into the page state.
    void RunSetQmxProperties(const CMasqueSaisie& interview, CInternetPageState& state, CMasqueLanguageContext& context,
                             int iteration) const;

    // Stored forms.

    using CObjet::Serialize;
    /// Stores the links as ids; after loading, ReuniteUnlinkedFamily restores them.
    void Serialize(CArchiveVersion& archive) override;
    /// Adds the subtree after the current element, without what is deleted or belongs to another question.
    void ToXML(CMarkup& xml, int32_t questionId, const CQuestionnaire& questionnaire) const;
    /// Reads the next "DOMElement" child and its subtree into the questionnaire, which owns them, and under `parent`
    /// when one is given. Null when there is no such child. An element whose id is taken gets id 0, except that a
    /// merging page, which each of its questions repeats, is reused.
    static CDOMElement* FromXML(CMarkup& xml, int32_t questionId, CQuestionnaire* questionnaire, CDOMElement* parent);

protected:
    /// Orders by entry position.
    static bool SortByMasqueOrder(const CDOMElement* a, const CDOMElement* b)
    {
        return a->GetPositionSaisie() < b->GetPositionSaisie();
    }

private:
    struct Binding {
        int32_t id = -1;
        int32_t questionId = -1;
        int32_t controlId = -1;
        int32_t pageTemplateId = -1;
        bool controlInPortal = true;
        bool pageInPortal = true;
    };

    struct Content {
        Type type = Type::Container;
        PropertyMap extensionProperties;
        PropertyMap themeProperties;
        CString beforeStart;
        CString afterStart;
        CString beforeEnd;
        CString afterEnd;
        CString classes;
        CString attributes;
        CString style;
        int16_t rotationType = 0;
        int32_t rotationSeed = -1;
        CString rotationScript;
        bool liveCaption = false;
        CaptionMap mapLanguageCaption;

        bool operator==(const Content&) const = default;
    };

    struct Status {
        CUndoable<bool> moved = true;
        CUndoable<bool> currentlyMoving = false;
        bool deleted = false;
        bool designPreview = false;
    };

    class Renderer;

    bool CanShowControl() const { return GetType() == Type::Caption || GetType() == Type::Control; }
    /// The resource of the page's own template, else of the survey's; -1 for none.
    int FindPageTemplate(const CQuestionnaire& questionnaire) const;
    void MarkAsMoving();
    void TransferFamilyIds(CArchive& archive);

    Binding m_binding;
    Content m_content;
    Status m_status;
    std::vector<std::shared_ptr<CMediaDOMElement>> m_mediaRecords;
    CDOMElement* m_parent = nullptr;
    std::vector<CDOMElement*> m_children;
    int32_t m_unlinkedParentId = -1;
    std::vector<int32_t> m_unlinkedChildrenIds;
    std::vector<int> m_masqueResponses;
    mutable CListLink m_listLink;
    /// Owns the children in a CloneTree(); empty in a questionnaire.
    std::vector<std::unique_ptr<CDOMElement>> m_clonedChildren;
};

}  // namespace velto
