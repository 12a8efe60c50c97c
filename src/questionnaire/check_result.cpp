/*
 * Turns finding types into severities and display texts, and lists of findings into stored text
 * and back. One table, kKinds, ties a type to its severity, to the id of its text and to the
 * fields that fill the placeholders; both lookups go through KindOf. The list appends findings
 * with Add, which FromString also uses, and writes them out with ToString and ToXMLString. A
 * finding does not store its severity, so a changed row also applies to findings that are read
 * back from older text.
 */
#include "questionnaire/check_result.h"

#include <algorithm>

#include "foundation/property_list.h"
#include "foundation/string_table.h"
#include "platform/markup.h"

namespace velto {
namespace {

using Type = CompatibilityCheckResultType;
using Severity = CompatibilityCheckResultSeverity;

/// What fills the placeholders of a text. A text need not use all that it is given.
enum class Fields {
    // Used for texts that stand alone, whatever names or ids the finding carries.
    None,
    Name,
    Names,  ///< The object's, then the parent's.
    Id,
    // The only choice whose argument order depends on the language.
    IdAndError,
    Objects,  ///< The object's name and id, then the parent's.
};

// The arguments reach the formatter in the order that `fields` stands for, so the placeholders of
// the text must agree with it in order and kind.
struct FindingKind {
    Type type;
    Severity severity;
    uint32_t textId;
    Fields fields;
};

// The names of the severities follow this id in the order of the enum: Unknown has 12001, Low
// 12002 and Critical 12005.
constexpr uint32_t kUnknownSeverityTextId = 12001;

// Rows are found by type, so their order is free, but of two rows with one type only the first
// would count. Types may share a text: NoLongerAnonymized and NoLongerAnonymizedCritical both show
// 12104 and differ only in severity. None has no row.
constexpr FindingKind kKinds[] = {
    {Type::QuotaQuestionMissing, Severity::High, 12158, Fields::Name},
    {Type::QuotaSubQuestionMissing, Severity::High, 12159, Fields::Names},
    {Type::QuotaResponseMissing, Severity::Low, 12160, Fields::Names},
    {Type::QuotaResponseNew, Severity::Low, 12161, Fields::Names},
    {Type::RevisionHistoriesDiffer, Severity::Critical, 12162, Fields::None},
    {Type::SourceRevisionOlder, Severity::Critical, 12163, Fields::None},
    {Type::ImportedFieldNotNumeric, Severity::Medium, 12164, Fields::Names},
    {Type::ImportedFieldNotInList, Severity::Medium, 12165, Fields::Names},
    {Type::ShortcutMissing, Severity::Critical, 12166, Fields::None},
    {Type::ShortcutRepeated, Severity::Critical, 12167, Fields::Name},
    {Type::LoopWithoutQuestion, Severity::Critical, 12168, Fields::Name},
    {Type::NothingVisible, Severity::Critical, 12169, Fields::None},
    {Type::NoScreens, Severity::Medium, 12170, Fields::None},
    {Type::ScreenMissing, Severity::Medium, 12171, Fields::Names},
    {Type::QuestionTypeChanged, Severity::Critical, 12172, Fields::Name},
    {Type::QuestionLevelChanged, Severity::Critical, 12173, Fields::Name},
    {Type::LastRevisionDiffers, Severity::Low, 12174, Fields::None},
    {Type::SurveyFileVersionOlder, Severity::Low, 12175, Fields::None},
    {Type::SourceFileVersionOlder, Severity::Critical, 12176, Fields::None},
    {Type::QuotaQuestionUnavailable, Severity::High, 12177, Fields::Name},
    {Type::ImportedFieldNotText, Severity::Unknown, 12178, Fields::Names},
    {Type::ImportedFieldNotInProject, Severity::Medium, 12179, Fields::Names},
    {Type::ImportedFieldNotDate, Severity::Unknown, 12102, Fields::Names},
    {Type::CharsetRouting, Severity::Low, 12180, Fields::None},
    {Type::QuotaQuestionTypeChanged, Severity::Low, 12155, Fields::Names},
    {Type::QuotaQuestionImportChanged, Severity::Low, 12156, Fields::Names},
    {Type::QuotaBeingEdited, Severity::Critical, 12157, Fields::Name},
    {Type::NoQuestions, Severity::Low, 12107, Fields::None},
    {Type::ShortcutInvalid, Severity::Low, 12108, Fields::Name},
    {Type::ShortcutReserved, Severity::Low, 12109, Fields::Name},
    {Type::CaptionMissing, Severity::Low, 12110, Fields::Name},
    {Type::LinkSourceMissing, Severity::Low, 12111, Fields::Name},
    {Type::LinkSourceNotClosed, Severity::Low, 12112, Fields::Name},
    {Type::LinkSourceNotBefore, Severity::Low, 12113, Fields::Name},
    {Type::LevelLinkSourceNotLoop, Severity::Low, 12114, Fields::Name},
    {Type::LevelLinkSourceInOtherLoop, Severity::Low, 12115, Fields::Name},
    {Type::LinkCircular, Severity::Low, 12116, Fields::Name},
    {Type::QuotaQuestionInLoop, Severity::Low, 12117, Fields::Name},
    {Type::LoopWithoutVisibleQuestion, Severity::Low, 12118, Fields::Name},
    {Type::QuotaNotSupported, Severity::Low, 12119, Fields::Name},
    {Type::BoundsReversed, Severity::Low, 12120, Fields::Name},
    {Type::QuestionTypeInvalid, Severity::Low, 12121, Fields::Name},
    {Type::LoopTypeInvalid, Severity::Low, 12122, Fields::Name},
    {Type::NoResponses, Severity::Low, 12123, Fields::Name},
    {Type::ResponseCaptionMissing, Severity::Low, 12124, Fields::Name},
    {Type::ResponseCaptionRepeated, Severity::Low, 12125, Fields::Name},
    {Type::BaseTypeNotExclusive, Severity::Low, 12126, Fields::Name},
    {Type::EntryCodeRepeated, Severity::Low, 12127, Fields::Name},
    {Type::MaxResponsesMissing, Severity::Low, 12128, Fields::Name},
    {Type::ResponseCountsReversed, Severity::Low, 12129, Fields::Name},
    {Type::RoutingStartMissing, Severity::Low, 12130, Fields::Id},
    {Type::ConditionWithoutResponse, Severity::Low, 12131, Fields::Id},
    {Type::ConditionEmpty, Severity::Low, 12132, Fields::Id},
    {Type::RoutingScriptError, Severity::Low, 12133, Fields::IdAndError},
    {Type::ConditionIsArray, Severity::Low, 12134, Fields::Id},
    {Type::ConditionNotNumber, Severity::Low, 12135, Fields::Id},
    {Type::ConditionTypeInvalid, Severity::Low, 12136, Fields::Id},
    {Type::ConditionValueMissing, Severity::Low, 12137, Fields::Id},
    {Type::ConditionValuesReversed, Severity::Low, 12138, Fields::Id},
    {Type::RoutingNeverRuns, Severity::Low, 12139, Fields::Id},
    {Type::RoutingTargetMissing, Severity::Low, 12140, Fields::Id},
    {Type::RoutingTargetInOtherLoop, Severity::Low, 12141, Fields::Id},
    {Type::RoutingResultCodeInvalid, Severity::Low, 12142, Fields::Id},
    {Type::RoutingMessageMissing, Severity::Low, 12143, Fields::Id},
    {Type::RoutingIgnoredResponsesMissing, Severity::Low, 12144, Fields::Id},
    {Type::RoutingTargetTakesNoValue, Severity::Low, 12145, Fields::Id},
    {Type::RoutingDatabaseMissing, Severity::Low, 12146, Fields::Id},
    {Type::RoutingQueryMissing, Severity::Low, 12147, Fields::Id},
    {Type::RoutingProgramMissing, Severity::Low, 12148, Fields::Id},
    {Type::RoutingLanguageMissing, Severity::Low, 12149, Fields::Id},
    {Type::RoutingMailToMissing, Severity::Low, 12150, Fields::Id},
    {Type::RoutingMailFromMissing, Severity::Low, 12151, Fields::Id},
    {Type::RoutingVersionMissing, Severity::Low, 12152, Fields::Id},
    {Type::RoutingPrefixMissing, Severity::Low, 12153, Fields::Id},
    {Type::RoutingTypeInvalid, Severity::Low, 12154, Fields::Id},
    {Type::PageContainerMissing, Severity::Low, 12105, Fields::Name},
    {Type::PageContainerInvalid, Severity::Low, 12106, Fields::Name},
    {Type::NowAnonymized, Severity::Medium, 12103, Fields::Name},
    {Type::NoLongerAnonymized, Severity::Medium, 12104, Fields::Name},
    {Type::NoLongerAnonymizedCritical, Severity::Critical, 12104, Fields::Name},
    {Type::QuotaImportedField, Severity::Critical, 12101, Fields::Name},
    {Type::TagCaptionTooLong, Severity::High, 12181, Fields::Name},
    {Type::VersionCaptionTooLong, Severity::High, 12182, Fields::Name},
    {Type::LanguageUnknown, Severity::Low, 12183, Fields::Id},
    {Type::ExtensionDoesNotCompile, Severity::Unknown, 12184, Fields::Name},
    {Type::QuestionTagUnknown, Severity::Medium, 12185, Fields::Objects},
    {Type::ResponseTagUnknown, Severity::Medium, 12186, Fields::Objects},
    {Type::TranslationWithoutLanguage, Severity::Low, 12187, Fields::Id},
    {Type::QuestionTagRepeated, Severity::Medium, 12188, Fields::Objects},
    {Type::ResponseTagRepeated, Severity::Medium, 12189, Fields::Objects},
};

// Null for None and for any number outside the table. Such numbers can occur, since FromString
// casts whatever number the text holds. A pointer that is returned stays valid, as the table is
// static.
const FindingKind* KindOf(Type type)
{
    // The projection compares only the type of each row. On an array the search yields a plain
    // pointer, which can be returned as it is.
    const auto found = std::ranges::find(kKinds, type, &FindingKind::type);
    return found == std::end(kKinds) ? nullptr : found;
}

// Builds the key of one field of one finding: "OID" and 3 give "OID3".
CString Numbered(std::u16string_view name, int32_t number)
{
    return Formatted(u"%s%ld", name, number);
}

}  // namespace

// Unknown has two sources: a type without a row, and a row that says so, such as the one for
// ExtensionDoesNotCompile.
Severity CQuestionnaireCompatibilityCheckResult::GetCheckResultSeverity() const
{
    const FindingKind* kind = KindOf(m_type);
    return kind ? kind->severity : Severity::Unknown;
}

// The finding must not be null. Its type selects the text and the fields; the language selects the
// wording and, for script errors, the order of the arguments.
CString CQuestionnaireCompatibilityCheckResult::GetDisplayStringForCompatibilityCheckResult(
    const CQuestionnaireCompatibilityCheckResult* finding, uint16_t language)
{
    const FindingKind* kind = KindOf(finding->m_type);
    if (!kind)
        return {};
    const std::u16string_view text = TableString(kind->textId, language);
    switch (kind->fields) {
    case Fields::None: break;
    case Fields::Name: return Formatted(text, finding->m_objectName);
    case Fields::Names: return Formatted(text, finding->m_objectName, finding->m_parentName);
    case Fields::Id: return Formatted(text, finding->m_objectId);
    case Fields::IdAndError:
        // The French text names the error first.
        return language == kLanguageFrench ? Formatted(text, finding->m_scriptError, finding->m_objectId)
                                           : Formatted(text, finding->m_objectId, finding->m_scriptError);
    // Four arguments, so a text that uses only some of them must still keep to this order.
    case Fields::Objects:
        return Formatted(text, finding->m_objectName, finding->m_objectId, finding->m_parentName, finding->m_parentId);
    }
    // Reached with Fields::None. The text passes through the same formatter as the others, with an
    // empty string as its only argument.
    return Formatted(text, CString());
}

// Adds the number of the severity to the id of the first name, so High, which is 3, gives text
// 12004. The enum values and the text ids must therefore stay in step. A type without a row is
// shown as Unknown.
CString CQuestionnaireCompatibilityCheckResult::GetDisplayStringForCompatibilityCheckResultSeverity(
    const CQuestionnaireCompatibilityCheckResult* finding, uint16_t language)
{
    return TableString(kUnknownSeverityTextId + static_cast<uint32_t>(finding->GetCheckResultSeverity()), language);
}

// Leaves the script error at 0; a caller that has one sets it through the returned reference,
// before anything else is appended.
CQuestionnaireCompatibilityCheckResult& CQuestionnaireCompatibilityCheckResultList::Add(Type type, int32_t objectId,
                                                                                        const CString& objectName,
                                                                                        int32_t parentId,
                                                                                        const CString& parentName)
{
    Finding finding;
    finding.SetCheckResultType(type);
    finding.SetObjectId(objectId);
    finding.SetObjectName(objectName);
    finding.SetParentId(parentId);
    finding.SetParentName(parentName);
    return m_findings.emplace_back(std::move(finding));
}

// Takes over the contents and then destroys the emptied object when the parameter goes out of
// scope, so a pointer that the caller kept to it is no longer usable.
void CQuestionnaireCompatibilityCheckResultList::AddTail(std::unique_ptr<Finding> finding)
{
    if (finding)
        m_findings.push_back(std::move(*finding));
}

// The count is read once, before anything is appended. A list of 3 that is added to itself
// therefore ends with 6 instead of growing for ever. Null counts as an empty list.
void CQuestionnaireCompatibilityCheckResultList::AddTail(const CQuestionnaireCompatibilityCheckResultList* other)
{
    // By index, since the other list may be this one.
    for (int index = 0, count = other ? other->GetCount() : 0; index < count; ++index)
        m_findings.push_back(other->GetAt(index));
}

// Writes five numbered properties per finding and the total. A single finding gives OID1, OName1,
// PID1, PName1 and Type1 with a Count of 1; an empty list gives only a Count of 0. These keys must
// match those in FromString, or stored lists lose their fields when read.
void CQuestionnaireCompatibilityCheckResultList::ToString(CString& text) const
{
    CPropertyList properties;
    int32_t number = 0;
    for (const Finding& finding : m_findings) {
        // Raised before use, so the numbers in the keys start at 1, where FromString starts too.
        ++number;
        properties.SetProperty(Numbered(u"OID", number), finding.GetObjectId());
        properties.SetProperty(Numbered(u"OName", number), finding.GetObjectName());
        properties.SetProperty(Numbered(u"PID", number), finding.GetParentId());
        properties.SetProperty(Numbered(u"PName", number), finding.GetParentName());
        properties.SetProperty(Numbered(u"Type", number), static_cast<int32_t>(finding.GetCheckResultType()));
    }
    // Follows the loop because `number` then equals the number of findings.
    properties.SetProperty(u"Count", number);
    text = properties.GetString();
}

// Rebuilds findings from the numbered keys. A missing, zero or negative Count adds nothing, and a
// Count of 1000000 in a text of 20 characters is cut to 20.
void CQuestionnaireCompatibilityCheckResultList::FromString(const CString& text)
{
    CPropertyList properties;
    properties.SetString(text);
    // No text holds more findings than characters, whatever it claims.
    const int32_t count = std::min(properties.GetPropertyLong(u"Count", 0), text.GetLength());
    for (int32_t number = 1; number <= count; ++number) {
        // The fallbacks for missing keys are the values of a new finding: type 0, which is None,
        // and -1 for both ids. A type number that the table does not know is kept as it is, so
        // writing the list again preserves it.
        Add(static_cast<Type>(properties.GetPropertyLong(Numbered(u"Type", number), 0)),
            properties.GetPropertyLong(Numbered(u"OID", number), -1),
            properties.GetPropertyString(Numbered(u"OName", number)),
            properties.GetPropertyLong(Numbered(u"PID", number), -1),
            properties.GetPropertyString(Numbered(u"PName", number)));
    }
}

// Writes one Warning element per finding. Ids and script errors are left out, so the list cannot
// be restored in full from this text.
bool CQuestionnaireCompatibilityCheckResultList::ToXMLString(CString& text) const
{
    CMarkup xml;
    xml.AddElem(u"WarningList");
    for (const Finding& finding : m_findings) {
        xml.AddChildElem(u"Warning");
        // Type and severity are written as numbers, so their enum values are part of the format.
        xml.SetChildAttrib(u"Type", Formatted(u"%d", finding.GetCheckResultType()));
        xml.SetChildAttrib(u"Severity", Formatted(u"%d", finding.GetCheckResultSeverity()));
        xml.SetChildAttrib(u"ObjectName", finding.GetObjectName());
        xml.SetChildAttrib(u"ParentName", finding.GetParentName());
    }
    // The header is plain text put in front of the document. The encoding it names becomes true
    // only when the text is written out as iso-8859-1.
    text = u"<?xml version=\"1.0\" encoding=\"iso-8859-1\"?>\r\n\r\n" + xml.GetDoc();
    return true;
}

}  // namespace velto
