// Writing an interview as XML. Answers are named by question and loop item, so another copy of the questionnaire can
// read them.

#include <algorithm>

#include "foundation/xml_tool.h"
#include "interview/interview_xml.h"
#include "interview/masque_saisie.h"
#include "model/question.h"
#include "model/semi_open.h"
#include "platform/numbers.h"
#include "questionnaire/questionnaire.h"
#include "quota/quota.h"

namespace velto {
namespace {

constexpr std::u16string_view kTimeFormat = u"%Y-%m-%dT%H:%M:%S";

bool IsWithheld(const CQuestion& question, bool anonymise)
{
    return anonymise && question.GetAnonymity() != AnonymityType::None;
}

void AddEntryElement(CMarkup& xml, std::u16string_view name, const CQuestion& question, const CReponse& entry)
{
    xml.AddElem(name);
    CXMLTool::XMLWriteAttrib(xml, u"QuestionId", question.GetCodeQuestion());
    CXMLTool::XMLWriteAttrib(xml, u"Duration", entry.GetDuration());
}

void AddValues(CMarkup& xml, const CQuestion& question, const CReponse& entry)
{
    if (question.EstAModalite()) {
        std::vector<int32_t> codes;
        entry.GetReponseAModalite(codes);
        // Where "don't know" is an answer, "NSP" reads as that, and no response is an empty value instead.
        if (codes.empty() && question.EstNonReponse()) {
            xml.AddChildElem(u"Value", CString());
            return;
        }
        if (codes.empty())
            codes.push_back(kDontKnowCode);
        for (const int32_t code : codes)
            xml.AddChildElem(u"Value", code == kDontKnowCode ? CString(kDontKnowValue) : IntegerText(code));
    } else if (question.EstOuverte() || question.EstNumeriqueLibre() || question.EstDate()) {
        xml.AddChildElem(u"Value", entry.GetReponse());
    }
}

void AddSemiOpens(CMarkup& xml, const CMasqueSaisie& interview, bool anonymise)
{
    if (interview.GetSemiOpens().empty())
        return;
    xml.AddElem(u"SemiOpens");
    xml.IntoElem();
    for (const auto& semiOpen : interview.GetSemiOpens()) {
        const CQuestion* question = nullptr;
        if (interview.GetQuestionnaire()->FindQuestionById(semiOpen->GetCodeQuestion(), question) &&
            IsWithheld(*question, anonymise))
            continue;
        xml.AddElem(u"SemiOpen");
        semiOpen->ToXML(xml);
    }
    xml.OutOfElem();
}

}  // namespace

void CMasqueSaisie::ToXml(CMarkup& xml, bool anonymise) const
{
    xml.AddElem(u"Interview");
    xml.IntoElem();
    HeaderToXML(xml);
    AddSemiOpens(xml, *this, anonymise);
    xml.OutOfElem();
    SubInterviewToXML(xml, 0, GetNbreReponse() - 1, anonymise);
}

void CMasqueSaisie::HeaderToXML(CMarkup& xml) const
{
    xml.AddElem(u"Header");
    xml.IntoElem();
    CXMLTool::XMLWrite(xml, u"Id", m_interviewId);
    CXMLTool::XMLWrite(xml, u"StartTime", GetStartTime().Format(kTimeFormat));
    CXMLTool::XMLWrite(xml, u"EndTime", GetEndTime().Format(kTimeFormat));
    CXMLTool::XMLWrite(xml, u"User", m_agentId);
    CXMLTool::XMLWrite(xml, u"IPAddress", m_ipAddress);
    CXMLTool::XMLWrite(xml, u"Seed", m_seed);
    CXMLTool::XMLWrite(xml, u"LanguageID", m_languageId);
    CXMLTool::XMLWrite(xml, u"Charset", m_charset);
    CXMLTool::XMLWrite(xml, u"Guid", m_guid.ToString());
    CXMLTool::XMLWrite(xml, u"Identity", m_webIdentity);
    CXMLTool::XMLWrite(xml, u"Resolution", m_webResolution);
    CXMLTool::XMLWrite(xml, u"Capabilities", m_webCapabilities);
    CXMLTool::XMLWrite(xml, u"Broker", m_broker);
    CXMLTool::XMLWrite(xml, u"BrokerPanelId", m_brokerPanelId);
    CXMLTool::XMLWrite(xml, u"Longitude", m_longitude);
    CXMLTool::XMLWrite(xml, u"Latitude", m_latitude);
    CXMLTool::XMLWrite(xml, u"MainExitCode", int32_t{m_mainInterviewCode});
    CXMLTool::XMLWrite(xml, u"SecExitCode", m_secondaryInterviewCode);
    CXMLTool::XMLWrite(xml, u"Position", GetCurrentPositionAsString());
    CXMLTool::XMLWrite(xml, u"Device", m_deviceId);
    CXMLTool::XMLWrite(xml, u"Completed", m_completed);
    if (m_quota)
        m_quota->ToXML(xml, CQuota::AllocationType::Quota, 0);
    xml.OutOfElem();
}

void CMasqueSaisie::SubInterviewToXML(CMarkup& xml, int first, int last, bool anonymise) const
{
    xml.IntoElem();
    for (int position = first, next = 0; position <= last; position = next) {
        next = position + 1;
        const CQuestion* question = GetQuestionParNroReponse(position);
        if (!question)
            continue;
        const CReponse& entry = m_entries[position];
        if (question->IsLoop()) {
            next = LoopToXML(xml, position, last, anonymise);
        } else if (question->IsChapter() && entry.GetDuration() > 0) {
            AddEntryElement(xml, u"Chapter", *question, entry);
        } else if (question->IsQuestion() && entry.EstTypeReponseLisible()) {
            AddEntryElement(xml, u"Answer", *question, entry);
            // Readers that do not know the attribute take the value for an answer, as they always did.
            CXMLTool::XMLWriteAttribOptional(xml, u"Uncommitted", entry.IsFromUncommittedPage(), false);
            if (!IsWithheld(*question, anonymise))
                AddValues(xml, *question, entry);
        }
    }
    xml.OutOfElem();
}

int CMasqueSaisie::LoopToXML(CMarkup& xml, int position, int last, bool anonymise) const
{
    if (!m_entries[position].EstTypeReponseLisible())
        return GetSubTreeEnd(position) + 1;

    const CQuestion& loop = *GetQuestionParNroReponse(position);
    AddEntryElement(xml, u"Loop", loop, m_entries[position]);
    xml.IntoElem();
    // A counter loop answered 0 keeps no text in its entry, and would otherwise read back as not yet asked.
    const CReponse& first = m_entries[position];
    const bool answered =
        first.GetTypeReponse() == EntryState::Answered || first.GetTypeReponse() == EntryState::AskAgain;
    if (loop.Is(LoopType::Counter) && answered && first.GetReponse().IsEmpty() && !IsWithheld(loop, anonymise)) {
        xml.AddElem(u"Item");
        xml.SetAttrib(u"iteration", u"0");
    }
    for (; position <= last && GetQuestionParNroReponse(position) == &loop; position = GetSubTreeEnd(position) + 1) {
        const CReponse& iteration = m_entries[position];
        if (!iteration.EstTypeReponseLisible() || iteration.GetReponse().IsEmpty())
            continue;
        xml.AddElem(u"Item");
        if (!IsWithheld(loop, anonymise))
            xml.SetAttrib(loop.EstNumeriqueLibre() ? u"iteration" : u"modalityId", iteration.GetReponse());
        SubInterviewToXML(xml, position + 1, std::min(GetSubTreeEnd(position), last), anonymise);
    }
    xml.OutOfElem();
    return position;
}

}  // namespace velto
