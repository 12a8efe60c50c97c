#pragma once

#include <cstdint>

#include "foundation/objet.h"
#include "model/audit_stamps.h"
#include "platform/database/work_mark.h"
#include "platform/string.h"

namespace velto {

/// A named category of questions.
class CQuestionClass : public CObjet, public CDeletableStamps<COleDateTime> {
public:
    static const CRuntimeClass kRuntimeClass;
    const CRuntimeClass* GetRuntimeClass() const override { return &kRuntimeClass; }

    int32_t GetId() const { return m_id.Get(); }
    void SetId(int32_t value) { m_id.Set(value); }
    /// The id that a questionnaire file gives the class with the row that it writes for it.
    void SetGivenId(int32_t value, CWorkMark given) { m_id.Set(value, std::move(given)); }
    const CString& GetCaption() const { return m_caption; }
    void SetCaption(const CString& value) { m_caption = value; }

    using CObjet::Serialize;
    void Serialize(CArchiveVersion& archive) override;
    uint32_t CalculateMemoryUsage(bool withoutSelf) const;

private:
    CUndoable<int32_t> m_id = 0;
    CString m_caption;
};

}  // namespace velto
