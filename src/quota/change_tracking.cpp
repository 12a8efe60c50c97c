#include <algorithm>

#include "quota/quota.h"

namespace velto {
namespace {

/// A line above the ends of both paths, or the root.
int CommonAncestor(const std::list<int>& first, const std::list<int>& second)
{
    const auto [left, right] = std::ranges::mismatch(first, second);
    const bool oneBeginsTheOther = left == first.end() || right == second.end();
    const auto shared = std::prev(left);
    return oneBeginsTheOther && shared != first.begin() ? *std::prev(shared) : *shared;
}

}  // namespace

void CQuota::NoteSettingsChange()
{
    if (m_trackChanges)
        SetSettingsModified();
}

void CQuota::NoteStructureChange(int token)
{
    if (m_trackChanges)
        SetStructureModified(token);
}

void CQuota::SetStructureModified(int token)
{
    if (token == CQuotaConstants::kNoToken)
        return;
    m_pending.structure = true;
    if (m_structureToken == CQuotaConstants::kNoToken || m_structureToken == token) {
        m_structureToken = token;
        return;
    }
    // A pending token that has left the tree stays: it makes the next message carry the whole tree.
    std::list<int> pendingPath;
    if (!GetTokenPath(m_structureToken, true, pendingPath))
        return;
    std::list<int> path;
    m_structureToken =
        GetTokenPath(token, true, path) ? CommonAncestor(pendingPath, path) : CQuotaConstants::kRootToken;
}

void CQuota::AddModifiedToken(int token)
{
    m_pending.targets = true;
    m_modifiedTokens.insert(token);
}

void CQuota::ResetModifiedStatus()
{
    m_pending = {};
    m_structureToken = CQuotaConstants::kNoToken;
    m_modifiedTokens.clear();
}

CQuota::UpdateType CQuota::GetUpdateState() const
{
    // The archive of the whole tree holds the settings too.
    const bool sendsWholeTree = m_pending.structure && m_structureToken == CQuotaConstants::kRootToken;
    int sections = CQuotaConstants::NoUpdate;
    if (m_pending.settings && !sendsWholeTree)
        sections |= CQuotaConstants::Settings;
    if (m_pending.structure && m_structureToken != CQuotaConstants::kNoToken)
        sections |= CQuotaConstants::Structure;
    if (m_pending.targets && !m_modifiedTokens.empty())
        sections |= CQuotaConstants::ModifiedLines;
    return static_cast<UpdateType>(sections);
}

}  // namespace velto
