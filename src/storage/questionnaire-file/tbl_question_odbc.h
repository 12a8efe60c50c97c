#pragma once

#include "storage/questionnaire-file/file_record.h"

namespace velto {

/// A question, chapter or loop. The row of one that was removed stays, so that its id is never given again.
class CTblQuestionOdbc : public CFileRecord<CTblQuestionOdbc> {
public:
    explicit CTblQuestionOdbc(int version, CDatabase* database = nullptr) : CFileRecord(version, database) {}

    static const FileTable& Table();
    /// In the questions' order.
    void Open() override;

    int32_t m_OrdreQuestion = 0;  ///< The position, from 1.
    int32_t m_CodeQuestion = 0;
    CString m_LibelleCourt;  ///< The shortcut.
    int16_t m_Indent = 0;
    int16_t m_PictureType = 0;  ///< The element kind.
    CString m_LibelleLong;      ///< The long caption in the default language.
    int16_t m_TypeQuestion = 0;
    bool m_EstNonReponse = false;
    bool m_EstEchelle = false;
    bool m_EstSemiOuverte = false;
    int16_t m_NbreDecimal = 0;
    double m_BorneMin = 0;
    double m_BorneMax = 0;
    bool m_EstMultiple = false;
    int16_t m_NbMaxReponse = 0;
    int16_t m_NroTableReponse = 0;
    int16_t m_EstSupprime = 0;  ///< The question was removed.
    int16_t m_TypeLiaison = 0;
    int32_t m_CodeQuestionSource = 0;
    int16_t m_EstEntete = 0;       ///< Invisible when imported.
    CString m_ExpressionCalculee;  ///< The most responses that are visible.
    int16_t m_OrdreReponse = 0;
    int16_t m_EstVisible = 0;
    int16_t m_EstOrthographe = 0;  ///< The anonymity.
    int32_t m_ExpDebut = 0;        ///< This and the next two are unused.
    int32_t m_ExpLongueur = 0;
    int32_t m_ExpEspacement = 0;
    int16_t m_EstClasse = 0;
    int16_t m_EstArret = 0;
    int16_t m_TypeImportation = 0;
    CString m_ChaineImportation;
    CString m_BaseImportation;
    int16_t m_EstImportationParNumero = 0;  ///< The closed importation type.
    int16_t m_EstQuota = 0;
    int16_t m_EstSauvegarde = 0;
    int16_t m_EstVisibleDansAnalyse = 0;
    int16_t m_NroTableReponseBoucle = 0;
    bool m_EstTableau = false;
    int32_t m_CodeBoucleSource = 0;
    bool m_EstDevelopperNiveau = false;
    int16_t m_NroTableReponseReference = 0;
    CString m_FastFinderBase;
    CString m_FastFinderQuery;
    bool m_FastFinderMustMatch = false;
    int16_t m_IsUppercase = 0;
    bool m_IsLevelLink = false;
    bool m_IsSemiOpenMandatory = false;
    int32_t m_RotationSeed = -1;
    int16_t m_DateType = 0;
    CString m_Versions;
    CString m_NREntry;
    bool m_IsRecording = false;
    int32_t m_QuestionClassId = -1;
    CString m_UserData;
    bool m_IsProbabilityQuestion = false;
    CString m_IVRNumber;
    CString m_AdditionalTables;
    bool m_IsTranslated = true;
    int32_t m_IncrementQuestionId = 0;
    CString m_LinkedModalities;
    int16_t m_HierarchicalType = 0;
    CString m_HierarchicalSeparator;
    int16_t m_HierarchicalDefaultDisplay = 0;
    CString m_Tags;
    bool m_IsSystem = false;
    int16_t m_StraightliningType = 0;
};

}  // namespace velto
