/*
 * Finds the nodes of a quota tree by token or by a path of codes, and converts between the two.
 * FindQuestion and FindResponse read two caches from token to node, rebuilding them when a token
 * is in neither, and the other token lookups mostly climb through these two by parent token. The
 * caches hold raw pointers into the tree, so they must be reset whenever nodes are removed.
 */
#include <algorithm>
#include <unordered_set>

#include "quota/quota.h"
#include "quota/tree_walk.h"

namespace velto {
namespace {

constexpr int kRootToken = CQuotaConstants::kRootToken;

/// The response code that a question has in a code path.
constexpr int32_t kQuestionItself = -1;

template <class Node>
Node* Cached(const std::unordered_map<int, Node*>& cache, int token)
{
    // Uses find and not `[]`, which would insert a null entry and make the token look cached from
    // then on.
    const auto entry = cache.find(token);
    return entry != cache.end() ? entry->second : nullptr;
}

template <class Subtree>
void AppendLinesWithTokens(Subtree& subtree, const std::vector<int>& tokens, std::vector<CQuotaResponse*>& lines)
{
    const std::unordered_set<int> wanted(tokens.begin(), tokens.end());
    // The visitor accepts lines only, so tokens of questions match nothing. Results are appended
    // in tree order, not in the order of `tokens`.
    ForEachNode(subtree, [&](CQuotaResponse& line) {
        if (wanted.contains(line.GetToken()))
            lines.push_back(&line);
    });
}

}  // namespace

CQuotaQuestion* CQuota::FindQuestion(int token, bool) const
{
    if (token <= kRootToken)
        return nullptr;
    // A token cached as a line can't be a question, so checking both maps avoids a useless
    // rebuild. A token that exists nowhere costs a full walk of the tree on each lookup.
    if (!m_questionCache.contains(token) && !m_responseCache.contains(token))
        RefreshCache();
    return Cached(m_questionCache, token);
}

CQuotaResponse* CQuota::FindResponse(int token) const
{
    if (token <= kRootToken)
        return nullptr;
    if (!m_responseCache.contains(token) && !m_questionCache.contains(token))
        RefreshCache();
    return Cached(m_responseCache, token);
}

CQuotaQuestion* CQuota::FindQuestionForResponse(int token) const
{
    std::unordered_set<int> seen;
    for (const CQuotaResponse* line = FindResponse(token); line; line = FindResponse(line->m_parentToken)) {
        if (CQuotaQuestion* question = FindQuestion(line->m_parentToken, true))
            return question;
        // Parent tokens that form a circle would otherwise keep this loop running forever.
        if (!seen.insert(line->m_token).second)
            break;
    }
    return nullptr;
}

CQuotaResponseSet* CQuota::FindResponseSetForResponse(int token) const
{
    const CQuotaResponse* line = FindResponse(token);
    if (!line)
        return nullptr;
    // Gives the direct holder: the question, or the enclosing line for a member of a group.
    if (CQuotaQuestion* question = FindQuestion(line->m_parentToken, true))
        return question;
    return FindResponse(line->m_parentToken);
}

CQuotaResponse* CQuota::FindLineAtOrAbove(int token) const
{
    const CQuotaQuestion* question = FindQuestion(token, true);
    // For a question this is the line it hangs under, and null if it stands at the top of the
    // quota.
    return FindResponse(question ? question->m_parentToken : token);
}

bool CQuota::FindResponses(const std::vector<int>& tokens, std::vector<CQuotaResponse*>& lines) const
{
    lines.clear();
    // The root has no line, so a null entry at the front stands for it. GetRuntimeData relies on
    // this.
    if (IndexOf(tokens, kRootToken) >= 0)
        lines.push_back(nullptr);
    AppendLinesWithTokens(*this, tokens, lines);
    // A repeated token makes this false even if it exists: tokens 5, 5 yield one line against two
    // entries.
    return lines.size() == tokens.size();
}

void CQuota::FindResponses_Question(CQuotaQuestion* question, const std::vector<int>& tokens,
                                    std::vector<CQuotaResponse*>& lines)
{
    // Unlike FindResponses, this keeps what `lines` already holds and adds nothing for the root.
    AppendLinesWithTokens(*question, tokens, lines);
}

void CQuota::FindResponses_Response(CQuotaResponse* line, const std::vector<int>& tokens,
                                    std::vector<CQuotaResponse*>& lines)
{
    AppendLinesWithTokens(*line, tokens, lines);
}

bool CQuota::GetTokenPath(int token, bool responsesOnly, std::list<int>& path) const
{
    return GetTokenPathRelative(kRootToken, token, responsesOnly, path);
}

bool CQuota::GetTokenPathRelative(int ancestor, int token, bool responsesOnly, std::list<int>& path) const
{
    path.clear();
    std::unordered_set<int> seen;
    while (token != kRootToken) {
        const CQuotaResponse* line = FindResponse(token);
        const CQuotaQuestion* question = line ? nullptr : FindQuestion(token, true);
        if ((!line && !question) || !seen.insert(token).second) {
            path.clear();
            return false;
        }
        if (line || !responsesOnly)
            path.push_front(token);
        // The path is empty here if the token is itself the ancestor and a question that
        // responsesOnly left out.
        if (token == ancestor)
            return !path.empty();
        token = line ? line->m_parentToken : question->m_parentToken;
    }
    if (ancestor != kRootToken)
        return false;
    path.push_front(kRootToken);
    return true;
}

bool CQuota::GetTokenPath(int token, CodePath& path) const
{
    path.clear();
    // A question contributes one pair with -1 in place of a response code, and the path goes on
    // from the line above it.
    if (const CQuotaQuestion* question = FindQuestion(token, true)) {
        path.emplace_front(question->m_code, kQuestionItself);
        token = question->m_parentToken;
    }
    const bool found = WalkUpFromLine(*this, token, [&](const CQuotaResponse& line, const CQuotaQuestion& question) {
        path.emplace_front(question.m_code, line.m_code);
        // A second pair tells a final "{ DK /NA }" line from its question, which has the same pair.
        if (path.size() == 1 && line.m_code == kQuestionItself)
            path.push_back(path.front());
        return true;
    });
    if (!found)
        path.clear();
    return found;
}

int CQuota::FindTokenPath(const CodePath& path) const
{
    const CQuotaQuestionSet* questions = this;
    int token = kRootToken;
    for (auto step = path.begin(); step != path.end(); ++step) {
        const CQuotaQuestion* question = questions->FindQuestionByCode(step->first, false);
        if (!question)
            return CQuotaConstants::kNoToken;
        const auto next = std::next(step);
        // Only a final, single pair with -1 means the question. If another pair follows, -1 is
        // looked up as a response code.
        if (next == path.end() && step->second == kQuestionItself)
            return question->m_token;
        const CQuotaResponse* line = question->FindResponseByCode(step->second);
        if (!line)
            return CQuotaConstants::kNoToken;
        token = line->m_token;
        questions = line;
        // Skips the second half of a doubled pair, which would otherwise be searched for as a
        // sub-question. An empty path never enters the loop and gives the root token.
        if (next != path.end() && *next == *step)
            ++step;
    }
    return token;
}

bool CQuota::CheckAllParentsImported(int responseToken) const
{
    // Stops at the first question that is not imported. A broken path also gives false, whereas
    // the root token gives true because there is nothing to visit.
    return WalkUpFromLine(*this, responseToken,
                          [](const CQuotaResponse&, const CQuotaQuestion& question) { return question.IsImported(); });
}

void CQuota::RefreshCache() const
{
    ResetQuestionCache();
    ResetResponseCache();
    for (const auto& question : m_questions)
        CacheSubtree(*question);
}

void CQuota::RefreshCache_Question(CQuotaQuestion* question) const
{
    ResetQuestionCache();
    ResetResponseCache();
    // Only this subtree is cached afterwards. A lookup of a token outside it finds neither map
    // filled and triggers the full RefreshCache.
    CacheSubtree(*question);
}

void CQuota::RefreshCache_Response(CQuotaResponse* line) const
{
    ResetQuestionCache();
    ResetResponseCache();
    CacheSubtree(*line);
}

void CQuota::CacheSubtree(CQuotaQuestion& question) const
{
    // If a token occurs twice, try_emplace keeps the node that comes first in tree order.
    m_questionCache.try_emplace(question.m_token, &question);
    for (const auto& line : question.m_responses)
        CacheSubtree(*line);
}

void CQuota::CacheSubtree(CQuotaResponse& line) const
{
    m_responseCache.try_emplace(line.m_token, &line);
    // Both the members of a group and the sub-questions of a line must be followed, or their
    // tokens would seem unknown even after a full refresh.
    for (const auto& member : line.m_responses)
        CacheSubtree(*member);
    for (const auto& question : line.m_questions)
        CacheSubtree(*question);
}

// Nothing is rebuilt here. The next lookup by token refills the caches.
void CQuota::ResetCaches()
{
    ResetQuestionCache();
    ResetResponseCache();
    m_questionIds.reset();
}

}  // namespace velto
