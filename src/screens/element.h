#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <vector>

#include "foundation/police.h"
#include "model/modalite.h"
#include "model/rect_double.h"
#include "platform/database/work_mark.h"
#include "screens/element_virtual.h"
#include "screens/response_block.h"
#include "screens/screen_element_type.h"
#include "screens/text_alignment.h"

namespace velto {

class CEcran;
class CEcranVirtual;
class CMarkup;

// The numbers of these codes are stored. One that has no name here is kept as it is.

/// The part that an element plays in its screen's sub-form.
enum class FormPosition : int16_t { Fixed = 0, Band = 1, AfterBand = 2 };
enum class SelectionType : int16_t { Single = 0, Multiple = 1 };
/// Where the designer puts an element's HTML. The library only keeps it.
enum class HtmlPosition : int32_t { Default = 0 };

/// A positioned element of a classic screen: a caption, a control or a response block.
class CElement : public CResponseBlock, public CElementVirtual {
public:
    static const CRuntimeClass kRuntimeClass;
    const CRuntimeClass* GetRuntimeClass() const override { return &kRuntimeClass; }

    /// The designer's kind of custom script. The library only keeps it.
    enum class enuCustomScripts : int32_t { None = 0 };

    CElement() = default;
    /// The copy has no screen, panes, items, original caption or broadcast file.
    CElement(const CElement& source);
    /// Leaves those, and the id, name and deleted flag of the block.
    CElement& operator=(const CElement& source);

    /// Copies the looks, the state and the block settings, but not what the element stands for.
    void CopyPresentation(const CElement& source);
    void CopyQMCProperties(const CElement& source) { SetMMInControl(source.GetMMInControl()); }
    uint32_t CalculateMemoryUsage(bool countedByContainer) const;

    /// Throws CInvalidArgException for an element that is on no screen.
    const CEcran& GetEcran() const;
    CEcran* GetAdrEcran() const { return m_screen; }
    void SetEcran(CEcran* screen) { m_screen = screen; }

    // What the element stands for. A question or response of 0 means none.
    int32_t GetElementID() const override { return GetCodeElement(); }
    int32_t GetCodeElement() const { return m_binding.id.Get(); }
    void SetCodeElement(int32_t value) { m_binding.id.Set(value); }
    /// The id that a store gives the element with the row that it writes for it, or takes away with the row.
    void SetGivenCodeElement(int32_t value, CWorkMark given) { m_binding.id.Set(value, std::move(given)); }
    int32_t GetCodeQuestion() const { return m_binding.questionId; }
    void SetCodeQuestion(int32_t value) { m_binding.questionId = value; }
    int32_t GetCodeModalite() const override { return m_binding.responseCode; }
    void SetCodeModalite(int32_t value) { m_binding.responseCode = value; }
    ScreenElementType GetType() const { return m_binding.type; }
    void SetType(ScreenElementType value) { m_binding.type = value; }
    /// The entry code.
    const CString& GetCodeSaisie() const { return m_binding.entryCode; }
    void SetCodeSaisie(const CString& text) { m_binding.entryCode = text; }
    /// The caption.
    const CString& GetLibelle() const { return m_binding.caption; }
    CString* GetAdrLibelle() { return &m_binding.caption; }
    void SetLibelle(const CString& text) { m_binding.caption = text; }
    /// The caption is taken from the question or the response when the screen is shown.
    bool IsDynamicCaption() const { return m_binding.dynamicCaption; }
    void SetDynamicCaption(bool on) { m_binding.dynamicCaption = on; }

