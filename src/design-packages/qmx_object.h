#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "design-packages/qmx_codes.h"
#include "foundation/guid.h"
#include "foundation/objet.h"
#include "platform/collections.h"
#include "platform/ole_date_time.h"
#include "platform/string.h"

namespace velto {

class CInternetPageState;
class CMarkup;
class CMasqueSaisie;
class CMixedText;
class CPrecompiledModule;
class CQmxArchive;
struct TranslateContext;

/// The property of a grid control whose value "horizontal" lays its rows out across the page.
inline constexpr std::u16string_view kGridOrientationProperty = u"velto-gridOrientation";

/// A design package: what a question control (CQmcControl) and a page template (CQmxPage) have in common.
///
/// A package is read once, by one thread. After that any number of threads may render with it at once.
class CQmxObject : public CObjet {
public:
    using qmcErrorType = QmcErrorType;
    /// Values by property id.
    using PropertyMap = std::map<CString, CString>;
    using CStringCompareNoCaseLessThan = LessNoCase;
    using AttributeMap = std::map<CString, CString, CStringCompareNoCaseLessThan>;

    /// Orders paths without regard to case or to the kind of separator.
    struct CStringComparePath {
        bool operator()(const CString& left, const CString& right) const;
    };

    /// Also the folder under "resources/" in which a file lies.
    enum class ContentMode : int32_t {
        Dynamic = 0,  ///< A template that is run for each interview.
        Share = 1,    ///< Served from the resource folder, where packages share it.
        Static = 2,   ///< Served from the package's own sub-folder.
        Modules = 3,
    };
    enum class ContentPosition : int32_t { None = 0, Head = 1, Placeholder = 2, Foot = 3 };
    enum class ContentType : int32_t {
        Flash = 0,
        Css = 1,
        Html = 2,
        JavaScript = 3,
        Image = 4,
        Text = 5,
        Binary = 6,
        Video = 7,
        Audio = 8,
        Vsx = 9,  ///< A script module.
    };
    enum class cptPropertyType : int32_t { String = 0, Number = 1, Color = 2, Boolean = 3, File = 4, Question = 5 };
    enum class ColorFormat : int32_t { Rgb = 0, Rgba = 1, Hexa = 2 };

    /// A setting that the package declares and a questionnaire may override.
    class CQmxProperty : public CObjet {
    public:
        static void CopyArray(std::vector<CQmxProperty>& target, const std::vector<CQmxProperty>& source)
        {
            target = source;
        }
        static CString GetTypeAsString(cptPropertyType type);

        const CString& GetID() const { return m_id; }
        void SetID(const CString& value) { m_id = value; }
        const CString& GetCaption() const { return m_caption; }
        void SetCaption(const CString& value) { m_caption = value; }
        const CString& GetDescription() const { return m_description; }
        void SetDescription(const CString& value) { m_description = value; }
        cptPropertyType GetType() const { return m_type; }
        void SetType(cptPropertyType value) { m_type = value; }
        bool IsVisible() const { return m_visible; }
        void SetVisible(bool on) { m_visible = on; }
        const CString& GetDefaultValue() const { return m_defaultValue; }
        void SetDefaultValue(const CString& value) { m_defaultValue = value; }
        /// An index into the package's categories.
        int GetCategory() const { return m_category; }
        void SetCategory(int index) { m_category = index; }
        ColorFormat GetColorFormat() const { return m_colorFormat; }
        void SetColorFormat(ColorFormat value) { m_colorFormat = value; }
        /// False for a property of a page template.
        bool IsForControl() const { return m_forControl; }
        void SetForControl(bool on) { m_forControl = on; }

        void AddOption(const CString& name, const CString& value);
        int GetOptionCount() const { return CountOf(m_optionNames); }
        const CString& GetOptionName(int index) const { return At(m_optionNames, index); }
        CString GetOptionValueFromIndex(int index) const { return At(m_optionValues, index); }
        /// An empty value stands for the default value. 0 when no option has it.
        int GetOptionIndex(const CString& value) const;

        /// A colour "r,g,b" or "r,g,b,a" in this property's format; empty when it has fewer than three numbers.
        CString OutputColor(const CString& value) const;
        /// Whether the property decides how the page is laid out and read back, as the orientation of a grid does,
        /// which words the error of a row or a column. Outside text cannot give such a property its value: a value
        /// that holds any counts as none, so that the property's default stands.
        bool IsStructural() const;
        uint32_t CalculateMemoryUsage(bool embedded) const;

