/*
 * Describes the library tables by tying each column name to a record member and a column type.
 * Each Layout method builds its description on the first call, keeps it in a static and gives out
 * a reference that stays valid from then on. The item tables pass through Audited, while languages
 * and theme properties do not and name their key or index themselves.
 */
#include "storage/portal/library_records.h"

namespace velto {

// Id is not auto-numbered, since a language is stored under the id that it already has. Whoever
// adds a row must set it.
const TableLayout& CTblLanguagesPortal::Layout()
{
    static const Column<CTblLanguagesPortal> kColumns[] = {
        {u"Id", &CTblLanguagesPortal::m_id, ColumnType::Long},
        {u"LocalName", &CTblLanguagesPortal::m_localName, ColumnType::Memo},
    };
    static const TableLayout layout(u"Languages", kColumns, {PrimaryKey({u"Id"})});
    return layout;
}

// Holds a theme's name and description only; its property values are rows of ThemeProperties.
const TableLayout& CTblThemesPortal::Layout()
{
    static const Column<CTblThemesPortal> kColumns[] = {
        {u"Id", &CTblThemesPortal::m_id, ColumnType::Long, 0, {.autoNumber = true}},
        {u"Name", &CTblThemesPortal::m_name, ColumnType::Memo},
        {u"Description", &CTblThemesPortal::m_description, ColumnType::Memo},
    };
    static const TableLayout layout = Audited({u"Themes", kColumns});
    return layout;
}

// One row for each property, tied to its theme by ThemeId. The rows have no id of their own and
// are replaced as a set.
const TableLayout& CTblThemePropertiesPortal::Layout()
{
    static const Column<CTblThemePropertiesPortal> kColumns[] = {
        {u"ThemeId", &CTblThemePropertiesPortal::m_ownerId, ColumnType::Long},
        {u"Name", &CTblThemePropertiesPortal::m_name, ColumnType::Memo},
        {u"Value", &CTblThemePropertiesPortal::m_value, ColumnType::Memo},
    };
    // Property rows are selected by ThemeId when themes are read or saved, which is what the index
    // serves.
    static const TableLayout layout(u"ThemeProperties", kColumns, {OwnerIndex({u"ThemeId"})});
    return layout;
}

// Gives the layout by value, so each caller must keep its own static copy. The columns point to
// members of the base record, which is why one static array can serve both package tables; a
// column added here appears in both.
TableLayout CPackageRecord::MakeLayout(const CString& table)
{
    static const Column<CPackageRecord> kColumns[] = {
        {u"Id", &CPackageRecord::m_id, ColumnType::Long, 0, {.autoNumber = true}},
        {u"Guid", &CPackageRecord::m_guid, ColumnType::Memo},
        {u"Version", &CPackageRecord::m_version, ColumnType::Memo},
        {u"Name", &CPackageRecord::m_name, ColumnType::Memo},
        {u"Config", &CPackageRecord::m_config, ColumnType::Memo},
        {u"Data", &CPackageRecord::m_data, ColumnType::LongBinary},
        {u"IsSystem", &CPackageRecord::m_isSystem, ColumnType::Boolean},
    };
    return Audited({table, kColumns});
}

// Differs from the page templates only in the table name.
const TableLayout& CTblControlsPortal::Layout()
{
    static const TableLayout layout = MakeLayout(u"Controls");
    return layout;
}

const TableLayout& CTblPageTemplatesPortal::Layout()
{
    static const TableLayout layout = MakeLayout(u"PageTemplates");
    return layout;
}

// The content is text in Script, not binary data, and there is no GUID or version, so a module can
// be identified only by its id or its name.
const TableLayout& CTblRoutingModulesPortal::Layout()
{
    static const Column<CTblRoutingModulesPortal> kColumns[] = {
        {u"Id", &CTblRoutingModulesPortal::m_id, ColumnType::Long, 0, {.autoNumber = true}},
        {u"Name", &CTblRoutingModulesPortal::m_name, ColumnType::Memo},
        {u"Script", &CTblRoutingModulesPortal::m_script, ColumnType::Memo},
    };
    static const TableLayout layout = Audited({u"RoutingModules", kColumns});
    return layout;
}

}  // namespace velto
