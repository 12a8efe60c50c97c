#pragma once

#include <cstdint>
#include <string_view>

#include "design-packages/qmx_object.h"
#include "screens/screen_element_type.h"

namespace velto {

class CQuestionnaire;

/// A question control (QMC) package: it renders one question of a web page in its own way.
class CQmcControl : public CQmxObject {
public:
    static constexpr std::u16string_view TAG_QMC_CONTROL = u"control";

    CQmcControl() = default;
    CQmcControl(const CQmcControl& source) = default;

    // With `extract`, the files that a browser fetches are written into `folder`. `error` is set only when an entry is
    // missing or corrupt.
    qmcErrorType Read(const CString& path, bool extract, const CString& folder, CString& error);
    /// The path only gives the file name.
    qmcErrorType ReadFromMemory(const CString& path, const uint8_t* bytes, int32_t length, bool extract,
                                const CString& folder, CString& error);
    qmcErrorType ReadFromDirectory(const CString& folder);

    /// The format of the package: 1 for a Flash control of the old form, 2 or more otherwise.
    int GetQMCVersion() const { return m_info.formatVersion; }
    void SetQMCVersion(int value) { m_info.formatVersion = value; }
    const CString& GetCategory() const { return m_settings.category; }
    void SetCategory(const CString& value) { m_settings.category = value; }
    /// The question's own input stays visible beside a Flash control.
    bool IsShowControl() const { return m_settings.showControl; }
    void SetShowControl(bool on) { m_settings.showControl = on; }
    /// In pixels.
    int GetDefaultWidth() const { return m_settings.defaultWidth; }
    void SetDefaultWidth(int value) { m_settings.defaultWidth = value; }
    int GetDefaultHeight() const { return m_settings.defaultHeight; }
    void SetDefaultHeight(int value) { m_settings.defaultHeight = value; }

    // The questions that the control can render.
    bool IsApplyToChapter() const { return m_settings.chapter; }
    /// Sets the flag that IsApplyToChapter reads.
    void SetMustBeQuestion(bool on) { m_settings.chapter = on; }
    bool IsApplyToSingle() const { return m_settings.single; }
    void SetApplyToSingle(bool on) { m_settings.single = on; }
    bool IsApplyToMultiple() const { return m_settings.multiple; }
    void SetApplyToMultiple(bool on) { m_settings.multiple = on; }
    bool IsApplyToNumeric() const { return m_settings.numeric; }
    void SetApplyToNumeric(bool on) { m_settings.numeric = on; }
    bool IsApplyToOpen() const { return m_settings.open; }
    void SetApplyToOpen(bool on) { m_settings.open = on; }
    bool IsApplyToDate() const { return m_settings.date; }
    void SetApplyToDate(bool on) { m_settings.date = on; }
    bool IsApplyRequireParentLoop() const { return m_settings.requireParentLoop; }
    void SetApplyRequireParentLoop(bool on) { m_settings.requireParentLoop = on; }
    /// 0 for none.
    int GetRequireLoopDepth() const { return m_settings.requireLoopDepth; }
    void SetRequireLoopDepth(int value) { m_settings.requireLoopDepth = value; }
    /// The control shows semi-open answers, or header responses, itself.
    bool IsManageSemiOpen() const { return m_settings.manageSemiOpen; }
    bool IsManageHeader() const { return m_settings.manageHeader; }
    /// An unknown question counts as a chapter.
    bool IsQuestionCompatible(int32_t questionId, const CQuestionnaire& questionnaire) const;

    // The elements of a classic screen that the control can stand in for.
    bool IsChildOfEdit() const { return m_settings.childOfEdit; }
    void SetChildOfEdit(bool on) { m_settings.childOfEdit = on; }
    bool IsChildOfBlock() const { return m_settings.childOfBlock; }
    void SetChildOfBlock(bool on) { m_settings.childOfBlock = on; }
    bool IsChildOfLabel() const { return m_settings.childOfLabel; }
    void SetChildOfLabel(bool on) { m_settings.childOfLabel = on; }
    bool IsChildOfSemiOpen() const { return m_settings.childOfSemiOpen; }
    void SetChildOfSemiOpen(bool on) { m_settings.childOfSemiOpen = on; }
    bool IsChildOfCheckBox() const { return m_settings.childOfCheckBox; }
    void SetChildOfCheckBox(bool on) { m_settings.childOfCheckBox = on; }
    bool IsControlCompatible(ScreenElementType type) const;

    /// Adds the values of an override text for this control's properties. Values already in the map win.
    void PropertiesToMap(const CString& overrides, PropertyMap& values) const;
    static CString PropertiesToString(const PropertyMap& values);

    /// Renders the entry at `position` (-1 for none) by the output named `outputId` or, when that is empty, by the one
    /// that the conditions choose. Appends to `head`, `placeholder` and `foot`, and records the output in the current
    /// element of the page state. Throws CInvalidArgException for a position outside the interview.
    static qmcErrorType Run(const CQmcControl* control, const CString& outputId, const CMasqueSaisie& interview,
                            int position, CString& chosenOutputId, CString& head, CString& placeholder, CString& foot,
                            bool& defaultGeneration, const CInternetPageState& state);
    /// The first output whose condition holds, else the default one. A condition that fails does not hold.
    int FindSelectedOutput(const CMasqueSaisie& interview, int position) const;
    /// The number of enclosing loop levels that the selected output shows itself; 0 without an output.
    int ComputeManagedLoopDepth(const CMasqueSaisie& interview, int position, int& output) const;

    uint32_t CalculateMemoryUsage(bool embedded) const;

protected:
    bool ReadXMLInfo(const CString& text);
    /// The old form of the configuration, with its root as the current element.
    bool ReadXMLInfo100(CMarkup& xml);
    /// A control has no master pages.
    bool ReadCachedTextFiles(const CString& folder, bool read);

private:
    struct Settings {
        CString category;
        bool showControl = false;
        bool chapter = true;
        bool single = false;
        bool multiple = false;
        bool numeric = false;
        bool open = false;
        bool date = false;
        bool requireParentLoop = false;
        int requireLoopDepth = 0;
        bool manageSemiOpen = false;
        bool manageHeader = false;
        bool childOfEdit = false;
        bool childOfBlock = false;
        bool childOfLabel = true;
        bool childOfSemiOpen = false;
        bool childOfCheckBox = false;
        int minResponses = 0;
        int maxResponses = 0;
        int defaultWidth = 0;
        int defaultHeight = 0;
    };

    qmcErrorType ReadArchive(CQmxArchive& archive, bool extract, const CString& folder, CString& error);
    qmcErrorType ReadFlashArchive(CQmxArchive& archive, bool extract, const CString& folder);
    void ReadXMLConstraint(const CMarkup& xml);
    void ReadXMLQuestionKinds(const CMarkup& xml);
    void ReadXMLParents(const CMarkup& xml, std::u16string_view editName, std::u16string_view checkBoxName);
    void ReadXMLDefaultSize(CMarkup& xml);
    void ReadXMLVariables(CMarkup& xml);

    Settings m_settings;
};

}  // namespace velto
