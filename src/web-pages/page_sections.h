#pragma once

#include "web-pages/page_record.h"

// The frame of a page around its rows. A page template brings its own frame and uses only the client script's parts.

namespace velto {

ScriptVersion PrepareScreen_InitJSVersion(const CInternetOptions& options, const CQuestionnaire& questionnaire);
/// Loads and starts the client script, from its live or its test path. Still to be translated.
CMixedText PrepareScreen_GetVeltoScriptHeader(const PageRecord& page, bool live);
/// Runs the handlers and scripts that the rows have gathered.
CString PrepareScreen_GetVeltoScriptFooter(const PageRecord& page);

/// The theme's additional style sheet, if any, and its additional script, as elements that are still to be translated.
CString GetThemeStyleElement(const CInternetOptions& options);
CString GetThemeScriptElement(const CInternetOptions& options);

/// The navigation buttons, translated once: `local` loads their images from files.
CMixedText GetButtonsString(const PageRecord& page, bool local);

/// From the body tag up to the rows, which it moves down by the room of the error messages.
void PrepareScreen_GetBodySection(PageRecord& page, const CString& form, const CMixedText& buttons, FrameTexts& frame);
/// These two take what the rows have gathered, so they are written last. The head goes into a frame of its own, which
/// the page writes before the body's.
void PrepareScreen_GetHeadSection(const PageRecord& page, bool live, FrameTexts& frame);
/// From the end of the rows to the end of the page.
void PrepareScreen_GetFooterSection(const PageRecord& page, const CString& form, const CMixedText& buttons,
                                    FrameTexts& frame);

}  // namespace velto
