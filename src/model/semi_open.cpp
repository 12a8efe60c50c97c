/*
 * Copies semi-open answers and carries them through three forms: a property list, XML attributes
 * and the binary archive. The forms do not hold the same things: the two text forms carry a single
 * caption, and the property list has no separate id for the store. FromString falls back on the
 * current values, while FromXML falls back on fixed ones.
 */
#include "model/semi_open.h"

#include "foundation/archive_version.h"
#include "foundation/property_list.h"
#include "foundation/static_tools.h"
#include "model/xml_attribute.h"
#include "platform/date_archive.h"

namespace velto {

const CRuntimeClass CSemiOpen::kRuntimeClass = CRuntimeClass::Of<CSemiOpen, CModalite>("CSemiOpen");

// A semi-open uses only the code and the long captions of a response; the rest of it starts with its defaults.
CSemiOpen::CSemiOpen(const CSemiOpen& other) : CModalite()  // NOLINT(bugprone-copy-constructor-init)
{
    *this = other;
}

// Captions are copied in all their languages. What else the target holds from CModalite stays
// unchanged, which is why the copy constructor starts from a default base.
CSemiOpen& CSemiOpen::operator=(const CSemiOpen& other)
{
    if (this != &other) {
        SetCode(other.GetCode());
        m_captions.longTexts = other.m_captions.longTexts;
        m_answer = other.m_answer;
    }
    return *this;
}

void CSemiOpen::CopyArray(std::vector<std::unique_ptr<CSemiOpen>>& target,
                          const std::vector<std::unique_ptr<CSemiOpen>>& source)
{
    // The count is taken before the loop, so it still ends when `target` and `source` are the same
    // vector. The elements must not be null.
    for (size_t i = 0, count = source.size(); i < count; ++i)
        target.push_back(std::make_unique<CSemiOpen>(*source[i]));
}

CString CSemiOpen::ToString() const
{
    CPropertyList list;
    list.SetProperty(u"Code", GetCode());
    list.SetProperty(u"CodeQuestion", m_answer.codeQuestion);
    list.SetProperty(u"State", static_cast<int32_t>(m_answer.state));
    list.SetProperty(u"CodeInto", m_answer.codeInto);
    list.SetProperty(u"Created", m_answer.timeCreated, false);
    list.SetProperty(u"Agent", m_answer.agentId);
    list.SetProperty(u"Language", m_answer.languageId);
    // Only the first caption in the container is written, along with its language. An answer
    // without captions gets neither property.
    if (!m_captions.longTexts.empty()) {
        const auto& [language, text] = *m_captions.longTexts.begin();
        list.SetProperty(u"LanguageCaption", language);
        list.SetProperty(u"Caption", text);
    }
    return list.GetString();
}

void CSemiOpen::FromString(const CString& text)
{
    CPropertyList list;
    list.SetString(text);

    Answer& a = m_answer;
    SetCode(list.GetPropertyLong(u"Code", GetCode()));
    // The list has no property for the store's id, so a code that is present sets both ids.
    if (list.HasProperty(u"Code"))
        a.codeInDB = GetCode();
    a.codeQuestion = list.GetPropertyLong(u"CodeQuestion", a.codeQuestion);
    a.state = static_cast<SemiOpenState>(list.GetPropertyShort(u"State", static_cast<int16_t>(a.state)));
    a.codeInto = list.GetPropertyLong(u"CodeInto", a.codeInto);
    if (list.HasProperty(u"Created"))
        list.GetProperty(u"Created", a.timeCreated, false);
    a.agentId = list.GetPropertyLong(u"Agent", a.agentId);
    a.languageId = list.GetPropertyLong(u"Language", a.languageId);
    // Must follow the reading of Language, which is the fallback when the caption names no
    // language of its own.
    SetLocalisedLongCaption(list.GetPropertyLong(u"LanguageCaption", a.languageId), list.GetPropertyString(u"Caption"));
}

void CSemiOpen::ToXML(CMarkup& xml) const
{
    WriteAttribute(xml, u"ID", GetCode());
    WriteAttribute(xml, u"CodeInDB", m_answer.codeInDB);
    WriteAttribute(xml, u"State", m_answer.state);
    WriteAttribute(xml, u"QuestionID", m_answer.codeQuestion);
    WriteAttribute(xml, u"CodeInto", m_answer.codeInto);
    // The same ISO 8601 layout that FromXML parses, with no time zone.
    WriteAttribute(xml, u"Created", m_answer.timeCreated.Format(u"%Y-%m-%dT%H:%M:%S"));
    WriteAttribute(xml, u"AgentID", m_answer.agentId);
    WriteAttribute(xml, u"LanguageID", m_answer.languageId);
    // The caption's language is not written, so the reader has to supply it.
    if (!m_captions.longTexts.empty())
        WriteAttribute(xml, u"Caption", (*m_captions.longTexts.begin()).second);
}

// `languageId` applies to the caption alone; the answer's own language comes from the LanguageID
// attribute.
void CSemiOpen::FromXML(CMarkup& xml, int32_t languageId)
{
    SetCode(ReadAttribute(xml, u"ID", 0));
    m_answer.codeInDB = ReadAttribute(xml, u"CodeInDB", 0);
    m_answer.state = ReadAttribute(xml, u"State", SemiOpenState::New);
    m_answer.codeQuestion = ReadAttribute(xml, u"QuestionID", 0);
    m_answer.codeInto = ReadAttribute(xml, u"CodeInto", 0);
    CStaticTools::wfc_parse_iso_8601_string(ReadAttribute(xml, u"Created", CString()), m_answer.timeCreated);
    m_answer.agentId = ReadAttribute(xml, u"AgentID", 0);
    m_answer.languageId = ReadAttribute(xml, u"LanguageID", 0);
    SetLocalisedLongCaption(languageId, ReadAttribute(xml, u"Caption", CString()));
}

void CSemiOpen::Serialize(CArchiveVersion& archive)
{
    Answer& a = m_answer;
    CModalite::Serialize(archive);
    // Base part first, then these fields in this order, for storing and loading alike. Changing
    // the order would make existing archives unreadable.
    archive.Transfer(a.codeInDB, a.state, a.codeInto, a.codeQuestion);
    // Loading an archive older than 403 into a new answer keeps the defaults: agent -1 and
    // language 2057.
    if (archive.GetVersion() >= 403)
        archive.Transfer(a.timeCreated, a.agentId, a.languageId);
}

}  // namespace velto
