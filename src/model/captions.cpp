#include "model/captions.h"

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

}  // namespace

const CString& FindCaption(const CaptionMap& captions, int32_t languageId)
{
    const auto found = captions.find(languageId);
    return found != captions.end() ? found->second : CQuestion::EmptyString();
}

const CString& FindCaptionOrDefault(const CaptionMap& captions, int32_t languageId, const CQuestionnaire* questionnaire)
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

void Captions::List(std::vector<int32_t>& languages, CStringArray& longList, CStringArray& shortList) const
{
    languages.clear();
    for (const auto& entry : longTexts)
        languages.push_back(entry.first);
    for (const auto& entry : shortTexts) {
        if (!longTexts.contains(entry.first))
            languages.push_back(entry.first);
    }

    longList.clear();
    shortList.clear();
    for (const int32_t language : languages) {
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
    CQuestionnaire::WriteLocalisedTexts(xml, u"LongCaption", FindCaption(longTexts, language), languages, longList);
    CQuestionnaire::WriteLocalisedTexts(xml, u"ShortCaption", FindCaption(shortTexts, language), languages, shortList);
}

void Captions::FromXML(CMarkup& xml, int32_t languageId)
{
    xml.ResetChildPos();
    CQuestionnaire::ReadLocalisedTexts(xml, u"LongCaption", longTexts, languageId);
    xml.ResetChildPos();
    CQuestionnaire::ReadLocalisedTexts(xml, u"ShortCaption", shortTexts, languageId);
}

uint32_t Captions::CalculateMemoryUsage() const
{
    return CStaticTools::CalculateMemoryUsage(longTexts, true) + CStaticTools::CalculateMemoryUsage(shortTexts, true);
}

}  // namespace velto
