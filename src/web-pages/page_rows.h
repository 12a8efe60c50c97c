#pragma once

#include "web-pages/page_record.h"

namespace velto {

/// The lines of the screen in the options' layout. Without an interview only what encloses them is written.
CString GetAllRows(PageRecord& page);

/// One line, given by element indexes. `columnCount` is the length of the screen's longest line.
CString PrepareScreen_GetRow(PageRecord& page, const CDWordArray& line, bool isFirst, int columnCount);

}  // namespace velto
