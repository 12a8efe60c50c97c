#pragma once

#include <cstdint>
#include <vector>

#include "foundation/objet.h"
#include "model/audit_stamps.h"
#include "platform/database/work_mark.h"
#include "platform/string.h"

namespace velto {

/// One entry of a questionnaire's history, with the ids of the questions, responses and routings that it changed.
class CRevision : public CObjet, public CDeletableStamps<SYSTEMTIME> {
public:
    static const CRuntimeClass kRuntimeClass;
    const CRuntimeClass* GetRuntimeClass() const override { return &kRuntimeClass; }

    CRevision() = default;
    CRevision(int32_t id, const CString& author, const COleDateTime& date, const CString& designVersion);

    /// Compares the id, the date and the three lists.
    bool operator==(const CRevision& other) const;

    int32_t GetId() const { return m_id; }
    void SetId(int32_t value) { m_id = value; }
    const CString& GetDescription() const { return m_description; }
    void SetDescription(const CString& value) { m_description = value; }
    const CString& GetAuthor() const { return m_author; }
    void SetAuthor(const CString& value) { m_author = value; }
    const COleDateTime& GetDate() const { return m_date; }
    void SetDate(const COleDateTime& value) { m_date = value; }
    /// The version of the design program.
    const CString& GetDesignVersion() const { return m_designVersion; }
    void SetDesignVersion(const CString& value) { m_designVersion = value; }

    const std::vector<int32_t>& GetModifiedQuestions() const { return m_questions; }
    const std::vector<int32_t>& GetModifiedModalities() const { return m_responses; }
    const std::vector<int32_t>& GetModifiedRoutings() const { return m_routings.Get(); }
    /// Each adds the id unless it is listed.
    void ModifyQuestion(int32_t id);
    void ModifyModality(int32_t id);
    void ModifyRouting(int32_t id);
    /// Lists a routing that a store gave a new id with the row that it wrote for it, so that a rollback of that work
    /// takes the id off the list again.
    void ModifyRouting(int32_t id, const CWorkMark& given);
    bool IsQuestionModified(int32_t id) const;
    bool IsModalityModified(int32_t id) const;
    bool IsRoutingModified(int32_t id) const;
    /// Adds the ids of another revision.
    void MergeRevision(const CRevision& other);

    /// The ids joined by ";", without -1.
    CString GetQuestionsAsString() const;
    CString GetModalitiesAsString() const;
    CString GetRoutingsAsString() const;
    void SetQuestionsFromString(const CString& text);
    void SetModalitiesFromString(const CString& text);
    void SetRoutingsFromString(const CString& text);

    using CObjet::Serialize;
    void Serialize(CArchiveVersion& archive) override;
    uint32_t CalculateMemoryUsage(bool withoutSelf) const;

private:
    int32_t m_id = 0;
    CString m_description;
    CString m_author;
    COleDateTime m_date;
    CString m_designVersion;
    std::vector<int32_t> m_questions;
    std::vector<int32_t> m_responses;
    CUndoable<std::vector<int32_t>> m_routings;
};

}  // namespace velto