    // Looks.
    /// In twips.
    const CRectDouble& GetPosition() const { return m_presentation.position; }
    CRectDouble* GetAdrPosition() { return &m_presentation.position; }
    void SetPosition(const CRectDouble& rect) { m_presentation.position = rect; }
    /// The font.
    const CPolice& GetPolice() const { return m_presentation.font; }
    void SetPolice(const CPolice& font) { m_presentation.font = font; }
    /// The background colour.
    COLORREF GetCouleurFond() const { return m_presentation.backColour; }
    void SetCouleurFond(COLORREF colour) { m_presentation.backColour = colour; }
    /// The foreground colour.
    COLORREF GetCouleurAvant() const { return m_presentation.foreColour; }
    void SetCouleurAvant(COLORREF colour) { m_presentation.foreColour = colour; }
    bool IsTransparent() const { return m_presentation.transparent; }
    void SetTransparent(bool on) { m_presentation.transparent = on; }
    int16_t GetBorder() const { return m_presentation.border; }
    void SetBorder(int16_t value) { m_presentation.border = value; }
    TextAlignment GetAlignment() const { return m_presentation.alignment; }
    void SetAlignment(TextAlignment value) { m_presentation.alignment = value; }
    bool IsAutomaticHeight() const { return m_presentation.automaticHeight; }
    void SetAutomaticHeight(bool on) { m_presentation.automaticHeight = on; }
    FormPosition GetFormPosition() const { return m_presentation.formPosition; }
    void SetFormPosition(FormPosition value) { m_presentation.formPosition = value; }
    int32_t GetCodeBitmap() const { return m_presentation.bitmapCode; }
    void SetCodeBitmap(int32_t value) { m_presentation.bitmapCode = value; }
    const CString& GetNomBitmap() const { return m_presentation.bitmapName; }
    void SetNomBitmap(const CString& text) { m_presentation.bitmapName = text; }
    int16_t GetPositionBitmap() const { return m_presentation.bitmapPosition; }
    void SetPositionBitmap(int16_t value) { m_presentation.bitmapPosition = value; }
    /// Deleted by the designer; the element stays on its screen.
    bool EstSupprime() const { return m_presentation.deleted; }
    void SetSupprime(bool on) { m_presentation.deleted = on; }

    // Controls.
    SelectionType GetTypeSelection() const { return m_presentation.selection; }
    void SetTypeSelection(SelectionType value) { m_presentation.selection = value; }
    bool IsShowOrder() const { return m_presentation.showOrder; }
    void SetShowOrder(bool on) { m_presentation.showOrder = on; }
    bool IsShowEntryCode() const { return m_presentation.showEntryCode; }
    void SetShowEntryCode(bool on) { m_presentation.showEntryCode = on; }
    bool IsShowTicks() const { return m_presentation.showTicks; }
    void SetShowTicks(bool on) { m_presentation.showTicks = on; }
    bool IsSortItems() const { return m_presentation.sortItems; }
    void SetSortItems(bool on) { m_presentation.sortItems = on; }
    int16_t GetEditWidth() const { return m_presentation.editWidth; }
    void SetEditWidth(int16_t value) { m_presentation.editWidth = value; }
    int16_t GetEditHeight() const { return m_presentation.editHeight; }
    void SetEditHeight(int16_t value) { m_presentation.editHeight = value; }
    /// Live routing refreshes the caption while the page is shown.
    bool IsCaptionUpdate() const { return m_presentation.captionUpdate; }
    void SetCaptionUpdate(bool on) { m_presentation.captionUpdate = on; }
    bool IsErrorControl() const { return m_presentation.errorControl; }
    void SetErrorControl(bool on) { m_presentation.errorControl = on; }
    enuCustomScripts GetScriptType() const { return m_presentation.scriptType; }
    void SetScriptType(enuCustomScripts value) { m_presentation.scriptType = value; }
    int16_t GetHierarchyLevel() const { return static_cast<int16_t>(m_presentation.hierarchyLevel); }
    void SetHierarchyLevel(int16_t value) { m_presentation.hierarchyLevel = value; }

    // Media and question controls.
    /// An index into the questionnaire's resources; -1 for none.
    int GetResource() const { return m_presentation.resource; }
    void SetResource(int value) { m_presentation.resource = value; }
    /// An expression that gives the code of the resource when the screen is shown.
    const CString& GetDynamicResource() const { return m_presentation.dynamicResource; }
    void SetDynamicResource(const CString& text) { m_presentation.dynamicResource = text; }
    bool IsStartOnLoad() const { return m_presentation.startOnLoad; }
    void SetStartOnLoad(bool on) { m_presentation.startOnLoad = on; }
    bool IsFullScreen() const { return m_presentation.fullScreen; }
    void SetFullScreen(bool on) { m_presentation.fullScreen = on; }
    bool IsStretch() const { return m_presentation.stretch; }
    void SetStretch(bool on) { m_presentation.stretch = on; }
    bool IsKeepRatio() const { return m_presentation.keepRatio; }
    void SetKeepRatio(bool on) { m_presentation.keepRatio = on; }
    int16_t GetPlayCount() const { return m_presentation.playCount; }
    void SetPlayCount(int16_t value) { m_presentation.playCount = value; }
    bool IsStartRecordingOnLoad() const { return m_presentation.startRecordingOnLoad; }
    void SetStartRecordingOnLoad(bool on) { m_presentation.startRecordingOnLoad = on; }
    bool IsAllowRecordingPause() const { return m_presentation.allowRecordingPause; }
    void SetAllowRecordingPause(bool on) { m_presentation.allowRecordingPause = on; }
    /// For a question control, the element's own values of its properties.
    const CString& GetMMInControl() const { return m_presentation.mmInControl; }
    void SetMMInControl(const CString& text) { m_presentation.mmInControl = text; }
    const CString& GetMMAfter() const { return m_presentation.mmAfter; }
    void SetMMAfter(const CString& text) { m_presentation.mmAfter = text; }

