/*
 * Keeps a response's code, flags, settings and captions, and carries them into copies, binary
 * archives and XML. A change to the code or to a summarised flag is also reported through the list
 * link, so that the question's lookup by code and its summaries do not go stale. The code is held
 * twice, plainly and with the work that gave it, and a callback brings the plain one back after a
 * rollback. The questionnaire is reached only through the question, so a long caption set earlier
 * waits under kNoLanguage until SetQuestion moves it.
 */
#include "model/modalite.h"

#include <algorithm>

#include "foundation/archive_version.h"
#include "model/media_resource.h"
#include "model/memory_usage.h"
#include "model/question.h"
#include "model/xml_attribute.h"
#include "platform/encoding.h"
#include "questionnaire/questionnaire.h"

namespace velto {
namespace {

constexpr int kMaxEntryCodeLength = 255;

/// An export leaves out deleted resources, so the index is the one that the resource will have there.
void WriteResourceAttributes(CMarkup& xml, int resource, const CQuestionnaire& questionnaire)
{
    WriteAttribute(xml, u"Resource", questionnaire.GetResourceNewIndex(resource), -1);
    if (resource >= 0 && resource < questionnaire.GetResourceCount())
        WriteAttribute(xml, u"ResourceID", questionnaire.GetResource(resource).GetId(), -1);
}

// The id wins over the index: with ResourceID 12 found at index 3, the result is 3 even if
// Resource says 5. Without a questionnaire, or with an unknown id, it is 5.
int ReadResourceAttributes(const CMarkup& xml, const CQuestionnaire* questionnaire)
{
    const int32_t id = ReadAttribute(xml, u"ResourceID", -1);
    int index = -1;
    if (id != -1 && questionnaire && questionnaire->FindResourceById(id, index))
        return index;
    return ReadAttribute(xml, u"Resource", -1);
}

/// Older documents gave a response only a short caption.
void PromoteLoneShortCaptions(Captions& captions)
{
    // The languages are gathered first, since erasing from the short captions while walking them
    // would break the loop.
    std::vector<int32_t> promoted;
    for (const auto& [language, text] : captions.shortTexts) {
        if (!text.IsEmpty() && FindCaption(captions.longTexts, language).IsEmpty())
            promoted.push_back(language);
    }
    for (const int32_t language : promoted) {
        captions.longTexts[language] = FindCaption(captions.shortTexts, language);
        captions.shortTexts.erase(language);
    }
}

}  // namespace

const CRuntimeClass CModalite::kRuntimeClass = CRuntimeClass::Of<CModalite, CObjet>("CModalite");

ResponseSummary::ResponseSummary(const CModalite& of)
    : response(&of),
      code(of.GetCode()),
      indent(of.GetIndent()),
      deleted(of.IsDeleted()),
      exclusive(of.IsExclusive()),
      semiOpen(of.IsSemiOpen()),
      selectable(of.IsSelectable())
{}

// The question, the list link and the rollback callback stay behind, as they belong to the
// original: its callback captures the original's address.
CModalite::CModalite(const CModalite& other)
    : CObjet(other),
      CDeletableStamps(other),
      m_core(other.m_core),
      m_captions(other.m_captions),
      m_settings(other.m_settings)
{
    ClearStamps();
    // The copied code may still be undone, and a rollback would then change givenCode alone; the
    // copy's own callback brings the plain code along.
    if (m_settings.givenCode.HasOpenChanges())
        m_settings.givenCode.WhenUndone(CodePutBack());
}

CModalite& CModalite::operator=(const CModalite& other)
{
    // Copying onto itself would drop the question.
    if (this != &other)
        CopyProperties(other);
    return *this;
}

void CModalite::CopyProperties(const CModalite& other)
{
    CDeletableStamps::operator=(other);
    m_core = other.m_core;
    m_settings = other.m_settings;
    m_captions = other.m_captions;
    m_question = nullptr;
    // The copy's code follows a rollback of the work that gave the original's.
    if (m_settings.givenCode.HasOpenChanges())
        m_settings.givenCode.WhenUndone(CodePutBack());
    m_listLink.KeyChanged();
}

void CModalite::SetCode(int32_t value)
{
    m_core.code = value;
    m_settings.givenCode.Set(value);
    m_listLink.KeyChanged();
}

// Say the code is 0 and a store gives 57: both copies become 57, and when the work is undone,
// givenCode returns to 0 and the callback copies that 0 into the core. The callback is registered
// only while the change is open.
void CModalite::SetGivenCode(int32_t value, const CWorkMark& given)
{
    m_core.code = value;
    m_settings.givenCode.Set(value, given);
    if (m_settings.givenCode.HasOpenChanges())
        given.WhenUndone(CodePutBack());
    m_listLink.KeyChanged();
}

// Made on first use and shared by later registrations. It captures this, so it must not be copied
// to another response.
const std::shared_ptr<const std::function<void()>>& CModalite::CodePutBack()
{
    if (!m_codePutBack) {
        m_codePutBack = std::make_shared<const std::function<void()>>([this] {
            m_core.code = m_settings.givenCode.Get();
            m_listLink.KeyChanged();
        });
    }
    return m_codePutBack;
}

// The code is unchanged, so ValueChanged is enough here and in the flag setters below: the
// summaries age, the lookup by code does not.
void CModalite::SetDeleted(bool value)
{
    CDeletableStamps::SetDeleted(value);
    m_listLink.ValueChanged();
}

void CModalite::SetExclusive(bool value)
{
    m_core.exclusive = value;
    m_listLink.ValueChanged();
}

void CModalite::SetSemiOpen(bool value)
{
    m_core.semiOpen = value;
    m_listLink.ValueChanged();
}

void CModalite::SetSelectable(bool value)
{
    m_core.selectable = value;
    m_listLink.ValueChanged();
}

// Going from 1 to 2 marks a move; setting 2 again leaves the mark as it is.
void CModalite::SetIndent(int16_t value)
{
    if (value != m_core.indent)
        SetCurrentlyMoving(true);
    m_core.indent = value;
    m_listLink.ValueChanged();
}

const CQuestionnaire* CModalite::Questionnaire() const
{
    return m_question ? m_question->GetQuestionnaire() : nullptr;
}

void CModalite::SetQuestion(const CQuestion* question)
{
    m_question = question;
    if (Questionnaire() && !GetLocalisedLongCaption(kNoLanguage).IsEmpty()) {
        // A copy is needed, as the erase destroys the string that the getter refers to.
        const CString caption = GetLocalisedLongCaption(kNoLanguage);
        m_captions.longTexts.erase(kNoLanguage);
        SetLocalisedLongCaption(Questionnaire()->GetDefaultLanguageId(), caption);
    }
}

const CString& CModalite::GetLocalisedLongCaption(int32_t languageId) const
{
    return FindCaption(m_captions.longTexts, languageId);
}

const CString& CModalite::GetLocalisedShortCaption(int32_t languageId) const
{
    return FindCaption(m_captions.shortTexts, languageId);
}

const CString& CModalite::GetLongCaption(int32_t languageId) const
{
    // The questionnaire is reached through the question, on another cache line, so only a missing text looks for it.
    const CString& text = GetLocalisedLongCaption(languageId);
    return text.IsEmpty() ? FindCaptionOrDefault(m_captions.longTexts, languageId, Questionnaire()) : text;
}

void CModalite::SetLocalisedLongCaption(int32_t languageId, const CString& text)
{
    StoreCaption(m_captions.longTexts, languageId, text);
}

void CModalite::SetLocalisedShortCaption(int32_t languageId, const CString& text)
{
    StoreCaption(m_captions.shortTexts, languageId, text);
}

void CModalite::SetLongCaption(int32_t languageId, const CString& text)
{
    // Without a questionnaire the given language is ignored, and SetQuestion finds the text under
    // kNoLanguage later.
    SetLocalisedLongCaption(Questionnaire() ? languageId : kNoLanguage, text);
}

void CModalite::SetShortCaption(int32_t languageId, const CString& text)
{
    SetLocalisedShortCaption(Questionnaire() ? languageId : kNoLanguage, text);
}

void CModalite::GetAllLocalisedTexts(std::vector<int32_t>& languages, CStringArray& longTexts,
                                     CStringArray& shortTexts) const
{
    m_captions.List(languages, longTexts, shortTexts);
}

void CModalite::GetAllLocalisedTexts(std::vector<int32_t>& languages, CStringArray& shortTexts) const
{
    languages.clear();
    shortTexts.clear();
    for (const auto& [language, text] : m_captions.shortTexts) {
        languages.push_back(language);
        shortTexts.push_back(text);
    }
}

// The record has no slot for the deleted flag, and other programs read it as it is: a deleted response reads back live.
void CModalite::Serialize(CArchiveVersion& archive)
{
    Core& c = m_core;
    Settings& s = m_settings;
    // Both directions share one order of fields, and each version check guards a block: an archive
    // of version 503 has the semi-open id but no tags or short captions. A new field needs a check
    // of its own, or older archives would be read out of step.
    const int32_t version = archive.GetVersion();
    if (archive.IsLoading()) {
        // Before the fields change, so that a read that throws half-way leaves no index up to date.
        m_listLink.KeyChanged();
        // An archive below 503 says nothing of semi-open text, so without this a reused object
        // would keep its former values.
        c.semiOpen = false;
        c.semiOpenQuestionId = 0;
    }

    archive.Transfer(c.code);
    // The transfer writes the plain code past SetCode, so its undoable twin is set here.
    if (archive.IsLoading())
        s.givenCode.Set(c.code);
    archive.TransferAs<int32_t>(c.exclusive);
    archive.Transfer(c.rotationBehaviour, s.value);
    CQuestion::SerializeMapLongString(archive, m_captions.longTexts);
    if (version >= 406)
        archive.Transfer(s.userData, s.entryCode, s.versions);
    if (version >= 502) {
        archive.TransferAs<int32_t>(c.selectable);
        archive.Transfer(c.baseType);
        archive.TransferAs<int32_t>(c.translated);
    }
    if (version >= 503)
        SerializeFieldsOf503(archive);
    if (version >= 505) {
        archive.Transfer(s.tags);
        CQuestion::SerializeMapLongString(archive, m_captions.shortTexts);
    }
    if (CQuestionnaire::IsCompatible506(version))
        archive.Transfer(s.probability);
}

// Storing and loading differ here, so one Transfer does not fit. The resource is stored as its new
// index, or as -1 without a questionnaire, and a semi-open flag that is off is stored as id 0,
// which loading turns back into false.
void CModalite::SerializeFieldsOf503(CArchiveVersion& archive)
{
    Core& c = m_core;
    if (archive.IsStoring()) {
        archive << (Questionnaire() ? Questionnaire()->GetResourceNewIndex(c.resource) : -1);
        archive << (c.semiOpen ? c.semiOpenQuestionId : 0) << c.indent;
        return;
    }
    archive >> c.resource >> c.semiOpenQuestionId >> c.indent;
    c.semiOpen = c.semiOpenQuestionId != 0;
    // A level below 1, such as 0, is raised to the top level.
    c.indent = std::max<int16_t>(c.indent, 1);
}

// The default given with an attribute is the one that FromXML reads it with, so change both
// together.
void CModalite::ToXML(CMarkup& xml) const
{
    const Core& c = m_core;
    const Settings& s = m_settings;
    const CQuestionnaire* questionnaire = Questionnaire();
    WriteAttribute(xml, u"ID", c.code);
    WriteAttribute(xml, u"Exclusive", c.exclusive, false);
    WriteAttribute(xml, u"Behaviour", c.rotationBehaviour, RotationBehaviour::Rotates);
    WriteAttribute(xml, u"Factor", s.value, kEmptyNumber);
    WriteAttribute(xml, u"EC", s.entryCode, CString());
    WriteAttribute(xml, u"Deleted", IsDeleted(), false);
    WriteAttribute(xml, u"Selectable", c.selectable, true);
    WriteAttribute(xml, u"BaseType", c.baseType, 0);
    WriteAttribute(xml, u"Translated", c.translated, true);
    if (c.resource != -1 && questionnaire)
        WriteResourceAttributes(xml, c.resource, *questionnaire);
    WriteAttribute(xml, u"Indent", c.indent, 1);
    WriteAttribute(xml, u"SemiOpenQuestionID", c.semiOpenQuestionId, 0);
    CQuestionnaire::WriteVersionAttribute(xml, s.versions, questionnaire);
    CQuestionnaire::WriteTagAttribute(xml, s.tags, questionnaire);
    WriteAttribute(xml, u"Probability", s.probability, kEmptyNumber);

    // Attributes must be written before this, as from here on the position is among the element's
    // children. OutOfElem brings it back to the element for the caller.
    xml.IntoElem();
    // A question outside any questionnaire keeps its responses' captions under language 0, and its own writer writes
    // its captions all the same: leaving the responses' out would lose them.
    if (m_question)
        m_captions.ToXML(xml, questionnaire);
    CXMLTool::XMLWriteOptional(xml, u"UserData", s.userData, CString());
    xml.OutOfElem();
}

// Attach the question first: the resource id, the versions and the tags are read with the help of
// its questionnaire.
void CModalite::FromXML(CMarkup& xml, int32_t languageId)
{
    Core& c = m_core;
    Settings& s = m_settings;
    SetCode(ReadAttribute(xml, u"ID", 0));
    c.exclusive = ReadAttribute(xml, u"Exclusive", false);
    c.rotationBehaviour = ReadAttribute(xml, u"Behaviour", RotationBehaviour::Rotates);
    s.value = ReadAttribute(xml, u"Factor", kEmptyNumber);
    s.entryCode = LeftWhole(ReadAttribute(xml, u"EC", CString()), kMaxEntryCodeLength);
    SetDeleted(ReadAttribute(xml, u"Deleted", false));
    c.selectable = ReadAttribute(xml, u"Selectable", true);
    c.baseType = ReadAttribute<int16_t>(xml, u"BaseType", 0);
    c.translated = ReadAttribute(xml, u"Translated", true);
    c.resource = ReadResourceAttributes(xml, Questionnaire());
    c.indent = ReadAttribute<int16_t>(xml, u"Indent", 1);
    c.semiOpenQuestionId = ReadAttribute(xml, u"SemiOpenQuestionID", 0);
    c.semiOpen = c.semiOpenQuestionId != 0;
    CQuestionnaire::ReadVersionAttribute(xml, s.versions, Questionnaire());
    CQuestionnaire::ReadTagsAttribute(xml, s.tags, Questionnaire());
    s.probability = ReadAttribute(xml, u"Probability", kEmptyNumber);

    m_captions.FromXML(xml, languageId);
    PromoteLoneShortCaptions(m_captions);
    s.userData = ReadChildText(xml, u"UserData");
    // The flags and the indent were assigned past their setters, so the list is told once
    // everything is in place.
    m_listLink.KeyChanged();
}

// Capacity counts, not size: room for 8 tags adds 32 bytes even with 3 in use.
uint32_t CModalite::CalculateMemoryUsage(bool withoutSelf) const
{
    const Settings& s = m_settings;
    return EstimateMemory(*this, withoutSelf, s.versions, s.userData, s.entryCode, s.tags) +
           m_captions.CalculateMemoryUsage();
}

}  // namespace velto
