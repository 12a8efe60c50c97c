/*
 * Holds one row of the Versions table in memory, its members tied to columns by the layout that
 * Table() returns.
 */
#pragma once

#include "storage/questionnaire-file/file_record.h"

namespace velto {

/// One of the survey's scenario versions.
class CTblVersionOdbc : public CFileRecord<CTblVersionOdbc> {
public:
    explicit CTblVersionOdbc(int version, CDatabase* database = nullptr) : CFileRecord(version, database) {}

    static const FileTable& Table();

    int32_t m_VersionId = 0;
    CString m_LongCaption;
    CString m_ShortCaption;
};

}  // namespace velto
