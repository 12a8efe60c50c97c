#pragma once

#include <cstdint>
#include <variant>

#include "platform/string.h"

namespace velto {

/// The plain settings of CInternetOptions, with their defaults. Coded settings are held as the numbers that are
/// stored; CInternetOptions names their values.
struct InternetSettings {
    // Frame of the page; each setting is a group of its own.
    CString htmlTag;
    int16_t htmlType = 1;
    CString headTag;
    CString bodyTag;
    CString header;
    CString footer;
    CString beforeContent;
    CString afterContent;

    // Resource folders.
    CString resourceLivePath;
    CString resourceTestPath;

    // HTML generation.
    int16_t pageLayout = 0;
    int16_t pageUnit = 0;
    int32_t assumedPageWidth = 640;
    int32_t leftMargin = 0;
    int32_t topMargin = 0;
    int16_t flowTag = 0;
    bool generateWidth = true;
    bool generateBackColor = true;

    // HTML table.
    CString tableTag;
    bool headerColumn = false;
    CString headerColumnText;
    CString headerColumnTD;
    CString defaultTD;

    // Buttons.
    bool previousButton = true;
    CString previousBitmap;
    CString previousProperties;
    bool pauseButton = true;
    CString pauseBitmap;
    CString pauseProperties;
    CString nextBitmap;
    CString nextProperties;
    CString beforeButtons;
    CString betweenButtons;
    CString afterButtons;
    int16_t buttonsPosition = 1;
    int32_t buttonsOffsetX = 0;
    int32_t buttonsOffsetY = 0;

    // Answer errors.
    int16_t errorDisplayType = 1;
    CString beforeError;
    CString betweenError;
    CString afterError;
    int16_t errorFixedShift = 0;
    int16_t errorProportionalShift = 18;
    CString errorControlTR;
    CString errorControlTD;
    CString errorControlBefore;
    CString errorControlAfter;
    CString errorControlInControl;

    // Client script.
    bool generateVeltoScript = true;
    CString jsVersion;
    int16_t validationType = 1;
    bool onTheFlyValidation = false;
    bool generateValidationLayer = true;
    bool errorFromZev = true;  ///< The client script shows the questionnaire's own error messages.
    CString jsLivePath = u"../Scripts/";
    CString jsTestPath;
    bool liveRouting = true;
    CString responseSkin;

    // Exit pages. From here on, a setting belongs to no group and is never inherited.
    CString finalPage;
    CString pausePage;
    CString offlinePage;
    CString alreadyCompletedPage;
    CString internalErrorPage;
    CString outOfQuotaPage;
    CString screenOutPage;
    CString frauderPage;  ///< Shown to a respondent caught cheating.

    // Session.
    bool useCookies = false;
    int32_t cookieDuration = 0;
    bool storeQuotasInDat = true;  ///< The interview file keeps the quota state.
    int32_t reconnectionTimeOut = 180;

    bool operator==(const InternetSettings&) const = default;
};

/// One member of InternetSettings. Each stored form is a table of these, which drives both its reader and its writer.
using InternetSetting = std::variant<CString InternetSettings::*, bool InternetSettings::*, int16_t InternetSettings::*,
                                     int32_t InternetSettings::*>;

}  // namespace velto
