/*
 * Orders the options of a setting, picks its text for a language and looks settings up by key in a
 * plain list.
 */
#include "merge/dynamic_settings.h"

#include "foundation/static_tools.h"

namespace velto {
namespace {

int32_t RankOf(const CString& option)
{
    // "10 years" ranks 10 and "Other" ranks -1, which puts it before even "0".
    const CString digits = option.SpanIncluding(u"0123456789");
    return digits.IsEmpty() ? -1 : CStaticTools::ToLong(digits);
}

}  // namespace

bool OptionOrder::operator()(const CString& left, const CString& right) const
{
    const int32_t leftRank = RankOf(left);
    const int32_t rightRank = RankOf(right);
    // Options equal in rank and in text but for case are equivalent, so a set keeps only the first
    // one inserted.
    return leftRank != rightRank ? leftRank < rightRank : left.CompareNoCase(right) < 0;
}

CString CDynamicSettings::GetTextForLanguage(int32_t languageId, int32_t defaultLanguageId) const
{
    for (const int32_t language : {languageId, defaultLanguageId}) {
        // An entry with an empty text counts as found and stops the fallback.
        if (const auto found = texts.find(language); found != texts.end())
            return found->second;
    }
    return GetFirstText();
}

const CDynamicSettings* FindSetting(const SettingList& settings, std::u16string_view key,
                                    std::optional<DynamicSettingsType> type)
{
    for (const CDynamicSettings& setting : settings) {
        // The result points into the list, so it holds only until the list is changed.
        if (EqualsNoCase(setting.id, key) && (!type || setting.type == *type))
            return &setting;
    }
    return nullptr;
}

}  // namespace velto
