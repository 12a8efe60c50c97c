/*
 * Reads and saves the items that surveys share: languages, routing modules, controls, page
 * templates and themes. The public methods hand their work to Read, Run or Write as a lambda that
 * gets the connection, and helper functions turn rows into model objects and back. Controls and
 * page templates have the same columns and go through the same package templates, while SaveItem
 * also serves routing modules. A save puts the stored row's id back into the object, which themes
 * rely on, because their properties are kept in a second table under that id.
 */
#include "model/language.h"
#include "platform/database/sql_lexer.h"
#include "questionnaire/questionnaire.h"
#include "storage/portal/db_structure_portal.h"
#include "storage/portal/library_items.h"
#include "storage/portal/portal_rows.h"
#include "web-pages/internet_theme.h"

namespace velto {
namespace {

using Resources = CDBStructureVirtual::Resources;

// SaveLanguage cuts longer names, so a name of 90 characters is stored as its first 85.
constexpr int kLongestLanguageName = 85;

// Adds the GUID and the version, which identify a package in the library, to what ReadPackageRow
// sets.
void ReadLibraryPackage(const CPackageRecord& row, ResourceType type, CMediaResource& package)
{
    ReadPackageRow(row, type, package);
    package.SetGuid(row.m_guid);
    package.SetVersion(row.m_version);
}

// Record picks the table, and `type` is what the objects are marked with, so the two must match.
// Each object is put in the list first and filled there.
template <class Record>
void ReadAllPackages(const ConnectionPtr& connection, ResourceType type, Resources& packages)
{
    packages.clear();
    ReadRows<Record>(connection, {}, [&](const Record& row) {
        ReadLibraryPackage(row, type, *packages.emplace_back(std::make_shared<CMediaResource>()));
    });
}

/// Empty when nothing identifies the package.
CString PackageFilter(const CMediaResource& package)
{
    // The first identity present decides alone: the portal id, then the GUID, then the name. A
    // package with id 12 and a GUID is looked up by 12 only, and if that row is missing the GUID
    // is not tried.
    if (package.GetPortalId() > 0)
        return WithId(package.GetPortalId());
    if (!package.GetGuid().IsEmpty())
        return u"[Guid] = " + SqlText(package.GetGuid());
    return package.GetName().IsEmpty() ? CString() : u"[Name] = " + SqlText(package.GetName());
}

// Gives false and leaves the package as it was when no row matches.
template <class Record>
bool ReadPackage(const ConnectionPtr& connection, ResourceType type, CMediaResource& package)
{
    const CString filter = PackageFilter(package);
    // An empty filter would select the whole table and yield some unrelated first row, so the
    // query is skipped.
    const auto row = filter.IsEmpty() ? std::nullopt : ReadFirstRow<Record>(connection, filter);
    if (row)
        ReadLibraryPackage(*row, type, package);
    return row.has_value();
}

/// `fill(row)` sets the columns besides the name and the stamps.
template <class Record, class Filler>
void SaveItem(const ConnectionPtr& connection, CMediaResource& item, int32_t userId, Filler fill)
{
    // Set inside the callback, because only there is it known whether the row is new, and needed
    // afterwards to choose how the id is handed over.
    bool isCreated = false;
    const auto stored = SaveRow<Record>(connection, WithId(item.GetPortalId()), [&](Record& row, bool isNew) {
        isCreated = isNew;
        row.Stamp(isNew, item.IsDeleted(), userId, SaveStamp::Local(userId).date);
        row.m_name = item.GetName();
        fill(row);
    });
    // SQLite may give the id of a row whose creation was rolled back to the next new one.
    if (isCreated)
        item.SetGivenPortalId(stored.m_id, Opened(connection).MarkWork());
    else
        item.SetPortalId(stored.m_id);
}

// The callback takes the base record, so Record must derive from CPackageRecord. That lets one
// function fill both package tables.
template <class Record>
void SavePackage(const ConnectionPtr& connection, CMediaResource& package, int32_t userId)
{
    SaveItem<Record>(connection, package, userId, [&](CPackageRecord& row) {
        row.m_guid = package.GetGuid();
        row.m_version = package.GetVersion();
        row.m_config = package.GetXMLConfig();
        row.m_data = package.GetFileBytes();
        row.m_isSystem = package.GetIsSystem();
    });
}

// Covers the theme's own row only; the properties have to be read separately.
void ReadThemeRow(const CTblThemesPortal& row, CInternetTheme& theme)
{
    theme.SetId(row.m_id);
    theme.SetName(row.m_name);
    theme.SetDescription(row.m_description);
    ReadStamps(row, theme);
}

// Selects a theme's property rows for reading as well as for replacing.
CString OfTheme(int32_t id)
{
    return Formatted(u"ThemeId = %ld", id);
}

}  // namespace

// The table stores the script as text and has no path, so the path is made up from the name
// ("Filter" becomes "Filter.duz") and the file content is built from the script. SaveRoutingModule
// does the reverse with the content.
void ReadModuleRow(const CTblRoutingModulesPortal& row, CMediaResource& module)
{
    module.SetPortalId(row.m_id);
    module.SetName(row.m_name);
    module.SetPath(row.m_name + u".duz");
    module.SetType(ResourceType::Duz);
    module.SetFile(CQuestionnaire::GetMemoryFromScript(row.m_script));
    ReadStamps(row, module);
}

// The row's id serves as id, code and portal id of the object, so later lookups by portal id find
// the same row.
void ReadPackageRow(const CPackageRecord& row, ResourceType type, CMediaResource& package)
{
    package.SetId(row.m_id);
    package.SetCode(row.m_id);
    package.SetPortalId(row.m_id);
    package.SetName(row.m_name);
    package.SetType(type);
    package.SetXMLConfig(row.m_config);
    package.SetFile(row.m_data);
    package.SetIsSystem(row.m_isSystem);
    ReadStamps(row, package);
}

std::vector<std::pair<CString, CString>> FilledProperties(const CInternetTheme& theme)
{
    std::vector<std::pair<CString, CString>> properties;
    // The cast requires the property ids to run from 0 to kPropertyCount - 1 without gaps.
    for (int16_t number = 0; number < CInternetTheme::kPropertyCount; ++number) {
        const auto id = static_cast<CInternetTheme::PropId>(number);
        if (const CString value = theme.GetPropValue(id); !value.IsEmpty())
            properties.emplace_back(CInternetTheme::PropIdToAttributeName(id), value);
    }
    return properties;
}

// Only the id is taken from a row; the stored LocalName is not passed on to the object.
bool CDBStructurePortal::ReadAllLanguages(std::vector<std::unique_ptr<CLanguage>>& languages)
{
    languages.clear();
    return Read(u"ReadAllLanguages", nullptr, [&](const ConnectionPtr& connection) {
        ReadRows<CTblLanguagesPortal>(connection, {}, [&](const auto& row) {
            languages.push_back(std::make_unique<CLanguage>(static_cast<uint32_t>(row.m_id)));
        });
    });
}

// The language brings its own id, unlike the other items here, whose ids come from the database.
bool CDBStructurePortal::SaveLanguage(const CLanguage& language, int32_t /*userId*/)
{
    if (!IsOpen())
        return false;
    const auto id = static_cast<int32_t>(language.GetId());
    return Write(u"SaveLanguage", nullptr, [&](const ConnectionPtr& connection) {
        SaveRow<CTblLanguagesPortal>(connection, WithId(id), [&](auto& row, bool /*isNew*/) {
            // The Id column does not number itself, so a new row must be given its id here.
            row.m_id = id;
            row.m_localName = language.GetName().Left(kLongestLanguageName);
        });
    });
}

bool CDBStructurePortal::ReadAllRoutingModules(Resources& modules)
{
    // Cleared before the read starts, so a failed read does not leave the previous modules in the
    // list.
    modules.clear();
    return Read(u"ReadAllRoutingModules", nullptr, [&](const ConnectionPtr& connection) {
        ReadRows<CTblRoutingModulesPortal>(connection, {}, [&](const auto& row) {
            ReadModuleRow(row, *modules.emplace_back(std::make_shared<CMediaResource>()));
        });
    });
}

// Looks up by portal id alone, as the table has no GUID column. The lambda gives false when there
// is no such row, and the module then stays unchanged.
bool CDBStructurePortal::ReadRoutingModule(CMediaResource& module)
{
    return Run(u"ReadRoutingModule", nullptr, [&](const ConnectionPtr& connection) {
        const auto row = ReadFirstRow<CTblRoutingModulesPortal>(connection, WithId(module.GetPortalId()));
        if (row)
            ReadModuleRow(*row, module);
        return row.has_value();
    });
}

bool CDBStructurePortal::SaveRoutingModule(CMediaResource& module, int32_t userId)
{
    // Resources of other types count as saved although nothing is written, so a caller can pass a
    // mixed list.
    if (module.GetType() != ResourceType::Duz)
        return true;
    CString script;
    // The conversion is done before the write begins, and the callback only copies the finished
    // text.
    CQuestionnaire::GetScriptFromMemory(module.GetFile(), module.GetFileSize(), script);
    return Write(u"SaveRoutingModule", nullptr, [&](const ConnectionPtr& connection) {
        SaveItem<CTblRoutingModulesPortal>(connection, module, userId, [&](auto& row) { row.m_script = script; });
    });
}

bool CDBStructurePortal::ReadAllControls(Resources& controls)
{
    return Read(u"ReadAllControls", nullptr, [&](const ConnectionPtr& connection) {
        ReadAllPackages<CTblControlsPortal>(connection, ResourceType::Control, controls);
    });
}

// Finds the control by portal id, GUID or name, in the order that PackageFilter sets.
bool CDBStructurePortal::ReadControl(CMediaResource& control)
{
    return Run(u"ReadControl", nullptr, [&](const ConnectionPtr& connection) {
        return ReadPackage<CTblControlsPortal>(connection, ResourceType::Control, control);
    });
}

bool CDBStructurePortal::SaveControl(CMediaResource& control, int32_t userId)
{
    // As with routing modules, another type is skipped and reported as success.
    if (control.GetType() != ResourceType::Control)
        return true;
    return Write(u"SaveControl", nullptr, [&](const ConnectionPtr& connection) {
        SavePackage<CTblControlsPortal>(connection, control, userId);
    });
}

bool CDBStructurePortal::ReadAllPageTemplates(Resources& templates)
{
    return Read(u"ReadAllPageTemplates", nullptr, [&](const ConnectionPtr& connection) {
        ReadAllPackages<CTblPageTemplatesPortal>(connection, ResourceType::PageTemplate, templates);
    });
}

bool CDBStructurePortal::ReadPageTemplate(CMediaResource& pageTemplate)
{
    return Run(u"ReadPageTemplate", nullptr, [&](const ConnectionPtr& connection) {
        if (!ReadPackage<CTblPageTemplatesPortal>(connection, ResourceType::PageTemplate, pageTemplate))
            return false;
        // Has to follow ReadPackage, which puts the stored file into the object that is prepared
        // here.
        pageTemplate.PrepareQmxObjectFromMemoryWithoutExtraction(nullptr);
        return true;
    });
}

bool CDBStructurePortal::SavePageTemplate(CMediaResource& pageTemplate, int32_t userId)
{
    // Keeps resources of other types out of the PageTemplates table, again with true as the
    // answer.
    if (pageTemplate.GetType() != ResourceType::PageTemplate)
        return true;
    return Write(u"SavePageTemplate", nullptr, [&](const ConnectionPtr& connection) {
        SavePackage<CTblPageTemplatesPortal>(connection, pageTemplate, userId);
    });
}

// Uses two queries however many themes there are: one for the themes and one for the properties of
// all of them, which are matched by theme id.
bool CDBStructurePortal::ReadAllThemes(std::vector<std::unique_ptr<CInternetTheme>>& themes)
{
    themes.clear();
    return Read(u"ReadAllThemes", nullptr, [&](const ConnectionPtr& connection) {
        std::map<int32_t, std::unique_ptr<CInternetTheme>> byId;
        ReadRows<CTblThemesPortal>(connection, {}, [&](const auto& row) {
            ReadThemeRow(row, *(byId[row.m_id] = std::make_unique<CInternetTheme>()));
        });
        // With no themes the id list of the next filter would be empty.
        if (byId.empty())
            return;
        // at() finds each owner, because the filter admits only ids that are in the map.
        ReadRows<CTblThemePropertiesPortal>(
            connection, Formatted(u"ThemeId IN (%s)", KeyList(byId)),
            [&](const auto& row) { byId.at(row.m_ownerId)->SetPropValue(row.m_name, row.m_value); });
        // The map is ordered by key, so the themes come out in ascending order of their ids.
        for (auto& [id, theme] : byId)
            themes.push_back(std::move(theme));
    });
}

// Properties without a stored row are not touched here, so pass a fresh theme if it should hold
// only what the database has.
bool CDBStructurePortal::ReadTheme(CInternetTheme& theme)
{
    return Run(u"ReadTheme", nullptr, [&](const ConnectionPtr& connection) {
        const auto stored = ReadFirstRow<CTblThemesPortal>(connection, WithId(theme.GetId()));
        if (!stored)
            return false;
        ReadThemeRow(*stored, theme);
        ReadRows<CTblThemePropertiesPortal>(connection, OfTheme(theme.GetId()),
                                            [&](const auto& row) { theme.SetPropValue(row.m_name, row.m_value); });
        return true;
    });
}

// Saves the theme's row first and then replaces its properties, both within one Write callback.
bool CDBStructurePortal::SaveTheme(CInternetTheme& theme, int32_t userId)
{
    return Write(u"SaveTheme", nullptr, [&](const ConnectionPtr& connection) {
        bool isCreated = false;
        const auto stored = SaveRow<CTblThemesPortal>(connection, WithId(theme.GetId()), [&](auto& row, bool isNew) {
            isCreated = isNew;
            row.Stamp(isNew, theme.IsDeleted(), userId, SaveStamp::Local(userId).date);
            row.m_name = theme.GetName();
            row.m_description = theme.GetDescription();
        });
        // Must come before the properties are saved: a new theme has its final id only from here
        // on, and both the filter and the new rows use it. Created rows are handed over with a
        // mark of the current work, for the reason given in SaveItem.
        if (isCreated)
            theme.SetGivenId(stored.m_id, Opened(connection).MarkWork());
        else
            theme.SetId(stored.m_id);
        // Old rows are removed and only filled properties are written, so a property that was
        // emptied in the theme loses its row.
        ReplaceRows<CTblThemePropertiesPortal>(connection, OfTheme(theme.GetId()), [&](auto& rows) {
            rows.AddAll(-1, theme.GetId(), FilledProperties(theme));
        });
    });
}

}  // namespace velto
