#pragma once

#include "web-pages/page_record.h"

namespace velto {

/// What an element's media resource adds to the page, and what it leaves of the element's own input.
struct MediaMarkup {
    CString html = {};  ///< Finished.
    bool inputVisible = true;
    bool ownControlWanted = true;
};

/// Flash movies add to the page's scripts, and question controls to its head and foot. A missing resource and a control
/// that fails show nothing.
MediaMarkup DisplayMediaResource(PageRecord& page, const CElement& element);

}  // namespace velto
