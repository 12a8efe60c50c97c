#pragma once

#include <cstdint>
#include <memory>
#include <unordered_map>

#include "platform/string.h"

namespace velto {

class CPrecompiledScript;
class CQuestionnaire;

/// The scripts of an interview's captions, compiled once: a page translates the same captions at every showing, and
/// compiling a script costs many times what running it does. Owned by the interview and used by its thread only; a
/// copy of an interview starts with none.
class CCaptionScripts {
public:
    /// What a compilation depends on besides the text: the survey and the stamp of its questions (their names,
    /// places, kinds and types), the interview's language and mode, the question that the caption belongs to (which
    /// decides whether a question in a loop stands for one iteration or all), whether a design package's control or
    /// page is current, and whether the script may give no value.
    struct Key {
        const CQuestionnaire* questionnaire = nullptr;
        uint64_t questions = 0;
        int32_t language = 0;
        int mode = 0;
        int question = -1;
        bool hasControl = false;
        bool hasPage = false;
        bool emptyAllowed = false;
        CString text;

        bool operator==(const Key& other) const;
    };
    struct KeyHash {
        size_t operator()(const Key& key) const;
    };

    CCaptionScripts() = default;
    CCaptionScripts(const CCaptionScripts&) noexcept {}
    CCaptionScripts& operator=(const CCaptionScripts&) noexcept
    {
        m_scripts.clear();
        return *this;
    }
    ~CCaptionScripts();

    /// The script compiled for the key, or null. The caller keeps it alive while it runs, since a caption translated
    /// inside the run may make room for its own.
    std::shared_ptr<const CPrecompiledScript> Find(const Key& key) const;
    /// Keeps a script that compiled. One that imports modules is not kept: what it imports belongs to the context. Nor
    /// is one whose compilation looked for a file, which may change without the questionnaire.
    void Keep(Key key, std::shared_ptr<const CPrecompiledScript> script);

private:
    std::unordered_map<Key, std::shared_ptr<const CPrecompiledScript>, KeyHash> m_scripts;
};

}  // namespace velto
