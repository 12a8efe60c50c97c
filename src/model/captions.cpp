/*
 * Stores and looks up captions by language, and converts the long and short captions of an object
 * to and from XML. CaptionTexts keeps the entry with the lowest id inside the object and the rest
 * in a sorted vector, and each change has to preserve that split. Lookups that find nothing return
 * a shared empty text and add no entry, while storing an empty text removes one. Captions combines
 * two such sets, which need not cover the same languages.
 */
#include "model/captions.h"

#include <algorithm>

#include "foundation/static_tools.h"
#include "model/question.h"
#include "platform/markup.h"
#include "questionnaire/questionnaire.h"

namespace velto {
namespace {

int32_t DefaultLanguageOf(const CQuestionnaire* questionnaire)
{
    return questionnaire ? questionnaire->GetDefaultLanguageId() : kNoLanguage;
}

auto LowerBound(std::vector<CaptionTexts::Entry>& entries, int32_t languageId)
{
    // Gives the first entry whose id is not below the wanted one, which is also the place to
    // insert it: among 12 and 20, a search for 15 gives 20. Callers must still compare the id.
    return std::ranges::lower_bound(entries, languageId, {}, &CaptionTexts::Entry::first);
}

uint32_t UsageOf(const CaptionTexts& texts)
{
    uint32_t size = 0;
    for (const auto& [language, text] : texts)
        size += CStaticTools::CalculateKeyedTextUsage(text);
    return size;
}

}  // namespace

const CString* CaptionTexts::Find(int32_t languageId) const
{
    // The flag decides, not the id, because kNoLanguage is itself a valid key for captions set
    // without a questionnaire.
    if (!m_hasFirst)
        return nullptr;
    if (m_firstLanguage == languageId)
        return &m_firstText;
    const auto found = std::ranges::lower_bound(m_others, languageId, {}, &Entry::first);
    return found != m_others.end() && found->first == languageId ? &found->second : nullptr;
}

// The reference returned is good only until the next entry is added or removed, since either can
// move the stored texts.
CString& CaptionTexts::operator[](int32_t languageId)
{
    if (!m_hasFirst) {
        m_firstLanguage = languageId;
        m_hasFirst = true;
        return m_firstText;
    }
    if (languageId == m_firstLanguage)
        return m_firstText;
    // A new lowest id takes over the inner slot, and the former first entry moves to the front of
    // the others. With 1036 inside and 2057 behind it, adding 1033 leaves 1033 inside and 1036,
    // 2057 behind.
    if (languageId < m_firstLanguage) {
        m_others.emplace(m_others.begin(), m_firstLanguage, std::move(m_firstText));
        m_firstLanguage = languageId;
        // The text has just been moved from, so it is reset explicitly to give the new language an
        // empty one.
        m_firstText = CString();
        return m_firstText;
    }
    const auto place = LowerBound(m_others, languageId);
    if (place != m_others.end() && place->first == languageId)
        return place->second;
    // Inserting at the place found by the search keeps the vector sorted without a further step.
    return m_others.emplace(place, languageId, CString())->second;
}

size_t CaptionTexts::erase(int32_t languageId)
{
    if (!m_hasFirst)
        return 0;
    if (languageId == m_firstLanguage) {
        if (m_others.empty()) {
            clear();
        } else {
            // The front of the others has the lowest remaining id, so it moves into the inner
            // slot. Removing 1033 from 1033, 1036, 2057 leaves 1036 inside and 2057 behind.
            m_firstLanguage = m_others.front().first;
            m_firstText = std::move(m_others.front().second);
            m_others.erase(m_others.begin());
        }
        return 1;
    }
    const auto found = LowerBound(m_others, languageId);
    if (found == m_others.end() || found->first != languageId)
        return 0;
    m_others.erase(found);
    return 1;
}

void CaptionTexts::clear()
{
    m_others.clear();
    m_firstLanguage = kNoLanguage;
    m_hasFirst = false;
    m_firstText = CString();
}

void CaptionTexts::Assign(CaptionMap texts)
{
    clear();
    if (texts.empty())
        return;
    auto entry = texts.begin();
    m_firstLanguage = entry->first;
    m_hasFirst = true;
    m_firstText = std::move(entry->second);
    // The early return for an empty map keeps this subtraction from wrapping around. The map
    // iterates in ascending order, so its first entry belongs in the inner slot and the rest can
    // be appended already sorted.
    m_others.reserve(texts.size() - 1);
    for (++entry; entry != texts.end(); ++entry)
        m_others.emplace_back(entry->first, std::move(entry->second));
}

const CString& FindCaption(const CaptionMap& captions, int32_t languageId)
{
    const auto found = captions.find(languageId);
    return found != captions.end() ? found->second : CQuestion::EmptyString();
}

const CString& FindCaption(const CaptionTexts& captions, int32_t languageId)
{
    const CString* found = captions.Find(languageId);
    return found ? *found : CQuestion::EmptyString();
}

const CString& FindCaptionOrDefault(const CaptionMap& captions, int32_t languageId, const CQuestionnaire* questionnaire)
{
    const CString& text = FindCaption(captions, languageId);
    // A missing text and an empty one are treated alike. If the default language has none either,
    // the result is the shared empty text.
    return text.IsEmpty() ? FindCaption(captions, DefaultLanguageOf(questionnaire)) : text;
}

const CString& FindCaptionOrDefault(const CaptionTexts& captions, int32_t languageId,
                                    const CQuestionnaire* const& questionnaire)
{
    const CString& text = FindCaption(captions, languageId);
    return text.IsEmpty() ? FindCaption(captions, DefaultLanguageOf(questionnaire)) : text;
}

void StoreCaption(CaptionMap& captions, int32_t languageId, const CString& text)
{
    if (text.IsEmpty())
        captions.erase(languageId);
    else
        captions[languageId] = text;
}

void StoreCaption(CaptionTexts& captions, int32_t languageId, const CString& text)
{
    if (text.IsEmpty())
        captions.erase(languageId);
    else
        captions[languageId] = text;
}

void Captions::List(std::vector<int32_t>& languages, CStringArray& longList, CStringArray& shortList) const
{
    languages.clear();
    for (const auto& entry : longTexts)
        languages.push_back(entry.first);
    for (const auto& entry : shortTexts) {
        // Languages that have both captions are already listed, so each appears once. Long
        // captions in 1033 and 1036 with short ones in 1031 and 1036 give 1033, 1036, 1031, so the
        // list as a whole is not sorted.
        if (!longTexts.contains(entry.first))
            languages.push_back(entry.first);
    }

    longList.clear();
    shortList.clear();
    for (const int32_t language : languages) {
        // A language that lacks one of the captions gets an empty text in that list, which keeps
        // all three lists equally long.
        longList.push_back(FindCaption(longTexts, language));
        shortList.push_back(FindCaption(shortTexts, language));
    }
}

void Captions::ToXML(CMarkup& xml, const CQuestionnaire* questionnaire) const
{
    std::vector<int32_t> languages;
    CStringArray longList;
    CStringArray shortList;
    List(languages, longList, shortList);

    const int32_t language = DefaultLanguageOf(questionnaire);
    // The default language's own text is passed beside the full lists. It is looked up without a
    // fallback, so it is empty when that language has no entry.
    CQuestionnaire::WriteLocalisedTexts(xml, u"LongCaption", FindCaption(longTexts, language), languages, longList);
    CQuestionnaire::WriteLocalisedTexts(xml, u"ShortCaption", FindCaption(shortTexts, language), languages, shortList);
}

void Captions::FromXML(CMarkup& xml, int32_t languageId)
{
    CaptionMap texts;
    CQuestionnaire::ReadLocalisedTexts(xml, u"LongCaption", texts, languageId);
    longTexts.Assign(std::move(texts));
    CQuestionnaire::ReadLocalisedTexts(xml, u"ShortCaption", texts, languageId);
    shortTexts.Assign(std::move(texts));
}

uint32_t Captions::CalculateMemoryUsage() const
{
    return UsageOf(longTexts) + UsageOf(shortTexts);
}

}  // namespace velto
