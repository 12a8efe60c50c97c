#pragma once

#include <memory>
#include <vector>

#include "model/modalite.h"

namespace velto {

/// The coding state of a semi-open answer. The numbers are stored.
enum class SemiOpenState : int16_t {
    New = 0,
    Kept = 2,  ///< Kept in the questionnaire, and offered to later respondents.
};

/// A text that a respondent typed for the "other" response of a closed question. Of the response it uses only the id
/// and the long captions, which hold the text. The text is never the author's: escape it wherever it goes.
class CSemiOpen : public CModalite {
public:
    static const CRuntimeClass kRuntimeClass;
    const CRuntimeClass* GetRuntimeClass() const override { return &kRuntimeClass; }

    CSemiOpen() = default;
    CSemiOpen(const CSemiOpen& other);
    CSemiOpen& operator=(const CSemiOpen& other);

    /// Appends a copy of every element of `source`.
    static void CopyArray(std::vector<std::unique_ptr<CSemiOpen>>& target,
                          const std::vector<std::unique_ptr<CSemiOpen>>& source);

    int32_t GetCodeQuestion() const { return m_answer.codeQuestion; }
    void SetCodeQuestion(int32_t value) { m_answer.codeQuestion = value; }
    /// The answer's id in the store; 0 until it is stored.
    int32_t GetCodeInDB() const { return m_answer.codeInDB; }
    void SetCodeInDB(int32_t value) { m_answer.codeInDB = value; }
    SemiOpenState GetState() const { return m_answer.state; }
    void SetState(SemiOpenState value) { m_answer.state = value; }
    /// The response that the answer was coded into; kSemiOpenCode for none.
    int32_t GetCodeInto() const { return m_answer.codeInto; }
    void SetCodeInto(int32_t value) { m_answer.codeInto = value; }
    const COleDateTime& GetTimeCreated() const { return m_answer.timeCreated; }
    void SetTimeCreated(const COleDateTime& value) { m_answer.timeCreated = value; }
    int32_t GetAgentId() const { return m_answer.agentId; }
    void SetAgentId(int32_t value) { m_answer.agentId = value; }
    int32_t GetLanguageId() const { return m_answer.languageId; }
    void SetLanguageId(int32_t value) { m_answer.languageId = value; }

    /// The property-list form. Reading leaves a field alone when its property is absent.
    CString ToString() const;
    void FromString(const CString& text);
    /// Attributes of the current element. The caption read goes to `languageId`.
    void ToXML(CMarkup& xml) const;
    void FromXML(CMarkup& xml, int32_t languageId);
    using CObjet::Serialize;
    void Serialize(CArchiveVersion& archive) override;

    uint32_t CalculateMemoryUsage(bool withoutSelf) const { return withoutSelf ? 0 : 256; }

private:
    struct Answer {
        int32_t codeQuestion = 0;
        int32_t codeInDB = 0;
        SemiOpenState state = SemiOpenState::New;
        int32_t codeInto = kSemiOpenCode;
        COleDateTime timeCreated;
        int32_t agentId = -1;
        int32_t languageId = 2057;
    };

    Answer m_answer;
};

}  // namespace velto
