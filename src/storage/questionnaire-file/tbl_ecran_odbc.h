#pragma once

#include "storage/questionnaire-file/file_record.h"

namespace velto {

class CInternetOptions;

/// A classic screen ("écran"). Up to 5.00 its web options lay in the columns from IsUsingDefault to IsUseHTMLTable,
/// which are no longer written; since then they are the one text InternetSettings.
class CTblEcranOdbc : public CFileRecord<CTblEcranOdbc> {
public:
    explicit CTblEcranOdbc(int version, CDatabase* database = nullptr) : CFileRecord(version, database) {}

    static const FileTable& Table();
    /// Also carries each screen's web options over into the new column.
    static bool MoveTo501(CDBStructureAdo* store, CString& error);

    /// Reads the screen's web options from wherever the record's version keeps them.
    void ToInternetOptions(CInternetOptions& options) const;

    int32_t m_CodeEcran = 0;
    CString m_LibelleEcran;  ///< The caption.
    int32_t m_CouleurFond = 0;
    int32_t m_CouleurSelection = 0;
    int16_t m_PositionOutil = 0;
    int16_t m_EstSousFormulaire = 0;  ///< The sub-form type.
    CString m_HelpText;               ///< The theme and the page template.
    bool m_IsRemoveEmptySpaces = false;
    bool m_IsShowDisabled = false;
    int16_t m_CheckBoxSize = 200;
    int32_t m_ResourceId = 0;
    int16_t m_ResourcePosition = 0;
    int32_t m_ToolboxColour = 0;
    int32_t m_ToolboxResourceId = 0;
    int16_t m_ToolboxResourcePosition = 0;
    bool m_IsPreviousButton = false;
    bool m_IsAppointmentButton = false;
    CString m_InternetSettings;
    bool m_IsUsingDefault = false;
    CString m_htmlHeader;
    CString m_htmlFooter;
    CString m_refNextPic;
    CString m_refPreviousPic;
    CString m_refPausePic;
    bool m_IsPauseButton = false;
    CString m_htmlBetweenButtons;
    bool m_IsHeaderColumn = false;
    CString m_strColumn;
    CString m_htmlHeaderColumn;
    CString m_htmlOtherColumns;
    CString m_htmlFrame;  ///< Unused.
    int16_t m_TabOrderType = 0;
    int32_t m_MaxSubForms = -1;
    CString m_htmlAfterButtons;
    CString m_htmlBeforeButtons;
    CString m_htmlNextProperties;
    CString m_htmlPauseProperties;
    CString m_htmlPreviousProperties;
    CString m_htmlBodyTag;
    CString m_htmlTableTag;
    bool m_IsUseHTMLTable = true;
    int32_t m_GroupID = 0;
    bool m_IsAutoSubmit = false;
    CString m_strMaxSubForms;  ///< Takes the place of MaxSubForms from 5.03.
};

}  // namespace velto
