#pragma once

#include <bitset>
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string_view>
#include <vector>

#include "foundation/objet.h"
#include "interview/entry_error_list.h"
#include "platform/string.h"
#include "web-pages/internet_settings.h"
#include "web-pages/internet_theme.h"

namespace velto {

class CDOMElement;
class CEcran;
class CEcranVirtual;
class CElement;
class CInternetPageState;
class CIsapiParameter;
class CMarkup;
class CMasqueAjaxImpact;
class CMasqueLanguageContext;
class CMasqueSaisie;
class CMixedText;
class CQmxPage;
class CQuestionnaire;
class CScreenGroup;
enum class GridPlace : int16_t;

/// What a posted page asks the interview to do.
enum class NavigationAction : int16_t { Previous = 0, Pause = 1, Next = 2, Stay = 3 };

/// The web page settings of a questionnaire, a screen group or a classic screen, and the way into rendering a classic
/// screen and reading a posted page.
///
/// Most settings belong to a group with a use-default flag. A set flag means that the group is taken from the options
/// above: the screen's from its group's, the group's from the questionnaire's.
///
/// Const operations may run on several threads at once; rendering works on a copy.
class CInternetOptions : public CObjet {
public:
    // The numbers of these codes are stored. Any other number is kept as it was read.
    enum class HtmlType : int16_t { Html = 0, XhtmlTransitional = 1 };
    enum class PageLayout : int16_t { Table = 0, Fixed = 1, Flow = 2 };
    enum class PageUnit : int16_t { Pixels = 0, Percent = 1 };
    /// What wraps a row in the flow layout.
    enum class FlowTag : int16_t { None = 0, LineBreak = 1, Paragraph = 2, Span = 3, Div = 4, Table = 5 };
    enum class ButtonsPosition : int16_t { Top = 0, Bottom = 1, BottomUnpositioned = 2 };
    enum class ErrorDisplayType : int16_t {
        None = 0,
        AllInPage = 1,
        FirstInPage = 2,
        AllInAlert = 3,
        FirstInAlert = 4
    };
    /// Where the client script sums up the errors that it finds.
    enum class ValidationType : int16_t { None = 0, Alert = 1, Container = 2 };

    /// The groups of settings that are inherited together.
    enum class Group {
        HtmlTag,
        Type,
        Head,
        BodyTag,
        Header,
        Footer,
        BeforeContent,
        AfterContent,
        ResourcePath,
        HTMLGeneration,
        HTMLTable,
        PreviousButton,
        PauseButton,
        NextButton,
        ButtonsSettings,
        Errors,
        ErrorControl,
        JavaScript,
        Skin,
        Css,
        MainJavaScript,
    };

    using PropertyMap = std::map<CString, CString>;
    /// For each kind of question, the name of its default control (under generateQMCName) and that control's values.
    using GenerationOptions = std::map<CString, PropertyMap>;

    static constexpr const char16_t* generateChapter = u"Chapter";
    static constexpr const char16_t* generateSingle = u"Single";
    static constexpr const char16_t* generateMultiple = u"Multiple";
    static constexpr const char16_t* generateNumeric = u"Numeric";
    static constexpr const char16_t* generateOpen = u"Open";
    static constexpr const char16_t* generateDate = u"Date";
    static constexpr const char16_t* generateSingleLoop = u"SingleLoop";
    static constexpr const char16_t* generateMultipleLoop = u"MultipleLoop";
    static constexpr const char16_t* generateNumericLoop = u"NumericLoop";
    static constexpr const char16_t* generateOpenLoop = u"OpenLoop";
    static constexpr const char16_t* generateDateLoop = u"DateLoop";
    static constexpr const char16_t* generateQMCName = u"QMCName";

    /// Compares the settings, the theme and the maps; not the id, the name, the use-default flags or IsUsedInLocal.
    bool operator==(const CInternetOptions& other) const;
    uint32_t CalculateMemoryUsage(bool countedByContainer) const;

    int32_t GetId() const { return m_id; }
    void SetId(int32_t id) { m_id = id; }
    const CString& GetName() const { return m_name; }
    void SetName(const CString& name) { m_name = name; }
    /// The page is shown inside a desktop program. Never stored.
    bool IsUsedInLocal() const { return m_usedInLocal; }
    void SetUsedInLocal(bool on) { m_usedInLocal = on; }

