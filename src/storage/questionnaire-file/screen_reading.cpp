/*
 * Loads the screens and their elements from the tables into the questionnaire. ReadScreenTable
 * appends a screen per row and ties it to a group, and LireControles then hangs the elements on
 * the screens by screen code. The groups therefore have to be loaded before the screens, and the
 * screens before the elements.
 */
#include "screens/ecran.h"
#include "screens/screen_group.h"
#include "storage/db_structure_ado.h"
#include "storage/questionnaire-file/file_readers.h"
#include "storage/questionnaire-file/file_rows.h"
#include "storage/questionnaire-file/tbl_ecran_odbc.h"
#include "storage/questionnaire-file/tbl_element_odbc.h"

namespace velto {
namespace {

// Both numbers are indexes in the questionnaire, not ids. The group lists the screen and the
// screen names its group, so the two calls belong together.
void JoinGroup(CQuestionnaire& questionnaire, int screen, int group)
{
    questionnaire.GetAdrScreenGroup(group)->AddScreen(screen);
    questionnaire.GetAdrEcran(screen)->SetGroup(group);
}

/// All screens of a file that has no groups form one.
void JoinOnlyGroup(CQuestionnaire& questionnaire, int screen)
{
    // The first screen creates the group, which then has index 0; later screens find it there.
    if (questionnaire.GetScreenGroupCount() == 0)
        questionnaire.AddScreenGroupFromSettings(std::make_unique<CGenerationSettings>(), true);
    JoinGroup(questionnaire, screen, 0);
}

}  // namespace

void ReadScreenTable(const ConnectionPtr& connection, CQuestionnaire& questionnaire, Coverage coverage)
{
    const bool hasGroups = questionnaire.GetVersion() >= FileVersion::kScreenGroups;
    CTblEcranOdbc row(questionnaire.GetVersion());
    row.ForEachRow(connection, [&] {
        const int screen = questionnaire.AddEcran(ScreenFromRow(row, questionnaire, coverage));
        // A screen whose m_GroupID matches no loaded group, such as one marked as deleted, is
        // still added but joins none.
        if (int group = 0; hasGroups && questionnaire.FindScreenGroupById(row.m_GroupID, group))
            JoinGroup(questionnaire, screen, group);
        else if (!hasGroups && coverage == Coverage::Full)
            JoinOnlyGroup(questionnaire, screen);
    });
}

bool CDBStructureAdo::LireEcrans(CQuestionnaire& questionnaire)
{
    return Attempt({u"CDBStructureAdo::LireEcrans", &questionnaire},
                   [&] { ReadScreenTable(m_connection, questionnaire, Coverage::Full); });
}

bool CDBStructureAdo::LireControles(CQuestionnaire& questionnaire)
{
    return Attempt({u"CDBStructureAdo::LireControles", &questionnaire}, [&] {
        const auto screens = IndexById(ScreensOf(questionnaire), &CEcran::GetCodeEcran, RowOwner::First);
        CTblElementOdbc row(questionnaire.GetVersion());
        row.ForEachRow(m_connection, [&] {
            // A row whose screen was not loaded is skipped without an error.
            if (CEcran* screen = LookUp(screens, row.m_CodeEcran))
                screen->AddElement(ElementFromRow(row, questionnaire, Coverage::Full));
        });
    });
}

// The screen handed back is meaningful only when the result is true, because the search assigns it
// at every step.
bool CDBStructureAdo::FindEcran(int32_t id, CQuestionnaire& questionnaire, CEcran*& screen)
{
    for (int index = 0; index < questionnaire.GetNbreEcran(); ++index) {
        screen = questionnaire.GetAdrEcran(index);
        if (screen->GetCodeEcran() == id)
            return true;
    }
    return false;
}

}  // namespace velto
