#pragma once

#include <new>

#include "questionnaire/questionnaire.h"

namespace velto {

/// `read` fills the document and answers whether it read a whole file, leaving a reason in the last error when not.
template <class Reading>
bool CQuestionnaire::ReadWhole(Reading read)
{
    CQuestionnaire before;
    before = *this;
    before.CopyWhatACopyLeaves(*this);
    m_lastError.Empty();
    bool whole = false;
    try {
        whole = read();
    } catch (const std::bad_alloc&) {
        m_lastError = u"There is not enough memory to read the document";
    }
    if (whole) {
        CheckDefaultScreenCaptions();
        return true;
    }
    if (m_lastError.IsEmpty())
        m_lastError = u"The document cannot be read";
    RestoreAfterFailedRead(before);
    return false;
}

}  // namespace velto