    /// All plain settings at once, for stored forms that are tables of InternetSetting.
    const InternetSettings& GetSettings() const { return m_settings; }
    InternetSettings* GetAdrSettings() { return &m_settings; }

    // Frame of the page; each setting is a group of its own.
    const CString& GetHtmlTag() const { return m_settings.htmlTag; }
    void SetHtmlTag(const CString& text) { m_settings.htmlTag = text; }
    HtmlType GetHtmlType() const { return HtmlType{m_settings.htmlType}; }
    void SetHtmlType(HtmlType value) { m_settings.htmlType = static_cast<int16_t>(value); }
    const CString& GetHeadTag() const { return m_settings.headTag; }
    void SetHeadTag(const CString& text) { m_settings.headTag = text; }
    const CString& GetBodyTag() const { return m_settings.bodyTag; }
    void SetBodyTag(const CString& text) { m_settings.bodyTag = text; }
    const CString& GetHeader() const { return m_settings.header; }
    void SetHeader(const CString& text) { m_settings.header = text; }
    const CString& GetFooter() const { return m_settings.footer; }
    void SetFooter(const CString& text) { m_settings.footer = text; }
    const CString& GetBeforeContent() const { return m_settings.beforeContent; }
    void SetBeforeContent(const CString& text) { m_settings.beforeContent = text; }
    const CString& GetAfterContent() const { return m_settings.afterContent; }
    void SetAfterContent(const CString& text) { m_settings.afterContent = text; }

    // Resource folders.
    const CString& GetResourceLivePath() const { return m_settings.resourceLivePath; }
    void SetResourceLivePath(const CString& text) { m_settings.resourceLivePath = text; }
    const CString& GetResourceTestPath() const { return m_settings.resourceTestPath; }
    void SetResourceTestPath(const CString& text) { m_settings.resourceTestPath = text; }

    // HTML generation.
    PageLayout GetPageLayout() const { return PageLayout{m_settings.pageLayout}; }
    void SetPageLayout(PageLayout value) { m_settings.pageLayout = static_cast<int16_t>(value); }
    PageUnit GetPageUnit() const { return PageUnit{m_settings.pageUnit}; }
    void SetPageUnit(PageUnit value) { m_settings.pageUnit = static_cast<int16_t>(value); }
    int32_t GetAssumedPageWidth() const { return m_settings.assumedPageWidth; }
    void SetAssumedPageWidth(int32_t value) { m_settings.assumedPageWidth = value; }
    int32_t GetLeftMargin() const { return m_settings.leftMargin; }
    void SetLeftMargin(int32_t value) { m_settings.leftMargin = value; }
    int32_t GetTopMargin() const { return m_settings.topMargin; }
    void SetTopMargin(int32_t value) { m_settings.topMargin = value; }
    FlowTag GetFlowTag() const { return FlowTag{m_settings.flowTag}; }
    void SetFlowTag(FlowTag value) { m_settings.flowTag = static_cast<int16_t>(value); }
    bool IsGenerateWidth() const { return m_settings.generateWidth; }
    void SetGenerateWidth(bool on) { m_settings.generateWidth = on; }
    bool IsGenerateBackColor() const { return m_settings.generateBackColor; }
    void SetGenerateBackColor(bool on) { m_settings.generateBackColor = on; }

    // HTML table.
    const CString& GetTableTag() const { return m_settings.tableTag; }
    void SetTableTag(const CString& text) { m_settings.tableTag = text; }
    bool IsHeaderColumn() const { return m_settings.headerColumn; }
    void SetHeaderColumn(bool on) { m_settings.headerColumn = on; }
    const CString& GetHeaderColumnText() const { return m_settings.headerColumnText; }
    void SetHeaderColumnText(const CString& text) { m_settings.headerColumnText = text; }
    const CString& GetHeaderColumnTD() const { return m_settings.headerColumnTD; }
    void SetHeaderColumnTD(const CString& text) { m_settings.headerColumnTD = text; }
    const CString& GetDefaultTD() const { return m_settings.defaultTD; }
    void SetDefaultTD(const CString& text) { m_settings.defaultTD = text; }

