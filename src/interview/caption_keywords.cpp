#include <algorithm>

#include "foundation/xml_tool.h"
#include "interview/masque_saisie.h"
#include "interview/stand_ins.h"
#include "model/question.h"
#include "platform/markup.h"
#include "platform/numbers.h"
#include "questionnaire/questionnaire.h"

namespace velto {

namespace {

// Several names can lead to one value, so the switch in ResolveKeyword works on these and not on
// the names.
enum class Keyword {
    AgentName,
    CallInfo,
    Date,
    Time,
    Position,
    Seed,
    ResponseCode,
    SemiOpens,
    Images,
    Labels,
    SubQuestions,
    ResourceUrl,
    ResourceFolder,
};

struct KeywordRow {
    std::u16string_view name;
    Keyword keyword;
    int loopLevel = 0;  ///< 0 for the entry itself, 1 for the innermost loop around it, and so on.
};

// Searched from the top without regard to case, and the first match wins, so a row that differs
// from an earlier one by case alone would not be reached. The loop variants share a keyword and
// differ in loopLevel only.
constexpr KeywordRow kKeywords[] = {
    {u"NOMENQUETEUR", Keyword::AgentName},
    {u"AGENTNAME", Keyword::AgentName},
    {u"INFOAPPEL", Keyword::CallInfo},
    {u"CALLINFO", Keyword::CallInfo},
    {u"DATE", Keyword::Date},
    {u"HEURE", Keyword::Time},
    {u"TIME", Keyword::Time},
    {u"NROREPONSE", Keyword::Position},
    {u"RESPONSENO", Keyword::Position},
    {u"SEED", Keyword::Seed},
    {u"ITEMNO", Keyword::ResponseCode},
    {u"SEMIOPENSASXML", Keyword::SemiOpens},
    {u"ImagesAsXml", Keyword::Images},
    {u"LoopImagesAsXml", Keyword::Images, 1},
    {u"LoopLoopImagesAsXml", Keyword::Images, 2},
    {u"LabelsAsXml", Keyword::Labels},
    {u"LoopLabelsAsXml", Keyword::Labels, 1},
    {u"LoopLoopLabelsAsXml", Keyword::Labels, 2},
    {u"SubQuestionsAsXml", Keyword::SubQuestions},
    {u"RESPATH", Keyword::ResourceUrl},
    {u"PhysicalRESPATH", Keyword::ResourceFolder},
};

/// The entry that a keyword is about; -1 for none.
int EntryOf(const KeywordRow& row, const CMasqueSaisie& interview, int position)
{
    // Holds for the loop keywords too: no surrounding loop is sought from a position without a
    // question.
    if (!interview.GetQuestionParNroReponse(position))
        return -1;
    if (row.loopLevel == 0)
        return position;
    std::vector<int> loops;
    interview.IsResponseInsideLoop(position, loops);
    // Level 1 takes loops[0] and level 2 takes loops[1]. Inside a single loop, level 2 exceeds the
    // count and gives -1.
    return row.loopLevel <= CountOf(loops) ? loops[row.loopLevel - 1] : -1;
}

CString AsFolder(CString path)
{
    // An empty path stays empty, since a lone slash would name the root. Either kind of slash
    // counts as an ending.
    if (!path.IsEmpty() && !path.EndsWith(u"/") && !path.EndsWith(u"\\"))
        path += u'/';
    return path;
}

// The neutral locale keeps these keywords independent of the interview's language, unlike the date
// of an entry.
CString Now(uint32_t part)
{
    return COleDateTime::GetCurrentTime().Format(part, LOCALE_NEUTRAL);
}

/// An XML document of one root and its text elements, in which typed texts stay outside text.
class XmlList {
public:
    // The item name is kept as a view, so the characters behind it must outlive the list; the
    // callers pass literals.
    XmlList(std::u16string_view root, std::u16string_view item) : m_item(item)
    {
        m_xml.AddElem(root);
        m_xml.IntoElem();
    }

    void Add(const CString& text) { CXMLTool::XMLWrite(m_xml, m_item, text); }
    // Works unit by unit because origin is known for each unit. In a typed "a<b" only the "<" is
    // replaced by its escaped form, marked as outside markup; a "<" in a caption's own text is
    // copied as it is and left to the writer.
    void Add(const CMixedText& text)
    {
        // The writer sees only stand-ins, so what they hide is made XML here.
        CMixedText escaped;
        for (int index = 0; index < text.GetLength(); ++index) {
            const char16_t unit = text.Text()[index];
            if (text.IsOutside(index) && (unit == u'&' || unit == u'<' || unit == u'>'))
                escaped.Append(EscapeOutsideText(CString(unit), TextTarget::Html), TextOrigin::OutsideMarkup);
            else
                escaped.Append(text, index, index + 1);
        }
        // Hiding yields ordinary text, so this calls the other overload.
        Add(m_standIns.Hide(escaped));
    }

