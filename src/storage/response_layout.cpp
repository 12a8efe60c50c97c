/*
 * Works out the response tables from two sides. For a questionnaire, GetFieldsInQuestionnaire lets
 * FieldLists walk the elements in order and collect each table's field names in two spellings. For
 * the database, tables and keys are counted by trying numbered names until one is not there. Table
 * numbers start at 1 and list positions at 0, hence the many subtractions of 1.
 */
#include <algorithm>
#include <bit>

#include "model/question.h"
#include "questionnaire/questionnaire.h"
#include "storage/answer_fields.h"
#include "storage/db_structure_virtual.h"
#include "storage/main_table.h"

// Which response tables there are and what they hold, as the database and as the questionnaire tell it.

namespace velto {
namespace {

using Store = CDBStructureVirtual;

constexpr int kMostQuotaCategories = 800;

/// The lists of GetFieldsInQuestionnaire while they are filled.
struct FieldLists {
    const CQuestionnaire& questionnaire;
    CDWordArray& levels;
    std::vector<CStringArray>& zevFields;
    std::vector<CStringArray>& sqlFields;

    void Add(int table, CString zevName, CString sqlName)
    {
        At(zevFields, table - 1).push_back(std::move(zevName));
        At(sqlFields, table - 1).push_back(std::move(sqlName));
    }

    /// Begins the lists of a table that has not been met yet.
    void AddTableFields(int table, int level)
    {
        // A list with entries marks a table that was begun before. Its level then stays as first
        // set, whatever level is passed now.
        if (!At(zevFields, table - 1).empty())
            return;
        levels[table - 1] = static_cast<uint32_t>(level);
        // The keys come first: a table of level 2 begins with two keys and the order field, one of
        // level 1 with a single key and no order field.
        for (int key = 1; key <= level; ++key)
            Add(table, Store::GetZEVKeyName(key), Store::GetSQLKeyName(key));
        if (level > 1)
            Add(table, kOrderField, kOrderField);
    }

    void AddElementFields(const CQuestion& element, int level)
    {
        const std::optional<ValueFields> values = ValueFieldsOf(element);
        if (!values)
            return;
        // Comes before the check for unused fields, so that the element's table has its keys even
        // if the element adds nothing to it.
        AddTableFields(element.GetNroTableReponse(), level);
        if (HasUnusedFields(element))
            return;
        const FieldTables tables(element);
        const int32_t id = element.GetCodeQuestion();
        // The time field comes first, then the value fields. They may be spread over several
        // tables, so each one's table is begun when it is met.
        for (int field = kTimeField; field <= values->count; ++field) {
            AddTableFields(tables.TableOf(field), level);
            Add(tables.TableOf(field), Store::GetZEVFieldName(id, field), Store::GetSQLFieldName(id, field));
        }
    }

    void GetFieldsInSubQuestionnaire(int first, int last, int level)
    {
        for (int index = first; index <= last; ++index) {
            const CQuestion& element = questionnaire.GetQuestion(index);
            if (!element.IsSaved())
                continue;
            AddElementFields(element, level);
            if (element.IsLoop()) {
                // A loop's body follows it directly and lies one level deeper. A loop at index 4
                // with 3 sub-questions has its body at 5 to 7; index is set to 7, and the walk
                // goes on at 8 without visiting the body twice.
                const int bodyEnd = index + questionnaire.GetSubQuestionCount(index);
                GetFieldsInSubQuestionnaire(index + 1, bodyEnd, level + 1);
                index = bodyEnd;
            }
        }
    }
};

}  // namespace

void CDBStructureVirtual::GetFieldsInQuestionnaire(const CQuestionnaire& questionnaire, int& tableCount,
                                                   CDWordArray& levels, std::vector<CStringArray>& zevFields,
                                                   std::vector<CStringArray>& sqlFields)
{
    tableCount = questionnaire.GetResponseTableCount();
    // The lists are left as they were when there are no tables.
    if (tableCount < 1)
        return;
    levels.resize(static_cast<size_t>(tableCount));
    zevFields.assign(levels.size(), {});
    sqlFields.assign(levels.size(), {});

    FieldLists lists{questionnaire, levels, zevFields, sqlFields};
    // The order of these calls is the order of the fields: the main table's key, its fixed fields,
    // then those of the elements.
    lists.AddTableFields(kMainTable, 1);
    std::ranges::move(ListedMainFields(questionnaire.GetVersion(), false), std::back_inserter(zevFields.front()));
    std::ranges::move(ListedMainFields(questionnaire.GetVersion(), true), std::back_inserter(sqlFields.front()));
    lists.GetFieldsInSubQuestionnaire(0, questionnaire.GetNbreQuestion() - 1, 1);
}

int16_t CDBStructureVirtual::GetResponseTableCount()
{
    OpenCatalog();
    int16_t count = 0;
    // Counting ends at the first gap: with tables 1, 2 and 4 the count is 2.
    while (IsExistingTable(GetResponseTableName(count + 1)))
        ++count;
    return count;
}

int16_t CDBStructureVirtual::ResponseTableCountOf(const CQuestionnaire& questionnaire)
{
    // -1 stands for a count that is not known yet. It is then read from the database and kept in
    // the questionnaire, so that later calls need not look.
    if (questionnaire.GetResponseTableCount() == -1)
        questionnaire.SetResponseTableCount(GetResponseTableCount(), MarkWork());
    return questionnaire.GetResponseTableCount();
}

int CDBStructureVirtual::GetResponseTableLevel(int table, std::map<int, int>& cache)
{
    if (const auto known = cache.find(table); known != cache.end())
        return known->second;

    TableDefPtr definition;
    CString ignoredError;
    AttemptOperation({}, ignoredError, [&] { definition = NewVeltoTableDef(GetResponseTableName(table)); });
    // A failure is not cached, so the next call tries the table again.
    if (!definition)
        return -1;
    int keys = 1;
    while (IsExistingField(*definition, GetKeyName(keys + 1), nullptr))
        ++keys;
    // One less than the number of keys: a table with three keys gives 2, and HasLevel adds the 1
    // back before it compares.
    return cache[table] = keys - 1;
}

CDBStructureVirtual::TableDefPtr CDBStructureVirtual::GetVeltoTableDef(int table, int level)
{
    const CString name = GetResponseTableName(table);
    // The level matters just for a table that is created. One that exists is opened without a look
    // at its keys.
    return IsExistingTable(name) ? NewVeltoTableDef(name) : CreateVeltoTableDef(name, level, false);
}

int CDBStructureVirtual::CalculateNewQuotaCategoryFieldSize(int categories)
{
    if (categories < 1)
        return 0;
    // Rounds up to a power of two, at most 800: 5 gives 8, 512 stays 512, and 513 gives 1024,
    // which is cut to 800.
    return static_cast<int>(std::min<uint32_t>(std::bit_ceil(static_cast<uint32_t>(categories)), kMostQuotaCategories));
}

}  // namespace velto
