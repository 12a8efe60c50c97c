/*
 * Writes the screens, their elements and what they refer to back to the tables. Resources and
 * generation settings come first, then screens, then elements, because the later rows store ids
 * that the earlier ones receive. Screens and elements follow one pattern: stored rows are updated
 * or deleted, then objects left without a row are added and take the id of their new row. A
 * separate method purges the rows that the questionnaire in memory does not know.
 */
#include <algorithm>

#include "screens/ecran.h"
#include "storage/db_structure_ado.h"
#include "storage/questionnaire-file/file_rows.h"
#include "storage/questionnaire-file/tbl_ecran_odbc.h"
#include "storage/questionnaire-file/tbl_element_odbc.h"
#include "storage/questionnaire-file/tbl_generation_settings_odbc.h"
#include "storage/questionnaire-file/tbl_resource_odbc.h"

namespace velto {
namespace {

/// The id of a screen or an element that has no row.
constexpr int32_t kNotStored = -1;

/// `fill(screen, row)` sets the columns.
template <class Filler>
void SaveScreenRows(const ConnectionPtr& connection, CQuestionnaire& questionnaire, Filler fill)
{
    CTblEcranOdbc row(questionnaire.GetVersion());
    // A screen in no group, or in a deleted one, is still the questionnaire's: it keeps its row, as it would get a
    // new one. Only a deleted screen, or one that is gone, loses it.
    const auto updateOrDelete = [&](CEcran* screen) {
        if (screen && !screen->IsDeleted()) {
            fill(*screen, row);
            row.ADOUpdate();
            return;
        }
        // Null means that no screen in memory has this row's code. A deleted screen gives up its
        // id as well, so ElementsOfStoredScreens passes over it and the rows of its elements are
        // deleted too.
        row.ADODelete();
        if (screen)
            screen->SetGivenCodeEcran(kNotStored, connection->MarkWork());
    };
    // EditStoredRows hands the stored rows to updateOrDelete and returns the screens that have
    // none. A screen that was deleted before it was ever stored is thus not written.
    for (CEcran* screen : EditStoredRows(connection, row, row.m_CodeEcran, ScreensOf(questionnaire),
                                         &CEcran::GetCodeEcran, RowOwner::First, updateOrDelete)) {
        if (screen->IsDeleted()) {
            screen->SetGivenCodeEcran(kNotStored, connection->MarkWork());
            continue;
        }
        row.AddBlankRow();
        fill(*screen, row);
        // The id is known once the row has been stored and reloaded, so the screen can take it
        // only after this call.
        UpdateAndReload(row);
        screen->SetGivenCodeEcran(row.m_CodeEcran, connection->MarkWork());
        // The maximum can only grow: with 40 known, a new id of 43 raises it to 43, while 12 would
        // leave it at 40.
        questionnaire.SetCodeEcranMax(std::max(questionnaire.GetCodeEcranMax(), row.m_CodeEcran));
    }
}

// Has to run after SaveScreenRows, when new screens have their ids and deleted ones have -1, which
// the test below 1 leaves out. Setting the screen on the element lets SaveElementInTbl copy its
// code. The screens still own the elements behind the returned pointers.
std::vector<CElement*> ElementsOfStoredScreens(const CQuestionnaire& questionnaire)
{
    std::vector<CElement*> elements;
    for (CEcran* screen : ScreensOf(questionnaire)) {
        if (screen->GetCodeEcran() < 1)
            continue;
        for (const auto& element : screen->GetElements()) {
            element->SetEcran(screen);
            elements.push_back(element.get());
        }
    }
    return elements;
}

/// `fill(element, row)` sets the columns.
template <class Filler>
void SaveElementRows(const ConnectionPtr& connection, const CQuestionnaire& questionnaire, Filler fill)
{
    CTblElementOdbc row(questionnaire.GetVersion());
    const auto updateOrDelete = [&](CElement* element) {
        if (element && !element->EstSupprime()) {
            fill(*element, row);
            row.ADOUpdate();
            return;
        }
        row.ADODelete();
        if (element)
            element->SetGivenCodeElement(kNotStored, connection->MarkWork());
    };
    // RowOwner::Last settles which of several elements with the same code takes the stored row;
    // screens use First.
    for (CElement* element : EditStoredRows(connection, row, row.m_CodeElement, ElementsOfStoredScreens(questionnaire),
                                            &CElement::GetCodeElement, RowOwner::Last, updateOrDelete)) {
        if (element->EstSupprime()) {
            element->SetGivenCodeElement(kNotStored, connection->MarkWork());
            continue;
        }
        row.AddBlankRow();
        fill(*element, row);
        UpdateAndReload(row);
        element->SetGivenCodeElement(row.m_CodeElement, connection->MarkWork());
    }
}

}  // namespace

bool CDBStructureAdo::SauverEcrans(CQuestionnaire& questionnaire)
{
    if (!m_isOpen)
        return false;
    // The screens name their resources and groups by the ids that these get when they are saved.
    return AttemptWriting({u"CDBStructureAdo::SauverEcrans", &questionnaire}, [&] {
        // The chain stops at the first step that fails, so no saving starts unless all four tables
        // pass.
        return CTblEcranOdbc::VerifyTable(this) && CTblElementOdbc::VerifyTable(this) &&
               CTblResourceOdbc::VerifyTable(this) && CTblGenerationSettingsOdbc::VerifyTable(this) &&
               DoSaveResources(questionnaire) && SaveGenerationSettings(questionnaire) && DoSaveScreens(questionnaire);
    });
}

bool CDBStructureAdo::DoSaveScreens(CQuestionnaire& questionnaire)
{
    return AttemptWriting({u"CDBStructureAdo::DoSaveScreens", &questionnaire}, [&] {
        SaveScreenRows(m_connection, questionnaire,
                       [&](const CEcran& screen, CTblEcranOdbc& row) { SaveScreenInTbl(questionnaire, screen, row); });
        // The elements are collected inside this call, so it must stay behind the one that gives
        // the screens their ids.
        SaveElementRows(m_connection, questionnaire, [&](const CElement& element, CTblElementOdbc& row) {
            SaveElementInTbl(questionnaire, element, row);
        });
    });
}

bool CDBStructureAdo::DeleteAllScreensNotInThisQuestionnaire(CQuestionnaire& questionnaire)
{
    return AttemptWriting({u"CDBStructureAdo::DeleteAllScreensNotInThisQuestionnaire", &questionnaire}, [&] {
        // The index lives in memory, so the element pass can still test against it after screen
        // rows have been deleted.
        const auto screens = IndexById(ScreensOf(questionnaire), &CEcran::GetCodeEcran, RowOwner::First);
        CTblEcranOdbc screenRow(questionnaire.GetVersion());
        KeepOnlyRows(m_connection, screenRow, [&] { return screens.contains(screenRow.m_CodeEcran); });

        CTblElementOdbc elementRow(questionnaire.GetVersion());
        KeepOnlyRows(m_connection, elementRow, [&] {
            // An element row stays only if its screen is known and that same screen holds the
            // element. The element found is not used; FindElementByID just needs somewhere to put
            // it.
            const CEcran* screen = LookUp(screens, elementRow.m_CodeEcran);
            const CElement* element = nullptr;
            return screen && screen->FindElementByID(elementRow.m_CodeElement, element);
        });

        CTblResourceOdbc resourceRow(questionnaire.GetVersion());
        // A negative index means that the questionnaire has no resource with this id.
        KeepOnlyRows(m_connection, resourceRow,
                     [&] { return ResourceIndexOf(questionnaire, resourceRow.m_ResourceId) >= 0; });
    });
}

}  // namespace velto
