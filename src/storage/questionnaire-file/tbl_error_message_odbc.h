#pragma once

#include "storage/questionnaire-file/file_record.h"

namespace velto {

/// The questionnaire's own text for an interview message, in one language.
class CTblErrorMessageOdbc : public CFileRecord<CTblErrorMessageOdbc> {
public:
    explicit CTblErrorMessageOdbc(CDatabase* database = nullptr) : CFileRecord(kAnyFileVersion, database) {}

    static const FileTable& Table();

    int32_t m_MessageId = 0;
    int32_t m_LanguageId = 0;
    CString m_MessageText;
};

}  // namespace velto
