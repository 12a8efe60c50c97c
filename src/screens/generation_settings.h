#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "foundation/objet.h"
#include "foundation/police.h"
#include "foundation/property_list.h"
#include "platform/database/work_mark.h"
#include "platform/string.h"
#include "web-pages/internet_options.h"

namespace velto {

class CMarkup;

/// The template from which the designer generates the classic screens of a screen group: where the group applies,
/// the look of each kind of control, and the group's web page options. Every setter but SetDeleted marks it dirty.
class CGenerationSettings : public CObjet {
public:
    static const CRuntimeClass kRuntimeClass;
    const CRuntimeClass* GetRuntimeClass() const override { return &kRuntimeClass; }

    /// Selects a list of settings. Any other value reads as an empty list and cannot be written.
    enum class enuControlType : int32_t {
        ctTemplate = 0,  ///< The general settings.
        ctScreen = 1,
        ctQuestion = 2,
        ctChapter = 3,
        ctResponse = 4,
        ctResponseBlocks = 5,
        ctOpen = 6,
        ctNumerical = 7,
        ctLabel = 8,
        ctListBox = 9,
        ctComboBox = 10,
        ctLoopItem = 11,
        ctButton = 12,
    };
    using enum enuControlType;

    /// A new group is active for web and Windows interviews, and inherits all web page options.
    CGenerationSettings();

    /// Copies the lists and the web page options, but not the id, the name or the flags.
    void CopySettings(const CGenerationSettings& source);
    /// True when the lists and the groups that the web page options define are the same.
    bool CompareSettings(const CGenerationSettings& other) const;
    uint32_t CalculateMemoryUsage(bool countedByContainer) const;

    using CObjet::Serialize;
    void Serialize(CArchiveVersion& archive) override;
    /// Adds the lists after the current element, inside the screen group's element. The combo-box list is left out.
    void Export(CMarkup& xml) const;
    /// Reads the lists from the children of the current element.
    void Import(CMarkup& xml);

    int32_t GetID() const { return m_id.Get(); }
    void SetID(int32_t id);
    /// The id that a store gives the group's settings with the row that it writes for them.
    void SetGivenID(int32_t id, CWorkMark given) { m_id.Set(id, std::move(given)); }
    const CString& GetTemplateName() const { return m_templateName; }
    void SetTemplateName(const CString& name);
    bool IsDeleted() const { return m_deleted; }
    void SetDeleted(bool deleted) { m_deleted = deleted; }
    bool IsDirty() const { return m_dirty.Get(); }
    void SetDirty(bool dirty) { m_dirty.Set(dirty); }
    /// The mark that a store clears with the row that it writes for the settings.
    void SetDirty(bool dirty, CWorkMark saved) { m_dirty.Set(dirty, std::move(saved)); }
    const CInternetOptions& GetInternetOptions() const { return m_internetOptions; }
    CInternetOptions* GetAdrInternetOptions() { return &m_internetOptions; }

    /// A list in the text form of CPropertyList.
    CString GetListText(enuControlType type) const;
    void SetListText(enuControlType type, const CString& text);

