/*
 * Holds one revision's row in memory. The file version given to the constructor matters for
 * m_DesignVersion, whose column came later than the rest.
 */
#pragma once

#include "storage/questionnaire-file/file_record.h"

namespace velto {

/// A revision of the questionnaire.
class CTblRevisionOdbc : public CFileRecord<CTblRevisionOdbc> {
public:
    explicit CTblRevisionOdbc(int version, CDatabase* database = nullptr) : CFileRecord(version, database) {}

    static const FileTable& Table();

    int32_t m_RevisionId = 0;  ///< The position, from 1.
    CString m_Description;
    CString m_Author;
    COleDateTime m_Date;
    CString m_Questions;
    CString m_Modalities;
    CString m_Routings;
    CString m_DesignVersion;
};

}  // namespace velto
