/*
 * Holds what the checks of a questionnaire find, as single findings and as an ordered list. A
 * check appends to a list that its caller owns, so several checks can share one list. A finding
 * stores its type, ids, names and script error, while severity and display text are derived from
 * the type. The list can be turned into a property list and read back, or written as XML for
 * output.
 */
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/collections.h"
#include "platform/string.h"

namespace velto {

/// What a check has found. Hosts store the numbers, and make some of these findings themselves.
enum class CompatibilityCheckResultType : int32_t {
    // The type of a new finding until one is set, and of a stored finding whose type is missing.
    // It has no display text, and its severity is Unknown. Stored lists hold these numbers, so a
    // value must keep its number and a new type needs an unused one: a stored 9 is read as
    // ShortcutMissing.
    None = 0,
    QuotaQuestionMissing = 1,
    QuotaSubQuestionMissing = 2,
    QuotaResponseMissing = 3,
    QuotaResponseNew = 4,
    RevisionHistoriesDiffer = 5,
    SourceRevisionOlder = 6,
    ImportedFieldNotNumeric = 7,
    ImportedFieldNotInList = 8,
    ShortcutMissing = 9,
    ShortcutRepeated = 10,
    LoopWithoutQuestion = 11,
    NothingVisible = 12,
    NoScreens = 13,
    ScreenMissing = 14,
    QuestionTypeChanged = 15,
    // Can occur several times for one question, once for each surrounding loop that is another.
    QuestionLevelChanged = 16,
    LastRevisionDiffers = 17,
    // Reported when the other questionnaire has the higher version. This is Low, while the
    // opposite case, SourceFileVersionOlder, is Critical.
    SurveyFileVersionOlder = 18,
    SourceFileVersionOlder = 19,
    QuotaQuestionUnavailable = 20,
    ImportedFieldNotText = 21,
    ImportedFieldNotInProject = 22,
    ImportedFieldNotDate = 23,
    CharsetRouting = 24,
    QuotaQuestionTypeChanged = 25,
    QuotaQuestionImportChanged = 26,
    QuotaBeingEdited = 27,
    NoQuestions = 28,
    ShortcutInvalid = 29,
    ShortcutReserved = 30,
    CaptionMissing = 31,
    LinkSourceMissing = 32,
    LinkSourceNotClosed = 33,
    LinkSourceNotBefore = 34,
    LevelLinkSourceNotLoop = 35,
    LevelLinkSourceInOtherLoop = 36,
    LinkCircular = 37,
    QuotaQuestionInLoop = 38,
    LoopWithoutVisibleQuestion = 39,
    QuotaNotSupported = 40,
    BoundsReversed = 41,
    QuestionTypeInvalid = 42,
    LoopTypeInvalid = 43,
    NoResponses = 44,
    ResponseCaptionMissing = 45,
    ResponseCaptionRepeated = 46,
    BaseTypeNotExclusive = 47,
    EntryCodeRepeated = 48,
    MaxResponsesMissing = 49,
    ResponseCountsReversed = 50,
    RoutingStartMissing = 51,
    ConditionWithoutResponse = 52,
    ConditionEmpty = 53,
    // The only type whose display text includes the script error, so SetScriptError belongs with
    // it.
    RoutingScriptError = 54,
    ConditionIsArray = 55,
    ConditionNotNumber = 56,
    ConditionTypeInvalid = 57,
    ConditionValueMissing = 58,
    ConditionValuesReversed = 59,
    RoutingNeverRuns = 60,
    RoutingTargetMissing = 61,
    RoutingTargetInOtherLoop = 62,
    RoutingResultCodeInvalid = 63,
    RoutingMessageMissing = 64,
    RoutingIgnoredResponsesMissing = 65,
    RoutingTargetTakesNoValue = 66,
    RoutingDatabaseMissing = 67,
    RoutingQueryMissing = 68,
    RoutingProgramMissing = 69,
    RoutingLanguageMissing = 70,
    RoutingMailToMissing = 71,
    RoutingMailFromMissing = 72,
    RoutingVersionMissing = 73,
    RoutingPrefixMissing = 74,
    RoutingTypeInvalid = 75,
    PageContainerMissing = 76,
    PageContainerInvalid = 77,
    NowAnonymized = 78,
    NoLongerAnonymized = 79,
    // Shows the same text as NoLongerAnonymized, but is Critical instead of Medium.
    NoLongerAnonymizedCritical = 80,
    QuotaImportedField = 81,
    TagCaptionTooLong = 82,
    VersionCaptionTooLong = 83,
    LanguageUnknown = 84,
    ExtensionDoesNotCompile = 85,
    QuestionTagUnknown = 86,
    ResponseTagUnknown = 87,
    TranslationWithoutLanguage = 88,
    QuestionTagRepeated = 89,
    ResponseTagRepeated = 90,
};

// Apart from Unknown, a higher number is graver. The numbers are also offsets to the texts that
// name the severities and appear in the XML, so they must stay contiguous and in this order.
enum class CompatibilityCheckResultSeverity : int32_t { Unknown = 0, Low = 1, Medium = 2, High = 3, Critical = 4 };

/// One finding of a check: what is wrong, with which object and, where that matters, under which parent.
class CQuestionnaireCompatibilityCheckResult {
public:
    using CompatibilityCheckResultType = velto::CompatibilityCheckResultType;
    using CompatibilityCheckResultSeverity = velto::CompatibilityCheckResultSeverity;

