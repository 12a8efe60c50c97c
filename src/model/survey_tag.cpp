/*
 * Stores and loads a tag's id, caption and description, in that order, and estimates the memory
 * that the tag takes up.
 */
#include "model/survey_tag.h"

#include "foundation/archive_version.h"
#include "model/memory_usage.h"

namespace velto {

const CRuntimeClass CSurveyTag::kRuntimeClass = CRuntimeClass::Of<CSurveyTag, CObjet>("CSurveyTag");

void CSurveyTag::Serialize(CArchiveVersion& archive)
{
    archive.Transfer(m_id, m_caption, m_description);
}

uint32_t CSurveyTag::CalculateMemoryUsage(bool withoutSelf) const
{
    return EstimateMemory(*this, withoutSelf, m_caption, m_description);
}

}  // namespace velto
