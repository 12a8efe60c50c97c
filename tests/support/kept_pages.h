#pragma once

#include "platform/string.h"

namespace velto {

/// Writes a page that a test made into the folder that VELTO_PAGE_FOLDER names, if it names one, so that a check run
/// after the tests can read every page as a browser would. The file is named by the test and a number. Any thread.
void KeepPage(const CString& html);

}  // namespace velto
