/*
 * Holds the data of one key-in session: who worked on which interview, why, when, and with what
 * counts. The accessors read and write plain fields without checks, and the counters can be set
 * outright or added to. Callers keep the values consistent with each other, and Serialize carries
 * them all to and from an archive.
 */
#pragma once

#include <cstdint>

#include "foundation/objet.h"
#include "platform/ole_date_time.h"

namespace velto {

/// Why an interview is being keyed in. The numbers are stored.
enum class KeyInReason : int32_t { None = -1, New = 0, Verify = 1, Modify = 2 };

/// The record of one data-entry session on an interview. Its times are UTC.
class CKeyInSession : public CObjet {
public:
    int32_t GetTaskID() const { return m_taskId; }
    void SetTaskID(int32_t value) { m_taskId = value; }
    int32_t GetSeed() const { return m_seed; }
    void SetSeed(int32_t value) { m_seed = value; }
    int32_t GetKeyInAgentID() const { return m_keyInAgentId; }
    void SetKeyInAgentID(int32_t value) { m_keyInAgentId = value; }
    int32_t GetVerifyAgentID() const { return m_verifyAgentId; }
    void SetVerifyAgentID(int32_t value) { m_verifyAgentId = value; }
    int32_t GetLocationID() const { return m_locationId; }
    void SetLocationID(int32_t value) { m_locationId = value; }
    int32_t GetOutboundGroupID() const { return m_outboundGroupId; }
    void SetOutboundGroupID(int32_t value) { m_outboundGroupId = value; }
    const COleDateTime& GetStartTime() const { return m_startTime; }
    // The value is stored without conversion, so the caller must pass UTC.
    void SetStartTime(const COleDateTime& value) { m_startTime = value; }
    const COleDateTime& GetEndTime() const { return m_endTime; }
    void SetEndTime(const COleDateTime& value) { m_endTime = value; }

    KeyInReason GetKeyInReason() const { return m_reason; }
    void SetKeyInReason(KeyInReason value) { m_reason = value; }
    // At most one of these three tests is true, and none is while the reason is None.
    bool IsForNew() const { return m_reason == KeyInReason::New; }
    bool IsForVerify() const { return m_reason == KeyInReason::Verify; }
    bool IsForModify() const { return m_reason == KeyInReason::Modify; }

    int32_t GetQuestionCount() const { return m_questionCount; }
    void SetQuestionCount(int32_t value) { m_questionCount = value; }
    int32_t GetEntryPositionsCount() const { return m_entryPositionsCount; }
    void SetEntryPositionsCount(int32_t value) { m_entryPositionsCount = value; }
    int32_t GetKeyStrokeCount() const { return m_keyStrokeCount; }
    void SetKeyStrokeCount(int32_t value) { m_keyStrokeCount = value; }
    // Adds to the running total, so that keystrokes can be reported in portions, whereas
    // SetKeyStrokeCount replaces the total.
    void AddKeyStrokeCount(int32_t count) { m_keyStrokeCount += count; }
    /// The differences found on verification.
    int32_t GetErrorsOnVerifyCount() const { return m_errorsOnVerifyCount; }
    void SetErrorsOnVerifyCount(int32_t value) { m_errorsOnVerifyCount = value; }
    void AddErrorsOnVerifyCount(int32_t count) { m_errorsOnVerifyCount += count; }
    /// The questionnaire errors found on verification.
    int32_t GetZevErrorsOnVerifyCount() const { return m_zevErrorsOnVerifyCount; }
    void SetZevErrorsOnVerifyCount(int32_t value) { m_zevErrorsOnVerifyCount = value; }
    void AddZevErrorsOnVerifyCount(int32_t count) { m_zevErrorsOnVerifyCount += count; }

    using CObjet::Serialize;
    // The using-declaration above keeps the base class's other Serialize overloads visible, which
    // this override would otherwise hide.
    void Serialize(CArchiveVersion& archive) override;

private:
    // The order of these fields does not decide the stored layout, which follows the list in
    // Serialize. A new field is not stored until it is added there.
    int32_t m_taskId = 0;
    int32_t m_seed = 0;
    int32_t m_keyInAgentId = 0;
    int32_t m_verifyAgentId = 0;
    int32_t m_locationId = 0;
    int32_t m_outboundGroupId = 0;
    COleDateTime m_startTime;
    COleDateTime m_endTime;
    // The reason is stored as a 32-bit number and cast back unchecked on loading. A number outside
    // the enumeration is therefore kept as it is, and all three IsFor tests are then false.
    KeyInReason m_reason = KeyInReason::None;
    int32_t m_questionCount = 0;
    int32_t m_entryPositionsCount = 0;
    int32_t m_keyStrokeCount = 0;
    int32_t m_errorsOnVerifyCount = 0;
    int32_t m_zevErrorsOnVerifyCount = 0;
};

}  // namespace velto