    // Restoring waits until the document is read out, so the writer does not escape the typed
    // parts a second time. It needs the same m_standIns that hid them.
    CMixedText Document() const { return m_standIns.Restore(CMixedText(m_xml.GetDoc())); }
    // Breaks are removed after restoring, so those inside typed texts go as well as those between
    // elements. Copying by range keeps each unit's origin.
    CMixedText OneLine() const
    {
        const CMixedText document = Document();
        CMixedText line;
        for (int index = 0; index < document.GetLength(); ++index) {
            if (document.Text()[index] != u'\r' && document.Text()[index] != u'\n')
                line.Append(document, index, index + 1);
        }
        return line;
    }

private:
    std::u16string_view m_item;
    CMarkup m_xml;
    CStandIns m_standIns;
};

}  // namespace

// The result tells only whether the name is a keyword. A known keyword without an entry to work on
// still gives true, and value then keeps what the caller passed.
bool CMasqueSaisie::ResolveKeyword(const CString& name, const TranslateContext& context, CMixedText& value) const
{
    const auto row =
        std::ranges::find_if(kKeywords, [&](const KeywordRow& each) { return EqualsNoCase(each.name, name); });
    if (row == std::end(kKeywords))
        return false;

    const int entry = EntryOf(*row, *this, context.position);
    switch (row->keyword) {
    case Keyword::AgentName: value = CMixedText::Outside(m_agentName); break;
    case Keyword::CallInfo: value = CMixedText::Outside(m_callInfo); break;
    case Keyword::Date: value = CMixedText(Now(VAR_DATEVALUEONLY)); break;
    case Keyword::Time: value = CMixedText(Now(VAR_TIMEVALUEONLY)); break;
    case Keyword::Position: value = CMixedText(IntegerText(context.position)); break;
    case Keyword::Seed: value = CMixedText(IntegerText(m_seed)); break;
    case Keyword::ResponseCode: value = CMixedText(IntegerText(context.responseCode)); break;
    // This list is not translated as the others are: its items are outside text and not captions.
    case Keyword::SemiOpens:
        if (entry >= 0)
            value = GetMixedSemiopensAsXML(*GetQuestionParNroReponse(entry));
        break;
    case Keyword::Images:
        // The caller's context is passed on unchanged, so even for a surrounding loop the
        // translation starts from the original position.
        if (entry >= 0)
            value = TranslateStatic(CMixedText(GetResourcesAsXML(entry)), context);
        break;
    case Keyword::Labels:
        if (entry >= 0)
            value = TranslateStatic(GetMixedLabelsAsXML(entry), context);
        break;
    case Keyword::SubQuestions:
        if (entry >= 0)
            value = TranslateStatic(CMixedText(GetSubQuestionsAsXML(entry)), context);
        break;
    case Keyword::ResourceUrl: value = CMixedText(AsFolder(m_resourcePathForCaption)); break;
    case Keyword::ResourceFolder: {
        CString folder;
        RetrieveResourcePath(&m_questionnaire->GetInternetOptions(), folder);
        value = CMixedText(AsFolder(folder));
        break;
    }
    }
    return true;
}

CMixedText CMasqueSaisie::GetMixedLabelsAsXML(int position) const
{
    ResponseItems items;
    // Without responses the result is an empty text, not an empty labels element.
    if (!CreateResponsesArray(position, items, true, false, -1, -1))
        return {};
    XmlList list(u"labels", u"label");
    for (const auto& item : items)
        list.Add(item->GetMixedLongCaption(m_languageId));
    return list.OneLine();
}

CString CMasqueSaisie::GetLabelsAsXML(int position) const
{
    // The marks of origin are lost here, so a caller that still has to tell typed parts from
    // captions needs the mixed form.
    return GetMixedLabelsAsXML(position).Text();
}

CString CMasqueSaisie::GetResourcesAsXML(int position) const
{
    // Controls test for this text where a response has no picture.
    constexpr std::u16string_view kNoImage = u"1";

    ResponseItems items;
    if (!CreateResponsesArray(position, items, true, false, -1, -1))
        return {};
    XmlList list(u"images", u"image");
    for (const auto& item : items) {
        // A response without a picture still gets an element. The responses are gathered with the
        // same arguments as for the labels, so the third image belongs to the third label.
        const int resource = GetLocalisedResource(item->GetResource());
        list.Add(resource < 0 ? CString(kNoImage) : m_questionnaire->GetResourceUrlForFlash(resource));
    }
    return list.OneLine().Text();
}

// Lists the questionnaire's texts in state Kept first, then those of this interview. Line breaks
// stay, since the result comes from Document and not from OneLine.
CMixedText CMasqueSaisie::GetMixedSemiopensAsXML(const CQuestion& question) const
{
    XmlList list(u"responses", u"response");
    SemiOpens semiOpens = m_questionnaire->CopySemiOpens(question);
    for (const auto& kept : semiOpens) {
        if (kept->GetState() == SemiOpenState::Kept)
            list.Add(CMixedText::Outside(kept->GetLongCaption(m_languageId)));
    }
    // The list is used again, so the loop over the kept texts has to be finished by now.
    GetQuestionSemiOpens(&question, semiOpens);
    for (const auto& typed : semiOpens)
        list.Add(CMixedText::Outside(typed->GetLongCaption(m_languageId)));
    return list.Document();
}

CString CMasqueSaisie::GetSemiopensAsXML(const CQuestion& question) const
{
    return GetMixedSemiopensAsXML(question).Text();
}

CString CMasqueSaisie::GetSubQuestionsAsXML(int position) const
{
    const int parent = GetReponse(position).GetNroQuestion();
    if (parent == -1)
        return {};
    const int childIndent = m_questionnaire->GetQuestion(parent).GetIndent() + 1;
    // The range can take in deeper levels too, and the indent test below keeps the direct
    // children. A parent at index 4 with indent 1 and a count of 3 scans 5 to 7 and lists those
    // with indent 2.
    const int last = parent + m_questionnaire->DonnerNbreSousQuestion(parent);
    XmlList list(u"questions", u"question");
    for (int index = parent + 1; index <= last; ++index) {
        if (const CQuestion& question = m_questionnaire->GetQuestion(index); question.GetIndent() == childIndent)
            list.Add(question.GetShortcut());
    }
    return list.OneLine().Text();
}

}  // namespace velto
