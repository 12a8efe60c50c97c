#pragma once

#include "storage/questionnaire-file/file_record.h"

namespace velto {

/// A tag. Files have the table from 5.05.
class CTblTagOdbc : public CFileRecord<CTblTagOdbc> {
public:
    explicit CTblTagOdbc(int version, CDatabase* database = nullptr) : CFileRecord(version, database) {}

    static const FileTable& Table();

    int32_t m_TagId = 0;
    CString m_Caption;
    CString m_Description;
};

}  // namespace velto
