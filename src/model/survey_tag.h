/*
 * Describes a tag by an id, a caption and a description, which are archived, and by a second id,
 * which is not.
 */
#pragma once

#include <cstdint>

#include "foundation/objet.h"
#include "model/audit_stamps.h"
#include "platform/string.h"

namespace velto {

/// A tag that questions and responses refer to by id.
class CSurveyTag : public CObjet, public CDeletableStamps<COleDateTime> {
public:
    static const CRuntimeClass kRuntimeClass;
    const CRuntimeClass* GetRuntimeClass() const override { return &kRuntimeClass; }

    int32_t GetId() const { return m_id; }
    void SetId(int32_t value) { m_id = value; }
    /// The tag's id in the online design product. Not archived.
    int32_t GetMarvoltId() const { return m_marvoltId; }
    void SetMarvoltId(int32_t value) { m_marvoltId = value; }
    const CString& GetCaption() const { return m_caption; }
    void SetCaption(const CString& value) { m_caption = value; }
    // The caption under another name: there is no separate field, so SetCaption changes what both
    // getters return.
    const CString& GetName() const { return m_caption; }
    const CString& GetDescription() const { return m_description; }
    void SetDescription(const CString& value) { m_description = value; }

    using CObjet::Serialize;
    void Serialize(CArchiveVersion& archive) override;
    uint32_t CalculateMemoryUsage(bool withoutSelf) const;

private:
    int32_t m_id = 0;
    // Serialize leaves this out, so a tag loaded into a new object has -1 here until SetMarvoltId
    // is called.
    int32_t m_marvoltId = -1;
    CString m_caption;
    CString m_description;
};

}  // namespace velto
