#pragma once

#include <cstdint>
#include <set>

#include "model/language.h"
#include "questionnaire/questionnaire.h"

// The languages of a questionnaire's texts, and the limits of its names.

namespace velto {

/// What the stores can hold of the name of a tag or a version.
inline constexpr int kLongestName = 255;

/// Both the custom messages and the string table number a message by its language and its code.
inline constexpr int32_t kCodesPerLanguage = 100;

constexpr int32_t MessageKey(int32_t languageId, int32_t code)
{
    return static_cast<int32_t>(int64_t{languageId} * kCodesPerLanguage + code);
}

constexpr int32_t LanguageOfMessageKey(int32_t key)
{
    return key / kCodesPerLanguage;
}

inline std::set<int32_t> LanguageIdsOf(const CQuestionnaire& questionnaire)
{
    std::set<int32_t> ids;
    for (int index = 0; index < questionnaire.GetLanguageCount(); ++index)
        ids.insert(static_cast<int32_t>(questionnaire.GetLanguage(index).GetId()));
    return ids;
}

}  // namespace velto
