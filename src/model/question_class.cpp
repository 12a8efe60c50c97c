#include "model/question_class.h"

#include "foundation/archive_version.h"
#include "model/memory_usage.h"

namespace velto {

const CRuntimeClass CQuestionClass::kRuntimeClass = CRuntimeClass::Of<CQuestionClass, CObjet>("CQuestionClass");

void CQuestionClass::Serialize(CArchiveVersion& archive)
{
    archive.Transfer(m_id, m_caption);
}

uint32_t CQuestionClass::CalculateMemoryUsage(bool withoutSelf) const
{
    return EstimateMemory(*this, withoutSelf, m_caption);
}

}  // namespace velto
