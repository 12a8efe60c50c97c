#pragma once

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <map>
#include <utility>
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

/// The texts of one caption of a question or a response, by language id and in the order of the ids, as a CaptionMap
/// keeps them. Most captions have a single language: the first entry is kept inside the object, at its start, so that
/// reading it touches no memory of its own and lies beside what comes before; the other entries follow in one sorted
/// block.
class CaptionTexts {
public:
    using Entry = std::pair<int32_t, CString>;
    /// What iterating gives: the language and a reference to the stored text.
    using EntryView = std::pair<int32_t, const CString&>;

    class Iterator {
    public:
        using iterator_category = std::input_iterator_tag;
        using value_type = EntryView;
        using difference_type = std::ptrdiff_t;
        using reference = EntryView;

        Iterator() = default;
        Iterator(const CaptionTexts* texts, size_t index) : m_texts(texts), m_index(index) {}
        EntryView operator*() const { return m_texts->At(m_index); }
        Iterator& operator++()
        {
            ++m_index;
            return *this;
        }
        Iterator operator++(int)
        {
            Iterator before = *this;
            ++m_index;
            return before;
        }
        bool operator==(const Iterator& other) const { return m_index == other.m_index; }

    private:
        const CaptionTexts* m_texts = nullptr;
        size_t m_index = 0;
    };

    CaptionTexts() = default;
    explicit CaptionTexts(CaptionMap texts) { Assign(std::move(texts)); }

    bool empty() const { return !m_hasFirst; }
    size_t size() const { return m_hasFirst ? 1 + m_others.size() : 0; }
    Iterator begin() const { return {this, 0}; }
    Iterator end() const { return {this, size()}; }

    /// Null when the language has no entry.
    const CString* Find(int32_t languageId) const;
    bool contains(int32_t languageId) const { return Find(languageId) != nullptr; }
    /// The text of the language, added empty when it has no entry.
    CString& operator[](int32_t languageId);
    /// The number of entries removed, 0 or 1.
    size_t erase(int32_t languageId);
    void clear();
    /// Replaces all entries by those of the map.
    void Assign(CaptionMap texts);

private:
    EntryView At(size_t index) const
    {
        return index == 0 ? EntryView(m_firstLanguage, m_firstText)
                          : EntryView(m_others[index - 1].first, m_others[index - 1].second);
    }

    // What a lookup of the first language reads comes first. The ids of the others are above the first one's.
    int32_t m_firstLanguage = kNoLanguage;
    bool m_hasFirst = false;
    CString m_firstText;
    std::vector<Entry> m_others;
};

/// The text of exactly that language; the shared empty text when there is none.
const CString& FindCaption(const CaptionMap& captions, int32_t languageId);
const CString& FindCaption(const CaptionTexts& captions, int32_t languageId);
/// The text of that language or, when it is empty, of the questionnaire's default language (kNoLanguage for null).
const CString& FindCaptionOrDefault(const CaptionMap& captions, int32_t languageId,
                                    const CQuestionnaire* questionnaire);
/// The owner's pointer is taken by reference and read only when the text is empty, since it may lie on another cache
/// line than the caption.
const CString& FindCaptionOrDefault(const CaptionTexts& captions, int32_t languageId,
                                    const CQuestionnaire* const& questionnaire);
/// Stores a text. An empty one removes the language's entry.
void StoreCaption(CaptionMap& captions, int32_t languageId, const CString& text);
void StoreCaption(CaptionTexts& captions, int32_t languageId, const CString& text);

/// The long and short captions of a question or a response. The long ones are read far more often, so they come first,
/// beside what an owner keeps before them.
struct Captions {
    CaptionTexts longTexts;
    CaptionTexts shortTexts;

    /// Refills three parallel lists: the languages of the long captions, then those with only a short one.
    void List(std::vector<int32_t>& languages, CStringArray& longList, CStringArray& shortList) const;
    /// Adds the caption elements after the current one. The questionnaire may be null.
    void ToXML(CMarkup& xml, const CQuestionnaire* questionnaire) const;
    /// Reads the caption elements among the children of the current one.
    void FromXML(CMarkup& xml, int32_t languageId);
    uint32_t CalculateMemoryUsage() const;
};

}  // namespace velto