    private:
        CString m_id;
        CString m_caption;
        CString m_description;
        cptPropertyType m_type = cptPropertyType::String;
        bool m_visible = true;
        CString m_defaultValue;
        CStringArray m_optionNames;
        CStringArray m_optionValues;
        int m_category = 0;
        ColorFormat m_colorFormat = ColorFormat::Rgb;
        bool m_forControl = false;
    };

    /// A group of properties.
    struct CQmxCategory : CObjet {
        CString id;
        CString name;
    };

    /// A file of an output, and how it enters the page.
    struct CQmxContent : CObjet {
        /// Reads the current element.
        bool ReadXML(CMarkup& xml);

        CString fileName;
        ContentMode mode = ContentMode::Static;
        ContentPosition position = ContentPosition::None;
        ContentType type = ContentType::Text;
        CString yield;  ///< Takes the place of the generated HTML unless it is empty.
        AttributeMap attributes;
    };

    /// One of the alternative renderings of a package.
    class CQmxOutput : public CObjet {
    public:
        static void CopyArray(std::vector<CQmxOutput>& target, const std::vector<CQmxOutput>& source)
        {
            target = source;
        }

        const CString& GetID() const { return m_id; }
        void SetID(const CString& value) { m_id = value; }
        /// The question's ordinary input is written as well.
        bool IsDefaultGeneration() const { return m_defaultGeneration; }
        void SetDefaultGeneration(bool on) { m_defaultGeneration = on; }
        /// The dynamic file that frames the page, in a page template.
        const CString& GetMasterPage() const { return m_masterPage; }
        /// A text, possibly with inline script, that gives the number of loop levels which the output shows itself.
        const CString& GetManageLoopDepth() const { return m_manageLoopDepth; }
        void SetManageLoopDepth(const CString& value) { m_manageLoopDepth = value; }
        const CString& GetDescription() const { return m_description; }
        void SetDescription(const CString& value) { m_description = value; }
        const CString& GetCondition() const { return m_condition; }
        void SetCondition(const CString& value) { m_condition = value; }
        const std::vector<CQmxContent>& GetContents() const { return m_contents; }
        int GetContentCount() const { return CountOf(m_contents); }
        const CQmxContent& GetContent(int index) const { return At(m_contents, index); }

        /// Reads the current element.
        bool ReadXML(CMarkup& xml);
        uint32_t CalculateMemoryUsage(bool embedded) const;

    private:
        CString m_id;
        bool m_defaultGeneration = false;
        CString m_masterPage;
        CString m_manageLoopDepth;
        CString m_description;
        CString m_condition;
        std::vector<CQmxContent> m_contents;
    };

    // The elements of the texts that override property values.
    static constexpr std::u16string_view TAG_QMX_PROPERTY = u"property";
    static constexpr std::u16string_view TAG_QMX_NAME = u"name";
    static constexpr std::u16string_view TAG_QMX_VALUE = u"value";

    CQmxObject();
    /// The copy compiles modules of its own.
    CQmxObject(const CQmxObject& source);
    CQmxObject& operator=(const CQmxObject&) = delete;
    ~CQmxObject() override;

    // The words of the configuration; empty for a number that names nothing.
    static CString GetModeAsString(ContentMode mode);
    static CString GetPositionAsString(ContentPosition position);
    static CString GetContentAsString(ContentType type);

    // What the package says of itself.
    const CString& GetVeltoCompatibility() const { return m_info.compatibility; }
    const CString& GetFileName() const { return m_info.fileName; }
    void SetFileName(const CString& value) { m_info.fileName = value; }
    const CString& GetName() const { return m_info.name; }
    void SetName(const CString& value) { m_info.name = value; }
    const CString& GetAuthor() const { return m_info.author; }
    void SetAuthor(const CString& value) { m_info.author = value; }
    const CString& GetCompany() const { return m_info.company; }
    const CString& GetID() const { return m_info.id; }
    void SetID(const CString& value) { m_info.id = value; }
    const CGuid& GetGuid() const { return m_info.guid; }
    const CString& GetVersion() const { return m_info.version; }
    void SetVersion(const CString& value) { m_info.version = value; }
    const COleDateTime& GetDate() const { return m_info.date; }
    void SetDate(const COleDateTime& value) { m_info.date = value; }
    const CString& GetDescription() const { return m_info.description; }
    const CString& GetHelpURL() const { return m_info.helpUrl; }
    const CString& GetWebSite() const { return m_info.webSite; }
    /// The configuration that the package was read from; empty in a copy.
    const CString& GetConfigXMLFromFile() const { return m_configuration; }

