/*
 * Loading and storing web options run the same sequence of transfer calls, so the order of those
 * calls is the archive layout in both directions. On loading, values that older archives lack are
 * preset first. Then the blocks run from the oldest format to the newest, the later ones only if
 * the archive's version has them. A field added to an existing block would shift all that follows
 * it in archives already stored.
 */
#include "foundation/archive_version.h"
#include "questionnaire/questionnaire.h"
#include "web-pages/internet_options.h"

namespace velto {

namespace {

using HtmlType = CInternetOptions::HtmlType;
using PageLayout = CInternetOptions::PageLayout;

/// Before 5.01 a page was either a table or not.
void TransferTableLayoutFlag(CArchive& archive, CInternetOptions& options)
{
    // Storing writes this value, while loading overwrites it in the transfer. A layout other than
    // Table is written as 0 and comes back as Flow.
    bool table = options.GetPageLayout() == PageLayout::Table;
    archive.TransferAs<int32_t>(table);
    if (archive.IsLoading())
        options.SetPageLayout(table ? PageLayout::Table : PageLayout::Flow);
}

void TransferFieldsOf500(CArchiveVersion& archive, CInternetOptions& options)
{
    InternetSettings& s = *options.GetAdrSettings();
    archive.Transfer(s.previousBitmap, s.nextBitmap, s.pauseBitmap, s.betweenButtons, s.header, s.footer, s.bodyTag);
    // Formats below 501 hold the flag between the body tag and the table tag. From 501 on, the
    // full layout value comes in the next block, and reading a flag here would misalign the rest.
    if (archive.GetVersion() < 501)
        TransferTableLayoutFlag(archive, options);
    archive.Transfer(s.tableTag);
    archive.TransferAs<int32_t>(s.headerColumn);
    archive.Transfer(s.headerColumnText, s.headerColumnTD, s.defaultTD);
    archive.TransferAs<int32_t>(s.previousButton, s.pauseButton);
    archive.Transfer(s.beforeError, s.betweenError, s.afterError, s.afterButtons, s.beforeButtons);
    archive.Transfer(s.nextProperties, s.pauseProperties, s.previousProperties);
}

void TransferFieldsOf501(CArchive& archive, InternetSettings& s)
{
    archive.Transfer(s.buttonsPosition, s.buttonsOffsetX, s.buttonsOffsetY);
    archive.Transfer(s.errorDisplayType, s.errorFixedShift, s.errorProportionalShift);
    archive.Transfer(s.errorControlTR, s.errorControlTD, s.errorControlBefore, s.errorControlAfter,
                     s.errorControlInControl);
    archive.Transfer(s.pageLayout, s.pageUnit, s.assumedPageWidth, s.leftMargin, s.topMargin, s.flowTag);
    archive.TransferAs<int32_t>(s.generateWidth, s.generateBackColor, s.generateVeltoScript);
    archive.Transfer(s.validationType);
    archive.TransferAs<int32_t>(s.onTheFlyValidation, s.generateValidationLayer, s.errorFromZev);
    archive.Transfer(s.jsLivePath, s.jsTestPath, s.resourceLivePath, s.resourceTestPath);
    archive.Transfer(s.finalPage, s.pausePage, s.offlinePage, s.alreadyCompletedPage, s.internalErrorPage,
                     s.outOfQuotaPage);
    archive.TransferAs<int32_t>(s.useCookies);
    archive.Transfer(s.cookieDuration);
    archive.TransferAs<int32_t>(s.storeQuotasInDat);
}

void TransferFieldsOf503(CArchive& archive, CInternetOptions& options)
{
    InternetSettings& s = *options.GetAdrSettings();
    archive.Transfer(s.htmlType);
    // A loaded value other than XhtmlTransitional becomes Html, so an unknown number does not stay
    // in the settings. Storing writes the value as it is.
    if (archive.IsLoading() && options.GetHtmlType() != HtmlType::XhtmlTransitional)
        options.SetHtmlType(HtmlType::Html);
    archive.Transfer(s.liveRouting, s.headTag, s.screenOutPage);
    try {
        archive.Transfer(s.beforeContent, s.afterContent);
    } catch (const CArchiveException&) {
        // Some 5.03 archives end before these two texts.
        if (archive.IsStoring())
            throw;
    }
}

void TransferFieldsOf504(CArchive& archive, CInternetOptions& options)
{
    archive.Transfer(options.GetAdrSettings()->reconnectionTimeOut);
    // The theme and page template travel as one string. A string that the setter rejects ends the
    // load as a damaged archive, with the setter's reason in the message.
    if (archive.IsStoring()) {
        archive << options.BuildThemeAndQmxProperties();
    } else if (CString error; !options.SetThemeAndQmxProperties(archive.Read<CString>(), error)) {
        archive.ThrowDamaged(u"the theme and page template of the web options cannot be read: " + error);
    }
}

/// What a survey that is older than a setting behaved like.
void SetValuesOfOlderFormats(int32_t version, CInternetOptions& options)
{
    if (version < 501) {
        options.SetButtonsPosition(CInternetOptions::ButtonsPosition::Bottom);
        options.SetGenerateVeltoScript(false);
    }
    if (version < 503)
        options.SetHtmlType(HtmlType::Html);
    if (version < 504)
        options.SetReconnectionTimeOut(InternetSettings().reconnectionTimeOut);
}

}  // namespace

void CInternetOptions::Serialize(CArchiveVersion& archive)
{
    const int32_t version = archive.GetVersion();
    // The presets cover only values whose blocks are skipped below. Version 502, for example, gets
    // Html and the default timeout here, and neither the 503 nor the 504 block runs to replace
    // them.
    if (archive.IsLoading())
        SetValuesOfOlderFormats(version, *this);

    archive.Transfer(m_id, m_name);
    TransferFieldsOf500(archive, *this);
    if (version >= 501)
        TransferFieldsOf501(archive, m_settings);
    if (version >= 502)
        archive.Transfer(m_settings.jsVersion, m_settings.responseSkin, m_settings.htmlTag);
    if (version >= 503)
        TransferFieldsOf503(archive, *this);
    if (version >= 504)
        TransferFieldsOf504(archive, *this);
    // The questionnaire class decides which versions hold this text, so loading and storing both
    // depend on its answer.
    if (CQuestionnaire::IsCompatible506(version))
        archive.Transfer(m_settings.frauderPage);
    if (version >= 604)
        archive.Transfer(m_generationOptions);
}

}  // namespace velto
