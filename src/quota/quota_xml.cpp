/*
 * Writes a quota tree as nested Quota, Question and Response elements and builds a tree from them
 * again. Writing takes either the whole quota, with targets and counts, or the view of one agent,
 * with that agent's allocations under the same attribute names. Reading clears the tree, takes the
 * root attributes, then adds each node to its parent by token before going down to its children.
 * Derivation and line states are held back by two flags until the whole tree is in place.
 * Attribute names and defaults have to agree between the writing and the reading functions.
 */
#include <utility>

#include "model/xml_attribute.h"
#include "quota/quota.h"

namespace velto {
namespace {

using AllocationType = CQuota::AllocationType;

/// The counts that are written only when they are above 0, and never in an agent's view.
constexpr std::pair<const char16_t*, int QuotaCounts::*> kPendingCounts[] = {
    {u"AppCount", &QuotaCounts::appointmentsInQuota},
    {u"RunningCount", &QuotaCounts::running},
    {u"ReservedCount", &QuotaCounts::reserved},
};

// Stands for an empty target in an attribute, and as the default it makes a missing attribute mean
// the same.
constexpr int kEmptyTarget = -1;

/// Turns a flag on for as long as it lives.
class FlagRaised {
public:
    // The earlier value is kept, not assumed to be false, so a flag that was already raised stays
    // raised when an inner guard ends.
    explicit FlagRaised(bool& flag) : m_flag(flag), m_before(std::exchange(flag, true)) {}
    // A copy would restore the flag a second time, at the end of its own life.
    FlagRaised(const FlagRaised&) = delete;
    FlagRaised& operator=(const FlagRaised&) = delete;
    ~FlagRaised() { m_flag = m_before; }

private:
    bool& m_flag;
    bool m_before;
};

const CQuotaAllocation* AllocationOf(const CQuotaCell& cell, AllocationType type, int32_t agent)
{
    if (type == AllocationType::Face)
        return cell.GetAllocationForFaceAgent(agent);
    // Null for the Quota type too, which makes CQuota::ToXML write the whole quota.
    return type == AllocationType::Web ? cell.GetAllocationForWebAgent(agent) : nullptr;
}

/// A face-to-face agent needs one target for a view of their own, a web agent both.
bool GivesAgentView(const CQuotaAllocation& allocation, AllocationType type)
{
    const bool hasMinimum = allocation.GetMinimumTargetCount() != 0;
    const bool hasMaximum = allocation.GetMaximumTargetCount() != 0;
    // With a minimum of 0 and a maximum of 5, a face-to-face agent gets a view and a web agent
    // does not.
    return type == AllocationType::Face ? hasMinimum || hasMaximum : hasMinimum && hasMaximum;
}

void WriteAllocation(CMarkup& xml, const CQuotaAllocation& allocation)
{
    WriteAttribute(xml, u"MinTarget", allocation.GetMinimumTargetCount());
    WriteAttribute(xml, u"MaxTarget", allocation.GetMaximumTargetCount());
    WriteAttribute(xml, u"Completed", allocation.GetCompletedCount());
}

void WriteCounts(CMarkup& xml, const QuotaCounts& counts)
{
    WriteAttribute(xml, u"Completed", counts.completed);
    for (const auto& [name, count] : kPendingCounts) {
        // A count left out here comes back as 0 from ReadCounts.
        if (counts.*count > 0)
            WriteAttribute(xml, name, counts.*count);
    }
}

void ReadCounts(const CMarkup& xml, QuotaCounts& counts)
{
    counts.completed = ReadAttribute(xml, u"Completed", 0);
    for (const auto& [name, count] : kPendingCounts)
        counts.*count = ReadAttribute(xml, name, 0);
}

QuotaTarget ReadTarget(const CMarkup& xml, std::u16string_view name, const QuotaTarget& whenEmpty)
{
    const int count = ReadAttribute(xml, name, kEmptyTarget);
    // MinTarget="0" gives a count target of 0, while a missing attribute gives `whenEmpty`.
    // Whatever is read becomes a count target, so a line defined by a percentage comes back
    // defined by its count.
    return count == kEmptyTarget ? whenEmpty : QuotaTarget::OfCount(count);
}

void WriteIdentity(CMarkup& xml, const CQuotaResponse& line)
{
    WriteAttribute(xml, u"Type", line.GetClass(), CQuotaResponse::Class::Plain);
    // A group has no Code attribute, since the constructor of its class sets the code when it is
    // read back.
    if (const CQuotaResponseGroup* group = line.AsGroup())
        WriteAttribute(xml, u"Name", group->GetName());
    else
        WriteAttribute(xml, u"Code", line.GetCodeResponse());
    if (const CQuotaResponseNumeric* numeric = line.AsNumeric()) {
        WriteAttribute(xml, u"RangeMin", numeric->GetRangeMin());
        WriteAttribute(xml, u"RangeMax", numeric->GetRangeMax());
    }
}

std::unique_ptr<CQuotaResponse> ReadIdentity(const CMarkup& xml)
{
    // Type has to be read first: it decides which class is created, and with it which of the other
    // attributes apply.
    auto line = CQuotaResponse::Create(ReadAttribute(xml, u"Type", CQuotaResponse::Class::Plain));
    if (CQuotaResponseGroup* group = line->AsGroup())
        group->SetName(ReadAttribute(xml, u"Name", CString()));
    else
        line->SetCodeResponse(ReadAttribute(xml, u"Code", 0));
    if (CQuotaResponseNumeric* numeric = line->AsNumeric()) {
        numeric->SetRangeMin(ReadAttribute(xml, u"RangeMin", 0.0));
        numeric->SetRangeMax(ReadAttribute(xml, u"RangeMax", 0.0));
    }
    return line;
}

}  // namespace

CString CQuota::GetXmlTargetTypeDescription(CQuotaConstants::QuotaTargetType type)
{
    switch (type) {
    case QuotaTarget::Type::Empty: return u"empty";
    case QuotaTarget::Type::Count: return u"count";
    case QuotaTarget::Type::Percentage: return u"percentage";
    }
    // Reached only for a value outside the enum.
    return {};
}

bool CQuota::ToXML(CMarkup& xml, AllocationType type, int32_t agent) const
{
    xml.AddElem(u"Quota");
    WriteAttribute(xml, u"IncludeRunning", IsIncludeRunning());
    WriteAttribute(xml, u"SingleTarget", IsSingleTarget());
    WriteAttribute(xml, u"InterviewQuotaType", GetInterviewQuotaType());
    WriteAttribute(xml, u"Revision", m_revision);
    WriteAttribute(xml, u"ShowQuotaInVeltoClient", IsShowQuotaInVeltoClient());

    const CQuotaAllocation* allocation = AllocationOf(*this, type, agent);
    // An agent without targets of their own gets the whole quota.
    if (allocation && GivesAgentView(*allocation, type)) {
        WriteAllocation(xml, *allocation);
        WriteAttribute(xml, u"Type", type);
        WriteAttribute(xml, u"Agent", agent);
    } else {
        // The type is passed down to the lines, so it has to change here for them to write the
        // quota's targets and counts as well. Type and Agent are then left out, and reading gives
        // Quota and 0.
        type = AllocationType::Quota;
        WriteAttribute(xml, u"MinTarget", m_minimum.count);
        WriteAttribute(xml, u"MaxTarget", m_maximum.count);
        WriteCounts(xml, m_counts);
    }

    // Elements added from here on become children of Quota; the matching OutOfElem brings the
    // position back to it.
    xml.IntoElem();
    for (const auto& question : m_questions)
        ToXML_Question(question.get(), xml, type, agent);
    xml.OutOfElem();
    return true;
}

bool CQuota::ToXML(CString& text, AllocationType type, int32_t agent) const
{
    CMarkup xml;
    ToXML(xml, type, agent);
    text = xml.GetDoc();
    return true;
}

bool CQuota::ToXML_Question(const CQuotaQuestion* question, CMarkup& xml, AllocationType type, int32_t agent)
{
    if (!question)
        return false;
    xml.AddElem(u"Question");
    // FromXML_Question does not read the token back; it goes on with the one AddQuestion returns.
    WriteAttribute(xml, u"Token", question->m_token);
    WriteAttribute(xml, u"Type", question->m_type);
    WriteAttribute(xml, u"Code", question->m_code);
    xml.IntoElem();
    for (const auto& line : question->m_responses)
        ToXML_Response(line.get(), xml, type, agent);
    xml.OutOfElem();
    return true;
}

bool CQuota::ToXML_Response(const CQuotaResponse* line, CMarkup& xml, AllocationType type, int32_t agent)
{
    if (!line)
        return false;
    xml.AddElem(u"Response");
    WriteAttribute(xml, u"Token", line->m_token);
    WriteAttribute<int32_t>(xml, u"Priority", line->m_priority, CQuotaResponse::kDefaultPriority);
    WriteAttribute(xml, u"AllowOverQuota", line->m_allowOverQuota, CQuotaConstants::AllowOverQuotaType::Never);
    WriteIdentity(xml, *line);
    if (type == AllocationType::Quota) {
        // Empty targets are left out, and ReadTarget turns the gap back into NoMinimum or
        // NoMaximum.
        if (!line->m_minimum.IsEmpty())
            WriteAttribute(xml, u"MinTarget", line->m_minimum.count);
        if (!line->m_maximum.IsEmpty())
            WriteAttribute(xml, u"MaxTarget", line->m_maximum.count);
        WriteCounts(xml, line->m_counts);
    } else if (const CQuotaAllocation* allocation = AllocationOf(*line, type, agent)) {
        WriteAllocation(xml, *allocation);
    }

    xml.IntoElem();
    // Members and sub-questions are children of the same element and are told apart by name when
    // read.
    for (const auto& member : line->m_responses)
        ToXML_Response(member.get(), xml, type, agent);
    for (const auto& question : line->m_questions)
        ToXML_Question(question.get(), xml, type, agent);
    xml.OutOfElem();
    return true;
}

bool CQuota::FromXML(CMarkup& xml, const CQuestionnaire* questionnaire, AllocationType& type, int32_t& agent,
                     bool atElement)
{
    // With `atElement` the search is for Quota at the current position, otherwise among the
    // children of the current element. When it fails, the quota has not been touched yet.
    if (!(atElement ? xml.FindElem(u"Quota") : xml.FindChildElem(u"Quota")))
        return false;
    if (!atElement)
        xml.IntoElem();
    // Nodes are added one by one below, so the old tree has to go first or the new one would be
    // appended to it.
    RemoveAllQuestions();
    ReadRootAttributes(xml, type, agent);
    {
        // Once at the end is enough, not after each node.
        const FlagRaised noDerivation(m_derivationLocked);
        const FlagRaised noLineStates(m_lineStatesLocked);
        ReadQuestionElements(CQuotaConstants::kRootToken, xml, questionnaire);
    }
    if (!atElement)
        xml.OutOfElem();
    // The block above has ended, so both flags are back to their earlier values before these two
    // calls run.
    UpdateCountsAndPercentages();
    LineStateVerifyForTokens({}, false);
    return true;
}

bool CQuota::FromXML(const CString& text, const CQuestionnaire* questionnaire, AllocationType& type, int32_t& agent)
{
    CMarkup xml;
    // Text that does not parse returns false before the present tree is removed.
    return xml.SetDoc(text) && FromXML(xml, questionnaire, type, agent, true);
}

void CQuota::ReadRootAttributes(const CMarkup& xml, AllocationType& type, int32_t& agent)
{
    m_settings.includeRunning = ReadAttribute(xml, u"IncludeRunning", false);
    m_settings.singleTarget = ReadAttribute(xml, u"SingleTarget", false);
    m_settings.interviewQuotaType =
        ReadAttribute(xml, u"InterviewQuotaType", CQuotaConstants::InterviewQuotaType::AtStart);
    m_revision = ReadAttribute(xml, u"Revision", 0);
    m_settings.showInClient = ReadAttribute(xml, u"ShowQuotaInVeltoClient", false);
    SetMinimumTarget(ReadAttribute(xml, u"MinTarget", 0));
    // A missing MaxTarget reads as 0 and sets a maximum of 0; only -1 makes the maximum empty.
    if (const int maximum = ReadAttribute(xml, u"MaxTarget", 0); maximum == kEmptyTarget)
        SetMaximumTargetEmpty();
    else
        m_maximum = {QuotaTarget::Type::Count, maximum, m_maximum.percentage};
    ReadCounts(xml, m_counts);
    // These tell the caller whose view was read. In an agent's view, the targets and the completed
    // count taken above are those of the agent.
    type = ReadAttribute(xml, u"Type", AllocationType::Quota);
    agent = ReadAttribute(xml, u"Agent", 0);
}

void CQuota::ReadQuestionElements(int parentToken, CMarkup& xml, const CQuestionnaire* questionnaire)
{
    // The children of a Response are gone through twice, for its members and then for its
    // sub-questions, so each pass has to start again from the first child.
    xml.ResetChildPos();
    while (xml.FindChildElem(u"Question"))
        FromXML_Question(parentToken, xml, questionnaire, false);
}

void CQuota::ReadLineElements(int parentToken, CMarkup& xml, const CQuestionnaire* questionnaire)
{
    xml.ResetChildPos();
    while (xml.FindChildElem(u"Response"))
        FromXML_Response(parentToken, xml, questionnaire, false);
}

bool CQuota::FromXML_Question(int parentToken, CMarkup& xml, const CQuestionnaire* questionnaire, bool atElement)
{
    if (!atElement)
        xml.IntoElem();
    CQuotaQuestion question;
    question.m_type = ReadAttribute(xml, u"Type", CQuotaQuestion::Type::Unusable);
    question.m_code = ReadAttribute(xml, u"Code", 0);
    // The node is added before its children are read, because they need its token as their parent.
    const int token = AddQuestion(parentToken, question, false, CQuotaConstants::kNoToken, true);
    // When the question was not added, everything below it is skipped. The method still steps out
    // and returns true, so reading goes on with the next sibling.
    if (token > 0)
        ReadLineElements(token, xml, questionnaire);
    if (!atElement)
        xml.OutOfElem();
    return true;
}

bool CQuota::FromXML_Response(int parentToken, CMarkup& xml, const CQuestionnaire* questionnaire, bool atElement)
{
    if (!atElement)
        xml.IntoElem();
    // This line is only a carrier for the attributes; its children are added by token to the node
    // in the tree, not to this object.
    const std::unique_ptr<CQuotaResponse> line = ReadIdentity(xml);
    line->m_priority = ReadAttribute(xml, u"Priority", CQuotaResponse::kDefaultPriority);
    line->m_allowOverQuota = ReadAttribute(xml, u"AllowOverQuota", CQuotaConstants::AllowOverQuotaType::Never);
    line->m_minimum = ReadTarget(xml, u"MinTarget", QuotaTarget::NoMinimum());
    line->m_maximum = ReadTarget(xml, u"MaxTarget", QuotaTarget::NoMaximum());
    ReadCounts(xml, line->m_counts);
    const int token = AddResponse(parentToken, *line, false);
    // As with questions, a line that was not added takes its members and sub-questions with it,
    // and its siblings are still read.
    if (token > 0) {
        ReadLineElements(token, xml, questionnaire);
        ReadQuestionElements(token, xml, questionnaire);
    }
    if (!atElement)
        xml.OutOfElem();
    return true;
}

}  // namespace velto
