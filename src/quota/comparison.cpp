/*
 * Compares two quota trees in two ways. The IsSameTree overloads give a plain yes or no and walk
 * both trees in step, so the order of siblings matters. CompareTree writes an XML report instead:
 * on each level CompareSets sorts the siblings of both trees, merges the two lists and marks what
 * was added, deleted or changed. CompareSets and CompareContent call each other down the tree
 * through CompareTree_Questions and CompareTree_Responses, and each level hands its result to the
 * element above. They share one CMarkup, whose current element is where attributes go, so each
 * IntoElem must be paired with an OutOfElem.
 */
#include <algorithm>
#include <tuple>

#include "model/xml_attribute.h"
#include "quota/quota.h"

namespace velto {
namespace {

bool IsSame(const QuotaTarget& left, const QuotaTarget& right)
{
    // Percentages go through IsSamePercentage instead of ==, so that function decides when two of
    // them count as equal.
    return left.type == right.type && left.count == right.count && IsSamePercentage(left.percentage, right.percentage);
}

auto ComparedCounts(const QuotaCounts& c)
{
    // The tuple holds references, so it must not outlive the counts that it was made from.
    return std::tie(c.completed, c.incompleted, c.appointments, c.appointmentsInQuota, c.running, c.reserved,
                    c.available);
}

QuotaTarget ResolvedMaximum(const CQuota& quota)
{
    // Read through the getters, whereas CompareTree compares the stored maximum itself.
    return {quota.GetMaximumTargetType(), quota.GetMaximumTargetCount(true), quota.GetMaximumTargetPercentage(true)};
}

/// The attributes of a target.
struct TargetNames {
    const char16_t* type;
    const char16_t* count;
    const char16_t* percentage;
};

// These names are part of the report's format, so whoever reads the report depends on them.
constexpr TargetNames kMinimumNames{u"MinimumTargetType", u"MinimumTargetCount", u"MinimumTargetPercentage"};
constexpr TargetNames kMaximumNames{u"MaximumTargetType", u"MaximumTargetCount", u"MaximumTargetPercentage"};

/// What differs at one element of the report.
struct Changes {
    /// Marks the current element; true when nothing differs.
    bool Report(CMarkup& xml, bool added) const
    {
        // "added" wins over the other marks, and a change of the element itself over one beneath
        // it. The result ignores `added`: an element marked "added" still gives true when neither
        // flag is set.
        if (added)
            xml.SetAttrib(u"Change", u"added");
        else if (own || below)
            xml.SetAttrib(u"Change", own ? u"modified" : u"child modified");
        return !own && !below;
    }

    // Set for a difference in the element itself, such as a value, or a child that was added or
    // deleted.
    bool own = false;
    // Set for a difference further down, inside something that both trees have.
    bool below = false;
};

/// Writes the new values that differ from the old ones, or all of them for an added element.
class ValueReport {
public:
    ValueReport(CMarkup& xml, bool writeAll) : m_xml(xml), m_writeAll(writeAll) {}

    // With `writeAll` this is true after the first comparison, even if the values were equal.
    bool IsAnyWritten() const { return m_written; }

    template <class T>
    void Compare(std::u16string_view name, const T& before, const T& after)
    {
        // Equal values are left out of the report, so a missing attribute means no change unless
        // the element is new.
        if (before == after && !m_writeAll)
            return;
        // A target type is written as its descriptive text, not as a number.
        if constexpr (std::is_same_v<T, QuotaTarget::Type>)
            WriteAttribute(m_xml, name, CQuota::GetXmlTargetTypeDescription(after));
        else
            WriteAttribute(m_xml, name, after);
        m_written = true;
    }

