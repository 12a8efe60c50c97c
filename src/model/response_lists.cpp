// Finding a question's responses, and listing them together with those of its link sources.

#include <algorithm>
#include <new>
#include <span>
#include <type_traits>

#include "foundation/static_tools.h"
#include "model/question.h"
#include "platform/numbers.h"

namespace velto {
namespace {

/// Up to this length a scan is as quick as the index, and takes no memory.
constexpr int kLongestScannedList = 16;

constexpr std::align_val_t kCacheLine{64};

/// The lists of responses follow a source only while the link has a type; the lists of ids follow any.
const CQuestion* LinkedSourceOf(const CQuestion& question)
{
    return question.GetTypeLiaison() != LinkType::None ? question.GetQuestionSource() : nullptr;
}

}  // namespace

int CQuestion::AddModalite(std::unique_ptr<CModalite> response)
{
    response->SetQuestion(this);
    return m_responses.Append(std::move(response));
}

void CQuestion::DetruireModalites()
{
    m_responses.clear();
}

void CQuestion::SummaryBlockDelete::operator()(ResponseSummary* summaries) const
{
    // The block is freed without running destructors, so a summary must not need one. The delete
    // has to name the same alignment as the new in UpdateSummaries.
    static_assert(std::is_trivially_destructible_v<ResponseSummary> && sizeof(ResponseSummary) * 4 == 64);
    ::operator delete(summaries, kCacheLine);
}

[[gnu::hot]] const ResponseSummary* CQuestion::OwnSummaries() const
{
    // This test runs without the lock. A thread that sees the up-to-date mark also sees the
    // summaries, because UpdateSummaries stores the mark after writing them.
    if (m_responses.GetStaleMarks()[CModalite::kSummaryMark] != CStaleMarks::kUpToDate) [[unlikely]]
        return UpdateSummaries();
    return m_summaries;
}

// Apart, so that the reads of an unchanged list take no lock and save no registers for one.
[[gnu::noinline]] const ResponseSummary* CQuestion::UpdateSummaries() const
{
    std::atomic<int>& staleFrom = m_responses.GetStaleMarks()[CModalite::kSummaryMark];
    const std::lock_guard lock(m_responseIndexLock);
    // Another thread may have rebuilt the summaries while this one waited for the lock. Building
    // them again would free a block whose address that thread has already returned.
    if (staleFrom != CStaleMarks::kUpToDate) {
        const size_t count = m_responses.size();
        // Pointers handed out earlier into the old block end here, so a caller may keep one only
        // until the list changes and is read again.
        m_summaryBlock.reset();
        // A list that fits into m_fewSummaries needs no block of its own.
        ResponseSummary* summaries = m_fewSummaries.data();
        if (count > m_fewSummaries.size()) {
            m_summaryBlock.reset(
                static_cast<ResponseSummary*>(::operator new(count * sizeof(ResponseSummary), kCacheLine)));
            summaries = m_summaryBlock.get();
        }
        // The allocated block is raw memory, so each summary is constructed in place. Deleted
        // responses get one too, which keeps a summary's index equal to its response's position.
        for (size_t i = 0; i < count; ++i)
            new (summaries + i) ResponseSummary(*m_responses[i]);
        m_summaries = summaries;
        // The mark comes last: set any earlier, it would let a reader without the lock pick up the
        // old pointer or half-written summaries.
        staleFrom = CStaleMarks::kUpToDate;
    }
    return m_summaries;
}

template <class Visit>
void CQuestion::ForEachOwnSummary(bool withDeleted, Visit visit) const
{
    const ResponseSummary* summaries = OwnSummaries();
    for (const ResponseSummary& summary : std::span(summaries, m_responses.size())) {
        if (withDeleted || !summary.deleted)
            visit(summary);
    }
}

// Returns the position of the first response with the id, deleted ones included, or the number of
// responses when there is none. Link sources are not searched.
[[gnu::hot]] int CQuestion::FindResponse(int32_t id) const
{
    const int count = GetNbreModalite();
    if (count > kLongestScannedList)
        return FindIndexedResponse(id, count);
    const ResponseSummary* summaries = OwnSummaries();
    return static_cast<int>(std::find_if(summaries, summaries + count,
                                         [id](const ResponseSummary& summary) { return summary.code == id; }) -
                            summaries);
}

/// FindResponse in a long list.
[[gnu::noinline]] int CQuestion::FindIndexedResponse(int32_t id, int count) const
{
    std::atomic<int>& staleFrom = m_responses.GetStaleMarks()[CModalite::kIdIndexMark];
    if (staleFrom != CStaleMarks::kUpToDate) {
        const std::lock_guard lock(m_responseIndexLock);
        // A mark below the indexed count means that an indexed position has changed, so the index
        // starts afresh. Otherwise it is extended: with 20 positions indexed, 21 responses and a
        // mark of 20, only position 20 is added.
        if (!m_responseIndex || staleFrom < m_responseIndex->indexed)
            m_responseIndex = std::make_unique<ResponseIndex>();
        // The counter is a reference into the index, so the next extension goes on where this one
        // stops. try_emplace keeps the first position of a repeated id, as the scan of a short
        // list does.
        for (int& indexed = m_responseIndex->indexed; indexed < count; ++indexed)
            m_responseIndex->positions.try_emplace(m_responses[indexed]->GetCode(), indexed);
        staleFrom = CStaleMarks::kUpToDate;
    }
    const auto found = m_responseIndex->positions.find(id);
    return found != m_responseIndex->positions.end() ? found->second : count;
}

[[gnu::hot]] bool CQuestion::FindModaliteById(int32_t id, int& index) const
{
    index = FindResponse(id);
    return index < GetNbreModalite();
}

bool CQuestion::FindModaliteById(int32_t id, const CModalite*& found) const
{
    // The source's responses come first, whatever the type of the link. In a chain the search
    // starts at the far end, and an id held by both questions yields the source's response.
    if (m_questionSource && m_questionSource->FindModaliteById(id, found))
        return true;
    int index = 0;
    if (!FindModaliteById(id, index))
        return false;
    found = m_responses[index].get();
    return true;
}

const ResponseSummary* CQuestion::FindResponseSummary(int32_t id) const
{
    if (m_questionSource) {
        if (const ResponseSummary* found = m_questionSource->FindResponseSummary(id))
            return found;
    }
    const int index = FindResponse(id);
    // A long list is searched through the id index, which does not refresh the summaries;
    // OwnSummaries does so before the address is taken.
    return index < GetNbreModalite() ? &OwnSummaries()[index] : nullptr;
}

// Gives write access, and only to the question's own responses: an id that exists just in a link
// source is not found.
bool CQuestion::FindAdrModaliteById(int32_t id, CModalite*& found)
{
    int index = 0;
    if (!FindModaliteById(id, index))
        return false;
    found = m_responses[index].get();
    return true;
}

bool CQuestion::FindModaliteByAdr(const CModalite* response, int& index) const
{
    // A null response counts as not found, and the index then becomes the number of responses, as
    // in a failed search by id.
    const int position = response ? m_responses.PositionOf(*response) : -1;
    index = position >= 0 ? position : GetNbreModalite();
    return position >= 0;
}

// The parent is the nearest earlier response exactly one level up that is not deleted, or -1. With
// levels 1, 2, 2 the parent of index 2 is 0, since index 1 is a sibling.
int CQuestion::GetParentModalite(int index) const
{
    const int parentLevel = GetModalite(index).GetIndent() - 1;
    int parent = index - 1;
    while (parent >= 0 && (m_responses[parent]->IsDeleted() || m_responses[parent]->GetIndent() != parentLevel))
        --parent;
    return parent;
}

bool CQuestion::IsModaliteAncestor(int index, int ancestor) const
{
    if (ancestor < 0 || ancestor >= index)
        return false;
    // Nothing as deep as the response itself can be its ancestor, which spares most walks through a flat list.
    const int level = GetModalite(ancestor).GetIndent();
    // Each step moves to a smaller index or to -1, so the walk ends at the ancestor or before it.
    while (index > ancestor && GetModalite(index).GetIndent() > level)
        index = GetParentModalite(index);
    return index == ancestor;
}

bool CQuestion::IsModaliteReachable(int index) const
{
    // GetParentModalite passes over deleted responses, so it would never show a deleted ancestor.
    int level = GetModalite(index).GetIndent() + 1;
    // The level is that of the last response on the way up, and starts one deeper so that the
    // response's own deletion counts as well. With levels 1, 2, 3 and the first deleted, the walk
    // from index 2 passes 3 and 2 and ends with false at 1.
    for (int i = index; i >= 0; --i) {
        const CModalite& response = *m_responses[i];
        if (response.GetIndent() >= level)
            continue;
        if (response.IsDeleted())
            return false;
        level = response.GetIndent();
        if (level <= 1)
            break;
    }
    return true;
}

void CQuestion::GetAdrModalities(std::vector<const CModalite*>& responses, bool withDeleted) const
{
    if (const CQuestion* source = LinkedSourceOf(*this))
        source->GetAdrModalities(responses, withDeleted);
    // reserve sets the total capacity and not an addition, so the own count fits only while no
    // source has filled the list.
    if (responses.empty())
        responses.reserve(m_responses.size());
    ForEachOwnSummary(withDeleted, [&](const ResponseSummary& summary) { responses.push_back(summary.response); });
}

void CQuestion::GetResponseSummaries(std::vector<ResponseSummary>& summaries, bool withDeleted) const
{
    if (const CQuestion* source = LinkedSourceOf(*this))
        source->GetResponseSummaries(summaries, withDeleted);
    if (summaries.empty())
        summaries.reserve(m_responses.size());
    ForEachOwnSummary(withDeleted, [&](const ResponseSummary& summary) { summaries.push_back(summary); });
}

void CQuestion::DonnerModalites(std::vector<std::unique_ptr<CModalite>>& copies, bool withDeleted) const
{
    std::vector<const CModalite*> responses;
    // The flag filters only the question's own responses; those of the sources are copied with the
    // deleted ones among them.
    if (const CQuestion* source = LinkedSourceOf(*this))
        source->GetAdrModalities(responses, true);
    ForEachOwnSummary(withDeleted, [&](const ResponseSummary& summary) { responses.push_back(summary.response); });

    // The copies are appended and belong to the caller, and even those of a source's responses
    // name this question as theirs.
    for (const CModalite* response : responses)
        copies.emplace_back(std::make_unique<CModalite>(*response))->SetQuestion(this);
}

void CQuestion::GetSemiOpenQuestionIDs(std::set<int32_t>& ids) const
{
    for (const auto& response : m_responses) {
        if (response->GetSemiOpenQuestionID() > 0)
            ids.insert(response->GetSemiOpenQuestionID());
    }
}

void CQuestion::GetAllModalityCodes(std::vector<int32_t>& ids, bool withDeleted) const
{
    // The sources' ids come first. With deleted responses included, this is the order that
    // TransformCodeIntoOrder counts by, and TransformOrderIntoCode relies on it.
    if (m_questionSource)
        m_questionSource->GetAllModalityCodes(ids, withDeleted);
    if (ids.empty())
        ids.reserve(m_responses.size());
    ForEachOwnSummary(withDeleted, [&](const ResponseSummary& summary) { ids.push_back(summary.code); });
}

void CQuestion::DonnerCodeModalites(CDWordArray& ids, bool withDeleted) const
{
    if (m_questionSource)
        m_questionSource->DonnerCodeModalites(ids, true);
    if (ids.empty())
        ids.reserve(m_responses.size());
    ForEachOwnSummary(withDeleted,
                      [&](const ResponseSummary& summary) { ids.push_back(static_cast<uint32_t>(summary.code)); });
}

// Deleted responses count too, and the chain is followed even where the link has no type.
int CQuestion::GetNbreModaliteIncludingLinkedQuestions() const
{
    int count = 0;
    for (const CQuestion* question = this; question; question = question->m_questionSource)
        count += question->GetNbreModalite();
    return count;
}

int CQuestion::EvaluateMaxNumberOfResponses(bool countExclusive) const
{
    std::vector<ResponseSummary> responses;
    GetResponseSummaries(responses, false);

    int count = 0;
    for (const ResponseSummary& response : responses) {
        if (response.exclusive ? countExclusive || count == 0 : response.selectable)
            ++count;
    }
    return count;
}

void CQuestion::TransformCodeIntoOrder(std::vector<int32_t>& codes) const
{
    // Scripts call this for every closed answer that they read, so the list of all ids is counted, not built.
    const int responseCount = GetNbreModaliteIncludingLinkedQuestions();
    const auto orderOf = [&](int32_t code) {
        int order = 0;
        int before = responseCount;
        // The walk goes from the question back to its sources while the list runs the other way,
        // so each count is taken off first. With 3 source responses and 2 own ones, the first own
        // has order 3 + 0 + 1 = 4 and the last of the source 0 + 2 + 1 = 3. The loop does not stop
        // at a match, so for an id held by both the source wins.
        for (const CQuestion* question = this; question; question = question->m_questionSource) {
            before -= question->GetNbreModalite();
            if (int index = 0; question->FindModaliteById(code, index))
                order = before + index + 1;
        }
        // The two special answers come after all the responses. With 5 responses the semi-open one
        // is 6 and don't-know is 7, or 6 when the question is not semi-open.
        if (order == 0 && code == kSemiOpenCode && EstSemiOuverte())
            return responseCount + 1;
        if (order == 0 && code == kDontKnowCode && EstNonReponse())
            return responseCount + (EstSemiOuverte() ? 2 : 1);
        return order;
    };

    for (int32_t& code : codes) {
        const int order = orderOf(code);
        // A code below the semi-open one that matches no response takes the order of the semi-open
        // answer.
        code = order == 0 && code < kSemiOpenCode ? orderOf(kSemiOpenCode) : order;
    }
    // Codes without an order have become 0 and are dropped, so the result can be shorter than the
    // input.
    std::erase(codes, 0);
}

void CQuestion::TransformOrderIntoCode(const std::vector<double>& orders, std::vector<int32_t>& codes) const
{
    codes.clear();
    if (orders.empty())
        return;

    std::vector<int32_t> ids;
    // Deleted responses keep their places here, or the orders after them would lead to the wrong
    // ids.
    GetAllModalityCodes(ids, true);
    for (const double order : orders) {
        const int position = TruncateTo(order);
        // Fractions are cut off, so 2.9 means the second id, and 0.5 becomes 0 and means
        // don't-know. Other negative orders, and those past the last id, add nothing.
        if (order == kEmptyNumber || order == kDontKnowCode || position == 0)
            codes.push_back(kDontKnowCode);
        else if (position > 0 && position <= CountOf(ids))
            codes.push_back(ids[position - 1]);
    }
}

void CQuestion::AddLinkedModalite(int32_t id, LinkedVisibility visibility)
{
    std::vector<int32_t> ids;
    CStaticTools::FindTokensLong(m_settings.linkedModalities, u';', ids);
    if (IndexOf(ids, id) < 0)
        m_settings.linkedModalities.AppendFormat(u";%ld", id);
    // Set even when the id was listed already, so a repeated call changes the visibility without
    // adding the id twice.
    m_linkedVisibility[id] = visibility;
}

bool CQuestion::RemoveLinkedModalite(int32_t id)
{
    std::vector<int32_t> ids;
    CStaticTools::FindTokensLong(m_settings.linkedModalities, u';', ids);
    std::erase(ids, id);
    CStaticTools::WriteTokensLong(m_settings.linkedModalities, u';', ids);
    // The answer tells whether a visibility was recorded for the id, not whether the text listed
    // it.
    return m_linkedVisibility.erase(id) > 0;
}

}  // namespace velto