    // HTML.
    const CString& GetHTMLLine() const { return m_presentation.htmlLine; }
    CString* GetAdrHTMLLine() { return &m_presentation.htmlLine; }
    void SetHTMLLine(const CString& text) { m_presentation.htmlLine = text; }
    const CString& GetHTMLCell() const { return m_presentation.htmlCell; }
    CString* GetAdrHTMLCell() { return &m_presentation.htmlCell; }
    void SetHTMLCell(const CString& text) { m_presentation.htmlCell = text; }
    const CString& GetHTMLBefore() const { return m_presentation.htmlBefore; }
    CString* GetAdrHTMLBefore() { return &m_presentation.htmlBefore; }
    void SetHTMLBefore(const CString& text) { m_presentation.htmlBefore = text; }
    const CString& GetHTMLAfter() const { return m_presentation.htmlAfter; }
    CString* GetAdrHTMLAfter() { return &m_presentation.htmlAfter; }
    void SetHTMLAfter(const CString& text) { m_presentation.htmlAfter = text; }
    const CString& GetHTMLControl() const { return m_presentation.htmlControl; }
    CString* GetAdrHTMLControl() { return &m_presentation.htmlControl; }
    void SetHTMLControl(const CString& text) { m_presentation.htmlControl = text; }
    const CString& GetHTMLClass() const { return m_presentation.htmlClass; }
    void SetHTMLClass(const CString& text) { m_presentation.htmlClass = text; }
    const CString& GetHTMLInputType() const { return m_presentation.htmlInputType; }
    void SetHTMLInputType(const CString& text) { m_presentation.htmlInputType = text; }
    HtmlPosition GetHTMLPosition() const { return m_presentation.htmlPosition; }
    void SetHTMLPosition(HtmlPosition value) { m_presentation.htmlPosition = value; }
    bool IsGenerateHTMLFont() const { return m_presentation.generateHtmlFont; }
    void SetGenerateHTMLFont(bool on) { m_presentation.generateHtmlFont = on; }
    const CString& GetSkin() const { return m_presentation.skin; }
    void SetSkin(const CString& text) { m_presentation.skin = text; }

    // Set on an interview's copy of the screen, and never stored.
    bool EstInactif() const { return m_presentation.inactive; }
    void SetInactif(bool on) { m_presentation.inactive = on; }
    bool EstChecked() const { return m_presentation.checked; }
    void SetChecked(bool on) { m_presentation.checked = on; }
    /// The number by which the page and live routing both name a live caption, from 1; 0 for an element that is none.
    int GetLiveCaptionNumber() const { return m_presentation.liveCaptionNumber; }
    void SetLiveCaptionNumber(int number) { m_presentation.liveCaptionNumber = number; }
    /// The value that the control shows.
    const CString& GetValeur() const { return m_presentation.value; }
    void SetValeur(const CString& text) { m_presentation.value = text; }
    /// The caption before translation.
    const CString& GetOriginalLibelle() const { return m_originalCaption; }
    void SetOriginalLibelle(const CString& text) { m_originalCaption = text; }
    /// The file that a broadcast asks the desktop program to play: its caption as the screen's preparation translated
    /// it, with outside text percent-encoded for the query of that request; empty until then.
    const CString& GetBroadcastFile() const;
    void SetBroadcastFile(CString file) { m_broadcastFile = std::make_unique<CString>(std::move(file)); }

    // The responses of a list control. An index outside the list throws CInvalidArgException.
    int GetItemCount() const { return CountOf(m_items); }
    const CModaliteItem& GetItem(int index) const { return *At(m_items, index); }
    CModaliteItem* GetAdrItem(int index) { return At(m_items, index).get(); }
    /// Gives the index of the new item.
    int AddItem(std::unique_ptr<CModaliteItem> item);
    void DeleteAllItems() { m_items.clear(); }

    const CQmcControl* GetQMCControl(const CQuestionnaire& questionnaire) const override;
    void GetQMCProperties(std::map<CString, CString>& properties) const override;
    /// Adds the element's question and those that the properties of its question control name.
    void GetUsedQuestionIDs(std::set<int32_t>& ids, const CQuestionnaire& questionnaire) const;
    void FindEntryPositions(std::set<int>& entries, const CMasqueSaisie& interview) const override;
    /// Whether the element is that control.
    bool IsControl(ScreenElementType type, int entry, int32_t questionId, int32_t responseCode) const;
    /// Searches the virtual elements of the panes.
    bool FindControl(ScreenElementType type, int entry, int32_t questionId, int32_t responseCode, CElement*& found);

