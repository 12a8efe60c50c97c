#include "merge/setting_markers.h"

#include <algorithm>

#include "foundation/static_tools.h"
#include "foundation/xml_tool.h"
#include "platform/markup.h"
#include "questionnaire/questionnaire.h"

namespace velto {
namespace {

constexpr MarkerKind kCDataSection{u"<![CDATA[", u"]]>"};
/// A screen's overrides are a document that the Survey XML keeps as the text of this element. The web options keep
/// theirs in an element of the same name, as markup of its own.
constexpr MarkerKind kDocumentInText{u"<ThemeQMP>", u"</ThemeQMP>"};

/// The text of an element, written as the text itself.
CString DecodedText(const CString& text)
{
    if (!text.Contains(u'&'))
        return text;
    CMarkup xml(u"<Body>" + text + u"</Body>");
    return xml.FindElem() ? xml.GetData() : text;
}

/// What must stand in a document to be read back as `value`, in a CDATA section or elsewhere.
CString EscapedFor(CString value, bool inCData)
{
    if (inCData) {
        // The value gets sections of its own, since a "]]>" could also form across its edges.
        const CString split = CString(kCDataSection.closing) + kCDataSection.opening;
        value.Replace(kCDataSection.closing, u"]]" + split + u">");
        return split + value + split;
    }
    return CXMLTool::EscapeMarkup(value);
}

}  // namespace

std::optional<Marker> FindMarker(const CString& text, MarkerKind kind, int from)
{
    const int start = kind.opening.empty() ? -1 : text.Find(kind.opening, from);
    if (start < 0)
        return std::nullopt;
    const int bodyStart = start + CountOf(kind.opening);
    const int bodyEnd = text.Find(kind.closing, bodyStart);
    if (bodyEnd < 0)
        return std::nullopt;
    return Marker{start, bodyEnd + CountOf(kind.closing), text.Mid(bodyStart, bodyEnd - bodyStart)};
}

std::vector<Marker> FindMarkers(const CString& text, MarkerKind kind)
{
    std::vector<Marker> markers;
    while (std::optional<Marker> marker = FindMarker(text, kind, markers.empty() ? 0 : markers.back().end))
        markers.push_back(std::move(*marker));
    return markers;
}

CStringArray SplitFields(const CString& text, char16_t separator)
{
    CStringArray fields;
    CStaticTools::LireChaineSeparateurString(text, separator, fields);
    return fields;
}

CString PartOf(const CString& body, int index)
{
    const CStringArray parts = SplitFields(body, u'|');
    return IsValidIndex(parts, index) ? At(parts, index) : CString();
}

CString TextKeyOf(const CString& body)
{
    return body.SpanExcluding(u"|=");
}

CString SubQuestionnairePathOf(const CString& caption)
{
    const std::optional<Marker> marker = FindMarker(caption, kFileMarker);
    return marker ? PartOf(marker->body, 3) : CString();
}

CString ResourceKeyOf(int resourceIndex)
{
    return Formatted(u"Res_%d", resourceIndex);
}

CSurveyText::CSurveyText(const CQuestionnaire& questionnaire)
{
    CMarkup xml;
    questionnaire.GetQuestionsAsXML(xml, true, true);
    m_text = xml.GetDoc();
    for (const Marker& section : FindMarkers(m_text, kCDataSection))
        m_cdataBounds.insert(m_cdataBounds.end(), {section.start, section.end});
    for (int start = m_text.Find(kDocumentInText.opening); start >= 0;
         start = m_text.Find(kDocumentInText.opening, start + 1)) {
        const Marker opening{start, start, {}};
        const int textStart = start + CountOf(kDocumentInText.opening);
        const int textEnd = m_text.Find(kDocumentInText.closing, textStart);
        if (IsInCData(opening) || textEnd < 0)
            continue;
        if (const CString text = m_text.Mid(textStart, textEnd - textStart); !text.Contains(u'<'))
            m_documentBounds.insert(m_documentBounds.end(), {textStart, textEnd});
    }
}

std::optional<int> CSurveyText::DocumentAround(const Marker& marker) const
{
    const auto after = std::ranges::upper_bound(m_documentBounds, marker.start);
    if ((after - m_documentBounds.begin()) % 2 == 0)
        return std::nullopt;
    return *(after - 1);
}

bool CSurveyText::IsInCDataOfDocument(const Marker& marker, int document) const
{
    const CString before = DecodedText(m_text.Mid(document, marker.start - document));
    int opening = -1;
    for (int found = before.Find(kCDataSection.opening); found >= 0;
         found = before.Find(kCDataSection.opening, found + 1))
        opening = found;
    return opening >= 0 && before.Find(kCDataSection.closing, opening) < 0;
}

bool CSurveyText::IsInCData(const Marker& marker) const
{
    return (std::ranges::upper_bound(m_cdataBounds, marker.start) - m_cdataBounds.begin()) % 2 == 1;
}

std::vector<Marker> CSurveyText::FindMarkersInCData(MarkerKind kind) const
{
    std::vector<Marker> markers;
    for (size_t bound = 0; bound + 1 < m_cdataBounds.size(); bound += 2) {
        const int contentStart = m_cdataBounds[bound] + CountOf(kCDataSection.opening);
        const int contentEnd = m_cdataBounds[bound + 1] - CountOf(kCDataSection.closing);
        for (Marker marker : FindMarkers(m_text.Mid(contentStart, contentEnd - contentStart), kind)) {
            marker.start += contentStart;
            marker.end += contentStart;
            markers.push_back(std::move(marker));
        }
    }
    return markers;
}

bool CSurveyText::SpansMarkup(const Marker& marker) const
{
    // An attribute holds ">" unescaped, but cannot be left without a quote.
    const CString& body = marker.body;
    return body.Contains(u'<') || (body.Contains(u'>') && (IsInCData(marker) || body.Contains(u'"')));
}

bool CSurveyText::LeavesItsElement(const Marker& marker) const
{
    if (IsInCData(marker) ? marker.body.Contains(kCDataSection.closing) : SpansMarkup(marker))
        return true;
    // In a document kept as a text, the marks may also close in another element of that document.
    const std::optional<int> document = DocumentAround(marker);
    if (!document)
        return false;
    const CString body = DecodedText(marker.body);
    return IsInCDataOfDocument(marker, *document) ? body.Contains(kCDataSection.closing) : body.Contains(u'<');
}

CString CSurveyText::ReadBody(const Marker& marker) const
{
    if (IsInCData(marker))
        return marker.body;
    const CString body = DecodedText(marker.body);
    const std::optional<int> document = DocumentAround(marker);
    return document && !IsInCDataOfDocument(marker, *document) ? DecodedText(body) : body;
}

CString CSurveyText::Escape(CString value, const Marker& marker) const
{
    value.Remove(u'\0');
    // In a document kept as a text, the value is escaped for that document, and what that gives for the text.
    if (const std::optional<int> document = DocumentAround(marker))
        value = EscapedFor(std::move(value), IsInCDataOfDocument(marker, *document));
    return EscapedFor(std::move(value), IsInCData(marker));
}

}  // namespace velto
