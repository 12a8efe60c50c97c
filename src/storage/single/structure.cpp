/*
 * Creates or upgrades a store in which one data table serves the whole questionnaire, next to an
 * interview table. Verification opens the catalog, makes the interview table and its companions
 * when missing, then measures how deeply the loops nest and creates or extends the data table to
 * that depth. The depth decides the key, which has one column per nesting level, so the loop
 * columns and the unique index have to stay in step.
 */
#include "model/question.h"
#include "questionnaire/questionnaire.h"
#include "storage/single/db_structure_single.h"
#include "storage/single/interview_fields.h"

namespace velto {
namespace {

struct Field {
    CString name;
    ColumnType type;
    int32_t size = 0;
};

using enum ColumnType;

constexpr int32_t kAnyLength = -1;

using Store = CDBStructureSingle;

// Lists the key columns in the order of the index: interview, one column per loop level, question,
// order. Depth 0 gives three columns and depth 2 gives five.
CStringArray KeyColumns(int loopDepth)
{
    CStringArray columns{Store::GetInterviewKey()};
    for (int loop = 0; loop < loopDepth; ++loop)
        columns.push_back(Store::GetLoopFieldName(loop));
    columns.push_back(Store::GetQuestionFieldName());
    columns.push_back(Store::GetOrderFieldName());
    return columns;
}

std::vector<Field> DataFields(int loopDepth)
{
    std::vector<Field> fields;
    // The key columns are taken from the same list as the index, so a new table has each column
    // that its index names.
    for (const CString& column : KeyColumns(loopDepth))
        fields.push_back({column, Long});
    fields.insert(fields.end(), {{Store::GetDurationFieldName(), Double},
                                 {Store::GetAnonymizationTypeFieldName(), Long},
                                 {Store::GetClosedDataFieldName(), Long},
                                 {Store::GetNumericDataFieldName(), Double},
                                 {Store::GetOpenDataFieldName(), Memo},
                                 {Store::GetEncryptedDataFieldName(), Binary, kAnyLength}});
    return fields;
}

bool Create(Store& store, CVeltoTableDef& table, const Field& field)
{
    return store.TryCreateField(table, field.name, field.type, field.size, false);
}

// VerifyDataTable finds the old index by this name in order to delete it, so a change of the form
// would leave existing tables with an index it cannot find.
CString IndexName(const CADOTable& table)
{
    return u"PK_" + table.GetName();
}

}  // namespace

CDBStructureSingle::CDBStructureSingle(const CString& connectionString, int32_t surveyId)
    : CDBStructureAdo(connectionString)
{
    SetSurveyId(surveyId);
}

CDBStructureSingle::CDBStructureSingle(ConnectionPtr connection, int32_t surveyId)
    : CDBStructureAdo(std::move(connection), surveyId, false)
{}

// Returns the deepest nesting, not the number of loops, and 0 for a questionnaire without loops.
int CDBStructureSingle::GetNumberOfImbricatedLoops(const CQuestionnaire& questionnaire)
{
    int depth = 0;
    for (int i = 0; i < questionnaire.GetNbreQuestion(); ++i) {
        if (!questionnaire.GetQuestion(i).IsLoop())
            continue;
        std::vector<int> enclosing;
        questionnaire.IsQuestionInLoop(i, enclosing);
        // The loops around this one are counted and one is added for itself: a loop inside two
        // others gives 3, while two loops side by side still give 1.
        depth = std::max(depth, CountOf(enclosing) + 1);
    }
    return depth;
}

bool CDBStructureSingle::VerifyResponseStructure(CQuestionnaire& questionnaire)
{
    // All the tables or none: a data table that cannot be made or completed takes back the tables made before it.
    return AttemptWriting({u"CDBStructureSingle::VerifyResponseStructure"}, [&] {
        // The table definitions below are created and opened on the catalog, so it has to be open
        // before them.
        OpenCatalog();
        // The interview table comes last, because it stands for all three at the next verification.
        if (!IsExistingTable(GetInterviewTableName()) &&
            !(VerifySemiOpenTable(questionnaire.GetVersion()) && VerifyAgentTable() && CreateInterviewTable()))
            return false;
        const int loopDepth = GetNumberOfImbricatedLoops(questionnaire);
        return IsExistingTable(GetDataTableName()) ? VerifyDataTable(loopDepth, questionnaire)
                                                   : CreateDataTable(loopDepth);
    });
}

bool CDBStructureSingle::CreateMainResponseTableFields(CVeltoTableDef& table)
{
    // A refused field does not stop the loop: the others are still tried, and a single failure
    // makes the result false.
    bool created = true;
    for (const MainField& field : InterviewFields())
        created &= Create(*this, table, {field.name, field.type, field.size});
    return created;
}

bool CDBStructureSingle::CreateInterviewTable()
{
    return AttemptWriting({u"CDBStructureSingle::CreateInterviewTable"}, [&] {
        CVeltoTableDefADO definition;
        definition.Create(m_catalog, GetInterviewTableName());
        CADOTable& table = definition.GetADOTableDef();
        CreateField(table, GetInterviewKey(), DataType::Integer, 0, true, m_catalog, false);
        if (!CreateMainResponseTableFields(definition))
            return false;
        table.AppendIndex({IndexName(table), {GetInterviewKey()}, true, true, true});
        // The table joins the catalog only when its key, fields and index are all defined; a
        // refused field returns before this point.
        Catalog().AppendTable(table);
        return true;
    });
}

bool CDBStructureSingle::CreateDataTable(int loopDepth)
{
    // No real depth is negative, so -1 cannot pass for one. It is set outside the attempt and
    // therefore holds even if the attempt fails.
    m_loopDepth = -1;
    return AttemptWriting({u"CDBStructureSingle::CreateDataTable"}, [&] {
        CVeltoTableDefADO definition;
        definition.Create(m_catalog, GetDataTableName());
        for (const Field& field : DataFields(loopDepth)) {
            if (!Create(*this, definition, field))
                return false;
        }
        CreateIndex(definition.GetADOTableDef(), loopDepth);
        Catalog().AppendTable(definition.GetADOTableDef());
        return true;
    });
}

// The index is unique over all key columns, so two rows may agree on interview, question and order
// only if a loop column tells them apart.
void CDBStructureSingle::CreateIndex(CADOTable& table, int loopDepth)
{
    table.AppendIndex({.name = IndexName(table), .columns = KeyColumns(loopDepth), .unique = true, .clustered = true});
}

// Adds the columns that an existing table lacks. Loop columns beyond the present depth stay, and
// so does the index over them: a table made for depth 2 needs no new loop column or index at depth
// 1.
bool CDBStructureSingle::VerifyDataTable(int loopDepth, const CQuestionnaire& questionnaire)
{
    m_loopDepth = -1;
    return AttemptWriting({u"CDBStructureSingle::VerifyDataTable"}, [&] {
        CVeltoTableDefADO definition;
        definition.Open(m_catalog, GetDataTableName());
        const auto lacks = [&](const CString& column) { return !IsExistingField(definition, column, nullptr); };

        // With a new loop column and the old index, the rows of that loop would count as duplicates, so the columns
        // and the index change together or not at all.
        bool hasNewLoop = false;
        // With a depth of 3 and columns present for levels 0 and 1, only the column of level 2 is
        // created, and that is enough to set hasNewLoop.
        for (int loop = 0; loop < loopDepth; ++loop) {
            if (!lacks(GetLoopFieldName(loop)))
                continue;
            if (!Create(*this, definition, {GetLoopFieldName(loop), Long}))
                return false;
            hasNewLoop = true;
        }
        // Existing rows are marked only in the run that adds the column; later runs find it and
        // skip the block.
        if (lacks(GetAnonymizationTypeFieldName())) {
            if (!Create(*this, definition, {GetAnonymizationTypeFieldName(), Long}))
                return false;
            Attempt({u"CDBStructureSingle::MarkAnonymizedQuestions"},
                    [&] { MarkRows(AnonymousIds(questionnaire), {}); });
        }
        // Again a step tied to the arrival of the column, which has to exist before
        // EncryptQuestionData runs.
        if (lacks(GetEncryptedDataFieldName())) {
            if (!Create(*this, definition, {GetEncryptedDataFieldName(), Binary, kAnyLength}))
                return false;
            EncryptQuestionData(questionnaire);
        }
        if (CADOTable& table = definition.GetADOTableDef(); hasNewLoop) {
            // The new index takes the same name as the old one, so the old one has to go first.
            table.DeleteIndex(IndexName(table));
            CreateIndex(table, loopDepth);
        }
        return true;
    });
}

// Reads nothing from the database: it only resets settings on each question, and so has no way to
// return false.
bool CDBStructureSingle::ReadDataStructure(CQuestionnaire& questionnaire)
{
    for (int i = 0; i < questionnaire.GetNbreQuestion(); ++i)
        questionnaire.GetAdrQuestion(i)->ResetZEVSettings();
    return true;
}

}  // namespace velto
