#pragma once

#include "storage/questionnaire-file/file_record.h"

namespace velto {

/// A language of the questionnaire.
class CTblLanguageOdbc : public CFileRecord<CTblLanguageOdbc> {
public:
    explicit CTblLanguageOdbc(int version, CDatabase* database = nullptr) : CFileRecord(version, database) {}

    static const FileTable& Table();

    int32_t m_LanguageId = 0;
    bool m_IsDefault = false;
    CString m_LanguageName;  ///< Written, but never read.
    CString m_IETFName;
    int32_t m_ParentLanguageId = 0;
};

}  // namespace velto
