/*
 * Holds one row of the table Element, with a member for each column that Table() lists. The
 * initial values matter: a file too old to have a column leaves its member as it was set here. A
 * change to a default therefore changes how older files behave, not just new elements.
 */
#pragma once

#include "storage/questionnaire-file/file_record.h"

namespace velto {

/// An element of a classic screen. "Police" is its font.
class CTblElementOdbc : public CFileRecord<CTblElementOdbc> {
public:
    explicit CTblElementOdbc(int version, CDatabase* database = nullptr) : CFileRecord(version, database) {}

    static const FileTable& Table();
    /// Reads the elements of one screen from the ODBC data source.
    void RequeryScreen(int32_t screenId);

    int32_t m_CodeElement = 0;
    // RequeryScreen() selects on this number, so an element with a wrong one does not show up with
    // its screen.
    int32_t m_CodeEcran = 0;
    int32_t m_CodeQuestion = 0;
    int32_t m_CodeModalite = 0;
    CString m_LibelleElement;  ///< The caption.
    int16_t m_TypeElement = 0;
    int32_t m_CouleurFond = 0;
    int32_t m_CouleurAvant = 0;
    bool m_IsTransparent = false;
    int16_t m_EstEffet3D = 0;     ///< The border style.
    double m_PositionGauche = 0;  ///< Left, then top, width and height.
    double m_PositionHaut = 0;
    double m_PositionLargeur = 0;
    double m_PositionHauteur = 0;
    CString m_PoliceNom;
    double m_PoliceTaille = 0;
    // This and the next two are stored as Integer columns, not Boolean, hence int16_t and not
    // bool.
    int16_t m_PoliceGras = 0;
    int16_t m_PoliceItalique = 0;
    int16_t m_PoliceSouligne = 0;
    int16_t m_TypeSelection = 0;
    int32_t m_CodeBitmap = 0;  ///< The id of its resource.
    int16_t m_PositionBitmap = 0;
    CString m_CodeSaisie;  ///< The entry code.
    bool m_IsStartOnLoad = false;
    bool m_IsFullScreen = false;
    bool m_IsKeepRatio = false;
    bool m_IsStretch = false;
    int16_t m_PlayCount = 0;
    bool m_IsShowOrder = false;
    bool m_IsShowEntryCode = false;
    bool m_IsDynamicCaption = false;
    int16_t m_EditWidth = 0;
    int16_t m_EditHeight = 0;
    CString m_HTMLCell;
    CString m_HTMLBefore;
    CString m_HTMLAfter;
    CString m_DynamicResource;
    bool m_IsSortItems = false;
    int16_t m_FormPosition = 0;
    int16_t m_PoliceCharSet = 0;
    bool m_IsCaptionUpdate = false;
    CString m_HTMLLine;
    CString m_HTMLControl;
    bool m_IsShowTicks = false;
    int16_t m_Alignment = 0;
    // True, unlike most flags here: a file of version 404 has no such column, so its elements
    // start recording on load.
    bool m_IsStartRecordingOnLoad = true;
    bool m_IsAllowRecordingPause = true;
    bool m_IsVisible = true;  ///< Unused.
    int16_t m_ScriptType = 0;
    CString m_ResponseBlock;
    bool m_IsErrorControl = false;
    bool m_IsGenerateHTMLFont = false;
    CString m_Skin;
    CString m_MMInControl;
    CString m_MMAfter;
    bool m_IsAutomaticHeight = false;
    int16_t m_HTMLPosition = 0;
    // The same -1 is the upgradeValue of the column, so upgraded rows and new elements agree.
    int16_t m_HierarchyLevel = -1;
    CString m_CustomProperties;
    CString m_HTMLClass;  ///< Unused.
};

}  // namespace velto