    /// -1 when this package is the older one, 1 when it is the newer. A missing part counts as 0.
    int16_t CompareVersion(const CQmxObject& other) const;
    /// Whether a suite of that version can use the package. Four parts are compared; a missing one counts as 0.
    bool IsCompatibleWithVeltoVersion(const std::vector<int32_t>& hostVersion) const;
    bool IsCompatibleWithVeltoVersion(const CString& hostVersion) const;

    // An index out of range throws CInvalidArgException.
    const std::vector<CQmxProperty>& GetProperties() const { return m_properties; }
    int64_t GetPropertyCount() const { return CountOf(m_properties); }
    const CQmxProperty& GetProperty(int index) const { return At(m_properties, index); }
    int GetPropCategoryCount() const { return CountOf(m_categories); }
    const CQmxCategory& GetPropCategory(int index) const { return At(m_categories, index); }
    const std::vector<CQmxOutput>& GetOutputs() const { return m_outputs; }
    int GetOutputCount() const { return CountOf(m_outputs); }
    const CQmxOutput& GetOutput(int index) const { return At(m_outputs, index); }
    /// The output that is used when no condition selects one; -1 when the configuration has none.
    int GetDefaultOutput() const { return m_defaultOutput; }

    /// Both ignore case, and leave the pointer alone when they find nothing.
    bool FindProperty(const CString& id, const CQmxProperty*& property) const;
    bool FindScriptExtension(const CString& name, const CPrecompiledModule*& module) const;
    /// The property of exactly that id, or null.
    const CQmxProperty* FindExactProperty(const CString& id) const;

    /// Adds the values of a control's override text; a text that is none adds nothing.
    static void ParsePropertyValues(const CString& overrides, PropertyMap& values);
    /// Adds the ids of the questions that the values give to this package's properties of type question.
    void GetQuestionsInProperties(const PropertyMap& values, std::set<int32_t>& questionIds) const;
    void GetQuestionsInProperties(const CString& overrides, std::set<int32_t>& questionIds) const;

    /// Reads a whole text file. A byte-order mark decides its encoding; without one it is UTF-8 when it is valid as
    /// such, else Windows-1252. False also when a zero character cuts off most of the text.
    static bool ReadTextFileFromDirectory(const CString& path, CString& text);
    /// Takes the text files that rendering needs from an unpacked package. Without `read`, it fails if there is any.
    bool ReadCachedTextFiles(const CString& folder, bool read);

    /// Where a shared or static file is served; empty for the other modes.
    CString GetContentURL(const CString& resourcePath, const CString& fileName, ContentMode mode) const;
    /// The HTML of a dynamic file, with its inline script run and its markers resolved for an entry of the interview.
    /// False, with `text` untouched, when the package has no such file. The outside text in it is escaped for where
    /// it lands between `opening` and `closing`, the tags of a script or a style block that the page writes around
    /// the file say, which `text` does not hold.
    bool GetDynamicFile(const CString& fileName, const CMasqueSaisie& interview, int position,
                        const CInternetPageState* state, int runContext, CString& text,
                        std::u16string_view opening = {}, std::u16string_view closing = {}) const;
    /// The same with the origins of its units, for a script that asks for the file.
    bool GetDynamicFile(const CString& fileName, const CMasqueSaisie& interview, int position,
                        const CInternetPageState* state, int runContext, CMixedText& text) const;

    static uint32_t CalculateMemoryUsage(const AttributeMap& attributes, bool embedded);

protected:
    /// The values of m_info.formatVersion that the readers tell apart.
    static constexpr int kFlashFormat = 1;
    static constexpr int kCurrentFormat = 2;

    struct Info {
        int formatVersion = 0;
        CString compatibility;
        CString fileName;
        CString name;
        CString author;
        CString company;
        CString id;
        CGuid guid;
        CString version;
        COleDateTime date;
        CString description;
        CString helpUrl;
        CString webSite;
    };

    /// The three texts that the contents of an output are appended to.
    struct PageTexts {
        CString& head;
        CString& placeholder;
        CString& foot;
    };

