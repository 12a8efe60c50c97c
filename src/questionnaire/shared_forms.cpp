// The forms of localised texts, tag lists and version lists that every stored object shares.

#include <algorithm>
#include <set>

#include "foundation/static_tools.h"
#include "foundation/xml_tool.h"
#include "model/language.h"
#include "model/version.h"
#include "model/xml_attribute.h"
#include "platform/markup.h"
#include "questionnaire/questionnaire.h"

namespace velto {
namespace {

constexpr char16_t kSeparator = u';';

// Puts the separator before an id only once there is text, so skipped ids leave no gap: 3, 5, 9
// without 5 gives "3;9". The 64-bit format fits both the signed tag ids and the unsigned version
// ids.
template <class Ids, class Keep>
CString JoinIds(const Ids& ids, Keep keep)
{
    CString text;
    for (const auto id : ids) {
        if (keep(static_cast<int32_t>(id)))
            text.AppendFormat(text.IsEmpty() ? u"%lld" : u";%lld", int64_t{id});
    }
    return text;
}

bool AnyId(int32_t /*id*/)
{
    return true;
}

void AddTextElement(CMarkup& xml, std::u16string_view name, const CString& text)
{
    // A CDATA section ends at the first "]]>", so text that contains this sequence has to be
    // escaped instead.
    xml.AddElem(name, text, text.Contains(u"]]>") ? CMarkup::TextForm::Escaped : CMarkup::TextForm::CData);
}

}  // namespace

void CQuestionnaire::StringToTags(const CString& text, std::vector<int32_t>& tags) const
{
    // The set removes duplicates and sorts: "7;3;7" gives 3, 7. Ids that are not tags of this
    // questionnaire are then dropped.
    std::set<int32_t> ids;
    CStaticTools::FindTokensLong(text, kSeparator, ids);
    tags.clear();
    for (const int32_t id : ids) {
        if (int index = 0; FindTagById(id, index))
            tags.push_back(id);
    }
}

CString CQuestionnaire::TagsToString(const std::vector<int32_t>& tags) const
{
    int index = 0;
    return JoinIds(tags, [&](int32_t id) { return FindTagById(id, index); });
}

void CQuestionnaire::StringToVersions(const CString& text, CDWordArray& versions) const
{
    std::set<int32_t> ids;
    CStaticTools::FindTokensLong(text, kSeparator, ids);
    versions.clear();
    // Walks the questionnaire's versions rather than the ids, so the result follows their order
    // and unknown ids fall away. Erasing each id once it is matched keeps it from being added
    // twice.
    for (const auto& version : m_versions) {
        if (ids.erase(version->GetId()) > 0)
            versions.push_back(static_cast<uint32_t>(version->GetId()));
    }
}

CString CQuestionnaire::VersionsToString(const CDWordArray& versions) const
{
    int index = 0;
    return JoinIds(versions, [&](int32_t id) { return FindVersionById(id, index); });
}

// Writes the default text as the element's own data and each real translation as a child. With
// default "Yes" and translations "Oui" and "Yes", only "Oui" gets a child, so a reader finds no
// entry for the other language. An empty default is still written if there is a translation to
// hold.
void CQuestionnaire::WriteLocalisedTexts(CMarkup& xml, std::u16string_view name, const CString& defaultText,
                                         const std::vector<int32_t>& languageIds, const CStringArray& texts)
{
    const auto isTranslation = [&](const CString& text) { return !text.IsEmpty() && text != defaultText; };
    if (defaultText.IsEmpty() && std::ranges::none_of(texts, isTranslation))
        return;

    AddTextElement(xml, name, defaultText);
    xml.IntoElem();
    // The two lists are parallel; where one is longer, its surplus entries are ignored.
    for (size_t index = 0; index < std::min(languageIds.size(), texts.size()); ++index) {
        if (!isTranslation(texts[index]))
            continue;
        AddTextElement(xml, u"text", texts[index]);
        // For other readers of the XML; ReadLocalisedTexts goes by Lid alone.
        xml.SetAttrib(u"xml:lang", CLanguage(static_cast<uint32_t>(languageIds[index])).GetAbbreviation());
        CXMLTool::XMLWriteAttrib(xml, u"Lid", languageIds[index]);
    }
    xml.OutOfElem();
}

void CQuestionnaire::ReadLocalisedTexts(CMarkup& xml, std::u16string_view name, std::map<int32_t, CString>& texts,
                                        int32_t defaultLanguageId)
{
    texts.clear();
    // A missing element leaves the map empty, which is also the result for a text that was not
    // written because it was empty.
    if (!CXMLTool::FindChild(xml, name))
        return;

    xml.IntoElem();
    // An empty default gets no entry, so its absence from the map tells that there is none. The
    // children are read afterwards, and one with the default language's id replaces this text.
    if (CString text = xml.GetData(); !text.IsEmpty())
        texts[defaultLanguageId] = std::move(text);
    while (xml.FindChildElem(u"text")) {
        xml.IntoElem();
        texts[ReadAttribute(xml, u"Lid", 0)] = xml.GetData();
        xml.OutOfElem();
    }
    xml.OutOfElem();
}

void CQuestionnaire::WriteTagAttribute(CMarkup& xml, const std::vector<int32_t>& tags,
                                       const CQuestionnaire* questionnaire)
{
    // Only a questionnaire can tell which ids are known. Without one they are all written as they
    // stand.
    if (!tags.empty())
        xml.SetAttrib(u"Tags", questionnaire ? questionnaire->TagsToString(tags) : JoinIds(tags, AnyId));
}

void CQuestionnaire::ReadTagsAttribute(CMarkup& xml, std::vector<int32_t>& tags, const CQuestionnaire* questionnaire)
{
    const CString text = xml.GetAttrib(u"Tags");
    if (questionnaire)
        questionnaire->StringToTags(text, tags);
    else
        CStaticTools::FindTokensLong(text, kSeparator, tags);
}

void CQuestionnaire::WriteVersionAttribute(CMarkup& xml, const CDWordArray& versions,
                                           const CQuestionnaire* questionnaire)
{
    const CString text = questionnaire ? questionnaire->VersionsToString(versions) : JoinIds(versions, AnyId);
    // Tests the joined text, not the list, so versions that are all unknown to the questionnaire
    // leave no attribute.
    if (!text.IsEmpty())
        xml.SetAttrib(u"Versions", text);
}

// Ids are not compared with the questionnaire's versions here, unlike in StringToVersions; unknown
// ones fall away when they are written with a questionnaire.
void CQuestionnaire::ReadVersionAttribute(CMarkup& xml, CDWordArray& versions, const CQuestionnaire* /*questionnaire*/)
{
    CStaticTools::LireChaineSeparateurLong(xml.GetAttrib(u"Versions"), kSeparator, versions);
}

}  // namespace velto
