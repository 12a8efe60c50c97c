#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <vector>

#include "foundation/objet.h"
#include "platform/collections.h"
#include "platform/database/work_mark.h"
#include "platform/geometry.h"
#include "screens/ecran_virtual.h"
#include "screens/element.h"
#include "web-pages/internet_options.h"

namespace velto {

class CDC;
class CMarkup;

/// The direction in which a screen repeats its band for the iterations of a loop. The numbers are stored.
enum class SubFormType : int16_t { None = 0, Vertical = 1, Horizontal = 2 };

/// A classic screen ("écran"): one page of positioned elements, which it owns. Deleted elements stay in the list.
/// An index outside the list throws CInvalidArgException.
///
/// Preparing a screen for display writes into it, so an interview works on its own copy.
class CEcran : public CObjet, public CEcranVirtual {
public:
    static const CRuntimeClass kRuntimeClass;
    const CRuntimeClass* GetRuntimeClass() const override { return &kRuntimeClass; }

    using Elements = std::vector<std::unique_ptr<CElement>>;
    using PropertyMap = std::map<CString, CString>;
    using ThemeOverrides = std::map<CInternetTheme::PropId, CString>;

    static constexpr int16_t kDefaultCheckBoxSize = 200;
    /// The longest caption that every store keeps whole; one that is longer is cut to it.
    static constexpr int kLongestStoredCaption = 255;

    /// A new screen inherits all web page options.
    CEcran();
    /// The copy has the same questionnaire and the same element ids. It only reads that questionnaire.
    CEcran(const CEcran& source);
    /// Keeps this screen's questionnaire.
    CEcran& operator=(const CEcran& source);
    /// Copies everything but the elements and the questionnaire.
    void CopyProperties(const CEcran& source);
    uint32_t CalculateMemoryUsage(bool countedByContainer) const;

    const CQuestionnaire* GetQuestionnaire() const { return m_questionnaire; }
    void SetQuestionnaire(const CQuestionnaire* questionnaire) { m_questionnaire = questionnaire; }
    /// The screen id.
    int32_t GetCodeEcran() const { return m_properties.id.Get(); }
    void SetCodeEcran(int32_t value) { m_properties.id.Set(value); }
    /// The id that a store gives the screen with the row that it writes for it, or takes away with the row.
    void SetGivenCodeEcran(int32_t value, CWorkMark given) { m_properties.id.Set(value, std::move(given)); }
    /// The index of the screen's group in the questionnaire; -1 for none.
    int GetGroup() const { return m_properties.group; }
    void SetGroup(int value) { m_properties.group = value; }
    bool IsDeleted() const { return m_properties.deleted; }
    void SetDeleted(bool on) { m_properties.deleted = on; }

    // Looks and behaviour. A resource is an index into the questionnaire's resources, or -1.
    /// The background colour.
    COLORREF GetCouleurFond() const { return m_properties.backColour; }
    void SetCouleurFond(COLORREF colour) { m_properties.backColour = colour; }
    COLORREF GetCouleurSelection() const { return m_properties.selectionColour; }
    void SetCouleurSelection(COLORREF colour) { m_properties.selectionColour = colour; }
    /// A picture or a page template.
    int GetResource() const { return m_properties.resource; }
    void SetResource(int value) { m_properties.resource = value; }
    int16_t GetResourcePosition() const { return m_properties.resourcePosition; }
    void SetResourcePosition(int16_t value) { m_properties.resourcePosition = value; }
    SubFormType GetSubFormType() const { return m_properties.subFormType; }
    void SetSubFormType(SubFormType value) { m_properties.subFormType = value; }
    /// A text that is translated and read as a number.
    const CString& GetMaxSubForms() const { return m_properties.maxSubForms; }
    void SetMaxSubForms(const CString& text) { m_properties.maxSubForms = text; }
    bool IsShowDisabled() const { return m_properties.showDisabled; }
    void SetShowDisabled(bool on) { m_properties.showDisabled = on; }
    bool IsRemoveEmptySpaces() const { return m_properties.removeEmptySpaces; }
    void SetRemoveEmptySpaces(bool on) { m_properties.removeEmptySpaces = on; }
    /// In twips.
    int16_t GetCheckBoxSize() const { return m_properties.checkBoxSize; }
    void SetCheckBoxSize(int16_t value) { m_properties.checkBoxSize = value; }
    int16_t GetTabOrderType() const { return m_properties.tabOrderType; }
    void SetTabOrderType(int16_t value) { m_properties.tabOrderType = value; }
    bool IsAutoSubmit() const { return m_properties.autoSubmit; }
    void SetAutoSubmit(bool on) { m_properties.autoSubmit = on; }

