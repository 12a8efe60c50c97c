/*
 * Builds the creation statement of each portal table from the layout that its record class
 * describes. The statements are either joined into a script or executed in one transaction. Both
 * ways go through Creation, which settles the key, the nullable columns and the extra indexes for
 * the engine, so that they describe the same tables. The list in PortalTables gives the order in
 * which the tables are created.
 */
#include "storage/portal/portal_schema.h"

#include <algorithm>

#include "platform/database/sql_dialect.h"
#include "storage/portal/element_records.h"
#include "storage/portal/entity_records.h"
#include "storage/portal/library_records.h"
#include "storage/portal/question_records.h"
#include "storage/portal/routing_records.h"
#include "storage/portal/survey_records.h"

namespace velto {
namespace {

CString Creation(const TableLayout& layout, DatabaseEngine engine)
{
    const auto isKey = [&](const IndexDefinition& index) {
        // SQL Server has no hidden row number by which a record set could find a row again.
        return index.primaryKey || (index.unique && engine == DatabaseEngine::SqlServer);
    };
    // Without such an index this is the end iterator, and the columns stay as nullable as the
    // layout declares them.
    const auto key = std::ranges::find_if(layout.GetIndexes(), isKey);
    const CADOTable plain = layout.Define(false);

    CADOTable table(layout.GetName());
    for (ColumnDefinition column : plain.GetColumns()) {
        // SQL Server refuses a primary key over nullable columns, so those of a unique index that
        // becomes the key lose NULL. The loop works on a copy of the column, which leaves the
        // layout as it is.
        if (key != layout.GetIndexes().end() && IndexOf(key->columns, column.name) >= 0)
            column.nullable = false;
        table.AppendColumn(column);
        // An identity is the key. Only SQL Server needs to be told so apart from its declaration.
        if (column.autoNumber)
            table.AppendIndex(PrimaryKey({column.name}));
    }
    for (const IndexDefinition& index : layout.GetIndexes()) {
        // For example, a unique index over A and B becomes the primary key (A, B) on SQL Server.
        // On SQLite it stays as it is and gets a second index over A and B beside it.
        table.AppendIndex(isKey(index) ? PrimaryKey(index.columns) : index);
        // SQLite's unique index holds a stand-in for NULL in place of the later columns, so that a look-up by them,
        // such as the rows of some ids of a survey, cannot use it.
        if (index.unique && !isKey(index) && engine == DatabaseEngine::Sqlite)
            table.AppendIndex({index.name + u"Lookup", index.columns});
    }
    return table.GetCreation(CSqlDialect::Of(engine));
}

}  // namespace

const std::vector<const TableLayout*>& PortalTables()
{
    // Built once, at the first call. It holds addresses, so each Layout() has to return an object
    // that lives as long as the list.
    static const std::vector<const TableLayout*> tables = {
        &CTblSurveysPortal::Layout(),
        &CTblSurveyLanguagesPortal::Layout(),
        &CTblSurveyRoutingModulesPortal::Layout(),
        &CTblSurveyThemePropertiesPortal::Layout(),
        &CTblSurveyDefaultPageTemplatePropertiesPortal::Layout(),
        &CTblSurveyDefaultControlsPortal::Layout(),
        &CTblSurveyDefaultControlsPropertiesPortal::Layout(),
        &CTblSurveyAdditionalOptionsPortal::Layout(),
        &CTblRevisionsPortal::Layout(),
        &CTblScenariosPortal::Layout(),
        &CTblTagPortal::Layout(),
        &CTblCategoriesPortal::Layout(),
        &CTblResourcesPortal::Layout(),
        &CTblResourceFilesPortal::Layout(),
        &CTblQuestionsPortal::Layout(),
        &CTblQuestionSettingsPortal::Layout(),
        &CTblQuestionLinkedResponsesPortal::Layout(),
        &CTblQuestionTagsPortal::Layout(),
        &CTblQuestionCategoriesPortal::Layout(),
        &CTblResponsesPortal::Layout(),
        &CTblResponseTagsPortal::Layout(),
        &CTblRoutingsPortal::Layout(),
        &CTblRoutingTargetsPortal::Layout(),
        &CTblRoutingActionParametersPortal::Layout(),
        &CTblElementsPortal::Layout(),
        &CTblElementThemePropertiesPortal::Layout(),
        &CTblElementExtensionPropertiesPortal::Layout(),
        &CTblCaptionsPortal::Layout(),
        &CTblTranslationsPortal::Layout(),
        &CTblScenarioEntitiesPortal::Layout(),
        &CTblLanguagesPortal::Layout(),
        &CTblThemesPortal::Layout(),
        &CTblThemePropertiesPortal::Layout(),
        &CTblControlsPortal::Layout(),
        &CTblPageTemplatesPortal::Layout(),
        &CTblRoutingModulesPortal::Layout(),
    };
    return tables;
}

CString PortalSchemaScript(DatabaseEngine engine)
{
    CString script;
    for (const TableLayout* table : PortalTables()) {
        // Translate can give several statements for one table, and each ends in its own semicolon
        // and line break.
        for (const CString& statement : CSqlDialect::Of(engine).Translate(Creation(*table, engine)))
            script += statement + u";\n";
    }
    return script;
}

void CreatePortalSchema(CADOConnection& connection)
{
    CTransaction transaction(connection);
    for (const TableLayout* table : PortalTables())
        connection.Execute(Creation(*table, connection.GetEngine()));
    // Reached after the last table alone: an exception from Execute leaves the function with the
    // transaction uncommitted.
    transaction.Commit();
    connection.ForgetSchemas();
}

}  // namespace velto
