#pragma once

// What copying routings shares with bringing a module's routings up to date: the translation of the references that
// their scripts and conditions hold.

#include <optional>
#include <string_view>
#include <unordered_map>

#include "merge/merge_questionnaire.h"

namespace velto {

/// Translates the references of one source's routings into one target, through a question mapping that does not
/// change while it is used. The table of quoted shortcuts is made once, when a script first needs it, so one
/// translator serves every routing of a copy.
class CMergeQuestionnaire::ReferenceTranslator {
public:
    ReferenceTranslator(const CQuestionnaire& target, const CQuestionnaire& source, const QuestionMapping& mapping)
        : m_target(target), m_source(source), m_mapping(mapping)
    {}

    /// The target question of a source question, when it has one.
    const CQuestion* TargetOf(int sourceIndex) const;

    CString Translate(const CString& script, bool& missing);
    bool TranslateCondition(CConditionVirtual* condition);
    bool UpdateAllScripts(CFiltre& routing, const IdMap& versions);

private:
    using ShortcutTable = std::unordered_map<CString, CString, HashText, std::equal_to<>>;

    CString TranslateBetween(const CString& text, std::u16string_view marker, bool& missing) const;
    CString TranslateReference(const CString& reference, bool& missing) const;
    CString TranslateQuotedShortcuts(const CString& text);
    const ShortcutTable& Shortcuts();

    const CQuestionnaire& m_target;
    const CQuestionnaire& m_source;
    const QuestionMapping& m_mapping;
    std::optional<ShortcutTable> m_shortcuts;
};

}  // namespace velto