    // The toolbar ("barre d'outils").
    int16_t GetPositionBarreOutil() const { return m_properties.toolbarPosition; }
    void SetPositionBarreOutil(int16_t value) { m_properties.toolbarPosition = value; }
    COLORREF GetToolboxColour() const { return m_properties.toolbarColour; }
    void SetToolboxColour(COLORREF colour) { m_properties.toolbarColour = colour; }
    int GetToolboxResource() const { return m_properties.toolbarResource; }
    void SetToolboxResource(int value) { m_properties.toolbarResource = value; }
    int16_t GetToolboxResourcePosition() const { return m_properties.toolbarResourcePosition; }
    void SetToolboxResourcePosition(int16_t value) { m_properties.toolbarResourcePosition = value; }
    bool IsPreviousButton() const { return m_properties.previousButton; }
    void SetPreviousButton(bool on) { m_properties.previousButton = on; }
    bool IsAppointmentButton() const { return m_properties.appointmentButton; }
    void SetAppointmentButton(bool on) { m_properties.appointmentButton = on; }

    // The caption ("libellé"): the stored one, or by default the shortcuts of the screen's questions.
    const CString& GetLibelle() const { return m_properties.caption; }
    void SetLibelle(const CString& text) { m_properties.caption = text; }
    bool IsUseDefaultCaption() const { return m_properties.useDefaultCaption; }
    void SetUseDefaultCaption(bool on) { m_properties.useDefaultCaption = on; }
    void SetCaption(const CString& text, bool custom);
    CString GetCaption(const CQuestionnaire& questionnaire) const;
    /// The stored caption when one of the questions no longer exists.
    CString GetDefaultCaption(const CQuestionnaire& questionnaire) const;
    /// From now on uses the default caption if, and only if, the stored one equals it, or is it cut to the longest
    /// caption that a store keeps; never while a question that the screen shows is missing.
    void CheckDefaultCaption(const CQuestionnaire& questionnaire);

    // Web page options, and overrides of the theme's and the page template's (QMP) properties.
    const CInternetOptions& GetInternetOptions() const { return m_internetOptions; }
    CInternetOptions* GetAdrInternetOptions() { return &m_internetOptions; }
    const ThemeOverrides& GetThemeProperties() const { return m_properties.theme; }
    /// The additional script and style sheet go into the web page options too.
    void SetThemeProperty(CInternetTheme::PropId id, const CString& value, bool useDefault);
    bool IsThemePropertyDefined(CInternetTheme::PropId id, CString& value) const;
    void ApplyOverriddenTheme(CInternetTheme& theme) const;
    const PropertyMap& GetQMPProperties() const { return m_properties.pageTemplate; }
    void SetQmpProperty(const CString& name, const CString& value, bool remove);
    bool IsQmpPropertyDefined(const CString& name, CString& value) const;
    void ApplyOverriddenQmpProperties(PropertyMap& properties) const;

    // Elements.
    const Elements& GetElements() const { return m_elements; }
    int GetNbreElement() const { return CountOf(m_elements); }
    const CElement& GetElement(int index) const { return *At(m_elements, index); }
    CElement* GetAdrElement(int index) { return At(m_elements, index).get(); }
    /// Gives the index of the new element. With a questionnaire, an id below 1 is replaced by the next element id and
    /// any other raises the highest one.
    int AddElement(std::unique_ptr<CElement> element);
    /// The same without the numbering, for an interview's copy.
    int AttachElement(std::unique_ptr<CElement> element);
    void RemoveElement(int index) { RemoveAt(m_elements, index); }
    /// Removes the elements for which `matches(element)` holds.
    template <class Matches>
    void RemoveElementsIf(Matches matches)
    {
        std::erase_if(m_elements, [&](const std::unique_ptr<CElement>& element) { return matches(*element); });
    }
    void DeleteAllElements() { m_elements.clear(); }
    /// Removes the inactive elements.
    void EnleverElementsInactifs();
    /// Removes the elements that have a question but no entry position.
    void EnleverElementsNonAffectes();

