/*
 * Reads and saves the media resources of a questionnaire, and keeps the responses that refer to
 * them in step. Paths of local files are stored relative to the folder of the questionnaire file
 * where possible and resolved against it on reading. A save may give a resource a new id; the rows
 * of the responses, written earlier with the former ids, are then gone over once more.
 */
#include "model/media_resource.h"
#include "model/modalite.h"
#include "platform/path.h"
#include "storage/db_structure_ado.h"
#include "storage/questionnaire-file/file_rows.h"
#include "storage/questionnaire-file/tbl_modalite_odbc.h"
#include "storage/questionnaire-file/tbl_resource_odbc.h"

namespace velto {
namespace {

// The id, the path and the versions are missing from this list because they need more than a copy;
// the read and save functions treat them separately.
template <class Row, class Link>
void LinkColumns(Row& row, Link link)
{
    using R = CMediaResource;
    link(row.m_ResourceName, &R::GetName, &R::SetName);
    link(row.m_ResourceType, &R::GetType, &R::SetType);
    link(row.m_ResourceCode, &R::GetCode, &R::SetCode);
    link(row.m_InControl, &R::GetInControl, &R::SetInControl);
    link(row.m_AdditionalParams, &R::GetAdditionalParams, &R::SetAdditionalParams);
    link(row.m_MimeType, &R::GetMimeType, &R::SetMimeType);
    link(row.m_LanguageID, &R::GetLanguageID, &R::SetLanguageID);
    link(row.m_StoredOutside, &R::IsStoredOutside, &R::SetStoredOutside);
}

/// Only such a path moves with the questionnaire file.
bool NamesLocalFile(const CString& path)
{
    return !path.IsEmpty() && !path.Contains(u"://");
}

// With the folder C:\Surveys, the path C:\Surveys\img\a.png is stored as img\a.png. When
// RelativePath has no result the path is stored unchanged, as are an empty one and one that
// contains "://".
CString StoredPath(const CString& folder, const CString& path)
{
    return NamesLocalFile(path) ? RelativePath(folder, path).value_or(path) : path;
}

// The reverse of StoredPath: img\a.png is joined to the folder the file is in now, while an
// absolute path is returned as stored.
CString ResolvedPath(const CString& folder, const CString& stored)
{
    return NamesLocalFile(stored) && !IsAbsolutePath(stored) ? CanonicalPath(JoinPath(folder, stored)) : stored;
}

/// True when a resource took a new id.
bool SaveResourceRows(const ConnectionPtr& connection, CQuestionnaire& questionnaire, const CString& folder)
{
    CTblResourceOdbc row(questionnaire.GetVersion());
    row.ADOOpen(connection);
    std::unordered_set<int32_t> written;
    bool isRenumbered = false;
    for (const auto& resource : questionnaire.AccessResources()) {
        // Kept before any change, because the comparison at the end of the loop needs the id with
        // which the responses were saved.
        const int32_t formerId = resource->GetId();
        // Two resources with one id would overwrite each other. If both have id 4, the first keeps
        // row 4 and the second is set to -1 so that it gets a row of its own. This comes before
        // the deletion, since otherwise a deleted duplicate would remove the row just written.
        if (written.contains(formerId))
            resource->SetGivenId(-1, connection->MarkWork());
        if (resource->IsDeleted()) {
            DeleteRowWithId(row, resource->GetId());
            continue;
        }
        EditOrAddRow(row, resource->GetId());
        LinkColumns(row, IntoRow<CMediaResource>{*resource});
        row.m_ResourcePath = StoredPath(folder, resource->GetPath());
        row.m_Versions = questionnaire.VersionsToString(resource->GetVersions());
        // The id of a new row is known only after the reload, so the resource takes it from the
        // record afterwards.
        UpdateAndReload(row);
        resource->SetGivenId(row.m_ResourceId, connection->MarkWork());
        written.insert(row.m_ResourceId);
        isRenumbered |= row.m_ResourceId != formerId;
    }
    return isRenumbered;
}

/// The responses are saved before the resources, with the ids that these had then.
void RewriteResourcesOfResponses(const ConnectionPtr& connection, const CQuestionnaire& questionnaire)
{
    // Maps each response by its code, which is how the rows of the table are matched. Rows without
    // a response in memory are not written.
    const auto responses = IndexById(AllResponsesOf(questionnaire), &CModalite::GetCode, RowOwner::Last);
    CTblModaliteOdbc row(questionnaire.GetVersion());
    row.EditEachRow(connection, [&] {
        if (const CModalite* response = LookUp(responses, row.m_CodeModalite)) {
            row.m_ResourceId = ResourceIdOf(questionnaire, *response);
            row.ADOUpdate();
        }
    });
}

}  // namespace

// Fails at once if the file is not open, but a file without the table of resources is a success
// that adds none.
bool CDBStructureAdo::ReadResources(CQuestionnaire& questionnaire)
{
    if (!m_isOpen)
        return false;
    return Attempt({u"CDBStructureAdo::ReadResources", &questionnaire}, [&] {
        // A file gets its table of resources with its first save of screens.
        OpenCatalog();
        if (!IsExistingTable(CString(CTblResourceOdbc::Table().layout.GetName())))
            return true;
        const CString folder = FolderOf(m_path);
        CTblResourceOdbc row(questionnaire.GetVersion());
        row.ForEachRow(m_connection, [&] {
            const auto resource = std::make_shared<CMediaResource>();
            resource->SetId(row.m_ResourceId);
            LinkColumns(row, IntoObject<CMediaResource>{*resource});
            resource->SetPath(ResolvedPath(folder, row.m_ResourcePath));
            resource->SetVersions(VersionsFromText(questionnaire, row.m_Versions));
            questionnaire.AddResource(resource);
        });
        return true;
    });
}

bool CDBStructureAdo::DoSaveResources(CQuestionnaire& questionnaire)
{
    return AttemptWriting({u"CDBStructureAdo::DoSaveResources", &questionnaire}, [&] {
        const bool isRenumbered = SaveResourceRows(m_connection, questionnaire, FolderOf(m_path));
        // The second pass over the responses is needed only if an id changed and the version of
        // the file stores resources with responses.
        if (isRenumbered && questionnaire.GetVersion() >= FileVersion::kResponseResources)
            RewriteResourcesOfResponses(m_connection, questionnaire);
    });
}

}  // namespace velto
