/*
 * Holds one row of the question classes; the members are the targets of the column list that
 * Table() returns.
 */
#pragma once

#include "storage/questionnaire-file/file_record.h"

namespace velto {

/// A question class.
class CTblQuestionClassOdbc : public CFileRecord<CTblQuestionClassOdbc> {
public:
    explicit CTblQuestionClassOdbc(int version, CDatabase* database = nullptr) : CFileRecord(version, database) {}

    static const FileTable& Table();

    int32_t m_QuestionClassId = 0;
    CString m_Caption;
};

}  // namespace velto