    // Buttons.
    bool IsPreviousButton() const { return m_settings.previousButton; }
    void SetPreviousButton(bool on) { m_settings.previousButton = on; }
    const CString& GetPreviousBitmap() const { return m_settings.previousBitmap; }
    void SetPreviousBitmap(const CString& text) { m_settings.previousBitmap = text; }
    const CString& GetPreviousProperties() const { return m_settings.previousProperties; }
    void SetPreviousProperties(const CString& text) { m_settings.previousProperties = text; }
    bool IsPauseButton() const { return m_settings.pauseButton; }
    void SetPauseButton(bool on) { m_settings.pauseButton = on; }
    const CString& GetPauseBitmap() const { return m_settings.pauseBitmap; }
    void SetPauseBitmap(const CString& text) { m_settings.pauseBitmap = text; }
    const CString& GetPauseProperties() const { return m_settings.pauseProperties; }
    void SetPauseProperties(const CString& text) { m_settings.pauseProperties = text; }
    const CString& GetNextBitmap() const { return m_settings.nextBitmap; }
    void SetNextBitmap(const CString& text) { m_settings.nextBitmap = text; }
    const CString& GetNextProperties() const { return m_settings.nextProperties; }
    void SetNextProperties(const CString& text) { m_settings.nextProperties = text; }
    const CString& GetBeforeButtons() const { return m_settings.beforeButtons; }
    void SetBeforeButtons(const CString& text) { m_settings.beforeButtons = text; }
    const CString& GetBetweenButtons() const { return m_settings.betweenButtons; }
    void SetBetweenButtons(const CString& text) { m_settings.betweenButtons = text; }
    const CString& GetAfterButtons() const { return m_settings.afterButtons; }
    void SetAfterButtons(const CString& text) { m_settings.afterButtons = text; }
    ButtonsPosition GetButtonsPosition() const { return ButtonsPosition{m_settings.buttonsPosition}; }
    void SetButtonsPosition(ButtonsPosition value) { m_settings.buttonsPosition = static_cast<int16_t>(value); }
    int32_t GetButtonsOffsetX() const { return m_settings.buttonsOffsetX; }
    void SetButtonsOffsetX(int32_t value) { m_settings.buttonsOffsetX = value; }
    int32_t GetButtonsOffsetY() const { return m_settings.buttonsOffsetY; }
    void SetButtonsOffsetY(int32_t value) { m_settings.buttonsOffsetY = value; }

    // Answer errors.
    ErrorDisplayType GetErrorDisplayType() const { return ErrorDisplayType{m_settings.errorDisplayType}; }
    void SetErrorDisplayType(ErrorDisplayType value) { m_settings.errorDisplayType = static_cast<int16_t>(value); }
    const CString& GetBeforeError() const { return m_settings.beforeError; }
    void SetBeforeError(const CString& text) { m_settings.beforeError = text; }
    const CString& GetBetweenError() const { return m_settings.betweenError; }
    void SetBetweenError(const CString& text) { m_settings.betweenError = text; }
    const CString& GetAfterError() const { return m_settings.afterError; }
    void SetAfterError(const CString& text) { m_settings.afterError = text; }
    int16_t GetErrorFixedShift() const { return m_settings.errorFixedShift; }
    void SetErrorFixedShift(int16_t value) { m_settings.errorFixedShift = value; }
    int16_t GetErrorProportionalShift() const { return m_settings.errorProportionalShift; }
    void SetErrorProportionalShift(int16_t value) { m_settings.errorProportionalShift = value; }
    const CString& GetErrorControlTR() const { return m_settings.errorControlTR; }
    void SetErrorControlTR(const CString& text) { m_settings.errorControlTR = text; }
    const CString& GetErrorControlTD() const { return m_settings.errorControlTD; }
    void SetErrorControlTD(const CString& text) { m_settings.errorControlTD = text; }
    const CString& GetErrorControlBefore() const { return m_settings.errorControlBefore; }
    void SetErrorControlBefore(const CString& text) { m_settings.errorControlBefore = text; }
    const CString& GetErrorControlAfter() const { return m_settings.errorControlAfter; }
    void SetErrorControlAfter(const CString& text) { m_settings.errorControlAfter = text; }
    const CString& GetErrorControlInControl() const { return m_settings.errorControlInControl; }
    void SetErrorControlInControl(const CString& text) { m_settings.errorControlInControl = text; }