    // Each list as one text.
    CString GetTemplateGenerationSettings() const { return GetListText(ctTemplate); }
    void SetTemplateGenerationSettings(const CString& text) { SetListText(ctTemplate, text); }
    CString GetScreenGenerationSettings() const { return GetListText(ctScreen); }
    void SetScreenGenerationSettings(const CString& text) { SetListText(ctScreen, text); }
    CString GetQuestionGenerationSettings() const { return GetListText(ctQuestion); }
    void SetQuestionGenerationSettings(const CString& text) { SetListText(ctQuestion, text); }
    CString GetChapterGenerationSettings() const { return GetListText(ctChapter); }
    void SetChapterGenerationSettings(const CString& text) { SetListText(ctChapter, text); }
    CString GetResponseGenerationSettings() const { return GetListText(ctResponse); }
    void SetResponseGenerationSettings(const CString& text) { SetListText(ctResponse, text); }
    CString GetResponseBlocksGenerationSettings() const { return GetListText(ctResponseBlocks); }
    void SetResponseBlocksGenerationSettings(const CString& text) { SetListText(ctResponseBlocks, text); }
    CString GetOpenGenerationSettings() const { return GetListText(ctOpen); }
    void SetOpenGenerationSettings(const CString& text) { SetListText(ctOpen, text); }
    CString GetNumericalGenerationSettings() const { return GetListText(ctNumerical); }
    void SetNumericalGenerationSettings(const CString& text) { SetListText(ctNumerical, text); }
    CString GetLabelGenerationSettings() const { return GetListText(ctLabel); }
    void SetLabelGenerationSettings(const CString& text) { SetListText(ctLabel, text); }
    CString GetListBoxGenerationSettings() const { return GetListText(ctListBox); }
    void SetListBoxGenerationSettings(const CString& text) { SetListText(ctListBox, text); }
    CString GetComboBoxGenerationSettings() const { return GetListText(ctComboBox); }
    void SetComboBoxGenerationSettings(const CString& text) { SetListText(ctComboBox, text); }
    CString GetLoopItemGenerationSettings() const { return GetListText(ctLoopItem); }
    void SetLoopItemGenerationSettings(const CString& text) { SetListText(ctLoopItem, text); }
    CString GetButtonGenerationSettings() const { return GetListText(ctButton); }
    void SetButtonGenerationSettings(const CString& text) { SetListText(ctButton, text); }

    // General settings.
    CString GetBrowser() const { return Text(ctTemplate, u"Browser"); }
    void SetBrowser(const CString& text) { SetText(ctTemplate, u"Browser", text); }
    CString GetResolution() const { return Text(ctTemplate, u"ScreenResolution"); }
    void SetResolution(const CString& text) { SetText(ctTemplate, u"ScreenResolution", text); }
    CString GetScreensName() const { return Text(ctTemplate, u"ScreenGroupName"); }
    void SetScreensName(const CString& text) { SetText(ctTemplate, u"ScreenGroupName", text); }
    /// The script condition under which the group is active.
    CString GetScripts() const { return Text(ctTemplate, u"ScreenScript"); }
    void SetScripts(const CString& text) { SetText(ctTemplate, u"ScreenScript", text); }
    bool IsAutoResize() const { return Flag(ctTemplate, u"AutoResize"); }
    void SetAutoResize(bool on) { SetFlag(ctTemplate, u"AutoResize", on); }
    bool IsDefaultTemplate() const { return Flag(ctTemplate, u"DefaultTemplate"); }
    void SetDefaultTemplate(bool on) { SetFlag(ctTemplate, u"DefaultTemplate", on); }
    bool IsInternetScreens() const { return Flag(ctTemplate, u"InternetScreens"); }
    void SetInternetScreens(bool on) { SetFlag(ctTemplate, u"InternetScreens", on); }
    bool IsPaperScreens() const { return Flag(ctTemplate, u"PaperScreens"); }
    void SetPaperScreens(bool on) { SetFlag(ctTemplate, u"PaperScreens", on); }
    bool IsUseWebScreens() const { return Flag(ctTemplate, u"WebScreens"); }
    void SetUseWebScreens(bool on) { SetFlag(ctTemplate, u"WebScreens", on); }
    bool IsWindowsCEScreens() const { return Flag(ctTemplate, u"WindowsCEScreens"); }
    void SetWindowsCEScreens(bool on) { SetFlag(ctTemplate, u"WindowsCEScreens", on); }
    bool IsWindowsScreens() const { return Flag(ctTemplate, u"WindowsScreens"); }
    void SetWindowsScreens(bool on) { SetFlag(ctTemplate, u"WindowsScreens", on); }

