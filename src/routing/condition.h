#pragma once

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "platform/string.h"
#include "routing/routing_codes.h"
#include "routing/script_cache.h"

namespace velto {

class CArchiveVersion;
class CCondition;
class CConditionBlock;
class CFiltre;
class CMarkup;
class CMasqueLanguageContext;
class CMasqueSaisie;
class CQuestionnaire;
class CReponse;

/// A node of a routing's condition tree. Several interviews may evaluate one tree at once.
class CConditionVirtual {
public:
    virtual ~CConditionVirtual() = default;

    /// Whether the condition holds at an entry of the interview, or at -1 or the entry count, where start and end
    /// routings are evaluated. What cannot be evaluated does not hold; only an entry outside the interview throws the
    /// invalid-argument exception. `context` may be null.
    virtual bool EvaluateCondition(const CMasqueSaisie& interview, int entry, CMasqueLanguageContext* context,
                                   const CFiltre& routing) const = 0;
    /// Writing starts with the node's type and, for a block, its logic. Reading starts behind them: see ReadNode.
    virtual void Serialize(CArchiveVersion& archive) = 0;
    /// Adds a Condition or ConditionBlock element, with scripts that name their questions by shortcut.
    virtual void ToXML(CMarkup& xml, const CQuestionnaire& questionnaire) const = 0;
    /// The flat form of the node alone. What stores a routing calls CFiltre::GetStoredCondition instead.
    virtual void GetValues(ConditionType& type, CString& text, CString& values,
                           const CQuestionnaire& questionnaire) const = 0;
    virtual bool IsBlock() const = 0;
    virtual void TranslateScriptsFromShortcut(const CQuestionnaire& questionnaire, int32_t startQuestionId) = 0;
    /// A deep copy, with nothing compiled.
    virtual std::unique_ptr<CConditionVirtual> Clone() const = 0;

    /// Reads a whole node as Serialize wrote it.
    static std::unique_ptr<CConditionVirtual> ReadNode(CArchiveVersion& archive);

    /// Null when the node is of the other kind.
    const CCondition* AsLeaf() const;
    CCondition* AsLeaf();
    const CConditionBlock* AsBlock() const;
    CConditionBlock* AsBlock();
    /// Every leaf of the tree, in order.
    std::vector<const CCondition*> GetLeaves() const;
    std::vector<CCondition*> GetLeaves();

protected:
    /// Throws for an entry outside the interview, of which a node would otherwise read nothing and perhaps hold.
    static void CheckEntry(const CMasqueSaisie& interview, int entry);

    CConditionVirtual() = default;
    CConditionVirtual(const CConditionVirtual&) = default;
    CConditionVirtual& operator=(const CConditionVirtual&) = default;
};

/// A leaf: one test of one question's answer, or a script. It starts on a cache line, which holds all that the test of
/// an answer reads of it.
class alignas(64) CCondition : public CConditionVirtual {
public:
    CCondition();

    ConditionType GetConditionType() const { return m_type; }
    void SetConditionType(ConditionType type) { m_type = type; }
    /// kNoStartQuestion and kStartAtEnd name no question; 0 and the other special ids, that of the current entry.
    int32_t GetQuestionId() const { return m_questionId; }
    void SetQuestionId(int32_t id) { m_questionId = id; }
    const CString& GetScript() const { return m_script; }
    void SetScript(const CString& script);
    /// Besides response ids: kDontKnowCode, kNotAskedCode, and kSemiOpenCode for any semi-open response.
    const std::vector<int32_t>& GetResponseIds() const { return m_responseIds; }
    /// Appends them.
    void GetResponseIds(std::vector<int32_t>& ids) const;
    void SetResponseIds(std::vector<int32_t> ids) { m_responseIds = std::move(ids); }
    void AddResponseId(int32_t id) { m_responseIds.push_back(id); }
    /// The first and the second value of a numeric test; the empty number when missing.
    double GetValueMin() const { return m_valueMin; }
    void SetValueMin(double value) { m_valueMin = value; }
    double GetValueMax() const { return m_valueMax; }
    void SetValueMax(double value) { m_valueMax = value; }

    /// Compiled once, under the routing's lock. False when the script does not compile.
    bool GetPrecompiledScript(const CPrecompiledScript*& script, const CQuestionnaire& questionnaire,
                              const CFiltre& routing) const;