    // Client script.
    bool IsGenerateVeltoScript() const { return m_settings.generateVeltoScript; }
    void SetGenerateVeltoScript(bool on) { m_settings.generateVeltoScript = on; }
    const CString& GetJSVersion() const { return m_settings.jsVersion; }
    void SetJSVersion(const CString& text) { m_settings.jsVersion = text; }
    ValidationType GetValidationType() const { return ValidationType{m_settings.validationType}; }
    void SetValidationType(ValidationType value) { m_settings.validationType = static_cast<int16_t>(value); }
    bool IsOnTheFlyValidation() const { return m_settings.onTheFlyValidation; }
    void SetOnTheFlyValidation(bool on) { m_settings.onTheFlyValidation = on; }
    bool IsGenerateValidationLayer() const { return m_settings.generateValidationLayer; }
    void SetGenerateValidationLayer(bool on) { m_settings.generateValidationLayer = on; }
    bool IsErrorFromZev() const { return m_settings.errorFromZev; }
    void SetErrorFromZev(bool on) { m_settings.errorFromZev = on; }
    const CString& GetJSLivePath() const { return m_settings.jsLivePath; }
    void SetJSLivePath(const CString& text) { m_settings.jsLivePath = text; }
    const CString& GetJSTestPath() const { return m_settings.jsTestPath; }
    void SetJSTestPath(const CString& text) { m_settings.jsTestPath = text; }
    bool IsLiveRouting() const { return m_settings.liveRouting; }
    void SetLiveRouting(bool on) { m_settings.liveRouting = on; }
    const CString& GetResponseSkin() const { return m_settings.responseSkin; }
    void SetResponseSkin(const CString& text) { m_settings.responseSkin = text; }

    // Exit pages. From here on, a setting belongs to no group and is never inherited.
    const CString& GetFinalPage() const { return m_settings.finalPage; }
    void SetFinalPage(const CString& text) { m_settings.finalPage = text; }
    const CString& GetPausePage() const { return m_settings.pausePage; }
    void SetPausePage(const CString& text) { m_settings.pausePage = text; }
    const CString& GetOfflinePage() const { return m_settings.offlinePage; }
    void SetOfflinePage(const CString& text) { m_settings.offlinePage = text; }
    const CString& GetAlreadyCompletedPage() const { return m_settings.alreadyCompletedPage; }
    void SetAlreadyCompletedPage(const CString& text) { m_settings.alreadyCompletedPage = text; }
    const CString& GetInternalErrorPage() const { return m_settings.internalErrorPage; }
    void SetInternalErrorPage(const CString& text) { m_settings.internalErrorPage = text; }
    const CString& GetOutOfQuotaPage() const { return m_settings.outOfQuotaPage; }
    void SetOutOfQuotaPage(const CString& text) { m_settings.outOfQuotaPage = text; }
    const CString& GetScreenOutPage() const { return m_settings.screenOutPage; }
    void SetScreenOutPage(const CString& text) { m_settings.screenOutPage = text; }
    const CString& GetFrauderPage() const { return m_settings.frauderPage; }
    void SetFrauderPage(const CString& text) { m_settings.frauderPage = text; }

    // Session.
    bool IsUseCookies() const { return m_settings.useCookies; }
    void SetUseCookies(bool on) { m_settings.useCookies = on; }
    int32_t GetCookieDuration() const { return m_settings.cookieDuration; }
    void SetCookieDuration(int32_t value) { m_settings.cookieDuration = value; }
    bool IsStoreQuotasInDat() const { return m_settings.storeQuotasInDat; }
    void SetStoreQuotasInDat(bool on) { m_settings.storeQuotasInDat = on; }
    int32_t GetReconnectionTimeOut() const { return m_settings.reconnectionTimeOut; }
    void SetReconnectionTimeOut(int32_t value) { m_settings.reconnectionTimeOut = value; }