    /// Whether a response filter can act on elements of that type.
    static bool IsTypeTargetForFilter(ScreenElementType type);
    /// Top to bottom, then left to right.
    static bool SortByPosition(const CElement* first, const CElement* second);
    /// The bottom in twips while a list is closed.
    double GetNormalStateBottom() const;
    /// In pixels. A response block is laid out for this, and is left without panes.
    int GetRealHeight(const CQuestionnaire& questionnaire, CMasqueSaisie* interview, const CEcranVirtual* screen);
    /// See CResponseBlockPane::PrepareBlock.
    CSize PrepareBlock(const CQuestionnaire& questionnaire, CMasqueSaisie* interview, bool forDisplay,
                       const CEcranVirtual* screen);

    // Stored forms. Resources are written under the index that they have in the exported questionnaire.

    /// The settings that have no field of their own in the stored forms, as a property-list text.
    CString PrepareCustomProperties() const;
    void ReadCustomProperties(const CString& text);
    using CObjet::Serialize;
    void Serialize(CArchiveVersion& archive) override;
    /// Adds a "Control" element after the current one.
    void Export(CMarkup& xml, const CQuestionnaire& questionnaire) const;
    /// Reads the current child.
    void Import(CMarkup& xml);
    /// Adds the next "Control" child to the screen; false when there is none.
    static bool Import(CMarkup& xml, CEcran* screen);

protected:
    void CopyProperties(const CElement& source);

private:
    struct Binding {
        CUndoable<int32_t> id = 0;
        int32_t questionId = 0;
        int32_t responseCode = 0;
        ScreenElementType type = ScreenElementType::None;
        bool dynamicCaption = true;
        CString entryCode;
        CString caption;
    };

    struct Presentation {
        CRectDouble position;
        CPolice font;
        COLORREF backColour = RGB(255, 255, 255);
        COLORREF foreColour = 0;
        bool transparent = true;
        int16_t border = 0;
        TextAlignment alignment = TextAlignment::Left;
        bool automaticHeight = false;
        FormPosition formPosition = FormPosition::Band;
        int32_t bitmapCode = 0;
        CString bitmapName;
        int16_t bitmapPosition = 0;
        bool deleted = false;

        SelectionType selection = SelectionType::Single;
        bool showOrder = true;
        bool showEntryCode = true;
        bool showTicks = false;
        bool sortItems = false;
        int16_t editWidth = 40;
        int16_t editHeight = 1;
        bool captionUpdate = false;
        bool errorControl = false;
        enuCustomScripts scriptType = enuCustomScripts::None;
        int32_t hierarchyLevel = -1;

        int resource = -1;
        CString dynamicResource;
        bool startOnLoad = false;
        bool fullScreen = false;
        bool stretch = false;
        bool keepRatio = true;
        int16_t playCount = 1;
        bool startRecordingOnLoad = true;
        bool allowRecordingPause = false;
        CString mmInControl;
        CString mmAfter;

        CString htmlLine;
        CString htmlCell;
        CString htmlBefore;
        CString htmlAfter;
        CString htmlControl;
        CString htmlClass;
        CString htmlInputType;
        HtmlPosition htmlPosition = HtmlPosition::Default;
        bool generateHtmlFont = false;
        CString skin;

        bool inactive = false;
        bool checked = false;
        CString value;
        int liveCaptionNumber = 0;
    };

    void SerializeOriginalFields(CArchiveVersion& archive);
    void SerializeLaterFields(CArchiveVersion& archive);
    /// Calls `visit(name, field, default)` for the XML attributes that follow the position, in their order.
    template <class Element, class Visit>
    static void VisitOptionAttributes(Element& element, Visit visit);

    Binding m_binding;
    Presentation m_presentation;
    CString m_originalCaption;
    // Apart, since only a broadcast has one. Elements are made in numbers, for every screen read and every copy of
    // one: a string more in each took an element past 1,000 bytes, where the allocator's lists of blocks of one size
    // end and its sorted lists of larger ones begin, and made every read of a questionnaire more than 1% slower.
    std::unique_ptr<CString> m_broadcastFile;
    std::vector<std::unique_ptr<CModaliteItem>> m_items;
    CEcran* m_screen = nullptr;
};

}  // namespace velto
