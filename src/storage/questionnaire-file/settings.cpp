/*
 * Reads and writes three separate settings tables, each with its own way of matching rows to
 * memory. Messages are matched by a key made of language and code, and rows without a message are
 * deleted. Screen groups are matched by id and keep their rows when deleted. The web options use a
 * single row, which is overwritten or created. The CDBStructureAdo methods decide whether a table
 * applies to the file and run the work inside Attempt or AttemptWriting.
 */
#include <map>

#include "screens/generation_settings.h"
#include "storage/db_structure_ado.h"
#include "storage/questionnaire-file/file_readers.h"
#include "storage/questionnaire-file/file_rows.h"
#include "storage/questionnaire-file/tbl_error_message_odbc.h"
#include "storage/questionnaire-file/tbl_generation_settings_odbc.h"
#include "storage/questionnaire-file/tbl_internet_setting_odbc.h"

// The custom interview messages, the generation settings of the screen groups, and the web options.

namespace velto {
namespace {

/// A message's key is its language id times this, plus its code.
constexpr int32_t kCodesPerLanguage = 100;

// m_InternetSettings and m_ResponseBlocks are not in this list because they are read under
// Coverage::Full alone, while these pairs are read at any coverage.
template <class Row, class Link>
void LinkGroupColumns(Row& row, Link link)
{
    using S = CGenerationSettings;
    // This pair matters for saving, where it marks the row. Reading has already skipped marked
    // rows, so there it sets false.
    link(row.m_IsDeleted, &S::IsDeleted, &S::SetDeleted);
    link(row.m_TemplateName, &S::GetTemplateName, &S::SetTemplateName);
    link(row.m_TemplateProperties, &S::GetTemplateGenerationSettings, &S::SetTemplateGenerationSettings);
    link(row.m_Screen, &S::GetScreenGenerationSettings, &S::SetScreenGenerationSettings);
    link(row.m_Question, &S::GetQuestionGenerationSettings, &S::SetQuestionGenerationSettings);
    link(row.m_Chapter, &S::GetChapterGenerationSettings, &S::SetChapterGenerationSettings);
    link(row.m_Response, &S::GetResponseGenerationSettings, &S::SetResponseGenerationSettings);
    link(row.m_Open, &S::GetOpenGenerationSettings, &S::SetOpenGenerationSettings);
    link(row.m_Numerical, &S::GetNumericalGenerationSettings, &S::SetNumericalGenerationSettings);
    link(row.m_Label, &S::GetLabelGenerationSettings, &S::SetLabelGenerationSettings);
    link(row.m_ListBox, &S::GetListBoxGenerationSettings, &S::SetListBoxGenerationSettings);
    link(row.m_ComboBox, &S::GetComboBoxGenerationSettings, &S::SetComboBoxGenerationSettings);
    link(row.m_LoopItem, &S::GetLoopItemGenerationSettings, &S::SetLoopItemGenerationSettings);
    link(row.m_Button, &S::GetButtonGenerationSettings, &S::SetButtonGenerationSettings);
}

void SaveErrorMessageTable(const ConnectionPtr& connection, const CQuestionnaire& questionnaire)
{
    // A copy is needed because matched entries are taken out of it. What remains after the pass
    // over the rows are the messages that have no row yet.
    std::map<int64_t, CString> unsaved(questionnaire.GetErrorMessages().begin(),
                                       questionnaire.GetErrorMessages().end());
    CTblErrorMessageOdbc row;
    row.EditEachRow(connection, [&] {
        // The language id is widened to 64 bits before the multiplication, so a large one cannot
        // overflow. Language 9 with code 12 gives 912. As extract removes the entry, a second row
        // with the same key finds nothing and is deleted.
        const auto message = unsaved.extract(int64_t{row.m_LanguageId} * kCodesPerLanguage + row.m_MessageId);
        if (!message) {
            row.ADODelete();
            return;
        }
        row.m_MessageText = message.mapped();
        row.ADOUpdate();
    });
    for (const auto& [key, text] : unsaved) {
        row.ADOAddNew();
        // Takes the key apart again: 912 % 100 is code 12 and 912 / 100 is language 9. This holds
        // for codes from 0 to 99; language 9 with code 100 would give 1000, which is also language
        // 10 with code 0.
        row.m_MessageId = static_cast<int32_t>(key % kCodesPerLanguage);
        row.m_LanguageId = static_cast<int32_t>(key / kCodesPerLanguage);
        row.m_MessageText = text;
        row.ADOUpdate();
    }
}

/// A group that was deleted keeps its row, which is only marked.
void SaveScreenGroupTable(const ConnectionPtr& connection, CQuestionnaire& questionnaire)
{
    CTblGenerationSettingsOdbc row(questionnaire.GetVersion());
    row.ADOOpen(connection);
    std::unordered_set<int32_t> written;
    for (int group = 0; group < questionnaire.GetScreenGroupCount(); ++group) {
        CGenerationSettings& settings = *questionnaire.GetSettingsFromScreenGroup(group);
        // Two groups may carry the same id. With 4 and 4, the first edits row 4, and the second
        // passes -1 to get a row of its own instead of overwriting the first.
        EditOrAddRow(row, written.contains(settings.GetID()) ? -1 : settings.GetID());
        LinkGroupColumns(row, IntoRow<CGenerationSettings>{settings});
        row.m_InternetSettings = settings.GetInternetOptions().ToString();
        row.m_ResponseBlocks = settings.GetResponseBlocksGenerationSettings();
        // Reloading brings in the id of an added row. The group must have it before the screens
        // are saved, because they store it in m_GroupID.
        UpdateAndReload(row);
        settings.SetGivenID(row.m_SettingId, connection->MarkWork());
        settings.SetDirty(false, connection->MarkWork());
        written.insert(row.m_SettingId);
    }
}

}  // namespace

void ReadErrorMessageTable(const ConnectionPtr& connection, CQuestionnaire& questionnaire)
{
    CTblErrorMessageOdbc row;
    row.ForEachRow(connection,
                   [&] { questionnaire.SetCustomErrorMessage(row.m_LanguageId, row.m_MessageId, row.m_MessageText); });
    // Runs after the last row, so that it works on the full set of stored messages.
    if (questionnaire.GetVersion() < FileVersion::kMissingAnswerMessages)
        questionnaire.ApplyCustomErrorMessagesBackcompatibility();
}

// Must run before ReadScreenTable, which looks up a screen's group by id among those added here.
void ReadScreenGroupTable(const ConnectionPtr& connection, CQuestionnaire& questionnaire, Coverage coverage)
{
    CTblGenerationSettingsOdbc row(questionnaire.GetVersion());
    row.ForEachRow(connection, [&] {
        // The group is not loaded, so saving this questionnaire later leaves the marked row as it
        // is.
        if (row.m_IsDeleted)
            return;
        auto settings = std::make_unique<CGenerationSettings>();
        settings->SetID(row.m_SettingId);
        LinkGroupColumns(row, IntoObject<CGenerationSettings>{*settings});
        if (coverage == Coverage::Full) {
            settings->GetAdrInternetOptions()->FromString(row.m_InternetSettings);
            settings->SetResponseBlocksGenerationSettings(row.m_ResponseBlocks);
        }
        // Comes after the setters, so that a group just read does not count as changed.
        settings->SetDirty(false);
        questionnaire.AddScreenGroupFromSettings(std::move(settings), false);
    });
}

bool CDBStructureAdo::ReadErrorMessages(CQuestionnaire& questionnaire)
{
    // A file from before kErrorMessages is passed over as a success, and the messages in memory
    // stay as they are.
    if (questionnaire.GetVersion() < FileVersion::kErrorMessages)
        return true;
    return Attempt({u"CDBStructureAdo::ReadErrorMessages", &questionnaire},
                   [&] { ReadErrorMessageTable(m_connection, questionnaire); });
}

bool CDBStructureAdo::SaveErrorMessages(CQuestionnaire& questionnaire)
{
    // The version is tested before the connection, so an older file gives true even when nothing
    // is open.
    if (questionnaire.GetVersion() < FileVersion::kErrorMessages)
        return true;
    return m_isOpen && AttemptWriting({u"CDBStructureAdo::SaveErrorMessages", &questionnaire},
                                      [&] { SaveErrorMessageTable(m_connection, questionnaire); });
}

bool CDBStructureAdo::ReadGenerationSettings(CQuestionnaire& questionnaire)
{
    if (!m_isOpen)
        return false;
    return Attempt({u"CDBStructureAdo::ReadGenerationSettings", &questionnaire},
                   [&] { ReadScreenGroupTable(m_connection, questionnaire, Coverage::Full); });
}

bool CDBStructureAdo::SaveGenerationSettings(CQuestionnaire& questionnaire)
{
    if (!m_isOpen)
        return false;
    // SauverEcrans chains this call with &&, so a file too old for groups must give true here, or
    // its screens would not be saved.
    if (questionnaire.GetVersion() < FileVersion::kScreenGroups)
        return true;
    return AttemptWriting({u"CDBStructureAdo::SaveGenerationSettings", &questionnaire}, [&] {
        // SauverEcrans verifies this table too; the check is repeated so that the method also
        // works when called by itself.
        if (!CTblGenerationSettingsOdbc::VerifyTable(this))
            return false;
        SaveScreenGroupTable(m_connection, questionnaire);
        return true;
    });
}

bool CDBStructureAdo::ReadInternetSettings(CQuestionnaire& questionnaire)
{
    if (!m_isOpen)
        return false;
    return Attempt({u"CDBStructureAdo::ReadInternetSettings", &questionnaire}, [&] {
        CTblInternetSettingOdbc row(questionnaire.GetVersion());
        // With no row stored, the questionnaire keeps the options it has.
        if (row.OpenFirstRow(m_connection))
            row.ToInternetOptions(questionnaire.GetInternetOptions());
    });
}

bool CDBStructureAdo::SaveInternetSettings(CQuestionnaire& questionnaire)
{
    if (!m_isOpen)
        return false;
    return AttemptWriting({u"CDBStructureAdo::SaveInternetSettings", &questionnaire}, [&] {
        if (!CTblInternetSettingOdbc::VerifyTable(this))
            return false;
        CTblInternetSettingOdbc row(questionnaire.GetVersion());
        row.ADOOpen(m_connection);
        // Being at the end right after opening means that the table is empty. Otherwise the first
        // row is reused, so repeated saves do not pile up rows.
        if (row.IsADOEOF())
            row.ADOAddNew();
        row.FromInternetOptions(questionnaire.GetInternetOptions());
        row.ADOUpdate();
        return true;
    });
}

}  // namespace velto