    void CompareTarget(const TargetNames& names, const QuotaTarget& before, const QuotaTarget& after)
    {
        Compare(names.type, before.type, after.type);
        Compare(names.count, before.count, after.count);
        Compare(names.percentage, before.percentage, after.percentage);
    }

private:
    CMarkup& m_xml;
    bool m_writeAll;
    bool m_written = false;
};

/// Adds the two allocation elements; true when they are the same.
bool CompareAllocations(CMarkup& xml, const CQuotaCell& before, const CQuotaCell& after, bool isNew, bool added)
{
    // The totals become attributes of the element just added, and CompareTree_Allocations sets its
    // mark on that same element. It stands first in the && because it has to run even when the
    // totals differ; the other way round, the mark would be lost.
    const auto compare = [&](std::u16string_view name, const QuotaAllocations& old, const QuotaAllocations& now) {
        xml.AddElem(name);
        ValueReport totals(xml, isNew);
        totals.Compare(u"MinimumAllocatedCount", old.minimumTotal, now.minimumTotal);
        totals.Compare(u"MaximumAllocatedCount", old.maximumTotal, now.maximumTotal);
        return CQuota::CompareTree_Allocations(xml, old.agents, now.agents, added) && !totals.IsAnyWritten();
    };
    // Both results are stored before they are combined, so that the web element is written even
    // when the face allocations differ.
    const bool sameFace = compare(u"AllocatedForFace", before.GetFaceAllocations(), after.GetFaceAllocations());
    const bool sameWeb = compare(u"AllocatedForWeb", before.GetWebAllocations(), after.GetWebAllocations());
    return sameFace && sameWeb;
}

bool ComesBefore(const CQuotaQuestion* left, const CQuotaQuestion* right)
{
    return left->GetCodeQuestion() < right->GetCodeQuestion();
}

bool ComesBefore(const CQuotaResponse* left, const CQuotaResponse* right)
{
    // Lines are told apart by code first, then groups by name without regard to case, then numeric
    // lines by range. Lines of which neither comes before the other are taken for the same line. A
    // group renamed from "North" to "South" is thus reported as one deleted and one added, while
    // "north" still pairs with "North".
    if (left->GetCodeResponse() != right->GetCodeResponse())
        return left->GetCodeResponse() < right->GetCodeResponse();
    if (left->AsGroup() && right->AsGroup())
        return CompareNoCase(left->AsGroup()->GetName(), right->AsGroup()->GetName()) < 0;
    const CQuotaResponseNumeric* first = left->AsNumeric();
    const CQuotaResponseNumeric* second = right->AsNumeric();
    return first && second &&
           QuotaRange(first->GetRangeMin(), first->GetRangeMax()) <
               QuotaRange(second->GetRangeMin(), second->GetRangeMax());
}

void AddElementFor(CMarkup& xml, const CQuotaQuestion& question)
{
    xml.AddElem(u"Question");
    WriteAttribute(xml, u"CodeQuestion", question.GetCodeQuestion());
}

void AddElementFor(CMarkup& xml, const CQuotaResponse& line)
{
    xml.AddElem(u"Response");
    // Writes what identifies the line to a reader: the name of a group, the limits of a numeric
    // line, and the code for the rest.
    if (const CQuotaResponseGroup* group = line.AsGroup()) {
        WriteAttribute(xml, u"GroupName", group->GetName());
    } else if (const CQuotaResponseNumeric* numeric = line.AsNumeric()) {
        WriteAttribute(xml, u"RangeMinimum", numeric->GetRangeMin());
        WriteAttribute(xml, u"RangeMaximum", numeric->GetRangeMax());
    } else {
        WriteAttribute(xml, u"CodeResponse", line.GetCodeResponse());
    }
}

/// These two fill the current element. With `isNew`, the old node is a blank one.
Changes CompareContent(CMarkup& xml, const CQuotaQuestion& before, const CQuotaQuestion& after, bool isNew, bool added)
{
    // What follows becomes children of the question's element. Stepping out again makes that
    // element current, so that the caller can set its mark.
    xml.IntoElem();
    const bool sameLines = CQuota::CompareTree_Responses(xml, before, after, isNew || added);
    xml.OutOfElem();
    // A question has no values of its own in the report, so it can only be "child modified",
    // unless it was added or deleted itself.
    return {.below = !sameLines};
}

Changes CompareContent(CMarkup& xml, const CQuotaResponse& before, const CQuotaResponse& after, bool isNew, bool added)
{
    // For a new line all values are written, even those that equal the defaults of the blank node.
    ValueReport values(xml, isNew);
    values.CompareTarget(kMinimumNames, before.GetMinimum(), after.GetMinimum());
    values.CompareTarget(kMaximumNames, before.GetMaximum(), after.GetMaximum());
    values.Compare<int32_t>(u"Priority", before.GetPriority(), after.GetPriority());
    values.Compare(u"AllowOverQuota", before.GetAllowOverQuota(), after.GetAllowOverQuota());
    // The values above are attributes of the line's element, so they have to be written before
    // stepping into it.
    xml.IntoElem();
    // The three results are kept separately so that each part is written, whatever the others
    // find.
    const bool sameAllocations = CompareAllocations(xml, before, after, isNew, isNew || added);
    const bool sameQuestions = CQuota::CompareTree_Questions(xml, before, after, isNew || added);
    const bool sameMembers = CQuota::CompareTree_Responses(xml, before, after, isNew || added);
    xml.OutOfElem();
    // Allocations stand in child elements but count as the line's own. Changing one agent's
    // allocation marks the line "modified" and the "Responses" element around it "child modified".
    return {values.IsAnyWritten() || !sameAllocations, !sameQuestions || !sameMembers};
}

template <class Node>
std::vector<const Node*> Sorted(const std::vector<std::unique_ptr<Node>>& nodes)
{
    std::vector<const Node*> sorted;
    for (const auto& node : nodes)
        sorted.push_back(node.get());
    // Only pointers are sorted, so the trees keep their order. A stable sort leaves equal nodes in
    // tree order, so that the first of them in one tree pairs with the first in the other.
    std::stable_sort(sorted.begin(), sorted.end(), [](const Node* a, const Node* b) { return ComesBefore(a, b); });
    return sorted;
}

/// Adds an element with one child for each node of either set; true when the sets are the same.
template <class Node>
bool CompareSets(CMarkup& xml, std::u16string_view name, const std::vector<std::unique_ptr<Node>>& oldNodes,
                 const std::vector<std::unique_ptr<Node>>& newNodes, bool added)
{
    const std::vector<const Node*> before = Sorted(oldNodes);
    const std::vector<const Node*> after = Sorted(newNodes);
    Changes changes;
    xml.AddElem(name);
    xml.IntoElem();
    // A merge of two sorted lists that relies on both being in ComesBefore order. With old codes
    // 1, 2, 4 and new codes 2, 3, 4, it reports 1 as deleted, pairs 2 with 2, reports 3 as added
    // and pairs 4 with 4.
    for (auto old = before.begin(), now = after.begin(); old != before.end() || now != after.end();) {
        if (now == after.end() || (old != before.end() && ComesBefore(*old, *now))) {
            // A deleted node gets its identity and its mark; nothing of its content is written.
            AddElementFor(xml, **old++);
            xml.SetAttrib(u"Change", u"deleted");
            changes.own = true;
        } else if (old == before.end() || ComesBefore(*now, *old)) {
            AddElementFor(xml, **now);
            xml.SetAttrib(u"Change", u"added");
            // Comparing with a blank node writes the whole new subtree as added. The result is not
            // needed, since an added node is already a change of this set.
            CompareContent(xml, *std::make_unique<Node>(), **now++, true, added);
            changes.own = true;
        } else {
            AddElementFor(xml, **now);
            const Changes inside = CompareContent(xml, **old++, **now++, false, added);
            // Within an added part, a node that both sets have is marked "added" only if something
            // in it differs; passing `added` alone would mark it regardless.
            changes.below |= !inside.Report(xml, added && (inside.own || inside.below));
        }
    }
    xml.OutOfElem();
    // An empty set under an added node stays unmarked, and counts as the same when the old one was
    // empty too.
    return changes.Report(xml, added && !after.empty());
}

}  // namespace

bool CQuota::IsSameTree(const CQuota& left, const CQuota& right, bool, bool withCounts)
{
    // The settings of the root are compared first, so the trees are walked only when these agree.
    return left.IsSingleTarget() == right.IsSingleTarget() &&
           left.GetInterviewQuotaType() == right.GetInterviewQuotaType() &&
           left.IsIncludeRunning() == right.IsIncludeRunning() && left.GetMinimumTarget() == right.GetMinimumTarget() &&
           left.GetMinimumTargetType() == right.GetMinimumTargetType() &&
           IsSame(ResolvedMaximum(left), ResolvedMaximum(right)) && IsSameTree(left, right, withCounts);
}

bool CQuota::IsSameTree(const CQuotaQuestionSet& left, const CQuotaQuestionSet& right, bool withCounts)
{
    // Questions are paired by position, so the same questions in another order, or a different
    // number of them, make the trees differ. CompareTree sorts them and does not mind the order.
    return std::ranges::equal(left.m_questions, right.m_questions, [withCounts](const auto& a, const auto& b) {
        return a->m_code == b->m_code && IsSameTree(*a, *b, withCounts);
    });
}

bool CQuota::IsSameTree(const CQuotaResponseSet& left, const CQuotaResponseSet& right, bool withCounts)
{
    // A line is both a set of questions and a set of members, so the casts pick the overload for
    // each; without them the two calls would be ambiguous. Counts are compared only on request, so
    // by default interviews that were counted since do not make a difference.
    return std::ranges::equal(left.m_responses, right.m_responses, [withCounts](const auto& a, const auto& b) {
        return a->m_code == b->m_code && IsSame(a->m_minimum, b->m_minimum) && IsSame(a->m_maximum, b->m_maximum) &&
               a->m_priority == b->m_priority && a->m_allowOverQuota == b->m_allowOverQuota &&
               (!withCounts || ComparedCounts(a->m_counts) == ComparedCounts(b->m_counts)) &&
               IsSameTree(static_cast<const CQuotaQuestionSet&>(*a), *b, withCounts) &&
               IsSameTree(static_cast<const CQuotaResponseSet&>(*a), *b, withCounts);
    });
}

bool CQuota::CompareTree(const CQuota& oldTree, const CQuota& newTree, CString& report)
{
    // The report is written even when nothing differs; it then holds the revision and unmarked
    // elements.
    CMarkup xml;
    xml.AddElem(u"Quota");
    WriteAttribute(xml, u"Revision", newTree.m_revision);
    // The root exists in both trees, so only its changed values are written. They must be written
    // before IntoElem, while the root is the current element.
    ValueReport values(xml, false);
    values.Compare(u"IncludeRunning", oldTree.IsIncludeRunning(), newTree.IsIncludeRunning());
    values.Compare(u"SingleTarget", oldTree.IsSingleTarget(), newTree.IsSingleTarget());
    values.Compare(u"InterviewQuotaType", oldTree.GetInterviewQuotaType(), newTree.GetInterviewQuotaType());
    values.Compare(u"ShowQuotaInVeltoClient", oldTree.IsShowQuotaInVeltoClient(), newTree.IsShowQuotaInVeltoClient());
    // The root's minimum is a plain count, without type or percentage, so only that one name is
    // used.
    values.Compare(kMinimumNames.count, oldTree.GetMinimumTarget(), newTree.GetMinimumTarget());
    values.CompareTarget(kMaximumNames, oldTree.m_maximum, newTree.m_maximum);

    xml.IntoElem();
    const bool sameAllocations = CompareAllocations(xml, oldTree, newTree, false, false);
    const bool sameQuestions = CompareTree_Questions(xml, oldTree, newTree, false);
    xml.OutOfElem();
    // The mark goes on the root, which is current again after OutOfElem. The text is taken
    // afterwards, as it would otherwise lack the mark.
    const bool same = Changes{values.IsAnyWritten() || !sameAllocations, !sameQuestions}.Report(xml, false);
    report = xml.GetDoc();
    return same;
}

bool CQuota::CompareTree_Questions(CMarkup& xml, const CQuotaQuestionSet& oldSet, const CQuotaQuestionSet& newSet,
                                   bool added)
{
    return CompareSets(xml, u"Questions", oldSet.m_questions, newSet.m_questions, added);
}

bool CQuota::CompareTree_Responses(CMarkup& xml, const CQuotaResponseSet& oldSet, const CQuotaResponseSet& newSet,
                                   bool added)
{
    return CompareSets(xml, u"Responses", oldSet.m_responses, newSet.m_responses, added);
}

bool CQuota::CompareTree_Allocations(CMarkup& xml, const QuotaAllocationMap& oldMap, const QuotaAllocationMap& newMap,
                                     bool added)
{
    // Holds each agent found in either map, with the old allocation first and the new one second.
    // A side that lacks the agent stays empty.
    std::map<int32_t, std::pair<std::optional<CQuotaAllocation>, std::optional<CQuotaAllocation>>> agents;
    for (const auto& [agent, allocation] : oldMap)
        agents[agent].first = allocation;
    for (const auto& [agent, allocation] : newMap)
        agents[agent].second = allocation;
    Changes changes;
    for (const auto& [agent, both] : agents) {
        // An agent on one side only is a change of the list itself; one on both sides with another
        // allocation is a change below. If agent 12 is only in the new map, both flags are set and
        // the element reads "modified"; if only the allocation changed, it reads "child modified".
        changes.own |= both.first.has_value() != both.second.has_value();
        changes.below |= both.first != both.second;
    }
    // The mark goes on the element that the caller added; agents get no elements of their own.
    return changes.Report(xml, added && !newMap.empty());
}

}  // namespace velto