    // Theme. The main style sheet and script are two of its properties, and each is a group.
    const CInternetTheme& GetTheme() const { return m_theme; }
    CInternetTheme* GetAdrTheme() { return &m_theme; }
    const CInternetTheme* GetAdrTheme() const { return &m_theme; }
    void ApplyTheme(const CInternetTheme& theme) { m_theme = theme; }
    const CString& GetMainCss() const { return m_theme.GetPropertyString(CInternetTheme::PropId::AdditionalCSS); }
    void SetMainCss(const CString& text) { m_theme.SetPropValue(CInternetTheme::PropId::AdditionalCSS, text); }
    const CString& GetMainJavaScript() const
    {
        return m_theme.GetPropertyString(CInternetTheme::PropId::AdditionalJavascript);
    }
    void SetMainJavaScript(const CString& text)
    {
        m_theme.SetPropValue(CInternetTheme::PropId::AdditionalJavascript, text);
    }

    // The main page template (QMP), by name, and the values of its properties.
    const CString& GetMainQmp() const { return m_mainQmp; }
    void SetMainQmp(const CString& name) { m_mainQmp = name; }
    const PropertyMap& GetQMPValues() const { return m_qmpValues; }
    PropertyMap* GetAdrQMPValues() { return &m_qmpValues; }
    void SetQMPValues(const PropertyMap& values) { m_qmpValues = values; }
    void SetQmpProperty(const CString& name, const CString& value) { m_qmpValues[name] = value; }
    void RemoveQmpProperty(const CString& name) { m_qmpValues.erase(name); }
    void ClearQmpProperties() { m_qmpValues.clear(); }

    // Default question controls (QMC).
    const GenerationOptions& GetGenerationOptions() const { return m_generationOptions; }
    void SetGenerationOptions(const GenerationOptions& options) { m_generationOptions = options; }
    /// The name of the control for a kind of question; empty when there is none.
    CString GetGenerationQMC(const CString& kind) const;

    // Inheritance.

