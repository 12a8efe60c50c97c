/*
 * Writes a quota tree into a data object that scripts read. ToJson fills the root, then
 * QuestionToJson and ResponseToJson call each other through ArrayOf until a node has no children,
 * so the nesting of the output follows that of the tree. Targets and counts go through shared
 * helpers, which keep the member names alike on the root and on the lines. The root differs in its
 * minimum, which has no type member, and in its maximum, which comes from getters.
 */
#include "foundation/data_object.h"
#include "quota/quota.h"

namespace velto {
namespace {

// Each element is pushed empty and then filled in place through what PushLast returns. A node
// without children gets an empty array, not a missing member. The pointers in `nodes` must not be
// null.
template <class Nodes, class Writer>
CDataObject ArrayOf(const Nodes& nodes, Writer write)
{
    CDataObject array = CDataObject::MakeEmptyArray();
    for (const auto& node : nodes)
        write(*node, array.PushLast(CDataObject::MakeEmptyObject()));
    return array;
}

/// The members of a target: its type, and the form that the type names.
struct TargetKeys {
    const char16_t* type;
    const char16_t* count;
    const char16_t* percentage;
};

constexpr TargetKeys kMinimumKeys{u"MinimumTargetType", u"MinimumTargetCount", u"MinimumTargetPercentage"};
constexpr TargetKeys kMaximumKeys{u"MaximumTargetType", u"MaximumTargetCount", u"MaximumTargetPercentage"};

// The type is always written, the value only when it applies. A count of 50 gives type 1 and the
// count member, without a percentage; an empty target gives type 0 and nothing else. Readers must
// therefore check the type first.
void WriteTarget(CDataObject& json, const TargetKeys& keys, const QuotaTarget& target)
{
    json[keys.type] = static_cast<int>(target.type);
    if (target.IsCount())
        json[keys.count] = target.count;
    else if (target.IsPercentage())
        json[keys.percentage] = target.percentage;
}

/// Despite their names, the last two members tell what is left to do. Scripts read them that way.
void WriteCounts(CDataObject& json, const CQuotaCell& cell, int notCompleted, int notObserved)
{
    json[u"LineState"] = cell.GetLineState();
    json[u"InterviewsCompletedCount"] = cell.GetCompletedCount();
    json[u"InterviewsIncompletedCount"] = cell.GetIncompletedCount();
    json[u"InterviewsRunningCount"] = cell.GetRunningCount();
    json[u"AppointmentsInQuotaCount"] = cell.GetAppointmentInQuotaCount();
    json[u"AppointmentsCount"] = cell.GetAppointmentCount();
    json[u"AvailableContactsForWebCount"] = cell.GetAvailableForWebCount();
    json[u"AvailableContactsCount"] = notCompleted;
    json[u"AvailableContactsForTelephonyCount"] = notObserved;
}

}  // namespace

void CQuota::ToJson(CDataObject& json) const
{
    json[u"SingleTarget"] = IsSingleTarget();
    json[u"IncludeRunningInterviews"] = IsIncludeRunning();
    json[u"InterviewQuotaType"] = static_cast<int>(GetInterviewQuotaType());
    json[u"Token"] = CQuotaConstants::kRootToken;
    // The root writes no minimum type, so -1 is what tells a missing minimum from a minimum of 0.
    json[kMinimumKeys.count] = m_minimum.IsEmpty() ? -1 : m_minimum.count;
    // The stored type decides which member is written, but the value comes from the getters, not
    // from the stored fields.
    WriteTarget(json, kMaximumKeys, {m_maximum.type, GetMaximumTargetCount(true), GetMaximumTargetPercentage(true)});
    // The order matters and the compiler cannot check it, as both are numbers: what the maximum
    // leaves goes to AvailableContactsCount, what the minimum leaves to
    // AvailableContactsForTelephonyCount.
    WriteCounts(json, *this, GetToDoCountMaximum(false), GetToDoCountMinimum(false));
    json[u"TrackChanges"] = m_trackChanges;
    // The revision of this quota, unrelated to the archive format's QuotaArchive::kVersion.
    json[u"Version"] = m_revision;
    json[u"Questions"] = ArrayOf(m_questions, QuestionToJson);
}

// Static, so that ArrayOf can take it as a plain function, yet a member, so that it can read the
// private fields of the nodes.
void CQuota::QuestionToJson(const CQuotaQuestion& question, CDataObject& json)
{
    json[u"QuestionId"] = question.m_code;
    json[u"QuestionType"] = static_cast<int>(question.m_type);
    json[u"QuestionShortcut"] = question.m_shortcut;
    json[u"Token"] = question.m_token;
    json[u"QuestionImport"] = question.m_import;
    json[u"QuestionImportationType"] = int{question.m_importType};
    json[u"Responses"] = ArrayOf(question.m_responses, ResponseToJson);
}

void CQuota::ResponseToJson(const CQuotaResponse& line, CDataObject& json)
{
    json[u"Token"] = line.m_token;
    json[u"IsGroup"] = line.AsGroup() != nullptr;
    json[u"IsNumeric"] = line.AsNumeric() != nullptr;
    // The range members exist only on numeric lines; readers should test IsNumeric before using
    // them.
    if (const CQuotaResponseNumeric* numeric = line.AsNumeric()) {
        json[u"RangeMin"] = numeric->GetRangeMin();
        json[u"RangeMax"] = numeric->GetRangeMax();
    }
    json[u"ResponseId"] = line.m_code;
    json[u"ResponseShortCaption"] = line.m_shortCaption;
    WriteTarget(json, kMinimumKeys, line.m_minimum);
    WriteTarget(json, kMaximumKeys, line.m_maximum);
    json[u"AllowOverQuota"] = static_cast<int>(line.m_allowOverQuota);
    json[u"Priority"] = int{line.m_priority};
    WriteCounts(json, line, line.GetToDoCountMaximum(false, false), line.GetToDoCountMinimum(false, false, false));
    json[u"InterviewsObservedCount"] = line.GetObservedCount(false);
    // A line may carry questions below it and lines of its own, so the recursion goes both ways.
    json[u"Questions"] = ArrayOf(line.m_questions, QuestionToJson);
    json[u"Responses"] = ArrayOf(line.m_responses, ResponseToJson);
}

}  // namespace velto