    int32_t GetObjectId() const { return m_objectId; }
    void SetObjectId(int32_t id) { m_objectId = id; }
    const CString& GetObjectName() const { return m_objectName; }
    void SetObjectName(const CString& name) { m_objectName = name; }
    int32_t GetParentId() const { return m_parentId; }
    void SetParentId(int32_t id) { m_parentId = id; }
    const CString& GetParentName() const { return m_parentName; }
    void SetParentName(const CString& name) { m_parentName = name; }
    CompatibilityCheckResultType GetCheckResultType() const { return m_type; }
    void SetCheckResultType(CompatibilityCheckResultType type) { m_type = type; }
    /// Follows from the type.
    CompatibilityCheckResultSeverity GetCheckResultSeverity() const;
    // Neither ToString nor ToXMLString carries this value, so it is 0 again in a finding that was
    // read back from text.
    int32_t GetScriptError() const { return m_scriptError; }
    void SetScriptError(int error) { m_scriptError = error; }

    /// In kLanguageEnglish or kLanguageFrench. A type without a name gives an empty text.
    static CString GetDisplayStringForCompatibilityCheckResult(const CQuestionnaireCompatibilityCheckResult* finding,
                                                               uint16_t language);
    // The finding must not be null; a type that is not known gives the name of the Unknown
    // severity.
    static CString GetDisplayStringForCompatibilityCheckResultSeverity(
        const CQuestionnaireCompatibilityCheckResult* finding, uint16_t language);

private:
    // -1 stands for no object. Add and FromString use the same default, here and for the parent.
    int32_t m_objectId = -1;
    CString m_objectName;
    int32_t m_parentId = -1;
    CString m_parentName;
    CompatibilityCheckResultType m_type = CompatibilityCheckResultType::None;
    int32_t m_scriptError = 0;
};

/// The findings of one or more checks, in the order in which they were made.
class CQuestionnaireCompatibilityCheckResultList {
public:
    using Finding = CQuestionnaireCompatibilityCheckResult;

    int GetCount() const { return CountOf(m_findings); }
    bool IsEmpty() const { return m_findings.empty(); }
    const Finding& GetAt(int index) const { return At(m_findings, index); }
    // Plain vector iterators: appending to the list inside a range-based loop over it may
    // invalidate them.
    auto begin() const { return m_findings.begin(); }
    auto end() const { return m_findings.end(); }

    /// Appends a finding, which stays where it is until the list changes again.
    Finding& Add(CompatibilityCheckResultType type, int32_t objectId = -1, const CString& objectName = {},
                 int32_t parentId = -1, const CString& parentName = {});
    /// Null is ignored.
    void AddTail(std::unique_ptr<Finding> finding);
    /// Appends copies.
    void AddTail(const CQuestionnaireCompatibilityCheckResultList* other);
    // A CCheckReport compares the count with the one at its construction, so clearing the list
    // during a check would upset its verdict.
    void Clear() { m_findings.clear(); }

    /// As a property list, without the script errors. Reading appends.
    void ToString(CString& text) const;
    void FromString(const CString& text);
    /// Always true.
    bool ToXMLString(CString& text) const;

private:
    // The findings are held by value, so growth can move them and end the references that Add and
    // GetAt gave out.
    std::vector<Finding> m_findings;
};

}  // namespace velto
