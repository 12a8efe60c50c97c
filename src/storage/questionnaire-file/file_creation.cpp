#include <algorithm>

#include "platform/file_system.h"
#include "questionnaire/questionnaire.h"
#include "storage/db_structure_ado.h"
#include "storage/questionnaire-file/tbl_error_message_odbc.h"
#include "storage/questionnaire-file/tbl_filtre_odbc.h"
#include "storage/questionnaire-file/tbl_internet_setting_odbc.h"
#include "storage/questionnaire-file/tbl_language_odbc.h"
#include "storage/questionnaire-file/tbl_modalite_odbc.h"
#include "storage/questionnaire-file/tbl_propriete_odbc.h"
#include "storage/questionnaire-file/tbl_question_caption_odbc.h"
#include "storage/questionnaire-file/tbl_question_class_odbc.h"
#include "storage/questionnaire-file/tbl_question_odbc.h"
#include "storage/questionnaire-file/tbl_response_caption_odbc.h"
#include "storage/questionnaire-file/tbl_revision_odbc.h"
#include "storage/questionnaire-file/tbl_tag_odbc.h"
#include "storage/questionnaire-file/tbl_version_odbc.h"

namespace velto {
namespace {

/// The tables of screens, resources, semi-open answers and interviewers are created when they are first needed.
constexpr bool (*kCreationSteps[])(CDBStructureAdo*) = {
    CTblProprieteOdbc::CreateTable,
    CTblQuestionOdbc::CreateTable,
    CTblModaliteOdbc::CreateTable,
    CTblFiltreOdbc::CreateTable,
    CTblErrorMessageOdbc::CreateTable,
    CTblLanguageOdbc::CreateTable,
    CTblQuestionCaptionOdbc::CreateTable,
    CTblResponseCaptionOdbc::CreateTable,
    CTblVersionOdbc::CreateTable,
    CTblInternetSettingOdbc::CreateTable,
    CTblQuestionClassOdbc::CreateTable,
    CTblRevisionOdbc::CreateTable,
    CTblTagOdbc::CreateTable,
    CTblProprieteOdbc::AddPropriete1,
};

void RemoveFileIfPresent(const CString& path)
{
    // Another connection would go on reading and writing the file that is no longer there, and lose all it wrote.
    if (IsSqliteFileInUse(path))
        throw CFileException(CFileException::Cause::SharingViolation, path);
    CFileException error;
    if (!RemoveFile(path, &error) && error.GetCause() != CFileException::Cause::FileNotFound)
        throw error;
}

/// False, without a text, when the file has no row of properties.
template <class Change>
bool ChangeProperties(const ConnectionPtr& connection, Change change)
{
    CTblProprieteOdbc properties;
    if (!properties.OpenFirstRow(connection))
        return false;
    change(properties);
    properties.ADOUpdate();
    return true;
}

}  // namespace

bool CDBStructureAdo::CreateDatabase(int /*unused*/)
{
    const StoreOperation operation = {u"CDBStructureAdo::CreateDatabase"};
    const auto createFile = [this] {
        Close();
        // The path of any other store is the name of a server, which a local file may have too.
        if (IsQuestionnaireFile())
            RemoveFileIfPresent(m_path);
        auto connection = std::make_shared<CADOConnection>();
        connection->Create(m_connectionString + u";Jet OLEDB:Engine Type=5");
        m_connection = std::move(connection);
        m_isOpen = true;
        OpenCatalog();
    };
    const auto createTables = [this] {
        return std::ranges::all_of(kCreationSteps, [this](auto step) { return step(this); });
    };
    return Attempt(operation, createFile) && AttemptWriting(operation, createTables);
}

bool CDBStructureAdo::WriteUpdateQuestionnaire()
{
    return AttemptWriting({u"CDBStructureAdo::WriteUpdateQuestionnaire"}, [this] {
        return ChangeProperties(m_connection, [](CTblProprieteOdbc& properties) {
            properties.m_DateModifStructure = COleDateTime::GetCurrentTime();
            properties.m_EstReponseMaj = 0;
        });
    });
}

bool CDBStructureAdo::SaveQuestionnaireVersion(CQuestionnaire& questionnaire)
{
    return AttemptWriting({u"CDBStructureAdo::SaveQuestionnaireVersion"}, [&] {
        return ChangeProperties(m_connection, [&](CTblProprieteOdbc& properties) {
            properties.SetFileVersion(questionnaire.GetMajorVersion(), questionnaire.GetMinorVersion());
        });
    });
}

bool CDBStructureAdo::WriteUpdateStructure(bool upToDate)
{
    if (m_surveyId != kNoSurvey)
        return true;
    return AttemptWriting({u"CDBStructureAdo::WriteUpdateStructure"}, [&] {
        return ChangeProperties(m_connection,
                                [&](CTblProprieteOdbc& properties) { properties.m_EstReponseMaj = upToDate; });
    });
}

}  // namespace velto