    std::unique_ptr<CConditionVirtual> Clone() const override;
    bool EvaluateCondition(const CMasqueSaisie& interview, int entry, CMasqueLanguageContext* context,
                           const CFiltre& routing) const override;
    void Serialize(CArchiveVersion& archive) override;
    void ToXML(CMarkup& xml, const CQuestionnaire& questionnaire) const override;
    void GetValues(ConditionType& type, CString& text, CString& values,
                   const CQuestionnaire& questionnaire) const override;
    bool IsBlock() const override { return false; }
    /// A script that cannot be translated yet stays as it is, and CFiltre::Preparer tries again.
    void TranslateScriptsFromShortcut(const CQuestionnaire& questionnaire, int32_t startQuestionId) override;

    /// The tests of an answer by themselves; a script leaf meets neither. `answer` holds response ids, semi-open ones
    /// as one kSemiOpenCode.
    bool EvaluateClosedCondition(const std::vector<int32_t>& answer, bool asked) const;
    bool EvaluateNumericCondition(const CReponse& answer) const;
    /// Turns all the semi-open responses of an answer into one kSemiOpenCode.
    static void TranslateSemiOpenResponses(std::vector<int32_t>& answer);

private:
    friend class CFiltre;

    /// Where its question lies in the list, and whether in a loop, as last found by NoteQuestionPlace.
    struct QuestionPlace {
        uint64_t stamp = 0;
        int index = -1;
        bool inLoop = true;
    };

    /// Notes where its question lies now. Must not run while interviews evaluate the condition.
    void NoteQuestionPlace(const CQuestionnaire& questionnaire) const;
    /// The position of its question, and whether that lies in a loop; false for a question that is not there.
    bool FindQuestionPlace(const CQuestionnaire& questionnaire, int& index, bool& inLoop) const;
    bool EvaluateScriptCondition(const CMasqueSaisie& interview, int entry, CMasqueLanguageContext* context,
                                 const CFiltre& routing) const;
    bool EvaluateHas(const std::vector<int32_t>& answer) const;
    bool EvaluateHasNone(const std::vector<int32_t>& answer) const;
    bool EvaluateHasAll(const std::vector<int32_t>& answer) const;
    bool EvaluateHasOneAndNoOther(const std::vector<int32_t>& answer) const;
    bool EvaluateHasAllAndNoOther(const std::vector<int32_t>& answer) const;

    ConditionType m_type = ConditionType::Always;
    bool m_scriptAwaitsTranslation = false;
    int32_t m_questionId = kNoStartQuestion;
    mutable QuestionPlace m_place;
    double m_valueMin;
    double m_valueMax;
    // The test of an answer reads only the start and end of the ids, which still lie in the first line.
    std::vector<int32_t> m_responseIds;
    mutable CScriptCache m_compiled;
    CString m_script;
};

/// Joins its children, which it owns, with AND or OR. It stops at the first child that decides the result.
class CConditionBlock : public CConditionVirtual {
public:
    using Children = std::vector<std::unique_ptr<CConditionVirtual>>;

    explicit CConditionBlock(BlockLogicType logic = BlockLogicType::And) : m_logic(logic) {}
    CConditionBlock(const CConditionBlock& other);
    CConditionBlock& operator=(const CConditionBlock& other);

    BlockLogicType GetLogicType() const { return m_logic; }
    void SetLogicType(BlockLogicType logic) { m_logic = logic; }
    bool IsAnd() const { return m_logic == BlockLogicType::And; }
    const Children& GetConditions() const { return m_children; }
    Children* GetAdrConditions() { return &m_children; }
    void AddCondition(std::unique_ptr<CConditionVirtual> child) { m_children.push_back(std::move(child)); }
    /// Whether any child is a block.
    bool IsBlockOfBlocks() const;

    std::unique_ptr<CConditionVirtual> Clone() const override;
    bool EvaluateCondition(const CMasqueSaisie& interview, int entry, CMasqueLanguageContext* context,
                           const CFiltre& routing) const override;
    void Serialize(CArchiveVersion& archive) override;
    void ToXML(CMarkup& xml, const CQuestionnaire& questionnaire) const override;
    void GetValues(ConditionType& type, CString& text, CString& values,
                   const CQuestionnaire& questionnaire) const override;
    bool IsBlock() const override { return true; }
    void TranslateScriptsFromShortcut(const CQuestionnaire& questionnaire, int32_t startQuestionId) override;

private:
    BlockLogicType m_logic;
    Children m_children;
};

}  // namespace velto
