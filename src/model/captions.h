#pragma once

#include <cstdint>
#include <map>
#include <vector>

#include "platform/collections.h"
#include "platform/string.h"

namespace velto {

/// Texts by language id (a Windows locale id).
using CaptionMap = std::map<int32_t, CString>;

/// The language of a caption that was set before any questionnaire could tell its default language.
inline constexpr int32_t kNoLanguage = 0;

/// The text of exactly that language; the shared empty text when there is none.
const CString& FindCaption(const CaptionMap& captions, int32_t languageId);
/// Stores a text. An empty one removes the language's entry.
void StoreCaption(CaptionMap& captions, int32_t languageId, const CString& text);

/// The long and short captions of a question or a response.
struct Captions {
    CaptionMap longTexts;
    CaptionMap shortTexts;

    /// Refills three parallel lists: the languages of the long captions, then those with only a short one.
    void List(std::vector<int32_t>& languages, CStringArray& longList, CStringArray& shortList) const;
    uint32_t CalculateMemoryUsage() const;
};

}  // namespace velto
