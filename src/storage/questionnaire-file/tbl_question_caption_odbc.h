#pragma once

#include "storage/questionnaire-file/file_record.h"

namespace velto {

/// A question's captions in one language.
class CTblQuestionCaptionOdbc : public CFileRecord<CTblQuestionCaptionOdbc> {
public:
    explicit CTblQuestionCaptionOdbc(int version, CDatabase* database = nullptr) : CFileRecord(version, database) {}

    static const FileTable& Table();
    /// Reads the rows of one question from the ODBC data source.
    void FilterQuestion(int32_t questionId);

    int32_t m_CodeQuestion = 0;
    int32_t m_LanguageId = 0;
    CString m_LongCaption;
    CString m_ShortCaption;
};

}  // namespace velto
