/*
 * Ties the record classes to their tables. Each Layout pairs column names with the members that
 * hold them and names the key or index, and the constructors hand it to the base record. A layout
 * is a function-local static, built on the first call and returned by reference afterwards, so all
 * records of a class share one. The column names matter beyond this code, since the reading code
 * writes names such as Id, PortalId, Type and SurveyId into its filters.
 */
#include "storage/portal/survey_records.h"

namespace velto {

const TableLayout& CTblSurveysPortal::Layout()
{
    // Id is numbered by the database, the only autoNumber column among these layouts. PortalId is
    // an ordinary value that has to be supplied.
    static const Column<CTblSurveysPortal> kColumns[] = {
        {u"Id", &CTblSurveysPortal::m_id, ColumnType::Long, 0, {.autoNumber = true}},
        {u"PortalId", &CTblSurveysPortal::m_portalId, ColumnType::Long},
        {u"Name", &CTblSurveysPortal::m_name, ColumnType::Memo},
        {u"Description", &CTblSurveysPortal::m_description, ColumnType::Memo},
        {u"Type", &CTblSurveysPortal::m_type, ColumnType::Long},
        {u"DefaultLanguageId", &CTblSurveysPortal::m_defaultLanguageId, ColumnType::Long},
        {u"Version", &CTblSurveysPortal::m_version, ColumnType::Memo},
        {u"DefaultPageTemplateId", &CTblSurveysPortal::m_defaultPageTemplateId, ColumnType::Long},
    };
    // Audited wraps the layouts here whose class derives from CDatedRecord or CTimeStampedRecord;
    // those derived straight from CPortalRecord go without it. A change of base class has to be
    // matched here. PortalId is indexed because surveys are also looked up by it.
    static const TableLayout layout = Audited({u"Surveys", kColumns, {OwnerIndex({u"PortalId"})}});
    return layout;
}

const TableLayout& CTblSurveyLanguagesPortal::Layout()
{
    // The last argument names the column behind the inherited m_itemId, which in this table is
    // therefore a language id.
    static const TableLayout layout = MakeLayout(u"SurveyLanguages", {}, u"LanguageId");
    return layout;
}

const TableLayout& CTblSurveyRoutingModulesPortal::Layout()
{
    // Here the same inherited m_itemId is the id of a routing module.
    static const TableLayout layout = MakeLayout(u"SurveyRoutingModules", {}, u"RoutingModuleId");
    return layout;
}

const TableLayout& CTblSurveyThemePropertiesPortal::Layout()
{
    // The class adds no columns of its own: a property is a name and a value in the members
    // inherited from CPropertyRecord. The page template properties below differ only in their
    // table.
    static const TableLayout layout = MakeLayout(u"SurveyThemeProperties", {});
    return layout;
}

const TableLayout& CTblSurveyDefaultPageTemplatePropertiesPortal::Layout()
{
    static const TableLayout layout = MakeLayout(u"SurveyDefaultPageTemplateProperties", {});
    return layout;
}

const TableLayout& CTblSurveyDefaultControlsPortal::Layout()
{
    static const Column<CTblSurveyDefaultControlsPortal> kColumns[] = {
        {u"SurveyId", &CTblSurveyDefaultControlsPortal::m_surveyId, ColumnType::Long},
        {u"QuestionType", &CTblSurveyDefaultControlsPortal::m_questionType, ColumnType::Long},
        {u"ControlId", &CTblSurveyDefaultControlsPortal::m_controlId, ColumnType::Long},
    };
    // SurveyId repeats from one question type to the next, so it is an index for finding a
    // survey's rows and does not identify one.
    static const TableLayout layout(u"SurveyDefaultControls", kColumns, {OwnerIndex({u"SurveyId"})});
    return layout;
}

// The members are set between ADOAddNew, which starts the new row, and ADOUpdate, which writes it.
// Each column is assigned, so one record object can add many rows without carrying a value over
// from the last.
void CTblSurveyDefaultControlsPortal::Add(int32_t surveyId, int32_t questionType, int32_t controlId)
{
    ADOAddNew();
    m_surveyId = surveyId;
    m_questionType = questionType;
    m_controlId = controlId;
    ADOUpdate();
}

const TableLayout& CTblSurveyDefaultControlsPropertiesPortal::Layout()
{
    static const Column<CTblSurveyDefaultControlsPropertiesPortal> kColumns[] = {
        {u"SurveyId", &CTblSurveyDefaultControlsPropertiesPortal::m_surveyId, ColumnType::Long},
        {u"QuestionType", &CTblSurveyDefaultControlsPropertiesPortal::m_questionType, ColumnType::Long},
        {u"ControlId", &CTblSurveyDefaultControlsPropertiesPortal::m_controlId, ColumnType::Long},
        {u"Name", &CTblSurveyDefaultControlsPropertiesPortal::m_name, ColumnType::Memo},
        {u"Value", &CTblSurveyDefaultControlsPropertiesPortal::m_value, ColumnType::Memo},
    };
    static const TableLayout layout(u"SurveyDefaultControlsProperties", kColumns, {OwnerIndex({u"SurveyId"})});
    return layout;
}

// Writes one property as one row, so a control with three properties takes three calls that repeat
// the first three arguments. The order of steps is that of the Add above.
void CTblSurveyDefaultControlsPropertiesPortal::Add(int32_t surveyId, int32_t questionType, int32_t controlId,
                                                    const CString& name, const CString& value)
{
    ADOAddNew();
    m_surveyId = surveyId;
    m_questionType = questionType;
    m_controlId = controlId;
    m_name = name;
    m_value = value;
    ADOUpdate();
}

const TableLayout& CTblSurveyAdditionalOptionsPortal::Layout()
{
    static const Column<CTblSurveyAdditionalOptionsPortal> kColumns[] = {
        {u"SurveyId", &CTblSurveyAdditionalOptionsPortal::m_surveyId, ColumnType::Long},
        {u"OptionType", &CTblSurveyAdditionalOptionsPortal::m_optionType, ColumnType::Long},
        {u"Text", &CTblSurveyAdditionalOptionsPortal::m_text, ColumnType::Memo},
    };
    // The two columns together identify a row, so a survey has one text for each option type.
    static const TableLayout layout(u"SurveyAdditionalOptions", kColumns, {RowKey({u"SurveyId", u"OptionType"})});
    return layout;
}

const TableLayout& CTblRevisionsPortal::Layout()
{
    static const Column<CTblRevisionsPortal> kColumns[] = {
        {u"SurveyId", &CTblRevisionsPortal::m_surveyId, ColumnType::Long},
        {u"Id", &CTblRevisionsPortal::m_id, ColumnType::Long},
        {u"Description", &CTblRevisionsPortal::m_description, ColumnType::Memo},
        {u"Author", &CTblRevisionsPortal::m_author, ColumnType::Memo},
        {u"Questions", &CTblRevisionsPortal::m_questions, ColumnType::Memo},
        {u"Responses", &CTblRevisionsPortal::m_responses, ColumnType::Memo},
        {u"Routings", &CTblRevisionsPortal::m_routings, ColumnType::Memo},
    };
    // Id is not numbered by the database and identifies a revision only within its survey:
    // revision 1 of survey 7 and revision 1 of survey 8 are different rows. A lookup by Id alone
    // could find either.
    static const TableLayout layout = Audited({u"SurveyRevisions", kColumns, {RowKey({u"SurveyId", u"Id"})}});
    return layout;
}

const TableLayout& CTblScenariosPortal::Layout()
{
    static const Column<CTblScenariosPortal> kColumns[] = {
        {u"Id", &CTblScenariosPortal::m_id, ColumnType::Long},
        {u"SurveyId", &CTblScenariosPortal::m_surveyId, ColumnType::Long},
        {u"Name", &CTblScenariosPortal::m_name, ColumnType::Memo},
        {u"Description", &CTblScenariosPortal::m_description, ColumnType::Memo},
    };
    // The key begins with SurveyId although Id is the first column, which suits reads that filter
    // by survey alone.
    static const TableLayout layout = Audited({u"Scenarios", kColumns, {RowKey({u"SurveyId", u"Id"})}});
    return layout;
}

// Returns a new layout by value for the table it is given, and each derived class keeps its own in
// a static. One static kept here would give both classes the table of whichever asked first. The
// column list can be shared because it points to members of CLabelRecord.
TableLayout CLabelRecord::MakeLayout(const CString& table)
{
    static const Column<CLabelRecord> kColumns[] = {
        {u"SurveyId", &CLabelRecord::m_surveyId, ColumnType::Long},
        {u"Id", &CLabelRecord::m_id, ColumnType::Long},
        {u"Name", &CLabelRecord::m_name, ColumnType::Memo},
    };
    return Audited({table, kColumns, {RowKey({u"SurveyId", u"Id"})}});
}

const TableLayout& CTblTagPortal::Layout()
{
    static const TableLayout layout = MakeLayout(u"Tags");
    return layout;
}

const TableLayout& CTblCategoriesPortal::Layout()
{
    // These rows are read as the survey's question classes.
    static const TableLayout layout = MakeLayout(u"Categories");
    return layout;
}

const TableLayout& CTblResourcesPortal::Layout()
{
    static const Column<CTblResourcesPortal> kColumns[] = {
        {u"Id", &CTblResourcesPortal::m_id, ColumnType::Long},
        {u"SurveyId", &CTblResourcesPortal::m_surveyId, ColumnType::Long},
        {u"Name", &CTblResourcesPortal::m_name, ColumnType::Memo},
        {u"Type", &CTblResourcesPortal::m_type, ColumnType::Long},
    };
    // Id is the resource code, which has to be unique only within its survey.
    static const TableLayout layout = Audited({u"Resources", kColumns, {RowKey({u"SurveyId", u"Id"})}});
    return layout;
}

const TableLayout& CTblResourceFilesPortal::Layout()
{
    static const Column<CTblResourceFilesPortal> kColumns[] = {
        {u"Id", &CTblResourceFilesPortal::m_id, ColumnType::Long},
        {u"SurveyId", &CTblResourceFilesPortal::m_surveyId, ColumnType::Long},
        {u"LanguageId", &CTblResourceFilesPortal::m_languageId, ColumnType::Long},
        {u"ScenarioId", &CTblResourceFilesPortal::m_scenarioId, ColumnType::Long},
        {u"ResourceId", &CTblResourceFilesPortal::m_resourceId, ColumnType::Long},
        {u"IsExternal", &CTblResourceFilesPortal::m_isExternal, ColumnType::Boolean},
        {u"FileLocation", &CTblResourceFilesPortal::m_fileLocation, ColumnType::Memo},
        {u"Data", &CTblResourceFilesPortal::m_data, ColumnType::LongBinary},
    };
    // An index and not a row key, since a resource code has a file for each language and scenario:
    // code 5 in two languages gives two rows with the same SurveyId and ResourceId.
    static const TableLayout layout = Audited({u"ResourceFiles", kColumns, {OwnerIndex({u"SurveyId", u"ResourceId"})}});
    return layout;
}

}  // namespace velto
