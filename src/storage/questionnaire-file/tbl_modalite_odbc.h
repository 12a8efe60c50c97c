#pragma once

#include "model/question_codes.h"
#include "storage/questionnaire-file/file_record.h"

namespace velto {

/// A response ("modalité"). The row of one that was removed stays, so that its id is never given again.
class CTblModaliteOdbc : public CFileRecord<CTblModaliteOdbc> {
public:
    explicit CTblModaliteOdbc(int version, CDatabase* database = nullptr) : CFileRecord(version, database) {}

    static const FileTable& Table();
    /// Reads the responses that a question still has, in their order, from the ODBC data source.
    void RequeryQuestion(int32_t questionId);

    int32_t m_CodeModalite = 0;
    int32_t m_CodeQuestion = 0;
    int16_t m_OrdreModalite = 0;  ///< The position in its question, from 1.
    CString m_LibelleModalite;    ///< The long caption in the default language.
    bool m_EstSupprime = false;   ///< The response was removed.
    bool m_SemiOuverte = false;   ///< This and the next are unused.
    CString m_LibelleLongModalite;
    double m_ValeurModalite = 0;
    CString m_CodeSaisie;  ///< The entry code.
    bool m_IsExclusive = false;
    int16_t m_RotationBehaviour = 0;
    CString m_Versions;
    CString m_UserData;
    bool m_IsSelectable = true;
    int16_t m_BaseType = 0;
    bool m_IsTranslated = true;
    int32_t m_ResourceId = 0;
    int32_t m_SemiOpenQuestionId = 0;
    int16_t m_Indent = 0;
    CString m_Tags;
    double m_Probability = kEmptyNumber;
};

}  // namespace velto
