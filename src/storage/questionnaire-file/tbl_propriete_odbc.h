#pragma once

#include "storage/questionnaire-file/file_record.h"

namespace velto {

/// The one row that describes a questionnaire file ("propriété": property).
class CTblProprieteOdbc : public CFileRecord<CTblProprieteOdbc> {
public:
    explicit CTblProprieteOdbc(CDatabase* database = nullptr) : CFileRecord(kAnyFileVersion, database) {}

    static const FileTable& Table();
    /// Adds the row of a new file, unless it is there.
    static bool AddPropriete1(CDBStructureAdo* store);

    /// False, leaving both as they are, for a text that is not two numbers joined by a point.
    bool GetFileVersion(int& major, int& minor) const;
    /// 5.06 is written "5.6".
    void SetFileVersion(int major, int minor);
    void SetNewestFileVersion();

    int32_t m_Cle = 0;
    COleDateTime m_DateCreation;
    COleDateTime m_DateModifStructure;  ///< The last change of the questionnaire.
    COleDateTime m_DateModifSaisie;
    CString m_Description;
    int16_t m_EstReponseMaj = 0;  ///< The response tables match the questionnaire.
    int16_t m_EstTurboMaj = 0;
    CString m_CheminTurbo;
    CString m_Version;
};

}  // namespace velto
