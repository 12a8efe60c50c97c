/*
 * Ties the members of the question and response records to the columns of their tables. The record
 * constructors in the header hand the result of Layout() to their base class, so a layout is built
 * when first asked for and then shared by all records of that type. Records with fields of their
 * own list them as pointers to members; the setting, tag and category records take theirs from a
 * base class and only name the table and its id columns. Add is the one method here that writes a
 * row.
 */
#include "storage/portal/question_records.h"

namespace velto {

// Static because the constructor calls it while no member of the record exists yet. The returned
// reference stays valid until the program ends, since the layout is a local static that C++
// initialises once.
const TableLayout& CTblQuestionsPortal::Layout()
{
    // Each entry joins a column name, a pointer to a member and a column type, and the type must
    // suit the member: Long for int32_t, Memo for CString, Double for double, Boolean for bool.
    // MaxVisibleResponses is a Memo and a CString despite its numeric name. Pointers to members
    // belong to no single object, so one array serves every record. A new field needs both the
    // member in the header and an entry here.
    static const Column<CTblQuestionsPortal> kColumns[] = {
        {u"Id", &CTblQuestionsPortal::m_id, ColumnType::Long},
        {u"SurveyId", &CTblQuestionsPortal::m_surveyId, ColumnType::Long},
        {u"Shortcut", &CTblQuestionsPortal::m_shortcut, ColumnType::Memo},
        {u"Type", &CTblQuestionsPortal::m_type, ColumnType::Long},
        {u"Position", &CTblQuestionsPortal::m_position, ColumnType::Long},
        {u"ParentId", &CTblQuestionsPortal::m_parentId, ColumnType::Long},
        {u"AllowsNoResponse", &CTblQuestionsPortal::m_allowsNoResponse, ColumnType::Boolean},
        {u"NoResponseEntry", &CTblQuestionsPortal::m_noResponseEntry, ColumnType::Memo},
        {u"DecimalPrecision", &CTblQuestionsPortal::m_decimalPrecision, ColumnType::Long},
        {u"Pattern", &CTblQuestionsPortal::m_pattern, ColumnType::Memo},
        {u"MinValue", &CTblQuestionsPortal::m_minValue, ColumnType::Double},
        {u"MaxValue", &CTblQuestionsPortal::m_maxValue, ColumnType::Double},
        {u"MinResponseCount", &CTblQuestionsPortal::m_minResponseCount, ColumnType::Long},
        {u"MaxResponseCount", &CTblQuestionsPortal::m_maxResponseCount, ColumnType::Long},
        {u"IsMinResponseCountFixed", &CTblQuestionsPortal::m_isMinResponseCountFixed, ColumnType::Boolean},
        {u"IsMaxResponseCountFixed", &CTblQuestionsPortal::m_isMaxResponseCountFixed, ColumnType::Boolean},
        {u"MaxVisibleResponses", &CTblQuestionsPortal::m_maxVisibleResponses, ColumnType::Memo},
        {u"LinkType", &CTblQuestionsPortal::m_linkType, ColumnType::Long},
        {u"LinkedQuestionId", &CTblQuestionsPortal::m_linkedQuestionId, ColumnType::Long},
        {u"IsLevelLinked", &CTblQuestionsPortal::m_isLevelLinked, ColumnType::Boolean},
        {u"RotationType", &CTblQuestionsPortal::m_rotationType, ColumnType::Long},
        {u"RotationSeed", &CTblQuestionsPortal::m_rotationSeed, ColumnType::Long},
        {u"DateTimeType", &CTblQuestionsPortal::m_dateTimeType, ColumnType::Long},
        {u"MergingPageElementId", &CTblQuestionsPortal::m_mergingPageElementId, ColumnType::Long},
        {u"Visibility", &CTblQuestionsPortal::m_visibility, ColumnType::Long},
        {u"IsVisibleInAnalyse", &CTblQuestionsPortal::m_isVisibleInAnalyse, ColumnType::Boolean},
        {u"IsLevelDeveloped", &CTblQuestionsPortal::m_isLevelDeveloped, ColumnType::Boolean},
        {u"IsScaled", &CTblQuestionsPortal::m_isScaled, ColumnType::Boolean},
        {u"IsRanked", &CTblQuestionsPortal::m_isRanked, ColumnType::Boolean},
        {u"IsProbability", &CTblQuestionsPortal::m_isProbability, ColumnType::Boolean},
        {u"IsRecordable", &CTblQuestionsPortal::m_isRecordable, ColumnType::Boolean},
        {u"IsUppercase", &CTblQuestionsPortal::m_isUppercase, ColumnType::Boolean},
        {u"IsUsedAsArray", &CTblQuestionsPortal::m_isUsedAsArray, ColumnType::Boolean},
        {u"ArrayColumnsCount", &CTblQuestionsPortal::m_arrayColumnsCount, ColumnType::Long},
        {u"IsExcludedFromTranslation", &CTblQuestionsPortal::m_isExcludedFromTranslation, ColumnType::Boolean},
        {u"QuestionIdToIncrement", &CTblQuestionsPortal::m_questionIdToIncrement, ColumnType::Long},
        {u"IVRNumber", &CTblQuestionsPortal::m_ivrNumber, ColumnType::Memo},
        {u"UserData", &CTblQuestionsPortal::m_userData, ColumnType::Memo},
        {u"AnonymisationType", &CTblQuestionsPortal::m_anonymisationType, ColumnType::Long},
        {u"StraightLiningDetectionType", &CTblQuestionsPortal::m_straightLiningDetectionType, ColumnType::Long},
    };
    // The key joins both ids, so a question id need only be unique within its survey: question 12
    // of survey 3 and question 12 of survey 4 are two rows. Audited goes with the records derived
    // from CTimeStampedRecord, whose stamps and deletion mark are not in the array above.
    static const TableLayout layout = Audited({u"Questions", kColumns, {RowKey({u"SurveyId", u"Id"})}});
    return layout;
}

const TableLayout& CTblQuestionSettingsPortal::Layout()
{
    // No column array, because the record adds no members of its own; its fields come from
    // CPropertyRecord.
    static const TableLayout layout = MakeLayout(u"QuestionSettings", u"QuestionId");
    return layout;
}

const TableLayout& CTblQuestionLinkedResponsesPortal::Layout()
{
    static const Column<CTblQuestionLinkedResponsesPortal> kColumns[] = {
        {u"SurveyId", &CTblQuestionLinkedResponsesPortal::m_surveyId, ColumnType::Long},
        {u"QuestionId", &CTblQuestionLinkedResponsesPortal::m_questionId, ColumnType::Long},
        {u"ResponseId", &CTblQuestionLinkedResponsesPortal::m_responseId, ColumnType::Long},
        {u"Visibility", &CTblQuestionLinkedResponsesPortal::m_visibility, ColumnType::Long},
    };
    // An owner index instead of a row key, since a question has one row for each linked response.
    // Its two columns are the ones SaveChildRows filters by when it replaces a question's rows.
    // The record carries no stamps, hence no Audited.
    static const TableLayout layout(u"QuestionLinkedResponses", kColumns, {OwnerIndex({u"SurveyId", u"QuestionId"})});
    return layout;
}

// Appends one row without looking for an existing one, so the caller has to clear the old rows
// first; SaveChildRows calls it inside ReplaceRows.
void CTblQuestionLinkedResponsesPortal::Add(int32_t surveyId, int32_t questionId, int32_t responseId,
                                            int32_t visibility)
{
    // The new row has to be begun before the members are set, and ADOUpdate has to come last,
    // because it is what writes them.
    ADOAddNew();
    m_surveyId = surveyId;
    m_questionId = questionId;
    m_responseId = responseId;
    m_visibility = visibility;
    ADOUpdate();
}

const TableLayout& CTblQuestionTagsPortal::Layout()
{
    // The owner's column comes first and the item's second, the same order in which SaveTagLinks
    // passes the ids to Add.
    static const TableLayout layout = MakeLayout(u"QuestionTags", u"QuestionId", u"TagId");
    return layout;
}

const TableLayout& CTblQuestionCategoriesPortal::Layout()
{
    static const TableLayout layout = MakeLayout(u"QuestionCategories", u"QuestionId", u"CategoryId");
    return layout;
}

const TableLayout& CTblResponsesPortal::Layout()
{
    // SurveyId stands before Id here and after it in the questions' array; names and members are
    // paired within an entry, not by position.
    static const Column<CTblResponsesPortal> kColumns[] = {
        {u"SurveyId", &CTblResponsesPortal::m_surveyId, ColumnType::Long},
        {u"Id", &CTblResponsesPortal::m_id, ColumnType::Long},
        {u"QuestionId", &CTblResponsesPortal::m_questionId, ColumnType::Long},
        {u"ParentId", &CTblResponsesPortal::m_parentId, ColumnType::Long},
        {u"Position", &CTblResponsesPortal::m_position, ColumnType::Long},
        {u"Type", &CTblResponsesPortal::m_type, ColumnType::Long},
        {u"BaseType", &CTblResponsesPortal::m_baseType, ColumnType::Long},
        {u"RotationBehaviour", &CTblResponsesPortal::m_rotationBehaviour, ColumnType::Long},
        {u"EntryCode", &CTblResponsesPortal::m_entryCode, ColumnType::Memo},
        {u"Factor", &CTblResponsesPortal::m_factor, ColumnType::Double},
        {u"IsExclusive", &CTblResponsesPortal::m_isExclusive, ColumnType::Boolean},
        {u"IsSelectable", &CTblResponsesPortal::m_isSelectable, ColumnType::Boolean},
        {u"IsExcludedFromTranslation", &CTblResponsesPortal::m_isExcludedFromTranslation, ColumnType::Boolean},
        {u"ResourceId", &CTblResponsesPortal::m_resourceId, ColumnType::Long},
        {u"SemiOpenQuestionId", &CTblResponsesPortal::m_semiOpenQuestionId, ColumnType::Long},
        {u"UserData", &CTblResponsesPortal::m_userData, ColumnType::Memo},
    };
    // Two ways in, matching the two filters of SaveModalities: the key finds responses by id, the
    // owner index finds all those of one question.
    static const TableLayout layout =
        Audited({u"Responses", kColumns, {RowKey({u"SurveyId", u"Id"}), OwnerIndex({u"SurveyId", u"QuestionId"})}});
    return layout;
}

const TableLayout& CTblResponseTagsPortal::Layout()
{
    // ResponseId is the column that SaveChildRows for responses names in its filter, so the two
    // have to change together.
    static const TableLayout layout = MakeLayout(u"ResponseTags", u"ResponseId", u"TagId");
    return layout;
}

}  // namespace velto
