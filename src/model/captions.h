#pragma once

#include <cstdint>
#include <map>
#include <vector>

#include "platform/collections.h"
#include "platform/string.h"

namespace velto {

class CMarkup;
class CQuestionnaire;

/// Texts by language id (a Windows locale id).
using CaptionMap = std::map<int32_t, CString>;

/// The language of a caption that was set before any questionnaire could tell its default language.
inline constexpr int32_t kNoLanguage = 0;

/// The text of exactly that language; the shared empty text when there is none.
const CString& FindCaption(const CaptionMap& captions, int32_t languageId);
/// The text of that language or, when it is empty, of the questionnaire's default language (kNoLanguage for null).
const CString& FindCaptionOrDefault(const CaptionMap& captions, int32_t languageId,
                                    const CQuestionnaire* questionnaire);
/// Stores a text. An empty one removes the language's entry.
void StoreCaption(CaptionMap& captions, int32_t languageId, const CString& text);

/// The long and short captions of a question or a response.
struct Captions {
    CaptionMap longTexts;
    CaptionMap shortTexts;

    /// Refills three parallel lists: the languages of the long captions, then those with only a short one.
    void List(std::vector<int32_t>& languages, CStringArray& longList, CStringArray& shortList) const;
    /// Adds the caption elements after the current one. The questionnaire may be null.
    void ToXML(CMarkup& xml, const CQuestionnaire* questionnaire) const;
    /// Reads the caption elements among the children of the current one.
    void FromXML(CMarkup& xml, int32_t languageId);
    uint32_t CalculateMemoryUsage() const;
};

}  // namespace velto