    // Texts of a control type.
    CString GetDynamicCode(enuControlType type) const { return Text(type, u"DynamicResource"); }
    void SetDynamicCode(enuControlType type, const CString& text) { SetText(type, u"DynamicResource", text); }
    CString GetResource(enuControlType type) const { return Text(type, u"Resource"); }
    void SetResource(enuControlType type, const CString& text) { SetText(type, u"Resource", text); }
    CString GetGenerationHTMLAfter(enuControlType type) const { return Text(type, u"HTMLAfter"); }
    void SetGenerationHTMLAfter(enuControlType type, const CString& text) { SetText(type, u"HTMLAfter", text); }
    CString GetGenerationHTMLBefore(enuControlType type) const { return Text(type, u"HTMLBefore"); }
    void SetGenerationHTMLBefore(enuControlType type, const CString& text) { SetText(type, u"HTMLBefore", text); }
    CString GetGenerationHTMLCell(enuControlType type) const { return Text(type, u"HTMLCell"); }
    void SetGenerationHTMLCell(enuControlType type, const CString& text) { SetText(type, u"HTMLCell", text); }
    CString GetGenerationHTMLControl(enuControlType type) const { return Text(type, u"HTMLControl"); }
    void SetGenerationHTMLControl(enuControlType type, const CString& text) { SetText(type, u"HTMLControl", text); }
    CString GetGenerationHTMLInputType(enuControlType type) const { return Text(type, u"HTMLInputType"); }
    void SetGenerationHTMLInputType(enuControlType type, const CString& text) { SetText(type, u"HTMLInputType", text); }
    CString GetGenerationHTMLLine(enuControlType type) const { return Text(type, u"HTMLLine"); }
    void SetGenerationHTMLLine(enuControlType type, const CString& text) { SetText(type, u"HTMLLine", text); }

    // Flags of a control type. The empty key and "Strech" are what stored settings hold.
    bool IsEditAutoHeight(enuControlType type) const { return Flag(type, u""); }
    void SetEditAutoHeight(enuControlType type, bool on) { SetFlag(type, u"", on); }
    bool IsFullScreen(enuControlType type) const { return Flag(type, u"FullScreen"); }
    void SetFullScreen(enuControlType type, bool on) { SetFlag(type, u"FullScreen", on); }
    bool IsGenerationControlTransparent(enuControlType type) const { return Flag(type, u"Transparent"); }
    void SetGenerationControlTransparent(enuControlType type, bool on) { SetFlag(type, u"Transparent", on); }
    bool IsGenerationDK(enuControlType type) const { return Flag(type, u"DK"); }
    void SetGenerationDK(enuControlType type, bool on) { SetFlag(type, u"DK", on); }
    bool IsGenerationEntryCode(enuControlType type) const { return Flag(type, u"EntryCode"); }
    void SetGenerationEntryCode(enuControlType type, bool on) { SetFlag(type, u"EntryCode", on); }
    bool IsGenerationErrorControl(enuControlType type) const { return Flag(type, u"ErrorControl"); }
    void SetGenerationErrorControl(enuControlType type, bool on) { SetFlag(type, u"ErrorControl", on); }
    bool IsGenerationHTMLFont(enuControlType type) const { return Flag(type, u"HTMLFont"); }
    void SetGenerationHTMLFont(enuControlType type, bool on) { SetFlag(type, u"HTMLFont", on); }
    bool IsGenerationJavascripts(enuControlType type) const { return Flag(type, u"Javascripts"); }
    void SetGenerationJavascripts(enuControlType type, bool on) { SetFlag(type, u"Javascripts", on); }
    bool IsKeepRatio(enuControlType type) const { return Flag(type, u"KeepRatio"); }
    void SetKeepRatio(enuControlType type, bool on) { SetFlag(type, u"KeepRatio", on); }
    bool IsStartOnLoad(enuControlType type) const { return Flag(type, u"StartOnLoad"); }
    void SetStartOnLoad(enuControlType type, bool on) { SetFlag(type, u"StartOnLoad", on); }
    bool IsStretch(enuControlType type) const { return Flag(type, u"Strech"); }
    void SetStretch(enuControlType type, bool on) { SetFlag(type, u"Strech", on); }

