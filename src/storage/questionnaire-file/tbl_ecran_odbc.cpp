/*
 * Maps the rows of the table Ecran to record members and turns the web options of older screens
 * into a single text. Table() ties the columns to members and, where needed, to the file version
 * that brought them in. ToInternetOptions() rebuilds the options from either storage form and
 * picks the form by the record's version. MoveTo501() relies on that choice: it adds the text
 * column, reads the rows as version 500 so that the separate columns are used, and writes the
 * result back row by row.
 */
#include "storage/questionnaire-file/tbl_ecran_odbc.h"

#include "storage/db_structure_ado.h"
#include "web-pages/internet_options.h"

namespace velto {
namespace {

// The upgrade step and the reader share this number: a record of version 501 or later takes its
// options from the text, one of version 500 from the separate columns.
constexpr int kOptionsAsTextVersion = 501;
// This is SQL text for the database to evaluate on existing rows, so a MaxSubForms of -1 becomes
// the text '-1'. The length 255 matches strMaxSubForms, which receives it.
constexpr std::u16string_view kMaxSubFormsAsText = u"CAST([MaxSubForms] AS VARCHAR(255))";

}  // namespace

const FileTable& CTblEcranOdbc::Table()
{
    using enum ColumnType;
    using Record = CTblEcranOdbc;
    // An upgradeValue may refer to an older column, as strMaxSubForms does, so MaxSubForms must
    // still be in the table when the step to 5.03 runs.
    static const Column<Record> kColumns[] = {
        {u"CodeEcran", &Record::m_CodeEcran, Long, 0, {.autoNumber = true}},
        {u"LibelleEcran", &Record::m_LibelleEcran, Text, 255},
        {u"CouleurFond", &Record::m_CouleurFond, Long},
        {u"CouleurSelection", &Record::m_CouleurSelection, Long},
        {u"PositionOutil", &Record::m_PositionOutil, Integer},
        {u"EstSousFormulaire", &Record::m_EstSousFormulaire, Integer},
        {u"HelpText", &Record::m_HelpText, Memo},
        {u"IsRemoveEmptySpaces", &Record::m_IsRemoveEmptySpaces, Boolean, 0, {.since = 303}},
        {u"IsShowDisabled", &Record::m_IsShowDisabled, Boolean, 0, {.since = 303}},
        {u"CheckBoxSize", &Record::m_CheckBoxSize, Integer, 0, {.since = 303}},
        {u"ResourceId", &Record::m_ResourceId, Long},
        {u"ResourcePosition", &Record::m_ResourcePosition, Integer},
        {u"ToolboxColour", &Record::m_ToolboxColour, Long},
        {u"ToolboxResourceId", &Record::m_ToolboxResourceId, Long},
        {u"ToolboxResourcePosition", &Record::m_ToolboxResourcePosition, Integer},
        {u"IsPreviousButton", &Record::m_IsPreviousButton, Boolean},
        {u"IsAppointmentButton", &Record::m_IsAppointmentButton, Boolean, 0, {.since = 310}},
        {u"InternetSettings", &Record::m_InternetSettings, Memo, 0, {.since = 501}},
        {u"IsUsingDefault", &Record::m_IsUsingDefault, Boolean},
        {u"htmlHeader", &Record::m_htmlHeader, Memo},
        {u"htmlFooter", &Record::m_htmlFooter, Memo},
        {u"refNextPic", &Record::m_refNextPic, Text, 100},
        {u"refPreviousPic", &Record::m_refPreviousPic, Text, 100},
        {u"refPausePic", &Record::m_refPausePic, Text, 100},
        {u"IsPauseButton", &Record::m_IsPauseButton, Boolean},
        {u"htmlBetweenButtons", &Record::m_htmlBetweenButtons, Text, 255},
        {u"IsHeaderColumn", &Record::m_IsHeaderColumn, Boolean, 0, {.since = 305}},
        {u"strColumn", &Record::m_strColumn, Text, 50, {.since = 305}},
        {u"htmlHeaderColumn", &Record::m_htmlHeaderColumn, Text, 255, {.since = 305}},
        {u"htmlOtherColumns", &Record::m_htmlOtherColumns, Text, 255, {.since = 305}},
        {u"htmlFrame", &Record::m_htmlFrame, Text, 255, {.since = 310}},
        {u"TabOrderType", &Record::m_TabOrderType, Integer, 0, {.since = 310}},
        {u"MaxSubForms", &Record::m_MaxSubForms, Long, 0, {.since = 310}},
        {u"htmlAfterButtons", &Record::m_htmlAfterButtons, Text, 255, {.since = 310}},
        {u"htmlBeforeButtons", &Record::m_htmlBeforeButtons, Text, 255, {.since = 310}},
        {u"htmlNextProperties", &Record::m_htmlNextProperties, Text, 255, {.since = 310}},
        {u"htmlPauseProperties", &Record::m_htmlPauseProperties, Text, 255, {.since = 310}},
        {u"htmlPreviousProperties", &Record::m_htmlPreviousProperties, Text, 255, {.since = 310}},
        {u"htmlBodyTag", &Record::m_htmlBodyTag, Text, 255, {.since = 403}},
        {u"htmlTableTag", &Record::m_htmlTableTag, Text, 255, {.since = 403}},
        {u"IsUseHTMLTable", &Record::m_IsUseHTMLTable, Boolean, 0, {.since = 403}},
        {u"GroupID", &Record::m_GroupID, Long, 0, {.since = 410}},
        {u"IsAutoSubmit", &Record::m_IsAutoSubmit, Boolean, 0, {.since = 503, .upgradeValue = u"0"}},
        {u"strMaxSubForms", &Record::m_strMaxSubForms, Text, 255, {.since = 503, .upgradeValue = kMaxSubFormsAsText}},
    };
    static const FileTable table = {
        u"CTblEcranOdbc",
        u"ODBC;DSN=Fichier Velto",
        TableLayout(u"Ecran", kColumns, {PrimaryKey({u"CodeEcran"})}),
    };
    return table;
}

bool CTblEcranOdbc::MoveTo501(CDBStructureAdo* store, CString& error)
{
    return AttemptOperation({u"CTblEcranOdbc::MoveTo501"}, error, [store] {
        const CADOCatalog catalog(store->GetConnection());
        // A table that already has the column is left alone, so a repeated call does not overwrite
        // texts that were edited since.
        if (catalog.GetTable(GetTableName()).FindColumn(u"InternetSettings"))
            return;
        // This must come after the check, which looks for the column added here, and before the
        // loop, whose UPDATE writes to it.
        Table().layout.Upgrade(catalog, store->IsAccessDB(), kOptionsAsTextVersion);

        // Version 500 sends ToInternetOptions() to the separate columns. With 501 it would read
        // InternetSettings, which has no content yet for these rows.
        CTblEcranOdbc screen(kOptionsAsTextVersion - 1);
        screen.ForEachRow(store->GetConnection(), [&] {
            // Each row needs fresh options: a screen that uses the defaults returns early from
            // ToInternetOptions() and would otherwise inherit the texts of the screen before it.
            CInternetOptions options;
            screen.ToInternetOptions(options);
            // The values are bound in the order of the question marks, text first and key second,
            // so quotes inside the HTML cannot break the statement.
            store->GetConnection()->Execute(u"UPDATE [Ecran] SET [InternetSettings]=? WHERE [CodeEcran]=?",
                                            {options.ToString(), screen.m_CodeEcran});
        });
    });
}

void CTblEcranOdbc::ToInternetOptions(CInternetOptions& options) const
{
    if (GetVersion() >= kOptionsAsTextVersion) {
        options.FromString(m_InternetSettings);
        return;
    }
    options.SetUseDefaultAll(m_IsUsingDefault);
    // The separate columns hold nothing about errors, so these settings take the defaults for each
    // such screen.
    options.SetUseDefaultErrors(true);
    // For a screen on the defaults the other columns are not copied, and the options keep what
    // they held for them.
    if (m_IsUsingDefault)
        return;

    options.SetPreviousButton(m_IsPreviousButton);
    options.SetHeader(m_htmlHeader);
    options.SetFooter(m_htmlFooter);
    options.SetNextBitmap(m_refNextPic);
    options.SetPreviousBitmap(m_refPreviousPic);
    options.SetPauseBitmap(m_refPausePic);
    options.SetPauseButton(m_IsPauseButton);
    options.SetBetweenButtons(m_htmlBetweenButtons);
    options.SetHeaderColumn(m_IsHeaderColumn);
    options.SetHeaderColumnText(m_strColumn);
    options.SetHeaderColumnTD(m_htmlHeaderColumn);
    options.SetDefaultTD(m_htmlOtherColumns);
    options.SetAfterButtons(m_htmlAfterButtons);
    options.SetBeforeButtons(m_htmlBeforeButtons);
    options.SetNextProperties(m_htmlNextProperties);
    options.SetPauseProperties(m_htmlPauseProperties);
    options.SetPreviousProperties(m_htmlPreviousProperties);
    options.SetBodyTag(m_htmlBodyTag);
    options.SetTableTag(m_htmlTableTag);
    // The column came with 4.03 and its member starts as true, so an older file yields the table
    // layout.
    options.SetPageLayout(m_IsUseHTMLTable ? CInternetOptions::PageLayout::Table : CInternetOptions::PageLayout::Flow);
}

}  // namespace velto
