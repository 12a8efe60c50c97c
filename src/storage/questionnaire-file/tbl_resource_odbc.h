#pragma once

#include "storage/questionnaire-file/file_record.h"

namespace velto {

/// A media resource. Its bytes stay in a file of their own.
class CTblResourceOdbc : public CFileRecord<CTblResourceOdbc> {
public:
    explicit CTblResourceOdbc(int version, CDatabase* database = nullptr) : CFileRecord(version, database) {}

    static const FileTable& Table();

    int32_t m_ResourceId = 0;
    CString m_ResourceName;
    int16_t m_ResourceType = 0;
    CString m_ResourcePath;  ///< From the questionnaire file's folder, where there is a way.
    int16_t m_ResourceCode = 0;
    CString m_InControl;
    CString m_AdditionalParams;
    CString m_MimeType;
    int32_t m_LanguageID = 0;
    CString m_Versions;
    bool m_StoredOutside = false;
};

}  // namespace velto
