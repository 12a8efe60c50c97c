/*
 * Archives a question class as its id and then its caption, and estimates its memory.
 */
#include "model/question_class.h"

#include "foundation/archive_version.h"
#include "model/memory_usage.h"

namespace velto {

const CRuntimeClass CQuestionClass::kRuntimeClass = CRuntimeClass::Of<CQuestionClass, CObjet>("CQuestionClass");

void CQuestionClass::Serialize(CArchiveVersion& archive)
{
    // The undoable m_id is reached through Get and Set, so a local carries the value.
    int32_t id = m_id.Get();
    archive.Transfer(id, m_caption);
    if (!archive.IsStoring())
        m_id.Set(id);
}

uint32_t CQuestionClass::CalculateMemoryUsage(bool withoutSelf) const
{
    return EstimateMemory(*this, withoutSelf, m_caption);
}

}  // namespace velto