    // Numbers of a control type. A getter with a range gives a fallback for a value outside it. Sizes are in twips.
    int GetEditHeight(enuControlType type) const;
    void SetEditHeight(enuControlType type, int value) { SetNumber(type, u"EditHeight", value); }
    int GetEditWidth(enuControlType type) const;
    void SetEditWidth(enuControlType type, int value) { SetNumber(type, u"EditWidth", value); }
    int16_t GetGenerationBorderStyle(enuControlType type) const;
    void SetGenerationBorderStyle(enuControlType type, int16_t value) { SetNumber(type, u"BorderStyle", value); }
    int GetGenerationControlHeight(enuControlType type) const;
    void SetGenerationControlHeight(enuControlType type, int value) { SetNumber(type, u"DefaultHeight", value); }
    int GetGenerationControlWidth(enuControlType type) const;
    void SetGenerationControlWidth(enuControlType type, int value) { SetNumber(type, u"DefaultWidth", value); }
    int GetGenerationMaxResponses(enuControlType type) const;
    void SetGenerationMaxResponses(enuControlType type, int value) { SetNumber(type, u"MaxResponsesPerColumn", value); }
    int16_t GetGenerationToolbarPosition(enuControlType type) const;
    void SetGenerationToolbarPosition(enuControlType type, int16_t value) { SetNumber(type, u"Toolbar", value); }
    int GetPlayCount(enuControlType type) const { return Number(type, u"PlayCount", 0); }
    void SetPlayCount(enuControlType type, int value) { SetNumber(type, u"PlayCount", value); }
    int GetPositionBitmap(enuControlType type) const { return Number(type, u"BitmapPosition", 0); }
    void SetPositionBitmap(enuControlType type, int value) { SetNumber(type, u"BitmapPosition", value); }
    int GetMaxButtonSize(enuControlType type) const;
    int GetMinButtonSize(enuControlType type) const;

    // Colours of a control type. The control colours are the same two settings under another name.
    uint32_t GetGenerationBackColour(enuControlType type) const;
    void SetGenerationBackColour(enuControlType type, uint32_t colour);
    uint32_t GetGenerationControlBackColour(enuControlType type) const { return GetGenerationBackColour(type); }
    void SetGenerationControlBackColour(enuControlType type, uint32_t colour) { SetGenerationBackColour(type, colour); }
    uint32_t GetGenerationForeColour(enuControlType type) const;
    void SetGenerationForeColour(enuControlType type, uint32_t colour);
    uint32_t GetGenerationControlForeColour(enuControlType type) const { return GetGenerationForeColour(type); }
    void SetGenerationControlForeColour(enuControlType type, uint32_t colour) { SetGenerationForeColour(type, colour); }

    /// The font of a control type.
    CPolice GetPolice(enuControlType type) const;
    void SetPolice(enuControlType type, const CPolice& font);

private:
    static constexpr size_t kListCount = static_cast<size_t>(ctButton) + 1;

    const CPropertyList& List(enuControlType type) const;
    /// Marks the settings dirty; null for a value that selects no list.
    CPropertyList* ListToChange(enuControlType type);

    CString Text(enuControlType type, std::u16string_view key) const;
    bool Flag(enuControlType type, std::u16string_view key) const;
    int32_t Number(enuControlType type, std::u16string_view key, int32_t whenAbsent) const;
    void SetText(enuControlType type, const CString& key, const CString& text);
    void SetFlag(enuControlType type, const CString& key, bool on);
    void SetNumber(enuControlType type, const CString& key, int32_t value);

    CUndoable<int32_t> m_id = -1;
    bool m_deleted = false;
    CUndoable<bool> m_dirty = true;
    CString m_templateName = u"New";
    std::array<CPropertyList, kListCount> m_lists;
    CInternetOptions m_internetOptions;
};

}  // namespace velto
