/*
 * Stores web options as rows of the table InternetSettings and turns such rows back into options.
 * The record also derives from the settings structure, so most columns fill its fields directly
 * and whole sets of settings move by one assignment. FromInternetOptions() fills the record,
 * ToInternetOptions() gives back everything, and ToLayoutOptions() gives back only the layout
 * part. Both ways back end in CopySettingsTo(). The order of the column list is part of the logic,
 * since it decides which settings count as layout.
 */
#include "storage/questionnaire-file/tbl_internet_setting_odbc.h"

#include "platform/database/database_error.h"
#include "web-pages/internet_options.h"

namespace velto {
namespace {

// ToLayoutOptions() copies the columns up to and including this one. It must match a name in the
// list exactly: without a match the loop would run to the end and copy scripts, paths and pages as
// well.
constexpr std::u16string_view kLastLayoutColumn = u"isGenerateWidth";

/// What a file gives for a column that it lacks, where that differs from new options.
InternetSettings InitialSettings()
{
    // These are not the values that an upgrade writes. A file of version 500 read as it is gives
    // an assumedPageWidth of 0 and an errorProportionalShift of 0, while its upgraded rows hold
    // 640 and 20. Changing one side does not change the other.
    InternetSettings settings;
    settings.htmlType = 0;
    settings.assumedPageWidth = 0;
    settings.generateWidth = false;
    settings.generateBackColor = false;
    settings.previousButton = false;
    settings.pauseButton = false;
    settings.errorProportionalShift = 0;
    settings.generateVeltoScript = false;
    settings.validationType = 0;
    settings.generateValidationLayer = false;
    settings.errorFromZev = false;
    settings.jsLivePath.Empty();
    return settings;
}

}  // namespace

const FileTable& CTblInternetSettingOdbc::Table()
{
    using enum ColumnType;
    using Record = CTblInternetSettingOdbc;
    // Place a new column with care: before isGenerateWidth it becomes part of the layout that
    // ToLayoutOptions() copies, after it it does not. An upgradeValue is SQL text, so a string
    // such as the one for strJSLivePath carries its own single quotes inside the C++ literal,
    // while numbers stand bare.
    static const Column<Record> kColumns[] = {
        {u"SettingId", &Record::m_SettingId, Long, 0, {.autoNumber = true}},
        {u"Name", &Record::m_Name, Text, 50},
        {u"htmlHeader", &Record::header, Memo},
        {u"htmlFooter", &Record::footer, Memo},
        {u"strHTMLTag", &Record::htmlTag, Memo, 0, {.since = 502}},
        {u"tagBody", &Record::bodyTag, Text, 255},
        {u"urlNextPic", &Record::nextBitmap, Text, 100},
        {u"tagNextProperties", &Record::nextProperties, Text, 255},
        {u"isPauseButton", &Record::pauseButton, Boolean},
        {u"urlPausePic", &Record::pauseBitmap, Text, 100},
        {u"tagPauseProperties", &Record::pauseProperties, Text, 255},
        {u"isPreviousButton", &Record::previousButton, Boolean},
        {u"urlPreviousPic", &Record::previousBitmap, Text, 100},
        {u"tagPreviousProperties", &Record::previousProperties, Text, 255},
        {u"htmlBeforeButtons", &Record::beforeButtons, Memo},
        {u"htmlBetweenButtons", &Record::betweenButtons, Memo},
        {u"htmlAfterButtons", &Record::afterButtons, Memo},
        {u"htmlBeforeError", &Record::beforeError, Memo},
        {u"htmlBetweenError", &Record::betweenError, Memo},
        {u"htmlAfterError", &Record::afterError, Memo},
        {u"isHTMLTable", &Record::m_isHTMLTable, Boolean},
        {u"isHeaderColumn", &Record::headerColumn, Boolean},
        {u"tagTable", &Record::tableTag, Text, 255},
        {u"strFirstRow", &Record::headerColumnText, Text, 255},
        {u"tagHeaderColumn", &Record::headerColumnTD, Text, 255},
        {u"tagOtherColumns", &Record::defaultTD, Text, 255},
        {u"nButtonsPosition", &Record::buttonsPosition, Integer, 0, {.since = 501, .upgradeValue = u"1"}},
        {u"nButtonsOffsetX", &Record::buttonsOffsetX, Long, 0, {.since = 501, .upgradeValue = u"0"}},
        {u"nButtonsOffsetY", &Record::buttonsOffsetY, Long, 0, {.since = 501, .upgradeValue = u"0"}},
        {u"nErrorDisplayType", &Record::errorDisplayType, Integer, 0, {.since = 501, .upgradeValue = u"1"}},
        {u"nErrorFixedShift", &Record::errorFixedShift, Long, 0, {.since = 501, .upgradeValue = u"0"}},
        {u"nErrorProportionalShift", &Record::errorProportionalShift, Long, 0, {.since = 501, .upgradeValue = u"20"}},
        {u"tagErrorControlTR", &Record::errorControlTR, Text, 255, {.since = 501}},
        {u"tagErrorControlTD", &Record::errorControlTD, Text, 255, {.since = 501}},
        {u"htmlErrorControlBefore", &Record::errorControlBefore, Text, 255, {.since = 501}},
        {u"htmlErrorControlAfter", &Record::errorControlAfter, Text, 255, {.since = 501}},
        {u"tagErrorControlInControl", &Record::errorControlInControl, Text, 255, {.since = 501}},
        {u"nPageLayout", &Record::pageLayout, Integer, 0, {.since = 501, .upgradeValue = u"0"}},
        {u"nPageUnit", &Record::pageUnit, Integer, 0, {.since = 501, .upgradeValue = u"0"}},
        {u"nAssumedPageWidth", &Record::assumedPageWidth, Long, 0, {.since = 501, .upgradeValue = u"640"}},
        {u"nLeftMargin", &Record::leftMargin, Long, 0, {.since = 501, .upgradeValue = u"0"}},
        {u"nTopMargin", &Record::topMargin, Long, 0, {.since = 501, .upgradeValue = u"0"}},
        {u"nFlowTag", &Record::flowTag, Integer, 0, {.since = 501, .upgradeValue = u"0"}},
        {u"isGenerateWidth", &Record::generateWidth, Boolean, 0, {.since = 501, .upgradeValue = u"1"}},
        {u"isGenerateVeltoScript", &Record::generateVeltoScript, Boolean, 0, {.since = 501, .upgradeValue = u"0"}},
        {u"nValidationType", &Record::validationType, Integer, 0, {.since = 501, .upgradeValue = u"0"}},
        {u"isOnTheFlyValidation", &Record::onTheFlyValidation, Boolean, 0, {.since = 501, .upgradeValue = u"1"}},
        {u"isValidationLayer", &Record::generateValidationLayer, Boolean, 0, {.since = 501, .upgradeValue = u"1"}},
        {u"isErrorFromZev", &Record::errorFromZev, Boolean, 0, {.since = 501, .upgradeValue = u"1"}},
        {u"strJSLivePath", &Record::jsLivePath, Text, 255, {.since = 501, .upgradeValue = u"'..\\Scripts\\'"}},
        {u"strJSTestPath",
         &Record::jsTestPath,
         Text,
         255,
         {.since = 501, .upgradeValue = u"'C:\\Program Files\\Velto\\Scripts\\'"}},
        {u"strResLivePath", &Record::resourceLivePath, Text, 255, {.since = 501}},
        {u"strResTestPath", &Record::resourceTestPath, Text, 255, {.since = 501}},
        {u"strResponseSkin", &Record::responseSkin, Text, 255, {.since = 502}},
        {u"strJSVersion", &Record::jsVersion, Text, 30, {.since = 502}},
        {u"htmlFinalPage", &Record::finalPage, Memo, 0, {.since = 501}},
        {u"htmlPausePage", &Record::pausePage, Memo, 0, {.since = 501}},
        {u"htmlOfflinePage", &Record::offlinePage, Memo, 0, {.since = 501}},
        {u"htmlAlreadyCompletedPage", &Record::alreadyCompletedPage, Memo, 0, {.since = 501}},
        {u"htmlInternalErrorPage", &Record::internalErrorPage, Memo, 0, {.since = 501}},
        {u"htmlOutOfQuotaPage", &Record::outOfQuotaPage, Memo, 0, {.since = 501}},
        {u"isUseCookies", &Record::useCookies, Boolean, 0, {.since = 501, .upgradeValue = u"0"}},
        {u"nCookieDuration", &Record::cookieDuration, Long, 0, {.since = 501, .upgradeValue = u"0"}},
        {u"isStoreQuotasInDat", &Record::storeQuotasInDat, Boolean, 0, {.since = 501, .upgradeValue = u"0"}},
        {u"isGenerateBackColor", &Record::generateBackColor, Boolean, 0, {.since = 501, .upgradeValue = u"0"}},
        {u"nHtmlType", &Record::htmlType, Integer, 0, {.since = 503, .upgradeValue = u"0"}},
        {u"isLiveRouting", &Record::liveRouting, Boolean, 0, {.since = 503, .upgradeValue = u"0"}},
        {u"strHeadTag", &Record::headTag, Memo, 0, {.since = 503}},
        {u"htmlScreenOutPage", &Record::screenOutPage, Memo, 0, {.since = 503}},
        {u"htmlBeforeContent", &Record::beforeContent, Memo, 0, {.since = 503}},
        {u"htmlAfterContent", &Record::afterContent, Memo, 0, {.since = 503}},
        {u"nReconnectionTimeOut", &Record::reconnectionTimeOut, Long, 0, {.since = 504, .upgradeValue = u"180"}},
        {u"QmxPropertiesAsXML", &Record::m_QmxPropertiesAsXML, Memo, 0, {.since = 504}},
        {u"htmlFrauderPage", &Record::frauderPage, Memo, 0, {.since = 506}},
    };
    static const FileTable table = {
        u"CTblInternetSettingOdbc",
        u"ODBC;DSN=Fichier Velto03",
        TableLayout(u"InternetSettings", kColumns, {PrimaryKey({u"SettingId"})}),
    };
    return table;
}

// The settings part starts from InitialSettings() and not from the structure's own defaults, so
// fields whose columns the file lacks keep those values after a read.
CTblInternetSettingOdbc::CTblInternetSettingOdbc(int version, CDatabase* database)
    : CFileRecord(version, database), InternetSettings(InitialSettings())
{}

// Fills the record for writing. The key is not set explicitly here, so a caller that wants to
// update an existing row has to take care of m_SettingId itself.
void CTblInternetSettingOdbc::FromInternetOptions(const CInternetOptions& options)
{
    // The cast limits the assignment to the settings base, so the database side of the record
    // stays untouched. Name and theme lie outside that base and follow separately.
    static_cast<InternetSettings&>(*this) = options.GetSettings();
    m_Name = options.GetName();
    m_QmxPropertiesAsXML = options.BuildThemeAndQmxProperties();
}

void CTblInternetSettingOdbc::ToInternetOptions(CInternetOptions& options) const
{
    // First, so that a column that cannot be read leaves the options as they were.
    if (CString error; !options.SetThemeAndQmxProperties(m_QmxPropertiesAsXML, error))
        throw CDatabaseError(CDatabaseError::Code::Failed,
                             u"The column QmxPropertiesAsXML of the web settings cannot be read: " + error);
    // This overwrites the whole settings structure, HTML type included, so the adjustment of the
    // type below has to come after it.
    CopySettingsTo(options);
    // Only XhtmlTransitional survives as stored. Any other number in nHtmlType, even one that
    // matches no enumerator, ends up as Html, so callers meet just these two types.
    if (options.GetHtmlType() != CInternetOptions::HtmlType::XhtmlTransitional)
        options.SetHtmlType(CInternetOptions::HtmlType::Html);
}

// Starts from the caller's current options, lays this record's layout columns over them and writes
// the mixture back. Settings listed after isGenerateWidth, such as validation, paths, pages and
// cookies, keep the caller's values. The theme is not touched, because CopySettingsTo() does not
// pass it on.
void CTblInternetSettingOdbc::ToLayoutOptions(CInternetOptions& options) const
{
    // The method is const, so a copy of the record serves as the source for CopyMember().
    CTblInternetSettingOdbc stored = *this;
    CTblInternetSettingOdbc merged(GetVersion());
    // The caller's values must go in first; done after the loop, this would wipe out the copied
    // layout.
    merged.FromInternetOptions(options);
    for (const TableColumn& column : Table().layout.GetColumns()) {
        // strHTMLTag stands among the layout columns but is left out, so the options keep their
        // own tag. SettingId and Name are copied too, so the options take on this record's id and
        // name.
        if (column.name != u"strHTMLTag")
            merged.CopyMember(stored, column);
        // The test follows the copy, so isGenerateWidth itself is still included. The next column,
        // isGenerateVeltoScript, is the first one left to the caller's options.
        if (column.name == kLastLayoutColumn)
            break;
    }
    merged.CopySettingsTo(options);
}

// Shared last step of both conversions. The final assignment takes only the settings base of the
// record, so the id and the name need their own calls. The theme and QmxPropertiesAsXML are left
// to ToInternetOptions(), which can fail on them before anything is changed.
void CTblInternetSettingOdbc::CopySettingsTo(CInternetOptions& options) const
{
    options.SetId(m_SettingId);
    options.SetName(m_Name);
    *options.GetAdrSettings() = *this;
}

}  // namespace velto