    // Lookups. Only those about the questions used pass over deleted elements.
    virtual bool FindElementByID(int32_t id, const CElement*& element) const;
    /// Looks inside the panes of response blocks too. A block itself is found whatever the response.
    bool FindControl(ScreenElementType type, int entry, int32_t questionId, int32_t responseCode, CElement*& found);
    bool FindControl(ScreenElementType type, int entry, int32_t questionId, int32_t responseCode,
                     CElementVirtual*& found) override;
    /// The smallest entry position, but at least 1; INT32_MAX when no element has one.
    int GetFirstPositionSaisie() const;
    void FindEntryPositions(std::set<int>& entries, const CMasqueSaisie& interview) const override;
    /// Includes the questions of semi-open responses, which EstPourCodeQuestion does not.
    void GetUsedQuestionIDs(std::set<int32_t>& ids, const CQuestionnaire& questionnaire) const override;
    bool EstPourCodeQuestion(int32_t questionId, const CQuestionnaire& questionnaire) const override;
    void FindLiveRoutingTriggers(std::set<int32_t>& questionIds, const CMasqueSaisie* interview,
                                 const std::vector<int>& entries) const override;

    // Layout.

    /// "Find lines": adds the indexes of the elements that are not deleted, top to bottom and left to right.
    void TrouverLignes(std::vector<CDWordArray>& lines) const;
    /// The captions that live routing refreshes, in the order of the lines of the page.
    std::vector<const CElement*> FindLiveCaptions() const;
    /// Gives each of them its number, from 1 in that order. The interview numbers its copy of a screen as it prepares
    /// it, before the page leaves out what is not asked, so that the page and live routing, which sees every element,
    /// name each caption alike.
    void NumberLiveCaptions();
    /// Gives the dynamic captions their text in a language.
    void TranslateScreen(int32_t languageId, const CQuestionnaire& questionnaire);
    /// Grows the dynamic captions to the height of their text, and moves the lines below them down. The first form
    /// measures with the display's fonts.
    void ApplyAutoHeight();
    void ApplyAutoHeight(CDC& device);
    /// Snaps a rectangle to whole pixels and makes it high enough for an HTML caption. The left margin is in pixels.
    static void CalculateCaptionHeight(int margin, const CString& caption, const CPolice& font, CRectDouble& rect,
                                       CDC& device);

    // Stored forms.

    /// The two kinds of override as an XML text; empty when there is none.
    CString GetThemeAndQmpAsString() const;
    /// Adds to the overrides; the empty text holds none. A text that cannot be read changes nothing and gives false,
    /// with what is wrong in `error`.
    [[nodiscard]] bool SetThemeAndQmp(const CString& text, CString& error);
    using CObjet::Serialize;
    /// Loading appends to the elements.
    void Serialize(CArchiveVersion& archive) override;
    /// Adds a "Screen" element after the current one.
    void Export(CMarkup& xml, const CQuestionnaire& questionnaire) const;
    /// Reads the current child; false, with what is wrong in `error`, when a text that it holds cannot be read.
    [[nodiscard]] bool Import(CMarkup& xml, CString& error);
    /// Adds the next "Screen" child to the questionnaire and to its group at that index; false when there is none, or
    /// when it cannot be read, which leaves what is wrong in `error`.
    static bool Import(CMarkup& xml, CQuestionnaire* questionnaire, int group, CString& error);

private:
    /// The indexes of the live captions among the elements.
    CDWordArray FindLiveCaptionIndexes() const;

    struct Properties {
        CUndoable<int32_t> id = -1;
        int group = -1;
        bool deleted = false;
        CString caption;
        bool useDefaultCaption = false;
        COLORREF backColour = RGB(255, 255, 255);
        COLORREF selectionColour = 0;
        int resource = -1;
        int16_t resourcePosition = 0;
        SubFormType subFormType = SubFormType::None;
        CString maxSubForms;
        bool showDisabled = false;
        bool removeEmptySpaces = true;
        int16_t checkBoxSize = kDefaultCheckBoxSize;
        int16_t tabOrderType = 0;
        bool autoSubmit = false;
        int16_t toolbarPosition = 0;
        COLORREF toolbarColour = RGB(192, 192, 192);
        int toolbarResource = -1;
        int16_t toolbarResourcePosition = 0;
        bool previousButton = false;
        bool appointmentButton = false;
        ThemeOverrides theme;
        PropertyMap pageTemplate;
    };

    void SerializeProperties(CArchiveVersion& archive);
    void SerializeResourceIndex(CArchive& archive, int& resource) const;
    void SerializeOldWebOptions(CArchiveVersion& archive);
    void SerializeElements(CArchive& archive);

    Properties m_properties;
    CInternetOptions m_internetOptions;
    Elements m_elements;
    const CQuestionnaire* m_questionnaire = nullptr;
};

}  // namespace velto
