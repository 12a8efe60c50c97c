/*
 * Translates between a row of [Ecran] or [Element] and the screen or element object in memory. The
 * Link templates pair a column with a getter and a setter, and the link argument picks the
 * direction: IntoObject fills an object from a row, IntoRow fills a row from an object.
 * ScreenFromRow and ElementFromRow build new objects for the reading code, while SaveScreenInTbl
 * and SaveElementInTbl fill the record that the saving code then writes. What needs a lookup, a
 * conversion or a version check is done by hand in these four functions.
 */
#include "foundation/static_tools.h"
#include "platform/database/database_error.h"
#include "screens/ecran.h"
#include "screens/screen_group.h"
#include "storage/db_structure_ado.h"
#include "storage/questionnaire-file/file_readers.h"
#include "storage/questionnaire-file/file_rows.h"
#include "storage/questionnaire-file/tbl_ecran_odbc.h"
#include "storage/questionnaire-file/tbl_element_odbc.h"

// What the columns of [Ecran] and [Element] hold, in both directions.

namespace velto {
namespace {

// Row is deduced as const when a row is read and as non-const when it is saved, so one list serves
// both and the reading side cannot write to the record. A pair added here is read at any Coverage;
// one that belongs to a full read alone goes into LinkFurtherScreenColumns.
template <class Row, class Link>
void LinkBasicScreenColumns(Row& row, Link link)
{
    using S = CEcran;
    link(row.m_CouleurFond, &S::GetCouleurFond, &S::SetCouleurFond);
    link(row.m_CouleurSelection, &S::GetCouleurSelection, &S::SetCouleurSelection);
    link(row.m_PositionOutil, &S::GetPositionBarreOutil, &S::SetPositionBarreOutil);
    link(row.m_EstSousFormulaire, &S::GetSubFormType, &S::SetSubFormType);
    link(row.m_ResourcePosition, &S::GetResourcePosition, &S::SetResourcePosition);
    link(row.m_ToolboxResourcePosition, &S::GetToolboxResourcePosition, &S::SetToolboxResourcePosition);
    link(row.m_ToolboxColour, &S::GetToolboxColour, &S::SetToolboxColour);
    link(row.m_CheckBoxSize, &S::GetCheckBoxSize, &S::SetCheckBoxSize);
    link(row.m_IsRemoveEmptySpaces, &S::IsRemoveEmptySpaces, &S::SetRemoveEmptySpaces);
    link(row.m_IsShowDisabled, &S::IsShowDisabled, &S::SetShowDisabled);
}

// These pairs are read under Coverage::Full alone, so a screen read with another coverage keeps
// the values it was constructed with. Saving applies both lists regardless.
template <class Row, class Link>
void LinkFurtherScreenColumns(Row& row, Link link)
{
    using S = CEcran;
    link(row.m_IsPreviousButton, &S::IsPreviousButton, &S::SetPreviousButton);
    link(row.m_IsAppointmentButton, &S::IsAppointmentButton, &S::SetAppointmentButton);
    link(row.m_IsAutoSubmit, &S::IsAutoSubmit, &S::SetAutoSubmit);
    link(row.m_TabOrderType, &S::GetTabOrderType, &S::SetTabOrderType);
    // The limit travels as text here. ScreenFromRow replaces it for files older than
    // kSubFormCountAsText, and SaveScreenInTbl also writes it as a number to m_MaxSubForms.
    link(row.m_strMaxSubForms, &S::GetMaxSubForms, &S::SetMaxSubForms);
}

template <class Row, class Link>
void LinkBasicElementColumns(Row& row, Link link)
{
    using E = CElement;
    link(row.m_CodeQuestion, &E::GetCodeQuestion, &E::SetCodeQuestion);
    link(row.m_CodeModalite, &E::GetCodeModalite, &E::SetCodeModalite);
    link(row.m_LibelleElement, &E::GetLibelle, &E::SetLibelle);
    link(row.m_TypeElement, &E::GetType, &E::SetType);
    link(row.m_CouleurFond, &E::GetCouleurFond, &E::SetCouleurFond);
    link(row.m_CouleurAvant, &E::GetCouleurAvant, &E::SetCouleurAvant);
    link(row.m_EstEffet3D, &E::GetBorder, &E::SetBorder);
    link(row.m_TypeSelection, &E::GetTypeSelection, &E::SetTypeSelection);
    link(row.m_PositionBitmap, &E::GetPositionBitmap, &E::SetPositionBitmap);
    link(row.m_CodeSaisie, &E::GetCodeSaisie, &E::SetCodeSaisie);
    link(row.m_IsTransparent, &E::IsTransparent, &E::SetTransparent);
    link(row.m_IsDynamicCaption, &E::IsDynamicCaption, &E::SetDynamicCaption);
    link(row.m_IsFullScreen, &E::IsFullScreen, &E::SetFullScreen);
    link(row.m_IsKeepRatio, &E::IsKeepRatio, &E::SetKeepRatio);
    link(row.m_IsShowEntryCode, &E::IsShowEntryCode, &E::SetShowEntryCode);
    link(row.m_IsShowOrder, &E::IsShowOrder, &E::SetShowOrder);
    link(row.m_IsStartOnLoad, &E::IsStartOnLoad, &E::SetStartOnLoad);
    link(row.m_IsStretch, &E::IsStretch, &E::SetStretch);
    link(row.m_PlayCount, &E::GetPlayCount, &E::SetPlayCount);
    link(row.m_EditHeight, &E::GetEditHeight, &E::SetEditHeight);
    link(row.m_EditWidth, &E::GetEditWidth, &E::SetEditWidth);
    link(row.m_HTMLAfter, &E::GetHTMLAfter, &E::SetHTMLAfter);
    link(row.m_HTMLBefore, &E::GetHTMLBefore, &E::SetHTMLBefore);
    link(row.m_HTMLCell, &E::GetHTMLCell, &E::SetHTMLCell);
    link(row.m_DynamicResource, &E::GetDynamicResource, &E::SetDynamicResource);
    link(row.m_IsSortItems, &E::IsSortItems, &E::SetSortItems);
    // For files older than kFormPositions, ElementFromRow overwrites this value after the list has
    // run.
    link(row.m_FormPosition, &E::GetFormPosition, &E::SetFormPosition);
    link(row.m_IsCaptionUpdate, &E::IsCaptionUpdate, &E::SetCaptionUpdate);
    link(row.m_HTMLLine, &E::GetHTMLLine, &E::SetHTMLLine);
    link(row.m_HTMLControl, &E::GetHTMLControl, &E::SetHTMLControl);
    link(row.m_IsShowTicks, &E::IsShowTicks, &E::SetShowTicks);
    link(row.m_Alignment, &E::GetAlignment, &E::SetAlignment);
    link(row.m_IsStartRecordingOnLoad, &E::IsStartRecordingOnLoad, &E::SetStartRecordingOnLoad);
    link(row.m_IsAllowRecordingPause, &E::IsAllowRecordingPause, &E::SetAllowRecordingPause);
    link(row.m_ScriptType, &E::GetScriptType, &E::SetScriptType);
    link(row.m_ResponseBlock, &E::GetResponseBlockAsString, &E::SetResponseBlockFromString);
    link(row.m_IsErrorControl, &E::IsErrorControl, &E::SetErrorControl);
    link(row.m_IsGenerateHTMLFont, &E::IsGenerateHTMLFont, &E::SetGenerateHTMLFont);
    link(row.m_Skin, &E::GetSkin, &E::SetSkin);
    link(row.m_IsAutomaticHeight, &E::IsAutomaticHeight, &E::SetAutomaticHeight);
    link(row.m_HTMLPosition, &E::GetHTMLPosition, &E::SetHTMLPosition);
    link(row.m_HierarchyLevel, &E::GetHierarchyLevel, &E::SetHierarchyLevel);
    link(row.m_CustomProperties, &E::PrepareCustomProperties, &E::ReadCustomProperties);
}

template <class Row, class Link>
void LinkFurtherElementColumns(Row& row, Link link)
{
    using E = CElement;
    link(row.m_MMInControl, &E::GetMMInControl, &E::SetMMInControl);
    link(row.m_MMAfter, &E::GetMMAfter, &E::SetMMAfter);
}

// The size is stored as width and height, not as right and bottom edges: left 10 with width 30 is
// a rectangle that ends at 40. The accessors belong to CRectDouble, so callers pass the element's
// position rather than the element.
template <class Row, class Link>
void LinkPositionColumns(Row& row, Link link)
{
    using R = CRectDouble;
    link(row.m_PositionGauche, &R::GetLeft, &R::SetLeft);
    link(row.m_PositionHaut, &R::GetTop, &R::SetTop);
    link(row.m_PositionLargeur, &R::GetWidth, &R::SetWidth);
    link(row.m_PositionHauteur, &R::GetHeight, &R::SetHeight);
}

template <class Row, class Link>
void LinkFontColumns(Row& row, Link link)
{
    using F = CPolice;
    link(row.m_PoliceNom, &F::GetNom, &F::SetNom);
    link(row.m_PoliceTaille, &F::GetTaille, &F::SetTaille);
    link(row.m_PoliceGras, &F::EstGras, &F::SetGras);
    link(row.m_PoliceItalique, &F::EstItalique, &F::SetItalique);
    link(row.m_PoliceSouligne, &F::EstSouligne, &F::SetSouligne);
    link(row.m_PoliceCharSet, &F::GetCharSet, &F::SetCharSet);
}

}  // namespace

// Returns a screen that the caller owns and that is not yet in the questionnaire; ReadScreenTable
// adds it and settles its group, as m_GroupID is not used here. The questionnaire's resources must
// be loaded before, because the resource ids in the row are turned into indexes among them.
std::unique_ptr<CEcran> ScreenFromRow(const CTblEcranOdbc& row, const CQuestionnaire& questionnaire, Coverage coverage)
{
    auto screen = std::make_unique<CEcran>();
    screen->SetQuestionnaire(&questionnaire);
    screen->SetCodeEcran(row.m_CodeEcran);
    screen->SetLibelle(row.m_LibelleEcran);
    screen->SetResource(ResourceIndexOf(questionnaire, row.m_ResourceId));
    screen->SetToolboxResource(ResourceIndexOf(questionnaire, row.m_ToolboxResourceId));
    LinkBasicScreenColumns(row, IntoObject<CEcran>{*screen});
    // HelpText carries the theme and the Qmp together in one text. If it cannot be read, the
    // exception frees the half-built screen and leaves before ReadScreenTable can add it; the
    // message names the screen by its code.
    if (CString error; !screen->SetThemeAndQmp(row.m_HelpText, error))
        throw CDatabaseError(
            CDatabaseError::Code::Failed,
            Formatted(u"The column HelpText of the screen %ld cannot be read: %s", row.m_CodeEcran, error));
    if (coverage == Coverage::Full) {
        LinkFurtherScreenColumns(row, IntoObject<CEcran>{*screen});
        // Older files hold the limit as a number, so it is turned into text, 5 becoming "5". This
        // has to follow LinkFurtherScreenColumns, which has just set the limit from
        // m_strMaxSubForms.
        if (questionnaire.GetVersion() < FileVersion::kSubFormCountAsText)
            screen->SetMaxSubForms(Formatted(u"%d", row.m_MaxSubForms));
        row.ToInternetOptions(*screen->GetAdrInternetOptions());
    }
    return screen;
}

// Fills the columns but does not write the record, which is left to the caller. m_CodeEcran is not
// set, because a new row gets its id on being stored and SaveScreenRows reads it back. Resources
// and groups must have been saved before, since their ids are copied into the record here.
void CDBStructureAdo::SaveScreenInTbl(const CQuestionnaire& questionnaire, const CEcran& screen, CTblEcranOdbc& record)
{
    LinkBasicScreenColumns(record, IntoRow<CEcran>{screen});
    record.m_HelpText = screen.GetThemeAndQmpAsString();
    LinkFurtherScreenColumns(record, IntoRow<CEcran>{screen});
    // A caption longer than kLongestStoredCaption is stored shortened, and is read back that way.
    record.m_LibelleEcran = FittedToColumn(screen.GetCaption(questionnaire), CEcran::kLongestStoredCaption);
    record.m_ResourceId = ResourceIdAt(questionnaire, screen.GetResource());
    record.m_ToolboxResourceId = ResourceIdAt(questionnaire, screen.GetToolboxResource());
    record.m_MaxSubForms = CStaticTools::ToLong(screen.GetMaxSubForms());
    record.m_InternetSettings = screen.GetInternetOptions().ToString();
    // A screen in no group skips the assignment, so m_GroupID keeps what the record already held.
    if (const CScreenGroup* group = GroupOf(questionnaire, screen))
        record.m_GroupID = group->GetGroupID();
}

// Returns an element that has no screen yet; LireControles finds the screen by m_CodeEcran and
// adds the element to it.
std::unique_ptr<CElement> ElementFromRow(const CTblElementOdbc& row, const CQuestionnaire& questionnaire,
                                         Coverage coverage)
{
    auto element = std::make_unique<CElement>();
    element->SetCodeElement(row.m_CodeElement);
    LinkBasicElementColumns(row, IntoObject<CElement>{*element});
    if (coverage == Coverage::Full)
        LinkFurtherElementColumns(row, IntoObject<CElement>{*element});
    LinkPositionColumns(row, IntoObject<CRectDouble>{*element->GetAdrPosition()});
    // The position is filled in place through GetAdrPosition, but the font is put together in a
    // local object and handed over whole with SetPolice.
    CPolice font;
    LinkFontColumns(row, IntoObject<CPolice>{font});
    element->SetPolice(font);
    // The column is used twice: as the plain id and, looked up among the questionnaire's
    // resources, as an index. Saving derives it from the index.
    element->SetCodeBitmap(row.m_CodeBitmap);
    element->SetResource(ResourceIndexOf(questionnaire, row.m_CodeBitmap));
    // Files from before kFormPositions have the position worked out from the question: code 12
    // gives Band, 0 or -1 gives Fixed. This must come after LinkBasicElementColumns, which has
    // already set a position from m_FormPosition.
    if (questionnaire.GetVersion() < FileVersion::kFormPositions)
        element->SetFormPosition(row.m_CodeQuestion >= 1 ? FormPosition::Band : FormPosition::Fixed);
    return element;
}

void CDBStructureAdo::SaveElementInTbl(const CQuestionnaire& questionnaire, const CElement& element,
                                       CTblElementOdbc& record)
{
    LinkBasicElementColumns(record, IntoRow<CElement>{element});
    LinkFurtherElementColumns(record, IntoRow<CElement>{element});
    LinkPositionColumns(record, IntoRow<CRectDouble>{element.GetPosition()});
    LinkFontColumns(record, IntoRow<CPolice>{element.GetPolice()});
    // The screen must have its stored code by now, which is why screens are saved before elements.
    // An element without a screen gets -1, the value that also marks a screen as not stored.
    record.m_CodeEcran = element.GetAdrEcran() ? element.GetAdrEcran()->GetCodeEcran() : -1;
    record.m_CodeBitmap = ResourceIdAt(questionnaire, element.GetResource());
}

}  // namespace velto
