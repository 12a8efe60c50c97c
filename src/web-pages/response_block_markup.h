#pragma once

#include "web-pages/page_record.h"

namespace velto {

/// The panes of a laid-out response block as a finished table or list, followed by `trailer`; nothing at all when its
/// question is unknown. `height` becomes the pixels that a table takes in the fixed layout, else 0.
CString GetResponseBlockCode(PageRecord& page, const CElement& block, const CString& trailer, bool visible,
                             int& height);

}  // namespace velto
