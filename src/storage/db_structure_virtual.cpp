/*
 * Holds what stores share: the names of response tables, keys and fields in both layouts, the
 * steps that add an interview's row, and the text for a lost transaction. AddNewRecord leaves the
 * database-specific steps to virtual methods.
 */
#include "storage/db_structure_virtual.h"

#include "model/question_class.h"
#include "questionnaire/questionnaire.h"

namespace velto {

CDBStructureVirtual::~CDBStructureVirtual() = default;

// Appends, so the cause of the failure stays in front; the questionnaire, if given, gets the whole
// text.
void CDBStructureVirtual::ReportLostTransaction(const StoreOperation& operation)
{
    m_lastError += u" The database rolled back the whole transaction around this operation, with everything done in it "
                   u"before.";
    if (operation.questionnaire)
        operation.questionnaire->SetLastError(m_lastError);
}

bool CDBStructureVirtual::FindQuestionClassById(const CQuestionnaire& questionnaire, int32_t id, int& index) const
{
    for (index = 0; index < questionnaire.GetQuestionClassCount(); ++index) {
        if (questionnaire.GetQuestionClass(index).GetId() == id)
            return true;
    }
    return false;
}

CString CDBStructureVirtual::GetZEVResponseTableName(int table)
{
    return Formatted(u"VEL Reponse%d", table);
}

CString CDBStructureVirtual::GetZEVKeyName(int index)
{
    return Formatted(u"Cle%d", index);
}

// Question 12 with index 1 gives "12;1" here and "Q12_1" in GetSQLFieldName.
CString CDBStructureVirtual::GetZEVFieldName(int32_t questionId, int index)
{
    return Formatted(u"%ld;%d", questionId, index);
}

CString CDBStructureVirtual::GetSQLKeyName(int index)
{
    return GetZEVKeyName(index);
}

CString CDBStructureVirtual::GetSQLFieldName(int32_t questionId, int index)
{
    return Formatted(u"Q%ld_%d", questionId, index);
}

int32_t CDBStructureVirtual::AddNewRecord(CVeltoRecordset& mainTable, int32_t key)
{
    const auto add = [&] {
        mainTable.AddNew();
        // Without a key, the row gets a Seed of -1 and the database numbers it.
        if (key < 1)
            mainTable.SetFieldValue(u"Seed", -1);
        else
            mainTable.SetFieldValue(GetKeyName(1), key);
        mainTable.Update();
        RepositionToGetNewKey(mainTable);
        return mainTable.GetFieldValueLong(GetKeyName(1), 0);
    };
    // NewKey may run add again when a number is already taken, hence the lambda.
    const int32_t newKey = key < 1 ? NewKey(add, [&](int32_t taken) { DeleteMainRow(taken); }) : add();
    // Edit needs the new row as the current one.
    FindRecord(mainTable, {static_cast<uint32_t>(newKey)}, false);
    mainTable.Edit();
    return newKey;
}

void CDBStructureVirtual::DeleteMainRow(int32_t /*key*/)
{
    // Reached only if NewKey has a row to remove; stores that can delete override this.
    throw CDatabaseError(CDatabaseError::Code::Failed, u"The store deletes no rows.");
}

void CDBStructureVirtual::ReadByteArrayFromVariant(const COleVariant& value, CByteArray& bytes)
{
    bytes = value.GetType() == kVariantBytes ? value.GetBytes() : CByteArray();
}

}  // namespace velto
