#include "model/version.h"

#include "foundation/archive_version.h"
#include "model/memory_usage.h"

namespace velto {

const CRuntimeClass CVersion::kRuntimeClass = CRuntimeClass::Of<CVersion, CObjet>("CVersion");

void CVersion::Serialize(CArchiveVersion& archive)
{
    archive.Transfer(m_id, m_shortCaption, m_longCaption);
}

uint32_t CVersion::CalculateMemoryUsage(bool withoutSelf) const
{
    return EstimateMemory(*this, withoutSelf, m_shortCaption, m_longCaption);
}

}  // namespace velto
