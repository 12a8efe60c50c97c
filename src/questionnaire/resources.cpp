/*
 * Finds a questionnaire's media resources, prepares or saves them all, and gives their URLs and
 * export numbers. The lookups search m_resources from the front, hand a position back through
 * index and return whether there is one. A deleted resource keeps its place in that list: the
 * lookups by name, by path and by language pass over it, while those by id, portal id or package
 * name do not. The survey's page template is found by package name or through the default template
 * id, depending on whether DOM screens are in use.
 */
#include "design-packages/qmc_control.h"
#include "design-packages/qmx_page.h"
#include "model/media_resource.h"
#include "platform/path.h"
#include "questionnaire/list_helpers.h"
#include "questionnaire/questionnaire.h"
#include "web-pages/internet_options.h"

namespace velto {
namespace {

using Resources = std::vector<std::shared_ptr<CMediaResource>>;

constexpr int32_t kDefaultLanguage = -1;
constexpr int32_t kAnyVersion = -1;
constexpr int32_t kEveryLanguage = 0;

template <class Action>
bool ApplyToAll(const Resources& resources, Action action)
{
    bool success = true;
    // The action stands before && so that it runs for each resource even after one has failed; the
    // other way round, the first failure would stop the rest.
    for (const auto& resource : resources)
        success = action(*resource) && success;
    return success;
}

/// A miss gives the index -1.
template <class Matches>
bool FindPackage(const Resources& resources, ResourceType type, int& index, Matches matches)
{
    // The type is tested first, so matches is asked only about resources of that type.
    if (!FindFirst(resources, index,
                   [&](const auto& resource) { return resource.GetType() == type && matches(resource); }))
        index = -1;
    return index != -1;
}

bool FindByPortalId(const Resources& resources, ResourceType type, int32_t portalId, int& index)
{
    return FindPackage(resources, type, index,
                       [&](const auto& resource) { return resource.GetPortalId() == portalId; });
}

bool IsNamed(const CQmxObject* package, const CString& name)
{
    // A resource without a package object of the wanted kind matches no name.
    return package && EqualsNoCase(package->GetName(), name);
}

}  // namespace

bool CQuestionnaire::FindResourceById(int32_t id, int& index) const
{
    // Id 0 finds nothing, and the list is not even searched for it. Deleted resources are found
    // here.
    return id != 0 && FindFirst(m_resources, index, [id](const auto& resource) { return resource.GetId() == id; });
}

bool CQuestionnaire::FindResourceByName(const CString& name, int& index) const
{
    return !name.IsEmpty() && FindFirst(m_resources, index, [&](const CMediaResource& resource) {
        return !resource.IsDeleted() && resource.GetName() == name;
    });
}

bool CQuestionnaire::FindResourceByPath(const CString& path, int& index) const
{
    return !path.IsEmpty() && FindFirst(m_resources, index, [&](const CMediaResource& resource) {
        return !resource.IsDeleted() && resource.GetPath() == path;
    });
}

bool CQuestionnaire::FindResourceControlByPortalId(int32_t portalId, int& index) const
{
    return FindByPortalId(m_resources, ResourceType::Control, portalId, index);
}

bool CQuestionnaire::FindResourcePageTemplateByPortalId(int32_t portalId, int& index) const
{
    return FindByPortalId(m_resources, ResourceType::PageTemplate, portalId, index);
}

bool CQuestionnaire::FindQmcByName(int& index, const CString& name) const
{
    return FindPackage(m_resources, ResourceType::Control, index,
                       [&](const CMediaResource& resource) { return IsNamed(resource.GetControl(), name); });
}

bool CQuestionnaire::FindQmpByName(int& index, const CString& name) const
{
    return FindPackage(m_resources, ResourceType::PageTemplate, index,
                       [&](const CMediaResource& resource) { return IsNamed(resource.GetPage(), name); });
}

bool CQuestionnaire::FindLocalisedResource(int& index, int32_t code, int32_t languageId, int32_t versionId) const
{
    // Replaced before the loop, which compares real language ids only.
    if (languageId == kDefaultLanguage)
        languageId = m_defaultLanguageId;

    // The candidate held so far. One without versions gives way to each later candidate, and one
    // with versions stays: with candidates at 2 and 3 without versions and at 5 and 6 with some,
    // best goes 2, 3, 5 and remains 5.
    int best = -1;
    for (int position = 0; position < GetResourceCount(); ++position) {
        const CMediaResource& resource = GetResource(position);
        if (resource.GetCode() != code || resource.IsDeleted() ||
            (versionId != kAnyVersion && !IsInScenario(resource.GetVersions(), versionId)) ||
            (resource.GetLanguageID() != kEveryLanguage && resource.GetLanguageID() != languageId))
            continue;
        // Without DOM screens the first candidate is final. With them, a request for any version
        // is settled by the first candidate that is tied to no version, even if best already holds
        // one that is.
        if (!IsUsingDOMScreens() || (versionId == kAnyVersion && resource.GetVersions().empty()))
            return ReportPosition(m_resources, position, index);
        if (best < 0 || GetResource(best).GetVersions().empty())
            best = position;
    }
    return ReportPosition(m_resources, best, index);
}

bool CQuestionnaire::PrepareQMXWithoutExtraction()
{
    return ApplyToAll(m_resources, [](CMediaResource& resource) {
        return resource.PrepareQmxObjectFromMemoryWithoutExtraction(nullptr);
    });
}

bool CQuestionnaire::PrepareAndExtractAllResourcesFromMemory(const CString& directory)
{
    return ApplyToAll(
        m_resources, [&](CMediaResource& resource) { return resource.PrepareQmxObjectFromMemory(directory, nullptr); });
}

bool CQuestionnaire::SaveMemoryResourcesToDisk(const CString& directory) const
{
    return ApplyToAll(m_resources, [&](CMediaResource& resource) { return resource.SaveMemoryToDisk(directory); });
}

CString CQuestionnaire::GetResourceUrl(int index) const
{
    const CMediaResource& resource = GetResource(index);
    const CString path = WithForwardSlashes(resource.GetPath());
    // A resource stored outside keeps its bare path even when prefixes are on.
    return m_prefixResourceUrl && !resource.IsStoredOutside() ? u"File:///" + path : path;
}

CString CQuestionnaire::GetResourceUrlForFlash(int index) const
{
    return WithForwardSlashes(GetResource(index).GetPath());
}

// Numbers the resources as if the deleted ones were gone: kept, deleted, kept gives 0, -1, 1. The
// numbers are a snapshot, so this has to run again after a resource is added, removed or marked
// deleted, before GetResourceNewIndex is asked.
void CQuestionnaire::FindResourcesNewIndex() const
{
    m_resourceExportIndexes.clear();
    int next = 0;
    for (const auto& resource : m_resources)
        m_resourceExportIndexes.push_back(resource->IsDeleted() ? -1 : next++);
}

int CQuestionnaire::GetResourceNewIndex(int index) const
{
    // -1 stands for a deleted resource and for an index that the last numbering did not cover.
    return IsValidIndex(m_resourceExportIndexes, index) ? At(m_resourceExportIndexes, index) : -1;
}

int CQuestionnaire::GetQMPResource() const
{
    if (m_defaultPageTemplateId == -1)
        return -1;
    int index = 0;
    // The same id field holds a portal id or a resource id, and m_pageInPortal tells which.
    const bool found = m_pageInPortal ? FindResourcePageTemplateByPortalId(m_defaultPageTemplateId, index)
                                      : FindResourceById(m_defaultPageTemplateId, index);
    return found ? index : -1;
}

bool CQuestionnaire::FindSurveyQmp(int& index) const
{
    // This branch needs m_internetOptions to be set. Both branches leave -1 in index when there is
    // no template.
    if (!IsUsingDOMScreens())
        return FindQmpByName(index, m_internetOptions->GetMainQmp());
    index = GetQMPResource();
    return index != -1;
}

std::shared_ptr<CMediaResource> CQuestionnaire::GetAdrCurrentDefaultResourcePageTemplate() const
{
    int index = 0;
    // The default id is taken as a portal id here, whatever m_pageInPortal says. A miss gives
    // null.
    return FindResourcePageTemplateByPortalId(m_defaultPageTemplateId, index) ? GetAdrResource(index) : nullptr;
}

}  // namespace velto
