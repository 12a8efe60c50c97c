/*
 * Moves routings between their table and the CFiltre objects of a questionnaire. Reading builds a
 * routing from each row and stops with an error when a condition or a set value cannot be
 * understood. Saving leaves out the routings that the questionnaire makes itself, removes the rows
 * of deleted ones and passes a newly given code back to the object and to the last revision. A
 * separate step removes stored rows that no routing of the questionnaire claims.
 */
#include "model/revision.h"
#include "platform/database/database_error.h"
#include "routing/filtre.h"
#include "storage/db_structure_ado.h"
#include "storage/questionnaire-file/file_readers.h"
#include "storage/questionnaire-file/file_rows.h"
#include "storage/questionnaire-file/tbl_filtre_odbc.h"

namespace velto {
namespace {

// Lists the columns that are copied as they are, for both reading and saving. The code is absent:
// RoutingFromRow sets it by hand and FillRow leaves it to the row.
template <class Row, class Link>
void LinkBasicColumns(Row& row, Link link)
{
    using R = CFiltre;
    link(row.m_TypeFiltre, &R::GetTypeFiltre, &R::SetTypeFiltre);
    link(row.m_CodeQuestionDepart, &R::GetCodeQuestionDepart, &R::SetCodeQuestionDepart);
    link(row.m_CodeQuestionArrivee, &R::GetCodeQuestionArrivee, &R::SetCodeQuestionArrivee);
    link(row.m_EstBloquant, &R::EstBloquant, &R::SetBloquant);
    link(row.m_ModalitesNePasPoser, &R::GetIgnoredReponses, &R::SetIgnoredReponses);
    link(row.m_EstAvant, &R::IsBefore, &R::SetBefore);
    link(row.m_EstPendant, &R::IsDuring, &R::SetDuring);
    link(row.m_EstApres, &R::IsAfter, &R::SetAfter);
    link(row.m_IsEdits, &R::IsEdits, &R::SetEdits);
    link(row.m_Description, &R::GetDescription, &R::SetDescription);
    link(row.m_Name, &R::GetName, &R::SetName);
}

// Read only with Coverage::Full, but written by each save.
template <class Row, class Link>
void LinkFurtherColumns(Row& row, Link link)
{
    using R = CFiltre;
    link(row.m_IsRunIfNotAsked, &R::IsEvenWhenSkipped, &R::SetEvenWhenSkipped);
    link(row.m_IsRestart, &R::IsOnError, &R::SetOnError);
    link(row.m_RoutingOrder, &R::GetRoutingOrder, &R::SetRoutingOrder);
}

// Builds a routing that is not yet in the questionnaire. A column that cannot be read throws
// rather than yielding a routing that lacks its condition or its values, so the read ends at that
// row.
std::unique_ptr<CFiltre> RoutingFromRow(const CTblFiltreOdbc& row, const CQuestionnaire& questionnaire,
                                        Coverage coverage)
{
    auto routing = std::make_unique<CFiltre>();
    routing->SetQuestionnaire(&questionnaire);
    routing->SetCodeFiltre(row.m_CodeFiltre);
    LinkBasicColumns(row, IntoObject<CFiltre>{*routing});
    CString error;
    // The type, the text and the list of responses together make up one condition and are handed
    // over in one call. The questionnaire is passed along, so it should already hold the
    // questions.
    if (!routing->SetStoredCondition(static_cast<ConditionType>(row.m_TypeCondition), row.m_Condition,
                                     row.m_ModalitesFiltres, questionnaire, error))
        throw CDatabaseError(
            CDatabaseError::Code::Failed,
            Formatted(u"The column Condition of the routing %ld cannot be read: %s", row.m_CodeFiltre, error));
    routing->SetAllMessages(questionnaire.GetDefaultLanguageId(), row.m_Message);
    if (!routing->FromCommonString(row.m_SpecifierValeur, row.m_SpecifierValeurSinon, error))
        throw CDatabaseError(
            CDatabaseError::Code::Failed,
            Formatted(u"The column SpecifierValeur of the routing %ld cannot be read: %s", row.m_CodeFiltre, error));
    routing->SetVersions(VersionsFromText(questionnaire, row.m_Versions));
    // A routing needs a moment at which it applies. When the four flags are all unset it is made
    // to run during and after; one flag alone, such as before, is enough to leave them as stored.
    // The test relies on LinkBasicColumns having copied the flags.
    if (!routing->IsBefore() && !routing->IsDuring() && !routing->IsAfter() && !routing->IsEdits()) {
        routing->SetDuring(true);
        routing->SetAfter(true);
    }
    if (coverage == Coverage::Full) {
        LinkFurtherColumns(row, IntoObject<CFiltre>{*routing});
        // Files older than kRoutingOrder take the code as the order, so routing 12 gets order 12.
        // This must follow LinkFurtherColumns, which would otherwise replace the value with that
        // of the column.
        if (questionnaire.GetVersion() < FileVersion::kRoutingOrder)
            routing->SetRoutingOrder(row.m_CodeFiltre);
    }
    return routing;
}

// Sets the fields of the row but not its code, which SaveRouting depends on to tell a new row from
// an existing one.
void FillRow(const CFiltre& routing, const CQuestionnaire& questionnaire, CTblFiltreOdbc& row)
{
    LinkBasicColumns(row, IntoRow<CFiltre>{routing});
    LinkFurtherColumns(row, IntoRow<CFiltre>{routing});
    // GetStoredCondition fills a ConditionType, while the column is a 16-bit number, hence the
    // variable in between.
    ConditionType conditionType = ConditionType::Always;
    routing.GetStoredCondition(conditionType, row.m_Condition, row.m_ModalitesFiltres, questionnaire);
    row.m_TypeCondition = static_cast<int16_t>(conditionType);
    routing.ToCommonString(row.m_SpecifierValeur, row.m_SpecifierValeurSinon);
    row.m_Message = routing.GetAllMessages();
    row.m_Versions = questionnaire.VersionsToString(routing.GetVersions());
}

/// The routings that the questionnaire makes for itself are never stored.
std::vector<CFiltre*> ExplicitRoutingsOf(const CQuestionnaire& questionnaire)
{
    // The list holds plain pointers, so erasing from it takes nothing away from the questionnaire.
    auto routings = ListOf(questionnaire, questionnaire.GetNbreFiltre(), &CQuestionnaire::GetAdrFiltre);
    std::erase_if(routings, [](const CFiltre* routing) { return routing->IsImplicit(); });
    return routings;
}

/// The id that the row gives a new routing, and the mark of the last revision, go with the row.
void SaveRouting(CFiltre& routing, CQuestionnaire& questionnaire, CTblFiltreOdbc& row, const CWorkMark& work)
{
    // Finds the row by the routing's code or starts a new one, then reloads it to learn its code.
    // If that equals the routing's own code, the row already existed and nothing further has to be
    // recorded.
    EditOrAddRow(row, routing.GetCodeFiltre());
    FillRow(routing, questionnaire, row);
    UpdateAndReload(row);
    if (row.m_CodeFiltre == routing.GetCodeFiltre())
        return;
    routing.SetGivenCodeFiltre(row.m_CodeFiltre, work);
    // The test for at least one revision also protects the index below: with 3 revisions the last
    // is at 2, with none it would be -1.
    if (questionnaire.GetVersion() >= FileVersion::kRevisions && questionnaire.GetRevisionCount() > 0)
        questionnaire.GetAdrRevision(questionnaire.GetRevisionCount() - 1)->ModifyRouting(row.m_CodeFiltre, work);
}

}  // namespace

// Routings are added in the order in which the rows arrive, as no sort is set here; their own
// order is a property of each routing.
void ReadRoutingTable(const ConnectionPtr& connection, CQuestionnaire& questionnaire, Coverage coverage)
{
    CTblFiltreOdbc row(questionnaire.GetVersion());
    row.ForEachRow(connection, [&] { questionnaire.AddFiltre(RoutingFromRow(row, questionnaire, coverage)); });
}

bool CDBStructureAdo::LireFiltres(CQuestionnaire& questionnaire)
{
    return Attempt({u"CDBStructureAdo::LireFiltres", &questionnaire},
                   [&] { ReadRoutingTable(m_connection, questionnaire, Coverage::Full); });
}

bool CDBStructureAdo::DoSaveFilters(CQuestionnaire* questionnaire)
{
    return AttemptWriting({u"CDBStructureAdo::DoSaveFilters", questionnaire}, [&] {
        CTblFiltreOdbc row(questionnaire->GetVersion());
        row.ADOOpen(m_connection);
        // Codes already dealt with in this save. If two routings share code 7, the first keeps row
        // 7 and the second is set to -1 to receive a new row.
        std::unordered_set<int32_t> written;
        for (CFiltre* routing : ExplicitRoutingsOf(*questionnaire)) {
            if (written.contains(routing->GetCodeFiltre()))
                routing->SetGivenCodeFiltre(-1, m_connection->MarkWork());
            // A deleted routing with a positive code loses its row and goes to code 0, so that a
            // later save does not try to delete it again. One that was never stored has nothing to
            // remove. A deleted duplicate was just set to -1 and falls in the same case, which
            // spares the row written for the other.
            if (!routing->IsDeleted()) {
                SaveRouting(*routing, *questionnaire, row, m_connection->MarkWork());
            } else if (routing->GetCodeFiltre() > 0) {
                DeleteRowWithId(row, routing->GetCodeFiltre());
                routing->SetGivenCodeFiltre(0, m_connection->MarkWork());
            }
            written.insert(routing->GetCodeFiltre());
        }
    });
}

// Keeps the rows whose code belongs to an explicit routing in memory and drops the rest. New
// routings must have received their codes first, or their rows would not be recognised, and a
// questionnaire without explicit routings keeps no row at all.
bool CDBStructureAdo::DeleteAllFiltersNotInThisQuestionnaire(CQuestionnaire& questionnaire)
{
    return AttemptWriting({u"CDBStructureAdo::DeleteAllFiltersNotInThisQuestionnaire", &questionnaire}, [&] {
        const auto routings = IndexById(ExplicitRoutingsOf(questionnaire), &CFiltre::GetCodeFiltre, RowOwner::First);
        CTblFiltreOdbc row(questionnaire.GetVersion());
        KeepOnlyRows(m_connection, row, [&] { return routings.contains(row.m_CodeFiltre); });
    });
}

}  // namespace velto
