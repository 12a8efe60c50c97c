#include "model/question.h"
#include "questionnaire/questionnaire.h"
#include "storage/response_structure.h"

// Ghost tables are a second set of response tables, in another database, laid out as the first.

namespace velto {

bool CDBStructureVirtual::VerifyGhostResponseStructure(const CQuestionnaire& questionnaire)
{
    if (!m_isOpen && !Open(false))
        return false;
    return AttemptWriting({u"CDBStructureVirtual::VerifyGhostResponseSubStructure"}, [&] {
        OpenCatalog();
        const int16_t count = ResponseTableCountOf(questionnaire);
        if (count == 0)
            return false;
        // Interviews need the main table even when no answer lies in it.
        CResponseStructure structure(*this, questionnaire, count);
        return (IsExistingTable(GetResponseTableName(kMainTable)) || structure.CreateMainTable()) &&
               structure.VerifyGhostResponseSubStructure(0, questionnaire.GetNbreQuestion() - 1, 1) &&
               VerifySemiOpenTable(questionnaire.GetVersion());
    });
}

bool CResponseStructure::VerifyGhostResponseSubStructure(int first, int last, int level)
{
    for (int index = first; index <= last; ++index) {
        const CQuestion& element = m_questionnaire.GetQuestion(index);
        if (!element.IsSaved())
            continue;
        if (!VerifyGhostFields(element, level))
            return false;
        if (!element.IsLoop())
            continue;

        // Every iteration gets a row in the body's last table, be the body empty.
        const int bodyEnd = index + m_questionnaire.GetSubQuestionCount(index);
        if (!VerifyGhostResponseSubStructure(index + 1, bodyEnd, level + 1) ||
            !GetGhostTable(element.GetNroTableReponseReference(), level + 1) ||
            !GetGhostTable(element.GetNroTableReponseBoucle(), level + 1))
            return false;
        index = bodyEnd;
    }
    return true;
}

bool CResponseStructure::GetGhostTable(int table, int level)
{
    return table < kMainTable || m_tables.contains(table) || Adopt(table, m_store.GetVeltoTableDef(table, level));
}

bool CResponseStructure::VerifyGhostFields(const CQuestion& element, int level)
{
    const std::optional<ValueFields> values = ValueFieldsOf(element);
    if (!values || !IsPlaced(element))
        return true;
    if (!GetGhostTable(element.GetNroTableReponse(), level))
        return false;
    if (HasUnusedFields(element))
        return true;

    if (!MakeTimeField(element.GetNroTableReponse(), element, IfPresent::Keep))
        return false;
    const FieldTables tables(element);
    for (int field = 1; field <= values->count; ++field) {
        const int table = tables.TableOf(field);
        if (!GetGhostTable(table, level) ||
            !MakeField(table, element, field, values->type, IfPresent::ReplaceOtherType))
            return false;
    }
    return true;
}

}  // namespace velto