    /// Takes over every group that `other` defines. This object's own flags stay as they are.
    void ApplyUseDefault(const CInternetOptions& other);
    void SetUseDefaultAll(bool on);
    bool IsUseDefault(Group group) const { return m_useDefault[static_cast<size_t>(group)]; }
    void SetUseDefault(Group group, bool on) { m_useDefault[static_cast<size_t>(group)] = on; }
    bool IsUseDefaultHtmlTag() const { return IsUseDefault(Group::HtmlTag); }
    void SetUseDefaultHtmlTag(bool on) { SetUseDefault(Group::HtmlTag, on); }
    bool IsUseDefaultType() const { return IsUseDefault(Group::Type); }
    void SetUseDefaultType(bool on) { SetUseDefault(Group::Type, on); }
    bool IsUseDefaultHead() const { return IsUseDefault(Group::Head); }
    void SetUseDefaultHead(bool on) { SetUseDefault(Group::Head, on); }
    bool IsUseDefaultBodyTag() const { return IsUseDefault(Group::BodyTag); }
    void SetUseDefaultBodyTag(bool on) { SetUseDefault(Group::BodyTag, on); }
    bool IsUseDefaultHeader() const { return IsUseDefault(Group::Header); }
    void SetUseDefaultHeader(bool on) { SetUseDefault(Group::Header, on); }
    bool IsUseDefaultFooter() const { return IsUseDefault(Group::Footer); }
    void SetUseDefaultFooter(bool on) { SetUseDefault(Group::Footer, on); }
    bool IsUseDefaultBeforeContent() const { return IsUseDefault(Group::BeforeContent); }
    void SetUseDefaultBeforeContent(bool on) { SetUseDefault(Group::BeforeContent, on); }
    bool IsUseDefaultAfterContent() const { return IsUseDefault(Group::AfterContent); }
    void SetUseDefaultAfterContent(bool on) { SetUseDefault(Group::AfterContent, on); }
    bool IsUseDefaultResourcePath() const { return IsUseDefault(Group::ResourcePath); }
    void SetUseDefaultResourcePath(bool on) { SetUseDefault(Group::ResourcePath, on); }
    bool IsUseDefaultHTMLGeneration() const { return IsUseDefault(Group::HTMLGeneration); }
    void SetUseDefaultHTMLGeneration(bool on) { SetUseDefault(Group::HTMLGeneration, on); }
    bool IsUseDefaultHTMLTable() const { return IsUseDefault(Group::HTMLTable); }
    void SetUseDefaultHTMLTable(bool on) { SetUseDefault(Group::HTMLTable, on); }
    bool IsUseDefaultPreviousButton() const { return IsUseDefault(Group::PreviousButton); }
    void SetUseDefaultPreviousButton(bool on) { SetUseDefault(Group::PreviousButton, on); }
    bool IsUseDefaultPauseButton() const { return IsUseDefault(Group::PauseButton); }
    void SetUseDefaultPauseButton(bool on) { SetUseDefault(Group::PauseButton, on); }
    bool IsUseDefaultNextButton() const { return IsUseDefault(Group::NextButton); }
    void SetUseDefaultNextButton(bool on) { SetUseDefault(Group::NextButton, on); }
    bool IsUseDefaultButtonsSettings() const { return IsUseDefault(Group::ButtonsSettings); }
    void SetUseDefaultButtonsSettings(bool on) { SetUseDefault(Group::ButtonsSettings, on); }
    bool IsUseDefaultErrors() const { return IsUseDefault(Group::Errors); }
    void SetUseDefaultErrors(bool on) { SetUseDefault(Group::Errors, on); }
    bool IsUseDefaultErrorControl() const { return IsUseDefault(Group::ErrorControl); }
    void SetUseDefaultErrorControl(bool on) { SetUseDefault(Group::ErrorControl, on); }
    bool IsUseDefaultJavaScript() const { return IsUseDefault(Group::JavaScript); }
    void SetUseDefaultJavaScript(bool on) { SetUseDefault(Group::JavaScript, on); }
    bool IsUseDefaultSkin() const { return IsUseDefault(Group::Skin); }
    void SetUseDefaultSkin(bool on) { SetUseDefault(Group::Skin, on); }
    bool IsUseDefaultCss() const { return IsUseDefault(Group::Css); }
    void SetUseDefaultCss(bool on) { SetUseDefault(Group::Css, on); }
    bool IsUseDefaultMainJavaScript() const { return IsUseDefault(Group::MainJavaScript); }
    void SetUseDefaultMainJavaScript(bool on) { SetUseDefault(Group::MainJavaScript, on); }

    // Stored forms.

    /// The groups that this object defines, as a property-list text: the form kept by screens and screen groups.
    CString ToString() const;
    /// A group that the text lacks becomes use-default and keeps its values.
    void FromString(const CString& text);
    /// Adds an "InternetOptions" element after the current one.
    void Export(CMarkup& xml) const;
    /// Reads the next "InternetOptions" child; false, with nothing changed, when there is none.
    bool Import(CMarkup& xml);
    /// The theme and the page template with its values as an XML text; empty when all are at their defaults.
    CString BuildThemeAndQmxProperties() const;
    /// Resets the theme and the page template, then reads them from the text; an empty text holds the defaults. A
    /// text that cannot be read leaves the object as it was and gives false, with what is wrong in `error`.
    [[nodiscard]] bool SetThemeAndQmxProperties(const CString& text, CString& error);
    using CObjet::Serialize;
    void Serialize(CArchiveVersion& archive) override;

    // Page text. The tag and attribute writers are in web-pages/html_tags.h.

    /// Escapes a text for a string literal of an inline script. With `convertEntities`, named character references
    /// become \\u escapes too.
    static CString FormatStringForXHTML(std::u16string_view text, bool convertEntities);
    /// Writes both kinds of quote as character references, for a value that goes into an attribute.
    static CString RemoveCrossScriptAttackInValue(const CString& value);
    /// Hides an element through the style attribute of its attribute text.
    static void AddInvisibleInAttributes(CString& attributes);
    /// The charset name of a Windows code page.
    static CString GetCharsetString(int32_t codePage);
    /// The id attribute of a response caption, with markers that caption translation turns into numbers.
    CString GetIdCptAttribute() const;
    /// The type attribute of a script element, with its leading blank.
    static const CString& GetScriptTypeAttribute();
    /// The process-wide document type of HtmlType::Html pages. Safe to set while pages are rendered.
    static void SetDefaultDocType(const CString& docType);
    static CString GetDefaultDocType();
    /// The process-wide address that a Flash movie links to when it cannot play; "#" until it is set. Equally safe.
    static void SetFlashDownloadUrl(const CString& url);
    static CString GetFlashDownloadUrl();
    /// The version of the client script that a page asks for unless the options name another.
    static CString GetLatestJSVersion() { return u"1.2.0"; }
    /// Whether the inputs of responses carry their response code as an attribute.
    bool IsGenerateModalityIDAttribute() const;

