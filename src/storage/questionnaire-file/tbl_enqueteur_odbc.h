#pragma once

#include "storage/questionnaire-file/file_record.h"

namespace velto {

/// An interviewer ("enquêteur"). A new row keeps the number that it is given.
class CTblEnqueteurOdbc : public CFileRecord<CTblEnqueteurOdbc> {
public:
    explicit CTblEnqueteurOdbc(CDatabase* database = nullptr) : CFileRecord(kAnyFileVersion, database) {}

    static const FileTable& Table();
    static bool CreateTableADO(const CatalogPtr& catalog, CString& error);

    int32_t m_CodeEnqueteur = 0;
    CString m_Nom;     ///< The last name.
    CString m_Prenom;  ///< The first name.
};

}  // namespace velto
