#pragma once

#include "web-pages/page_record.h"

// Each of these gives the page the script line that creates the client's question object for an entry. They do nothing
// without an interview, or for a page without the client script.

namespace velto {

void AddHandlerForChapter(PageRecord& page, int entry, const CQuestion& question);
/// These two are called for every response. The entry's first line stands.
void AddHandlerForSingle(PageRecord& page, int entry, const CQuestion& question);
void AddHandlerForMultiple(PageRecord& page, int entry, const CQuestion& question);
/// Whichever of the two fits the question.
void AddHandlerForClosed(PageRecord& page, int entry, const CQuestion& question);
void AddHandlerForNumeric(PageRecord& page, int entry, const CQuestion& question);
void AddHandlerForOpen(PageRecord& page, int entry, const CQuestion& question);
/// Gives the button that opens the client's calendar, as finished text.
CString AddHandlerForDate(PageRecord& page, int entry, const CQuestion& question);

}  // namespace velto
