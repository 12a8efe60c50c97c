#pragma once

#include "storage/questionnaire-file/file_record.h"

namespace velto {

/// A routing ("filtre"). No upgrade adds the column Name, which only files from 6.04 use.
class CTblFiltreOdbc : public CFileRecord<CTblFiltreOdbc> {
public:
    explicit CTblFiltreOdbc(int version, CDatabase* database = nullptr);

    static const FileTable& Table();

    int32_t m_CodeFiltre = 0;
    int16_t m_TypeFiltre = 0;
    int32_t m_CodeQuestionDepart = 0;   ///< The start question.
    int32_t m_CodeQuestionArrivee = 0;  ///< The target question.
    int16_t m_TypeCondition = 0;
    CString m_ModalitesFiltres;  ///< The responses of the condition.
    CString m_Condition;
    CString m_Message;
    int16_t m_EstBloquant = 0;
    CString m_ModalitesNePasPoser;  ///< The responses to ignore.
    CString m_SpecifierValeur;
    CString m_SpecifierValeurSinon;
    int16_t m_EstAvant = 0;    ///< Runs before the question.
    int16_t m_EstPendant = 0;  ///< Runs during it.
    int16_t m_EstApres = 0;    ///< Runs after it.
    int16_t m_IsEdits = 0;
    CString m_Versions;
    CString m_Description;
    bool m_IsRunIfNotAsked = false;
    int32_t m_RoutingOrder = 0;
    bool m_IsRestart = false;  ///< Runs on an error.
    CString m_Name;
};

}  // namespace velto
