#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "foundation/indexed_list.h"
#include "foundation/objet.h"
#include "model/audit_stamps.h"
#include "model/captions.h"
#include "model/question_codes.h"
#include "platform/database/work_mark.h"

namespace velto {

class CMarkup;
class CQuestion;
class CQuestionnaire;

class CModalite;

/// What listing, checking and filtering a question's responses read of each one. A question keeps the summaries of
/// its responses together in one block, so that a pass over them reads a line or two rather than a line of each
/// response; the response itself is there for anything else.
struct ResponseSummary {
    ResponseSummary() = default;
    explicit ResponseSummary(const CModalite& of);

    const CModalite* response = nullptr;
    int32_t code = 0;
    int16_t indent = 1;
    bool deleted : 1 = false;
    bool exclusive : 1 = false;
    bool semiOpen : 1 = false;
    bool selectable : 1 = true;
};

/// A response option of a closed question, or an item of a loop.
class CModalite : public CObjet, public CDeletableStamps<SYSTEMTIME> {
public:
    static const CRuntimeClass kRuntimeClass;
    const CRuntimeClass* GetRuntimeClass() const override { return &kRuntimeClass; }

    CModalite() = default;
    /// The copy has no question and no stamps.
    CModalite(const CModalite& other);
    /// Takes the stamps too, and leaves this response without a question.
    CModalite& operator=(const CModalite& other);

    /// The response id, unique in the questionnaire.
    int32_t GetCode() const { return m_core.code; }
    void SetCode(int32_t value);
    /// The code that a store gives the response with the row that it writes for it. As a rollback takes that work
    /// back, the response gets its former code again, and its question's lookup by code follows.
    void SetGivenCode(int32_t value, const CWorkMark& given);
    /// Deleted responses stay in the list until the question is saved.
    void SetDeleted(bool value);
    CListLink& GetListLink() const { return m_listLink; }
    /// Choosing it excludes the other responses.
    bool IsExclusive() const { return m_core.exclusive; }
    void SetExclusive(bool value);
    RotationBehaviour GetRotationBehaviour() const { return m_core.rotationBehaviour; }
    void SetRotationBehaviour(RotationBehaviour value) { m_core.rotationBehaviour = value; }
    /// The response's factor; the empty number when unset.
    double GetValue() const { return m_settings.value; }
    void SetValue(double value) { m_settings.value = value; }
    double GetProbability() const { return m_settings.probability; }
    void SetProbability(double value) { m_settings.probability = value; }
    const CDWordArray& GetVersions() const { return m_settings.versions; }
    void SetVersions(const CDWordArray& value) { m_settings.versions = value; }
    const std::vector<int32_t>& GetTags() const { return m_settings.tags; }
    void SetTags(const std::vector<int32_t>& value) { m_settings.tags = value; }
    const CString& GetUserData() const { return m_settings.userData; }
    void SetUserData(const CString& value) { m_settings.userData = value; }
    /// The code that is typed or exported for the response.
    const CString& GetEntryCode() const { return m_settings.entryCode; }
    void SetEntryCode(const CString& value) { m_settings.entryCode = value; }
    bool IsSemiOpen() const { return m_core.semiOpen; }
    void SetSemiOpen(bool value);
    /// The question that receives the semi-open text; 0 for none.
    int32_t GetSemiOpenQuestionID() const { return m_core.semiOpenQuestionId; }
    void SetSemiOpenQuestionID(int32_t value) { m_core.semiOpenQuestionId = value; }
    /// False for a header.
    bool IsSelectable() const { return m_core.selectable; }
    void SetSelectable(bool value);
    /// 0 for none.
    int16_t GetBaseType() const { return m_core.baseType; }
    void SetBaseType(int16_t value) { m_core.baseType = value; }
    bool IsTranslated() const { return m_core.translated; }
    void SetTranslated(bool value) { m_core.translated = value; }
    /// An index into the questionnaire's resources; -1 for none.
    int GetResource() const { return m_core.resource; }
    void SetResource(int value) { m_core.resource = value; }
    /// The level in the response hierarchy, 1 at the top. A change marks the response as moving.
    int16_t GetIndent() const { return m_core.indent; }
    void SetIndent(int16_t value);

    // Kept for hosts and stores; neither archived nor in XML.
    int32_t GetInternalUserData() const { return m_core.internalUserData; }
    void SetInternalUserData(int32_t value) { m_core.internalUserData = value; }
    int32_t GetType() const { return m_core.type; }
    void SetType(int32_t value) { m_core.type = value; }
    bool HasMoved() const { return m_core.moved.Get(); }
    void SetMoved(bool value) { m_core.moved.Set(value); }
    /// Cleared by the store that saved the place, in the work that the rollback of that save takes back.
    void SetMoved(bool value, CWorkMark work) { m_core.moved.Set(value, std::move(work)); }
    bool IsCurrentlyMoving() const { return m_core.currentlyMoving; }
    void SetCurrentlyMoving(bool value) { m_core.currentlyMoving = value; }

