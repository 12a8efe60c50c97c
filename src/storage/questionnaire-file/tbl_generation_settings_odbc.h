#pragma once

#include "storage/questionnaire-file/file_record.h"

namespace velto {

/// The generation settings of a screen group. Files have the table from 4.10, once screens were saved.
class CTblGenerationSettingsOdbc : public CFileRecord<CTblGenerationSettingsOdbc> {
public:
    static constexpr int kFirstVersion = 410;

    explicit CTblGenerationSettingsOdbc(int version, CDatabase* database = nullptr)
        : CFileRecord(version < kFirstVersion ? kAnyFileVersion : version, database)
    {}

    static const FileTable& Table();

    int32_t m_SettingId = 0;
    bool m_IsDeleted = false;
    CString m_TemplateName;
    CString m_TemplateProperties;
    CString m_Screen;
    CString m_Question;
    CString m_Chapter;
    CString m_Response;
    CString m_Open;
    CString m_Numerical;
    CString m_Label;
    CString m_ListBox;
    CString m_ComboBox;
    CString m_LoopItem;
    CString m_Button;
    CString m_InternetSettings;
    CString m_ResponseBlocks;
};

}  // namespace velto
