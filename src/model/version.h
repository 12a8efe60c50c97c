#pragma once

#include <cstdint>

#include "foundation/objet.h"
#include "model/audit_stamps.h"
#include "platform/string.h"

namespace velto {

/// A variant of the questionnaire for a sub-population, also called a scenario.
class CVersion : public CObjet, public CDeletableStamps<COleDateTime> {
public:
    static const CRuntimeClass kRuntimeClass;
    const CRuntimeClass* GetRuntimeClass() const override { return &kRuntimeClass; }

    int32_t GetId() const { return m_id; }
    void SetId(int32_t value) { m_id = value; }
    /// Not archived.
    int32_t GetSubPopulationId() const { return m_subPopulationId; }
    void SetSubPopulationId(int32_t value) { m_subPopulationId = value; }
    const CString& GetShortCaption() const { return m_shortCaption; }
    void SetShortCaption(const CString& value) { m_shortCaption = value; }
    const CString& GetLongCaption() const { return m_longCaption; }
    void SetLongCaption(const CString& value) { m_longCaption = value; }
    const CString& GetName() const { return m_shortCaption; }

    using CObjet::Serialize;
    void Serialize(CArchiveVersion& archive) override;
    uint32_t CalculateMemoryUsage(bool withoutSelf) const;

private:
    int32_t m_id = 0;
    int32_t m_subPopulationId = 0;
    CString m_shortCaption;
    CString m_longCaption;
};

}  // namespace velto
