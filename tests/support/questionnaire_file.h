#pragma once

#include "storage/db_structure_ado.h"
#include "support/temporary_folder.h"

namespace velto {

/// An empty questionnaire file in a folder of its own, which goes with the object, and a store that is open on it.
class TestQuestionnaireFile {
public:
    /// As CreateDatabase makes it.
    TestQuestionnaireFile();
    /// As a file of that version (504 is 5.04) stands once screens were saved, with only the columns that it had.
    explicit TestQuestionnaireFile(int version);

    const TemporaryFolder& Folder() const { return m_folder; }
    const CString& Path() const { return m_store.GetPath(); }
    CDBStructureAdo& Store() { return m_store; }
    /// Runs a statement and gives its rows as QueryText does.
    CString Query(const CString& sql) const;

private:
    TemporaryFolder m_folder;
    CDBStructureAdo m_store{CDBStructureAdo::GetZevConnectionString(m_folder.PathOf(u"survey.zev"))};
};

/// Gives the database of an open store the tables of a questionnaire file of that version, with only the columns that
/// it had, as a file of that version stands once screens were saved; on a server too.
void CreateQuestionnaireFileTables(CDBStructureAdo& store, int version);

}  // namespace velto
