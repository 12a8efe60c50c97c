#pragma once

#include <vector>

#include "interview/outside_text.h"

namespace velto {

/// Takes outside text through something that knows only plain texts, such as a script or an XML writer: each stretch
/// travels as a stand-in that means nothing there, and is put back afterwards.
class CStandIns {
public:
    CString Hide(const CMixedText& text);
    CMixedText Restore(CMixedText text) const;

private:
    std::vector<CMixedText> m_hidden;
};

}  // namespace velto
