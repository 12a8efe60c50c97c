#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "foundation/objet.h"
#include "interview/entry_error_list.h"
#include "model/audit_stamps.h"
#include "platform/collections.h"
#include "platform/database/work_mark.h"
#include "platform/string.h"

namespace velto {

class CDOMElement;
class CInternetPageState;
class CMarkup;
class CMasqueSaisieErrorStoring;
class CQmcControl;
class CQmxPage;
class CQuestionnaire;
/// What a design package's reader or run ended with; CQmxObject::qmcErrorType.
enum class QmcErrorType : int32_t;

/// The numbers are stored.
enum class ResourceType : int16_t {
    Unknown = -1,
    Image = 0,
    Sound = 1,
    Video = 2,
    Flash = 3,
    WebFile = 4,       ///< A style sheet, script or JSON file.
    Control = 5,       ///< A QMC question control package.
    PageTemplate = 6,  ///< A QMP page template package.
    Duz = 7,           ///< A play list or script module.
};

/// A media file of a questionnaire: where it lies, its bytes when they are held in memory, and, for a design package,
/// the package once it is loaded.
class CMediaResource : public CObjet, public CDeletableStamps<COleDateTime> {
public:
    static const CRuntimeClass kRuntimeClass;
    const CRuntimeClass* GetRuntimeClass() const override { return &kRuntimeClass; }

    /// Given to Serialize as the directory, it stores no file contents.
    static constexpr char16_t kNoResources[] = u"*NO RESOURCES*";

    // The results of rendering, defined in model/rendered_package.h.
    struct RenderedQmc;
    struct RenderedQmp;

    CMediaResource() = default;
    /// Copies have their own bytes and their own loaded packages.
    CMediaResource(const CMediaResource& other);
    CMediaResource& operator=(const CMediaResource& other);

    /// The extension comes with its dot, in any case.
    static ResourceType GetResourceTypeFromExtension(const CString& extension);
    static bool IsValidURL(const CString& text);

    int32_t GetId() const { return m_settings.id.Get(); }
    void SetId(int32_t value) { m_settings.id.Set(value); }
    /// The id that a questionnaire file gives the resource with the row that it writes for it.
    void SetGivenId(int32_t value, CWorkMark given) { m_settings.id.Set(value, std::move(given)); }
    const CString& GetName() const { return m_settings.name; }
    void SetName(const CString& value) { m_settings.name = value; }
    ResourceType GetType() const { return m_settings.type; }
    void SetType(ResourceType value) { m_settings.type = value; }
    bool IsQmx() const { return GetType() == ResourceType::Control || GetType() == ResourceType::PageTemplate; }
    const CString& GetPath() const { return m_settings.path; }
    void SetPath(const CString& value) { m_settings.path = value; }
    /// The last component of the path, without a drive: "C:x.png" gives "x.png".
    CString GetFileName() const;
    /// The file does not travel with the questionnaire, and the path is used as it stands.
    bool IsStoredOutside() const { return m_settings.storedOutside; }
    void SetStoredOutside(bool value) { m_settings.storedOutside = value; }
    /// Shared by the language variants of one resource; 0 for none.
    int GetCode() const { return m_settings.code.Get(); }
    void SetCode(int value) { m_settings.code.Set(value); }
    /// A code that a store gave the resource in work that a rollback may still take back.
    void SetGivenCode(int value, CWorkMark given) { m_settings.code.Set(value, std::move(given)); }
    /// 0 for all languages.
    int32_t GetLanguageID() const { return m_settings.languageId; }
    void SetLanguageID(int32_t value) { m_settings.languageId = value; }
    const CString& GetInControl() const { return m_settings.inControl; }
    void SetInControl(const CString& value) { m_settings.inControl = value; }
    const CString& GetAdditionalParams() const { return m_settings.additionalParams; }
    void SetAdditionalParams(const CString& value) { m_settings.additionalParams = value; }
    const CString& GetMimeType() const { return m_settings.mimeType; }
    void SetMimeType(const CString& value) { m_settings.mimeType = value; }
    const CDWordArray& GetVersions() const { return m_settings.versions; }
    void SetVersions(const CDWordArray& value) { m_settings.versions = value; }
    /// False when there is nothing to add or remove.
    bool AddToVersion(int versionId);
    bool RemoveFromVersion(int versionId);

    // Kept for the portal store
    int32_t GetPortalId() const { return m_settings.portalId.Get(); }
    void SetPortalId(int32_t value) { m_settings.portalId.Set(value); }
    /// An id that a store gave a new library row in work that a rollback may still take back. The item then has the
    /// id that it had before, so that it never names a row that another item may have been given since.
    void SetGivenPortalId(int32_t value, CWorkMark given) { m_settings.portalId.Set(value, std::move(given)); }
    const CString& GetGuid() const { return m_settings.guid; }
    void SetGuid(const CString& value) { m_settings.guid = value; }
    const CString& GetVersion() const { return m_settings.version; }
    void SetVersion(const CString& value) { m_settings.version = value; }
    const CString& GetXMLConfig() const { return m_settings.xmlConfig; }
    void SetXMLConfig(const CString& value) { m_settings.xmlConfig = value; }
    bool GetIsSystem() const { return m_settings.isSystem; }
    void SetIsSystem(bool value) { m_settings.isSystem = value; }

