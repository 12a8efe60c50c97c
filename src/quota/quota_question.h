#pragma once

#include <cstdint>

#include "platform/string.h"
#include "quota/quota_constants.h"
#include "quota/quota_response_set.h"

namespace velto {

class CQuestion;

/// A question of the questionnaire at one place of a quota tree, with its lines. Its tokens are given by the tree.
class CQuotaQuestion : public CQuotaResponseSet {
public:
    using Type = CQuotaConstants::QuotaQuestionType;

    static constexpr int16_t kNoImportType = -1;

    int GetToken() const { return m_token; }
    /// The line above; the root token at the first level.
    int GetParentToken() const { return m_parentToken; }
    /// CQuotaConstants::QuotaLineState bits.
    int GetLineState() const { return m_lineState; }

    /// The id of the questionnaire's question.
    int32_t GetCodeQuestion() const { return m_code; }
    void SetCodeQuestion(int32_t code) { m_code = code; }
    Type GetQuestionType() const { return m_type; }
    void SetQuestionType(Type type) { m_type = type; }
    bool IsClosed() const { return m_type == Type::ClosedSingle || m_type == Type::ClosedMultiple; }
    bool IsNumeric() const { return m_type == Type::Numeric; }
    const CString& GetQuestionShortcut() const { return m_shortcut; }
    void SetQuestionShortcut(const CString& shortcut) { m_shortcut = shortcut; }

    /// The answer is known from the contact, before the interview.
    bool IsImported() const { return !m_import.IsEmpty(); }
    const CString& GetQuestionImport() const { return m_import; }
    void SetQuestionImport(const CString& text) { m_import = text; }
    int16_t GetQuestionImportType() const { return m_importType; }
    void SetQuestionImportType(int16_t type) { m_importType = type; }
    int16_t GetQuestionClosedImportType() const { return m_closedImportType; }
    void SetQuestionClosedImportType(int16_t type) { m_closedImportType = type; }
    bool HasImportSettingsOf(const CQuestion& question) const;

    /// Takes over the shortcut and the import settings; true when that changed anything.
    bool CopySettingsOf(const CQuestion& question);
    /// The same, and gives captions to the lines that have none.
    void FillMissingInfo(const CQuestion& question);

    /// Whether the completed interviews reach every minimum below the question.
    bool IsTargetMinimumReached() const;

private:
    int m_parentToken = CQuotaConstants::kNoToken;
    int m_token = CQuotaConstants::kNoToken;
    int32_t m_code = -1;
    Type m_type = Type::ClosedSingle;
    CString m_shortcut;
    CString m_import;
    int16_t m_importType = kNoImportType;
    int16_t m_closedImportType = kNoImportType;
    int m_lineState = CQuotaConstants::NoState;

    friend class CQuota;
    friend class QuotaArchive;
};

}  // namespace velto
