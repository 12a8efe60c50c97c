#include "interview/caption_scripts.h"

#include <cstring>
#include <functional>
#include <string_view>

#include "script/precompiled_script.h"

namespace velto {
namespace {

/// A survey's captions hold a few dozen scripts, but a script may write a caption with scripts of its own, so the
/// number kept has a bound.
constexpr size_t kMostScripts = 256;

}  // namespace

bool CCaptionScripts::Key::operator==(const Key& other) const
{
    // The texts are compared as bytes: a caption's script runs to hundreds of units, and most lookups find it.
    return questionnaire == other.questionnaire && questions == other.questions && language == other.language &&
           mode == other.mode && question == other.question && hasControl == other.hasControl &&
           hasPage == other.hasPage && emptyAllowed == other.emptyAllowed &&
           text.GetLength() == other.text.GetLength() &&
           std::memcmp(text.GetString(), other.text.GetString(), text.GetLength() * sizeof(char16_t)) == 0;
}

size_t CCaptionScripts::KeyHash::operator()(const Key& key) const
{
    const size_t context = std::hash<const void*>()(key.questionnaire) ^ std::hash<uint64_t>()(key.questions) ^
                           (static_cast<size_t>(static_cast<uint32_t>(key.language)) << 17) ^
                           (static_cast<size_t>(static_cast<uint32_t>(key.mode)) << 11) ^
                           (static_cast<size_t>(static_cast<uint32_t>(key.question)) << 3) ^
                           (key.hasControl ? 1U : 0U) ^ (key.hasPage ? 2U : 0U) ^ (key.emptyAllowed ? 4U : 0U);
    return std::hash<std::u16string_view>()(key.text) ^ context;
}

CCaptionScripts::~CCaptionScripts() = default;

std::shared_ptr<const CPrecompiledScript> CCaptionScripts::Find(const Key& key) const
{
    const auto found = m_scripts.find(key);
    return found != m_scripts.end() ? found->second : nullptr;
}

void CCaptionScripts::Keep(Key key, std::shared_ptr<const CPrecompiledScript> script)
{
    if (!script->GetModuleTable().empty())
        return;
    if (m_scripts.size() >= kMostScripts)
        m_scripts.clear();
    m_scripts.emplace(std::move(key), std::move(script));
}

}  // namespace velto