    void SetConfigXMLFromFile(const CString& text) { m_configuration = text; }
    int AddCategory(const CString& id, const CString& name);

    // The configuration.

    /// Drops the properties, finds the root element and takes the format version from it.
    bool OpenConfiguration(CMarkup& xml, const CString& text, std::u16string_view root);
    /// The children of the current "info" element that both kinds of package have.
    void ReadXMLDescription(CMarkup& xml);
    /// These two look for their element among the next children.
    void ReadXMLOutputs(CMarkup& xml);
    void ReadXMLProperties(CMarkup& xml, bool forControl);
    /// Reads the next "property" children into a category; -1 is the default one, which is made when needed.
    void ReadXMLProperties(int category, CMarkup& xml, bool forControl);

    // The files.

    /// Checks that the archive holds every content. Without `extract`, it also caches the dynamic files and modules.
    qmcErrorType ReadDynamicContent(CQmxArchive& archive, bool extract, CString& error);
    qmcErrorType ReadDynamicContent(const CQmxOutput& output, CQmxArchive& archive, bool extract, CString& error);
    qmcErrorType ExtractAllFiles(const CString& folder, CQmxArchive& archive, CString& error);
    qmcErrorType ExtractContent(const CQmxContent& content, const CString& folder, CQmxArchive& archive,
                                CString& error);
    /// Unpacks a file of the folder `mode` into the cache of `cache`.
    qmcErrorType CacheEntry(CQmxArchive& archive, const CString& fileName, ContentMode mode, ContentMode cache,
                            CString& error);
    bool ReadCachedContents(const CQmxOutput& output, const CString& folder, bool read);
    bool ReadCachedFile(const CString& folder, const CString& fileName, ContentMode mode, bool read);
    bool GetCachedFile(const CString& fileName, ContentMode mode, CString& text) const;
    /// A module that does not compile is left out. Always true.
    bool CompileModules();
    /// Repairs UTF-8 that was read as single-byte characters.
    static CString DecodeFromUTF8(const CString& text);

    // Rendering.

    /// The index of the output named `outputId` or, when that is empty, of the first whose condition holds; else the
    /// default output. Nothing when a condition fails to compile or to run.
    std::optional<int> ChooseOutput(const CString& outputId, const CMasqueSaisie& interview, int position,
                                    const CInternetPageState* conditionState) const;
    /// Nothing when the condition fails; `report` tells the interview of a failure to run.
    static std::optional<bool> EvaluateCondition(const CString& condition, const CMasqueSaisie& interview, int position,
                                                 const CInternetPageState* state, bool report);
    /// Stops at the first content that fails; the texts keep what was appended before.
    qmcErrorType GenerateContents(const CQmxOutput& output, const CMasqueSaisie& interview, int position,
                                  PageTexts texts, const CInternetPageState& state) const;
    static CString GetShareURL(const CString& resourcePath, const CString& fileName);
    CString GetStaticURL(const CString& resourcePath, const CString& fileName) const;
    /// A dynamic file as GetDynamicFile gives it, before its outside text is escaped.
    bool TranslateDynamicFile(const CString& fileName, const CMasqueSaisie& interview, int position,
                              const CInternetPageState* state, int runContext, CMixedText& text) const;

    Info m_info;
    std::vector<CQmxProperty> m_properties;
    std::vector<CQmxCategory> m_categories;

private:
    class ContentGenerator;
    struct CompiledPage;
    using FileCache = std::map<CString, CString, CStringCompareNoCaseLessThan>;

    static TranslateContext PageTranslation(int position, const CInternetPageState* state, int nesting);
    /// The compiled form of a dynamic file, made on first use; null for a text without inline script.
    std::shared_ptr<const CompiledPage> CompileQmcDynamicPage(const CString& fileName, const CString& text,
                                                              const CMasqueSaisie& interview, int position,
                                                              const CInternetPageState* state) const;
    int m_defaultOutput = 0;
    std::vector<CQmxOutput> m_outputs;
    CString m_configuration;
    std::array<FileCache, 4> m_files;  ///< By content mode.
    std::vector<std::unique_ptr<CPrecompiledModule>> m_modules;
    mutable std::mutex m_pagesMutex;
    mutable std::unordered_map<CString, std::shared_ptr<const CompiledPage>> m_pages;
};

}  // namespace velto