    // Rendering a classic screen. `form` is the opening form tag with its hidden fields; `local` loads the button
    // images from files; `live` chooses the live script path over the test one. Without an interview a page has no
    // rows, and a page template fails.

    struct RenderedScreen {
        CString OutputName;  ///< The page template's output that was used.
        CString Html;        ///< The whole page; the only text that is filled without a page template.
        CString Head;
        CString Form;
        CString Foot;
        bool Error = false;  ///< The page template failed; every text is empty.
    };

    /// Renders with the group's and the screen's settings laid over these, inside the page template that applies.
    RenderedScreen RenderScreen(const CEcran& screen, const CScreenGroup& group, const EntryErrorList& errors,
                                const CString& form, bool local, bool live, const CQuestionnaire& questionnaire,
                                const CMasqueSaisie* interview) const;
    /// Renders with these settings alone, in their own page frame.
    RenderedScreen RenderScreen(const CEcran& screen, const EntryErrorList& errors, const CString& form, bool local,
                                bool live, const CQuestionnaire& questionnaire, const CMasqueSaisie* interview) const;
    /// Renders with these settings alone, inside the given page template.
    RenderedScreen RenderScreen(const CQmxPage& pageTemplate, const CEcran& screen, const EntryErrorList& errors,
                                const CString& form, bool local, bool live, const CQuestionnaire& questionnaire,
                                const CMasqueSaisie* interview) const;

    /// The three forms of RenderScreen, giving only the page. A result is the Error flag: true means failure.
    bool PrepareScreen(CString& page, const CEcran& screen, const CScreenGroup& group, const EntryErrorList& errors,
                       const CString& form, bool local, bool live, const CQuestionnaire& questionnaire,
                       const CMasqueSaisie* interview) const;
    void PrepareScreen(CString& page, const CEcran& screen, const EntryErrorList& errors, const CString& form,
                       bool local, bool live, const CQuestionnaire& questionnaire,
                       const CMasqueSaisie* interview) const;
    bool PrepareScreen(CString& page, const CQmxPage& pageTemplate, const CEcran& screen, const EntryErrorList& errors,
                       const CString& form, bool local, bool live, const CQuestionnaire& questionnaire,
                       const CMasqueSaisie* interview) const;

    /// The screen's own page template, else the main one of these options, else null.
    const CQmxPage* FindPageTemplate(const CEcran& screen, const CQuestionnaire& questionnaire) const;
    /// Adds the entry positions of the screen whose answers trigger live routing.
    void FindLiveRoutings(const CMasqueSaisie* interview, const CEcran& screen, std::set<int32_t>& entries) const;
    /// A page template's master page, translated and not yet escaped, with its placeholders filled: the head, the
    /// form's opening tag, the questions (the author's texts around the rows and what the page writes between them, in
    /// turn) and the foot. Each unit of outside text in the master page and in the questions is escaped where it lands
    /// in the whole page. `formBlock`, when given, is set to the page's first form, without the head and the foot that
    /// stand in it, and empty when the master page has none.
    static CString FillMasterPage(const CMixedText& master, const CString& head, const CString& form,
                                  const std::vector<CMixedText>& questions, const CString& foot,
                                  CString* formBlock = nullptr);

    /// The state of a page for callers that do not render it. It points to the page and to this object's theme.
    std::unique_ptr<CInternetPageState> GetInternetPageState(const CEcran* screen,
                                                             const CMasqueSaisie& interview) const;
    std::unique_ptr<CInternetPageState> GetInternetPageState(const CDOMElement* page,
                                                             const CMasqueSaisie& interview) const;

