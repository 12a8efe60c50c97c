#include <optional>

#include "questionnaire/questionnaire.h"
#include "storage/db_structure_ado.h"
#include "storage/questionnaire-file/tbl_ecran_odbc.h"
#include "storage/questionnaire-file/tbl_element_odbc.h"
#include "storage/questionnaire-file/tbl_filtre_odbc.h"
#include "storage/questionnaire-file/tbl_generation_settings_odbc.h"
#include "storage/questionnaire-file/tbl_internet_setting_odbc.h"
#include "storage/questionnaire-file/tbl_language_odbc.h"
#include "storage/questionnaire-file/tbl_modalite_odbc.h"
#include "storage/questionnaire-file/tbl_propriete_odbc.h"
#include "storage/questionnaire-file/tbl_question_odbc.h"
#include "storage/questionnaire-file/tbl_resource_odbc.h"
#include "storage/questionnaire-file/tbl_response_caption_odbc.h"
#include "storage/questionnaire-file/tbl_revision_odbc.h"
#include "storage/questionnaire-file/tbl_tag_odbc.h"

namespace velto {
namespace {

constexpr std::u16string_view kOperation = u"CDBStructureAdo::MoveToMostRecentVersion";
constexpr int kOldestUpgradableVersion = 500;

struct TableStep {
    int version;
    bool (*run)(CDBStructureAdo* store, CString& error);
    CString (*onlyWithTable)() = nullptr;
};

bool AddTagTable(CDBStructureAdo* store, CString& /*error*/)
{
    return CTblTagOdbc::VerifyTable(store);
}

constexpr TableStep kTableSteps[] = {
    {501, CTblQuestionOdbc::MoveTo501},
    {501, CTblFiltreOdbc::MoveTo501},
    {501, CTblEcranOdbc::MoveTo501, CTblEcranOdbc::GetTableName},
    {501, CTblElementOdbc::MoveTo501, CTblElementOdbc::GetTableName},
    {501, CTblInternetSettingOdbc::MoveTo501, CTblInternetSettingOdbc::GetTableName},
    // Saving the screens creates the two tables together.
    {501, CTblGenerationSettingsOdbc::MoveTo501, CTblEcranOdbc::GetTableName},

    {502, CTblQuestionOdbc::MoveTo502},
    {502, CTblModaliteOdbc::MoveTo502},
    {502, CTblFiltreOdbc::MoveTo502},
    {502, CTblElementOdbc::MoveTo502, CTblElementOdbc::GetTableName},
    {502, CTblResourceOdbc::MoveTo502, CTblResourceOdbc::GetTableName},
    {502, CTblInternetSettingOdbc::MoveTo502, CTblInternetSettingOdbc::GetTableName},

    {503, CTblQuestionOdbc::MoveTo503},
    {503, CTblModaliteOdbc::MoveTo503},
    {503, CTblInternetSettingOdbc::MoveTo503, CTblInternetSettingOdbc::GetTableName},
    {503, CTblEcranOdbc::MoveTo503, CTblEcranOdbc::GetTableName},
    {503, CTblElementOdbc::MoveTo503, CTblElementOdbc::GetTableName},

    {504, CTblFiltreOdbc::MoveTo504},
    {504, CTblInternetSettingOdbc::MoveTo504, CTblInternetSettingOdbc::GetTableName},
    {504, CTblResourceOdbc::MoveTo504, CTblResourceOdbc::GetTableName},

    {505, CTblQuestionOdbc::MoveTo505},
    {505, CTblModaliteOdbc::MoveTo505},
    {505, CTblResponseCaptionOdbc::MoveTo505},
    {505, AddTagTable},
    {505, CTblRevisionOdbc::MoveTo505},

    {506, CTblQuestionOdbc::MoveTo506},
    {506, CTblModaliteOdbc::MoveTo506},
    {506, CTblLanguageOdbc::MoveTo506},
    {506, CTblInternetSettingOdbc::MoveTo506, CTblInternetSettingOdbc::GetTableName},
};

/// A column that a step adds to the main response table.
struct InterviewColumn {
    int version;
    std::u16string_view name;
    ColumnType type;
    int32_t size = 0;
    bool singleTableOnly = false;
};

constexpr InterviewColumn kInterviewColumns[] = {
    {502, u"Guid", ColumnType::Guid},
    {502, u"LastResult", ColumnType::Long},
    {502, u"LastSubResult", ColumnType::Long},
    {502, u"CallCount", ColumnType::Long},
    {502, u"Revision", ColumnType::Long},
    {503, u"WebIdentity", ColumnType::Memo},
    {503, u"Resolution", ColumnType::Memo},
    {503, u"Capabilities", ColumnType::Memo},
    {503, u"Broker", ColumnType::Text, 50},
    {503, u"BrokerPanelId", ColumnType::Text, 50},
    {503, u"Longitude", ColumnType::Double},
    {503, u"Latitude", ColumnType::Double},
    {503, u"PanelId", ColumnType::Long},
    {503, u"ListId", ColumnType::Long},
    {503, u"StartInterviewUTC", ColumnType::Date},
    {503, u"EndInterviewUTC", ColumnType::Date},
    {503, u"StartInterviewUTCOffset", ColumnType::Long},
    {503, u"EndInterviewUTCOffset", ColumnType::Long},
    {504, u"QuotaCategory", ColumnType::Binary, 32},
    {504, u"Quota", ColumnType::LongBinary, 524288},
    {504, u"LastSeenQuestion", ColumnType::Text, 50},
    {504, u"DeviceId", ColumnType::Text, 255},
    {505, u"IPAddressEncrypted", ColumnType::Binary, 128, true},
    {506, u"ClickCount", ColumnType::Long},
    {506, u"Duration", ColumnType::Double},
    {506, u"Speed", ColumnType::Double},
    {506, u"FraudInformation", ColumnType::Memo},
    {506, u"ExternalCalls", ColumnType::Memo},
    {506, u"CollectionMode", ColumnType::Long},
};

bool UpgradeTables(CDBStructureAdo& store, int version, CString& lastError)
{
    for (const TableStep& step : kTableSteps) {
        if (step.version != version || (step.onlyWithTable && !store.IsExistingTable(step.onlyWithTable())))
            continue;
        if (!step.run(&store, lastError))
            return false;
    }
    return true;
}

bool UpgradeMainResponseTable(CDBStructureAdo& store, int version)
{
    const CString name = store.GetResponseTableName(1);
    if (!store.IsExistingTable(name))
        return true;
    const auto table = store.NewVeltoTableDef(name);
    for (const InterviewColumn& column : kInterviewColumns) {
        const bool isWanted = column.version == version && (!column.singleTableOnly || store.IsSqlServerSingle());
        if (!isWanted || store.IsExistingField(*table, column.name, nullptr))
            continue;
        if (!store.TryCreateField(*table, column.name, column.type, column.size, false))
            return false;
    }
    return true;
}

int NewestVersion()
{
    int major = 0;
    int minor = 0;
    CQuestionnaire::GetNewestFileVersion(major, minor);
    return major * 100 + minor;
}

/// Nothing, with the reason, when the file does not say which structure its tables have.
std::optional<int> ReadFileVersion(const ConnectionPtr& connection, CString& lastError)
{
    CTblProprieteOdbc properties;
    if (!properties.OpenFirstRow(connection)) {
        lastError = Formatted(u"%s: The file has no row of properties that gives its version.", kOperation);
        return std::nullopt;
    }
    int major = 0;
    int minor = 0;
    if (!properties.GetFileVersion(major, minor)) {
        lastError = Formatted(u"%s: The version '%s' of the file cannot be read.", kOperation, properties.m_Version);
        return std::nullopt;
    }
    return major * 100 + minor;
}

void WriteNewestVersion(const ConnectionPtr& connection)
{
    CTblProprieteOdbc properties;
    if (!properties.OpenFirstRow(connection)) {
        properties.ADOAddNew();
        properties.m_Cle = 1;
    }
    properties.SetNewestFileVersion();
    properties.ADOUpdate();
}

bool UpgradeFrom(int fileVersion, CDBStructureAdo& store, CString& lastError)
{
    if (fileVersion < kOldestUpgradableVersion) {
        lastError = Formatted(u"%s: Can not upgrade from version %ld to most recent version.", kOperation, fileVersion);
        return false;
    }
    if (fileVersion > NewestVersion())
        return true;
    for (int version = fileVersion + 1; version <= NewestVersion(); ++version) {
        if (!UpgradeTables(store, version, lastError) || !UpgradeMainResponseTable(store, version))
            return false;
    }
    WriteNewestVersion(store.GetConnection());
    return true;
}

}  // namespace

bool CDBStructureAdo::MoveToMostRecentVersion(CQuestionnaire& questionnaire)
{
    if (!m_isOpen && !Open(false))
        return false;
    // Some steps move data, which would read as lost under the old version.
    const bool upgraded = AttemptWriting({kOperation}, [&] {
        OpenCatalog();
        // Any version taken in its place would mark the file as current with none of its steps run.
        const std::optional<int> fileVersion = ReadFileVersion(m_connection, m_lastError);
        return fileVersion && UpgradeFrom(*fileVersion, *this, m_lastError);
    });
    if (upgraded)
        questionnaire.SetNewestFileVersion(MarkWork());
    return upgraded;
}

}  // namespace velto
