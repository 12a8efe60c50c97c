#pragma once

#include <memory>
#include <vector>

#include "model/modalite.h"

namespace velto {

/// The working copy of a response during a merge, with the path of its media file in each language.
class CModaliteWork : public CModalite {
public:
    CModaliteWork() = default;
    explicit CModaliteWork(const CModalite& response) : CModalite(response), m_own(true) {}

    bool IsOwn() const { return m_own; }
    void SetOwn(bool value) { m_own = value; }
    const CString& GetResourcePath(int32_t languageId) const { return FindCaption(m_resourcePaths, languageId); }
    void SetResourcePath(int32_t languageId, const CString& path) { m_resourcePaths[languageId] = path; }

    /// Appends a copy of every element of `source`.
    static void CopyArray(std::vector<std::unique_ptr<CModaliteWork>>& target,
                          const std::vector<std::unique_ptr<CModaliteWork>>& source)
    {
        for (size_t i = 0, count = source.size(); i < count; ++i)
            target.push_back(std::make_unique<CModaliteWork>(*source[i]));
    }

private:
    bool m_own = false;
    CaptionMap m_resourcePaths;
};

}  // namespace velto