    // Form fields. An entry is a position in the interview's answers; one without a question gives an empty text.

    static CString GetInputName(int entry, const CMasqueSaisie& interview, const CString& controlType);
    static CString GetInputName(int entry, const CMasqueSaisie& interview, int32_t responseCode,
                                const CString& controlType);
    static void GetInputNamePrefixesForClosed(int entry, CString& single, CString& multiple, CString& ranking);
    /// The entry's answer as the text of its field. The context may be null.
    static CString GetInputValue(int entry, const CMasqueSaisie& interview, const CString& controlType,
                                 CMasqueLanguageContext* context);
    /// Parses a field name; false when it names no entry.
    static bool IsEntryField(const CString& name, char16_t& letter, int32_t& entry, int32_t& code);

    // Reading a posted page.

    /// Stores the posted answers in the interview and runs their routings. Both error lists are appended to.
    /// `movedBack` tells that a routing took the interview back before the page. The collector may be null.
    /// The values stored are marked as given by no committed page (CReponse::IsFromUncommittedPage) until the caller
    /// commits the page with CMasqueSaisie::CommitPageValues, for the entries added to `readEntries` (when given).
    static void ReadEntryFromWeb(const CIsapiParameter& parameters, CEcranVirtual* screen, CMasqueSaisie& interview,
                                 NavigationAction& action, std::vector<CString>& routingErrors,
                                 EntryErrorList& answerErrors, std::set<int>& pageEntries, std::set<int>& routedEntries,
                                 bool& movedBack, CMasqueAjaxImpact* impact, std::set<int>* readEntries = nullptr);
    /// Shares the time spent on the page among its entries.
    static void SaveEntryDuration(const CEcranVirtual* screen, CMasqueSaisie& interview);
    /// Whether the list holds the index of the entry's question; it does afterwards.
    static bool IsQuestionAlreadyInError(const CMasqueSaisie& interview, int entry, std::vector<int>& questionsInError);
    /// How a question that the page shows several times is laid out: in rows, unless its control says otherwise.
    static GridPlace FindGridOrientation(int32_t questionId, int entry, CEcranVirtual* screen,
                                         const CMasqueSaisie& interview);
    /// Writes posted values back into a screen that is shown again.
    static void DisplayPreviousEntries(CEcran* screen, CMasqueSaisie& interview, const CIsapiParameter& parameters);

protected:
    // A classic screen as XML, in a document of the host's. The three lists are parallel, and grow as entries are met:
    // the entry's position, its question's id, and the number of that question's entries before it on the page.

    /// Both add "Control" elements at the document's position.
    void AddXMLControl(const CElement& element, CMarkup& xml, bool withQuestion, bool withResponse,
                       const CQuestionnaire& questionnaire, std::vector<int>& entries, std::vector<int>& questionIds,
                       std::vector<int>& occurrences) const;
    void CreateXMLControlData(const std::vector<std::unique_ptr<CElement>>& elements, CMarkup& xml,
                              const CQuestionnaire& questionnaire, std::vector<int>& entries,
                              std::vector<int>& questionIds, std::vector<int>& occurrences) const;
    /// Lists the questions under "VeltoPage" and "Questions", where the document has both. Repeated ids become -1.
    void AddXMLQuestions(CMarkup& xml, const CQuestionnaire& questionnaire, std::vector<int>& entries,
                         std::vector<int>& questionIds, std::vector<int>& occurrences) const;

private:
    static constexpr size_t kGroupCount = static_cast<size_t>(Group::MainJavaScript) + 1;

    static std::mutex m_csDefaultDocType;
    static CString m_strDefaultDocType;
    static std::mutex m_flashDownloadUrlLock;
    static CString m_flashDownloadUrl;

    int32_t m_id = 0;
    CString m_name;
    std::bitset<kGroupCount> m_useDefault;
    InternetSettings m_settings;
    CInternetTheme m_theme;
    CString m_mainQmp;
    PropertyMap m_qmpValues;
    GenerationOptions m_generationOptions;
    bool m_usedInLocal = false;
};

}  // namespace velto