    /// The bytes held in memory; null without any.
    const uint8_t* GetFile() const { return m_settings.file.empty() ? nullptr : m_settings.file.data(); }
    const CByteArray& GetFileBytes() const { return m_settings.file; }
    /// Sets the size with the bytes.
    void SetFile(CByteArray bytes) { m_settings.file = std::move(bytes); }
    int32_t GetFileSize() const { return static_cast<int32_t>(m_settings.file.size()); }
    /// Drops the bytes beyond `size`. It cannot promise more bytes than are held.
    void SetFileSize(int32_t size);
    /// The CRC-32 of the content.
    uint32_t GetCheckSum() const { return m_settings.checkSum; }
    void SetCheckSum(uint32_t value) { m_settings.checkSum = value; }
    /// Loads the file at the path. After a failure the previous bytes are still held.
    bool ReadToMemory();
    /// Writes the bytes held, if any, under the file's name, and creates the directory for them.
    bool SaveMemoryToDisk(const CString& directory) const;

    /// The loaded packages; null until a loader has run.
    const CQmcControl* GetControl() const { return m_control.get(); }
    CQmcControl* GetAdrControl() { return m_control.get(); }
    void SetControl(std::unique_ptr<CQmcControl> control);
    const CQmxPage* GetPage() const { return m_page.get(); }

    // The loaders answer true for a resource that is no package. `message` may be null. After a failure the partly
    // read package stays attached. A package loaded from a folder is replaced only by another one from a folder.

    /// Reads the package file at the path and unpacks it into `directory`.
    bool PrepareQmxObject(const CString& directory, CString* message);
    bool PrepareQmxObject(const CString& directory, CString* message, QmcErrorType& error);
    /// Reads the unpacked package in the folder that the path names.
    bool PrepareQmxObjectFromDirectory(const CString& directory, CString* message);
    bool PrepareQmxObjectFromDirectory(const CString& directory, CString* message, QmcErrorType& error);
    /// Reads the bytes held. The short form extracts them unless `directory` is empty.
    bool PrepareQmxObjectFromMemory(const CString& directory, CString* message);
    bool PrepareQmxObjectFromMemory(const CString& directory, CString* message, QmcErrorType& error, bool extract);
    bool PrepareQmxObjectFromMemoryWithoutExtraction(CString* message);

    /// Runs the loaded control for a DOM element. An empty output name lets the control choose.
    RenderedQmc RenderQmcForQuestion(CDOMElement* element, int resourceIndex, const CQuestionnaire* questionnaire,
                                     CMasqueSaisieErrorStoring* interview, int position, const CString& outputName,
                                     const std::map<CString, CString>* properties, const CInternetPageState& state,
                                     int elementValue) const;
    /// Renders a DOM page inside the loaded page template. `properties`, when given, override all others.
    RenderedQmp RenderQmpForQuestionWithDOMElements(CDOMElement* page, const CQuestionnaire* questionnaire,
                                                    CMasqueSaisieErrorStoring* interview, int position,
                                                    const CString& outputName,
                                                    const std::map<CString, CString>* properties,
                                                    const EntryErrorList* errors, const CString& formTag) const;

    using CObjet::Serialize;
    /// Storing takes the content from the file in `directory`, or else from memory. Loading keeps it in memory and
    /// writes it into `directory`, unless that is empty; a damaged content is dropped.
    void Serialize(CArchiveVersion& archive, const CString& directory);
    /// Loads as Serialize does, but only holds the content, with the path that it is to have, until WriteHeldFile
    /// writes it: a reader of a whole document writes no file unless the whole document can be read.
    void LoadHoldingFile(CArchiveVersion& archive, const CString& directory);
    /// Writes a held content where Serialize would have; false when it cannot, and the path is then the one that the
    /// resource had before the load. True when nothing is held.
    bool WriteHeldFile();
    /// Adds a "Resource" element, without the content.
    void ToXML(CMarkup& xml, const CQuestionnaire& questionnaire) const;
    /// Reads the next "Resource" child into the questionnaire; false when none is left.
    static bool FromXML(CMarkup& xml, CQuestionnaire* questionnaire);

    uint32_t CalculateMemoryUsage(bool withoutSelf) const;

protected:
    void CopyProperties(const CMediaResource& other);

private:
    struct Settings {
        CUndoable<int32_t> id = -1;
        CString name;
        ResourceType type = ResourceType::Image;
        CString path;
        bool storedOutside = false;
        CUndoable<int> code = 0;
        int32_t languageId = 0;
        CString inControl;
        CString additionalParams;
        CString mimeType;
        CDWordArray versions;
        CUndoable<int32_t> portalId = -1;
        CString guid;
        CString version;
        CString xmlConfig;
        bool isSystem = false;
        CByteArray file;
        uint32_t checkSum = 0;
        bool loadedFromDirectory = false;
        /// The path of a loaded content before the load, while the content is held unwritten.
        std::optional<CString> pathBeforeHeldFile;
    };

    void StoreFile(CArchiveVersion& archive, const CString& directory) const;
    void Transfer(CArchiveVersion& archive, const CString& directory, bool holdFile);
    void LoadFile(CArchiveVersion& archive, const CString& directory, bool holdFile);
    /// Replaces the loaded packages by copies of those of `other`.
    void CopyPackages(const CMediaResource& other);
    uint32_t ControlMemoryUsage() const;

    Settings m_settings;
    // Never shared between resources; a shared_ptr can be destroyed where the package classes are not known.
    std::shared_ptr<CQmcControl> m_control;
    std::shared_ptr<CQmxPage> m_page;
};

}  // namespace velto