    const CQuestion* GetQuestion() const { return m_question; }
    CQuestion* GetAdrQuestion() const { return const_cast<CQuestion*>(m_question); }
    /// When the question has a questionnaire, a long caption without a language moves to the default language.
    void SetQuestion(const CQuestion* question);

    // The references stay valid until the next change.
    const CString& GetLocalisedLongCaption(int32_t languageId) const;
    const CString& GetLocalisedShortCaption(int32_t languageId) const;
    /// Falls back on the questionnaire's default language, or on kNoLanguage without a questionnaire.
    const CString& GetLongCaption(int32_t languageId) const;
    /// An empty text removes the language's caption.
    void SetLocalisedLongCaption(int32_t languageId, const CString& text);
    void SetLocalisedShortCaption(int32_t languageId, const CString& text);
    /// As the localised setters, but without a questionnaire the text goes to kNoLanguage.
    void SetLongCaption(int32_t languageId, const CString& text);
    void SetShortCaption(int32_t languageId, const CString& text);
    /// The short captions stay.
    void DeleteAllCaptions() { m_captions.longTexts.clear(); }
    /// Refills parallel lists: the languages of the long captions, then those with only a short one.
    void GetAllLocalisedTexts(std::vector<int32_t>& languages, CStringArray& longTexts, CStringArray& shortTexts) const;
    void GetAllLocalisedTexts(std::vector<int32_t>& languages, CStringArray& shortTexts) const;

    using CObjet::Serialize;
    void Serialize(CArchiveVersion& archive) override;
    /// Both work on the current "Modality" element. `languageId` is the language of a caption element's own text.
    void ToXML(CMarkup& xml) const;
    void FromXML(CMarkup& xml, int32_t languageId);

    uint32_t CalculateMemoryUsage(bool withoutSelf) const;

protected:
    void CopyProperties(const CModalite& other);
    /// The number by which responses with numeric values sort; the same for all of them.
    double GetValueModalite() const { return 1e40; }

private:
    friend class CQuestion;

    // Which of its list's stale marks each index that a question keeps over its responses uses.
    static constexpr int kIdIndexMark = 0;
    static constexpr int kSummaryMark = CStaleMarks::kValueIndex;

    // The id and flags that listing, checking and choosing responses read.
    struct Core {
        int32_t code = 0;
        bool exclusive = false;
        bool semiOpen = false;
        bool selectable = true;
        bool translated = true;
        CUndoable<bool> moved = false;
        bool currentlyMoving = false;
        RotationBehaviour rotationBehaviour = RotationBehaviour::Rotates;
        int16_t baseType = 0;
        int16_t indent = 1;
        int resource = -1;
        int32_t semiOpenQuestionId = 0;
        int32_t internalUserData = 0;
        int32_t type = -1;
    };

    struct Settings {
        double value = kEmptyNumber;
        double probability = kEmptyNumber;
        CString userData;
        CString entryCode;
        CDWordArray versions;
        std::vector<int32_t> tags;
        /// The code with the fate of the work that gave it, which the plain code in the core follows.
        CUndoable<int32_t> givenCode = 0;
    };

    /// Sets the code back to the one that the work still standing gave it.
    const std::shared_ptr<const std::function<void()>>& CodePutBack();

    const CQuestionnaire* Questionnaire() const;
    void SerializeFieldsOf503(CArchiveVersion& archive);

    // The core comes first, beside the deleted flag, so that a pass over a question's responses touches one cache line
    // of each; the question and the first language of the long caption, which a piped choice reads, follow it.
    Core m_core;
    const CQuestion* m_question = nullptr;

protected:
    Captions m_captions;

private:
    Settings m_settings;
    mutable CListLink m_listLink;
    std::shared_ptr<const std::function<void()>> m_codePutBack;
};

/// A response inside a screen element, which may be selected.
class CModaliteItem : public CModalite {
public:
    CModaliteItem() = default;
    explicit CModaliteItem(const CModalite& response) : CModalite(response) {}

    bool IsSelected() const { return m_selected; }
    void SetSelected(bool value) { m_selected = value; }
    /// A respondent typed the caption, so it is outside text: never to be translated, always to be escaped.
    bool IsCaptionTyped() const { return m_captionTyped; }
    void SetCaptionTyped(bool value) { m_captionTyped = value; }

    uint32_t CalculateMemoryUsage(bool withoutSelf) const { return withoutSelf ? 0 : sizeof(*this); }

private:
    bool m_selected = false;
    bool m_captionTyped = false;
};

}  // namespace velto
