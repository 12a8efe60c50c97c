#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/string.h"
#include "script/traced_text.h"

namespace velto {

/// A sought text up to this long is searched for directly, which is quickest.
inline constexpr int kLongestPlainSearch = 32;

/// Finds a text in another in time linear in both. A plain search compares the sought text again from each place,
/// which a long sought text that nearly matches everywhere makes quadratic.
class CTextSearch {
public:
    /// How units are compared: as they are, or by their upper-case or lower-case forms.
    enum class Case { Exact, Upper, Lower };

    CTextSearch(std::u16string_view sought, Case fold);

    /// The first place at or after `start` where the sought text begins, or -1. An empty sought text is found nowhere.
    int FindIn(std::u16string_view text, int start = 0) const;

private:
    char16_t Folded(char16_t unit) const;

    Case m_case;
    std::u16string m_sought;  ///< Folded.
    /// For each length of a matched beginning, the longest shorter beginning that also ends it.
    std::vector<int> m_fallback;
};

/// `text` with every `from` replaced by `to`, left to right. Nothing changes for an empty `from`.
CString ReplacedEverywhere(const CString& text, std::u16string_view from, std::u16string_view to,
                           CTextSearch::Case fold);
/// The same for texts whose units have origins: the units that stay keep theirs, and each `to` that is put in has
/// those of `to`. A unit matches `from` whatever its origin.
TracedText ReplacedEverywhere(const CString& text, const TextOrigins& textOrigins, std::u16string_view from,
                              std::u16string_view to, const TextOrigins& toOrigins, CTextSearch::Case fold);

}  // namespace velto
