#pragma once

#include "storage/questionnaire-file/file_record.h"

namespace velto {

/// A response's captions in one language.
class CTblResponseCaptionOdbc : public CFileRecord<CTblResponseCaptionOdbc> {
public:
    explicit CTblResponseCaptionOdbc(int version, CDatabase* database = nullptr) : CFileRecord(version, database) {}

    static const FileTable& Table();
    /// Reads the rows of one question from the ODBC data source.
    void FilterQuestion(int32_t questionId);

    int32_t m_CodeModalite = 0;
    int32_t m_CodeQuestion = 0;
    int32_t m_LanguageId = 0;
    CString m_ShortCaption;  ///< Before 5.05, the long caption.
    CString m_LongCaption;
};

}  // namespace velto
