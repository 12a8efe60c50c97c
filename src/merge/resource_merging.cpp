// Bringing the media resources of one questionnaire into another, and the file helpers that go with them.

#include <algorithm>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>

#include "design-packages/qmc_control.h"
#include "design-packages/qmx_page.h"
#include "foundation/static_tools.h"
#include "merge/merge_questionnaire.h"
#include "merge/unique_shortcuts.h"
#include "model/media_resource.h"
#include "platform/encoding.h"
#include "platform/file_system.h"
#include "platform/path.h"
#include "questionnaire/questionnaire.h"

namespace velto {
namespace {

/// Resource file titles are made unique within this length.
constexpr int kMaxPathLength = 260;
/// Text of fewer characters than half its bytes, less this margin, is taken for binary data.
constexpr int64_t kBinaryLengthMargin = 20;

/// The text of a file's bytes: UTF-16 after a little-endian byte-order mark, else UTF-8 (or Windows-1252 when it has
/// no multi-byte sequence). Either way the text ends at the first zero.
CString DecodeFileText(std::string_view bytes)
{
    if (bytes.size() >= 2 && static_cast<uint8_t>(bytes[0]) == 0xFF && static_cast<uint8_t>(bytes[1]) == 0xFE) {
        CString text = FromUtf16Le(bytes.substr(2));
        if (const int zero = text.Find(u'\0'); zero >= 0)
            text.Truncate(zero);
        return text;
    }
    return CStaticTools::FromUTF8(bytes.substr(0, std::min(bytes.find('\0'), bytes.size())));
}

/// The loaded package of a question control or page template; null for other resources and before loading.
const CQmxObject* PackageOf(const CMediaResource& resource)
{
    if (resource.GetType() == ResourceType::Control)
        return resource.GetControl();
    if (resource.GetType() == ResourceType::PageTemplate)
        return resource.GetPage();
    return nullptr;
}

/// Whether the target already holds the source's package in the same or a newer version.
bool HoldsSameOrNewerPackage(const CMediaResource& target, const CMediaResource& source)
{
    const CQmxObject* targetPackage = PackageOf(target);
    const CQmxObject* sourcePackage = PackageOf(source);
    return targetPackage && sourcePackage && target.GetFileSize() > 0 && source.GetFileSize() > 0 &&
           targetPackage->CompareVersion(*sourcePackage) >= 0;
}

int NextPortalId(const CQuestionnaire& target, ResourceType type)
{
    int32_t highest = 0;
    for (const auto& resource : target.AccessResources()) {
        if (resource->GetType() == type)
            highest = std::max(highest, resource->GetPortalId());
    }
    return highest + 1;
}

/// `title` numbered until its lower-case form, `unique`, is none of `taken`, keeping its own letters.
CString UniqueTitle(const CString& title, UniqueShortcuts& taken, CString& unique)
{
    const CString lower = ToLower(title);
    unique = taken.Make(lower);
    CString stem = lower;
    stem.TrimRight(u"0123456789");
    const int kept = std::min(stem.GetLength(), unique.GetLength());
    return unique.Left(kept) == stem.Left(kept) ? title.Left(kept) + unique.Mid(kept) : unique;
}

}  // namespace

bool CMergeQuestionnaire::AddResources(CQuestionnaire& target, const CQuestionnaire& source,
                                       const CString& duplicateNames, ResourceMap& resources, const IdMap& versions,
                                       bool dashedNames, const IdSet* needed)
{
    CStringArray duplicateList;
    CStaticTools::LireChaineSeparateurString(duplicateNames, u',', duplicateList);
    const std::set<CString, LessNoCase> duplicates(duplicateList.begin(), duplicateList.end());

    // Of two target resources with one file name, or one name and type, the first one is taken.
    std::unordered_map<CString, int, HashNoCase, EqualNoCase> byFileName;
    std::map<std::pair<CString, ResourceType>, int> byName;
    for (int index = 0; index < target.GetResourceCount(); ++index) {
        const CMediaResource& resource = target.GetResource(index);
        byFileName.emplace(FileNameOf(resource.GetPath()), index);
        byName.emplace(std::pair{resource.GetName(), resource.GetType()}, index);
    }
    std::map<int, int> codes;
    // The lower-case file titles of the target's resources, for each extension that a duplicate has, kept up to date
    // as resources are added, so that each duplicate does not read them all again.
    std::vector<std::pair<CString, UniqueShortcuts>> titlesByExtension;
    const auto titlesOf = [&](const CString& extension) -> UniqueShortcuts& {
        for (auto& [known, titles] : titlesByExtension) {
            if (known == extension)
                return titles;
        }
        std::set<CString> titles;
        for (const auto& other : target.AccessResources()) {
            if (EqualsNoCase(ExtensionOf(other->GetPath()), extension))
                titles.insert(ToLower(GetFileTitle(other->GetPath())));
        }
        return titlesByExtension.emplace_back(extension, UniqueShortcuts(std::move(titles), kMaxPathLength)).second;
    };

    const auto addCopy = [&](const CMediaResource& original, const CString* name, const CString* path,
                             const int* code) {
        auto copy = std::make_shared<CMediaResource>(original);
        copy->SetId(0);
        if (name)
            copy->SetName(*name);
        if (path)
            copy->SetPath(*path);
        if (code) {
            copy->SetCode(*code);
        } else if (original.GetCode() != 0) {
            const auto [found, added] = codes.try_emplace(original.GetCode(), 0);
            if (added)
                found->second = FindUniqueResourceCode(target);
            copy->SetCode(found->second);
        }
        copy->SetVersions(TranslateVersionList(copy->GetVersions(), versions));
        if (copy->GetPortalId() != -1)
            copy->SetPortalId(NextPortalId(target, copy->GetType()));
        const int index = target.AddResource(copy);
        for (auto& [extension, titles] : titlesByExtension) {
            if (EqualsNoCase(ExtensionOf(copy->GetPath()), extension))
                titles.Take(ToLower(GetFileTitle(copy->GetPath())));
        }
        byFileName.emplace(FileNameOf(copy->GetPath()), index);
        byName.emplace(std::pair{copy->GetName(), copy->GetType()}, index);
        HandleAddResource(*copy);
        return index;
    };

    for (int index = 0; index < source.GetResourceCount(); ++index) {
        const CMediaResource& resource = source.GetResource(index);
        if (needed && !needed->contains(resource.GetId())) {
            resources[index] = -1;
            continue;
        }
        if (dashedNames && resource.GetName().StartsWith(u"-")) {
            const auto found = byName.find({resource.GetName().Mid(1), resource.GetType()});
            if (found == byName.end())
                return false;
            resources[index] = found->second;
            continue;
        }

        const auto match = byFileName.find(FileNameOf(resource.GetPath()));
        if (match == byFileName.end()) {
            resources[index] = addCopy(resource, nullptr, nullptr, nullptr);
            continue;
        }
        const int matched = match->second;
        resources[index] = matched;
        const std::shared_ptr<CMediaResource> existing = target.GetAdrResource(matched);
        if (HoldsSameOrNewerPackage(*existing, resource))
            continue;

        const bool duplicate = duplicates.contains(FileNameOf(resource.GetPath()));
        int code = 0;
        if (resource.GetCode() != 0) {
            if (const auto found = codes.find(resource.GetCode()); found != codes.end())
                code = found->second;
            else if (!duplicate && existing->GetCode() != 0)
                code = existing->GetCode();
            else
                code = FindUniqueResourceCode(target);
            codes[resource.GetCode()] = code;
        }

        if (!duplicate) {
            existing->SetCode(code);
            existing->SetVersions(TranslateVersionList(resource.GetVersions(), versions));
            if (resource.GetFileSize() > 0 &&
                (existing->GetFileSize() == 0 || existing->GetCheckSum() != resource.GetCheckSum())) {
                existing->SetFile(resource.GetFileBytes());
                existing->SetCheckSum(resource.GetCheckSum());
                existing->PrepareQmxObjectFromMemoryWithoutExtraction(nullptr);
                HandleUpdateResource(*existing);
            }
            continue;
        }

        const CString extension = ExtensionOf(resource.GetPath());
        CString unique;
        const CString title = UniqueTitle(GetFileTitle(resource.GetPath()), titlesOf(extension), unique);
        const CString path = JoinPath(GetFileDirectory(existing->GetPath()), title + extension);
        resources[index] = addCopy(resource, &title, &path, &code);
        // The titles hold the unique one now; should the path read back as another, they are read again next time.
        if (ToLower(GetFileTitle(path)) != unique)
            std::erase_if(titlesByExtension, [&](const auto& entry) { return entry.first == extension; });
    }
    return true;
}

bool CMergeQuestionnaire::ReadTextFile(const CString& path, CString& text, CString& error)
{
    CFileException failure;
    const auto bytes = ReadFileBytes(path, &failure);
    if (!bytes) {
        error = failure.GetErrorMessage();
        return false;
    }
    text = DecodeFileText(*bytes);
    // Text in a script of three-byte characters is shorter than half its bytes, so the length says nothing of it.
    const bool plainUtf8 = bytes->find('\0') == std::string::npos && IsValidUtf8(*bytes);
    if (!plainUtf8 && text.GetLength() < static_cast<int64_t>(bytes->size() / 2) - kBinaryLengthMargin) {
        error = u"Error converting file to string (may contain binary data)";
        return false;
    }
    return true;
}

int32_t CMergeQuestionnaire::FindUniqueResourceCode(const CQuestionnaire& questionnaire)
{
    // Code 0 stands for "no code", so a new one is never below 1.
    int highest = 0;
    for (const auto& resource : questionnaire.AccessResources())
        highest = std::max(highest, resource->GetCode());
    return highest + 1;
}

CString CMergeQuestionnaire::GetFileDirectory(const CString& path)
{
    return FolderOf(path);
}

CString CMergeQuestionnaire::GetFileTitle(const CString& path)
{
    return FileTitleOf(path);
}

}  // namespace velto
