#include "model/media_resource.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "foundation/archive_version.h"
#include "foundation/folder_zip.h"
#include "model/memory_usage.h"
#include "model/xml_attribute.h"
#include "platform/file.h"
#include "platform/file_system.h"
#include "platform/path.h"
#include "platform/zip.h"
#include "questionnaire/questionnaire.h"

namespace velto {
namespace {

/// In an archive, the size of a resource that is stored outside.
constexpr int32_t kStoredOutside = -1;

constexpr std::pair<std::u16string_view, ResourceType> kExtensions[] = {
    {u".bmp", ResourceType::Image},    {u".jpg", ResourceType::Image},   {u".gif", ResourceType::Image},
    {u".png", ResourceType::Image},    {u".wav", ResourceType::Sound},   {u".mid", ResourceType::Sound},
    {u".mp3", ResourceType::Sound},    {u".wma", ResourceType::Sound},   {u".avi", ResourceType::Video},
    {u".mov", ResourceType::Video},    {u".mp4", ResourceType::Video},   {u".wmv", ResourceType::Video},
    {u".swf", ResourceType::Flash},    {u".css", ResourceType::WebFile}, {u".js", ResourceType::WebFile},
    {u".json", ResourceType::WebFile}, {u".qmc", ResourceType::Control}, {u".qmp", ResourceType::PageTemplate},
    {u".duz", ResourceType::Duz},
};

std::string_view AsChars(const CByteArray& bytes)
{
    return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

/// The path of a file inside `directory`, whatever folders its name came with. Empty when no file name is left.
CString PathInside(const CString& directory, const CString& name)
{
    const CString fileName = FileNameOf(name);
    if (fileName.IsEmpty() || fileName == u"." || fileName == u"..")
        return {};
    return WithTrailingSeparator(directory) + fileName;
}

/// The bytes of a design package that lies unpacked in a folder, packed as the package file would hold them; empty
/// when no such folder is found or it cannot be read. The folder is looked for inside `directory` only, by the
/// package's name and then by its whole path from there, or by a full path that lies inside it. The path comes with
/// the questionnaire, which may come from anyone: followed elsewhere, a path such as "../../.ssh" or "/etc" would pack
/// a folder of the writer's machine into an archive that is then handed on.
std::string PackedPackageFolder(const CMediaResource& resource, const CString& directory)
{
    const CString& path = resource.GetPath();
    if (!resource.IsQmx() || path.IsEmpty() || directory.IsEmpty())
        return {};
    std::vector<CString> candidates{PathInside(directory, path)};
    if (IsContainedPath(path))
        candidates.push_back(WithTrailingSeparator(directory) + path);
    else if (const std::optional<CString> inside = RelativePath(directory, path);
             IsAbsolutePath(path) && inside && IsContainedPath(*inside))
        candidates.push_back(CanonicalPath(path));
    const auto folder = std::ranges::find_if(
        candidates, [](const CString& candidate) { return !candidate.IsEmpty() && FolderExists(candidate); });
    if (folder == candidates.end())
        return {};
    CZipWriter zip;
    if (!AddFolderContent(zip, *folder))
        return {};
    const std::optional<std::vector<uint8_t>> bytes = zip.Finish();
    return bytes ? std::string(bytes->begin(), bytes->end()) : std::string();
}

/// What an archive carries of a file: the one in the directory when it opens, even if it then cannot be read; else the
/// bytes held; else, for a design package, its unpacked folder, which would otherwise go out without a byte and read
/// back as a package that cannot be loaded.
std::string ContentToStore(const CMediaResource& resource, const CString& directory)
{
    if (directory == CMediaResource::kNoResources)
        return {};
    const CString beside = directory.IsEmpty() ? CString() : PathInside(directory, resource.GetPath());
    CFile file;
    if (!beside.IsEmpty() && FileExists(beside) && file.Open(beside, CFile::Mode::Read)) {
        try {
            const uint64_t length = file.GetLength();
            std::string content = length <= INT32_MAX ? file.ReadToEnd() : std::string();
            return content.size() == length ? std::move(content) : std::string();
        } catch (const CFileException&) {
            return {};
        }
    }
    if (!resource.GetFileBytes().empty())
        return std::string(AsChars(resource.GetFileBytes()));
    return PackedPackageFolder(resource, directory);
}

}  // namespace

const CRuntimeClass CMediaResource::kRuntimeClass = CRuntimeClass::Of<CMediaResource, CObjet>("CMediaResource");

CMediaResource::CMediaResource(const CMediaResource& other) : CObjet(other), CDeletableStamps(other)
{
    CopyProperties(other);
}

CMediaResource& CMediaResource::operator=(const CMediaResource& other)
{
    if (this != &other)
        CopyProperties(other);
    return *this;
}

void CMediaResource::CopyProperties(const CMediaResource& other)
{
    CDeletableStamps::operator=(other);
    m_settings = other.m_settings;
    m_control.reset();
    m_page.reset();
    if (other.m_control || other.m_page)
        CopyPackages(other);
}

ResourceType CMediaResource::GetResourceTypeFromExtension(const CString& extension)
{
    for (const auto& [known, type] : kExtensions) {
        if (EqualsNoCase(known, extension))
            return type;
    }
    return ResourceType::Unknown;
}

bool CMediaResource::IsValidURL(const CString& text)
{
    return text.StartsWith(u"https://") || text.StartsWith(u"http://") || text.StartsWith(u"ftp://");
}

CString CMediaResource::GetFileName() const
{
    // Paths may come from Windows, where "C:x.png" is the file x.png in the current folder of drive C: the drive is
    // no part of the name, and kept, it would make the name joined to a folder point to another place.
    return FileNameOf(GetPath());
}

bool CMediaResource::AddToVersion(int versionId)
{
    const auto id = static_cast<uint32_t>(versionId);
    if (IndexOf(m_settings.versions, id) >= 0)
        return false;
    m_settings.versions.push_back(id);
    return true;
}

bool CMediaResource::RemoveFromVersion(int versionId)
{
    const int index = IndexOf(m_settings.versions, static_cast<uint32_t>(versionId));
    if (index >= 0)
        RemoveAt(m_settings.versions, index);
    return index >= 0;
}

void CMediaResource::SetFileSize(int32_t size)
{
    m_settings.file.resize(static_cast<size_t>(std::clamp(size, 0, GetFileSize())));
}

bool CMediaResource::ReadToMemory()
{
    const auto bytes = ReadFileBytes(GetPath());
    if (!bytes || bytes->size() > INT32_MAX)
        return false;
    m_settings.file.assign(bytes->begin(), bytes->end());
    return true;
}

bool CMediaResource::SaveMemoryToDisk(const CString& directory) const
{
    if (m_settings.file.empty())
        return true;
    if (!directory.IsEmpty() && !CreateFolders(directory))
        return false;
    return WriteFileBytes(PathInside(directory, GetPath()), AsChars(m_settings.file));
}

void CMediaResource::Serialize(CArchiveVersion& archive, const CString& directory)
{
    Transfer(archive, directory, false);
}

void CMediaResource::LoadHoldingFile(CArchiveVersion& archive, const CString& directory)
{
    Transfer(archive, directory, true);
}

bool CMediaResource::WriteHeldFile()
{
    const std::optional<CString> pathBefore = std::exchange(m_settings.pathBeforeHeldFile, std::nullopt);
    if (!pathBefore || WriteFileBytes(GetPath(), AsChars(m_settings.file)))
        return true;
    SetPath(*pathBefore);
    return false;
}

void CMediaResource::Transfer(CArchiveVersion& archive, const CString& directory, bool holdFile)
{
    Settings& s = m_settings;
    const int32_t version = archive.GetVersion();
    bool deleted = IsDeleted();
    int32_t id = s.id.Get();
    int code = s.code.Get();
    archive.Transfer(id, s.name, s.type, code);
    if (archive.IsLoading()) {
        s.id.Set(id);
        s.code.Set(code);
    }
    archive.TransferAs<int32_t>(deleted);
    if (version >= 502)
        archive.Transfer(s.inControl, s.additionalParams, s.mimeType, s.languageId);
    else if (archive.IsLoading())
        s.languageId = 0;
    if (version >= 504)
        archive.Transfer(s.versions);
    if (version >= 600) {
        int32_t portalId = s.portalId.Get();
        archive.Transfer(portalId);
        if (archive.IsLoading())
            s.portalId.Set(portalId);
    }
    if (version >= 601)
        archive.TransferAs<uint8_t>(s.isSystem);

    if (archive.IsStoring()) {
        StoreFile(archive, directory);
    } else {
        SetDeleted(deleted);
        LoadFile(archive, directory, holdFile);
    }
}

void CMediaResource::StoreFile(CArchiveVersion& archive, const CString& directory) const
{
    if (IsStoredOutside()) {
        archive << GetPath() << uint32_t{0} << kStoredOutside;
        return;
    }
    const std::string content = ContentToStore(*this, directory);
    archive << GetFileName();
    archive << (content.empty() ? GetCheckSum() : CStaticTools::GetChecksumForMemory(content.data(), content.size()));
    archive << CountOf(content);
    archive.Write(content.data(), content.size());
}

void CMediaResource::LoadFile(CArchiveVersion& archive, const CString& directory, bool holdFile)
{
    const auto name = archive.Read<CString>();
    const auto checkSum = archive.Read<uint32_t>();
    const auto size = archive.Read<int32_t>();
    const CString path = PathInside(directory, name);
    SetFile({});

    if (size < 1) {
        SetCheckSum(checkSum);
        if (size == kStoredOutside) {
            SetPath(name);
            SetStoredOutside(true);
        } else if (!directory.IsEmpty() && !path.IsEmpty()) {
            SetPath(path);
        }
        return;
    }

    // A content cut short, or one that its checksum does not match, is a damaged file rather than a missing picture.
    if (static_cast<uint64_t>(size) > archive.GetBytesLeft())
        archive.Throw(CArchiveException::Cause::EndOfFile);
    CByteArray content(static_cast<size_t>(size));
    if (archive.Read(content.data(), content.size()) != content.size())
        archive.Throw(CArchiveException::Cause::EndOfFile);
    if (CStaticTools::GetChecksumForMemory(content.data(), content.size()) != checkSum)
        archive.Throw(CArchiveException::Cause::BadIndex);
    SetCheckSum(checkSum);
    SetFile(std::move(content));
    if (path.IsEmpty())
        return;
    if (!directory.IsEmpty())
        m_settings.pathBeforeHeldFile = GetPath();
    SetPath(path);
    if (!holdFile)
        WriteHeldFile();
}

void CMediaResource::ToXML(CMarkup& xml, const CQuestionnaire& questionnaire) const
{
    xml.AddElem(u"Resource");
    WriteAttribute(xml, u"ID", GetId());
    WriteAttribute(xml, u"Name", GetName());
    WriteAttribute(xml, u"Type", GetType());
    WriteAttribute(xml, u"Code", GetCode());
    WriteAttribute(xml, u"LanguageID", GetLanguageID());
    CQuestionnaire::WriteVersionAttribute(xml, GetVersions(), &questionnaire);
    WriteAttribute(xml, u"Checksum", GetCheckSum());

    xml.IntoElem();
    CXMLTool::XMLWrite(xml, u"InControl", GetInControl());
    CXMLTool::XMLWrite(xml, u"Params", GetAdditionalParams());
    CXMLTool::XMLWrite(xml, u"Mime", GetMimeType());
    CXMLTool::XMLWrite(xml, u"Path", GetPath());
    xml.OutOfElem();
}

bool CMediaResource::FromXML(CMarkup& xml, CQuestionnaire* questionnaire)
{
    if (!xml.FindChildElem(u"Resource"))
        return false;
    xml.IntoElem();

    const auto resource = std::make_shared<CMediaResource>();
    Settings& s = resource->m_settings;
    s.id.Set(ReadAttribute(xml, u"ID", 0));
    s.portalId.Set(s.id.Get());
    s.name = ReadAttribute(xml, u"Name", CString());
    s.type = ReadAttribute(xml, u"Type", ResourceType::Image);
    s.code.Set(ReadAttribute(xml, u"Code", 0));
    s.languageId = ReadAttribute(xml, u"LanguageID", 0);
    CQuestionnaire::ReadVersionAttribute(xml, s.versions, questionnaire);
    s.checkSum = ReadAttribute(xml, u"Checksum", uint32_t{0});
    s.inControl = ReadChildText(xml, u"InControl");
    s.additionalParams = ReadChildText(xml, u"Params");
    s.mimeType = ReadChildText(xml, u"Mime");
    s.path = ReadChildText(xml, u"Path");

    questionnaire->AddResource(resource);
    xml.OutOfElem();
    return true;
}

uint32_t CMediaResource::CalculateMemoryUsage(bool withoutSelf) const
{
    const Settings& s = m_settings;
    return EstimateMemory(*this, withoutSelf, s.name, s.path, s.inControl, s.additionalParams, s.mimeType) +
           static_cast<uint32_t>(s.file.size()) + (m_control ? ControlMemoryUsage() : 0);
}

}  // namespace velto
