/*
 * Wraps the marker replacement of ApplyTextSettings for the different shapes in which objects hold
 * their texts: a plain string, a getter and setter pair, localised captions, and maps. The options
 * are fixed at construction, and the overloads of Fill all end in the one that takes a language.
 * Its result says whether the text held a marker, and that decides whether a setter is called.
 */
#pragma once

#include "merge/merge_questionnaire_interactive.h"
#include "questionnaire/questionnaire.h"

namespace velto {

/// Puts the chosen values into the texts of a survey's objects. A text without a marker is never stored back, since
/// some setters do more than store.
class CMergeQuestionnaireInteractive::TextFiller {
public:
    TextFiller(const CQuestionnaire& survey, const SettingList& settings, bool keepUnmatched,
               ResourceMarker resourceMarker = ResourceMarker::Append)
        : m_settings(settings),
          m_defaultLanguageId(survey.GetDefaultLanguageId()),
          m_keepUnmatched(keepUnmatched),
          m_resourceMarker(resourceMarker)
    {}

    bool Fill(CString& text, int32_t languageId) const
    {
        return ApplyTextSettings(text, languageId, m_defaultLanguageId, m_settings, m_keepUnmatched, m_resourceMarker);
    }
    bool Fill(CString& text) const { return Fill(text, m_defaultLanguageId); }

    template <class Object, class Getter, class Setter>
    void Fill(Object& object, Getter get, Setter set) const
    {
        // The getter's result is copied into a local text, which is filled in the default
        // language. The setter runs only if a marker was found.
        if (CString text = (object.*get)(); Fill(text))
            (object.*set)(text);
    }

    /// The captions of a question or a response.
    template <class Object>
    void FillCaptions(Object& object) const
    {
        std::vector<int32_t> languages;
        CStringArray longTexts;
        CStringArray shortTexts;
        object.GetAllLocalisedTexts(languages, longTexts, shortTexts);
        // The three lists run in parallel, one slot per language, and each text is filled in its
        // own language. Long and short captions are stored independently, so a marker in one does
        // not cause the other to be stored.
        for (size_t index = 0; index < languages.size(); ++index) {
            if (Fill(longTexts[index], languages[index]))
                object.SetLocalisedLongCaption(languages[index], longTexts[index]);
            if (Fill(shortTexts[index], languages[index]))
                object.SetLocalisedShortCaption(languages[index], shortTexts[index]);
        }
    }

    std::map<CString, CString> FilledProperties(std::map<CString, CString> properties) const
    {
        // The result of Fill can be ignored here, because the whole map is a copy that goes back
        // to the caller either way.
        for (auto& [name, value] : properties)
            Fill(value);
        return properties;
    }

    CaptionMap FilledTranslations(CaptionMap texts) const
    {
        for (auto& [languageId, text] : texts)
            Fill(text, languageId);
        return texts;
    }

private:
    // Held by reference, so the list of settings must outlive the filler.
    const SettingList& m_settings;
    int32_t m_defaultLanguageId;
    bool m_keepUnmatched;
    ResourceMarker m_resourceMarker;
};

}  // namespace velto
