#pragma once

#include <optional>
#include <string_view>
#include <vector>

#include "platform/collections.h"
#include "platform/string.h"

// How a template marks its settings inside its own texts.

namespace velto {

class CQuestionnaire;

struct MarkerKind {
    std::u16string_view opening;
    std::u16string_view closing;
};

// Templates with DOM pages. The body is a key or a setting object in JSON.
inline constexpr MarkerKind kSettingMarker{u"{{", u"}}"};
inline constexpr MarkerKind kResponseListMarker{u"[[", u"]]"};

// Classic templates.

/// In any text: "key=value;value|message|resource type|prompt".
inline constexpr MarkerKind kTextMarker{u"##", u"##"};
/// In a shortcut, response caption or routing description: "key=value;value,#list=count;count".
inline constexpr MarkerKind kKeepConditionMarker{u"&&", u"&&"};
/// In a response caption: "key|message|resource type|prompt|source kind|source|query".
inline constexpr MarkerKind kPlaceholderMarker{u"@@", u"@@"};
/// In a resource name, "message|resource type|prompt"; in a question caption, followed by "|sub-questionnaire path".
inline constexpr MarkerKind kFileMarker{u"~~", u"~~"};

/// An opening mark and the next closing mark.
struct Marker {
    int start = 0;
    int end = 0;  ///< Behind the closing mark.
    CString body;
};

std::optional<Marker> FindMarker(const CString& text, MarkerKind kind, int from = 0);
std::vector<Marker> FindMarkers(const CString& text, MarkerKind kind);

/// The text, with what `write(textSoFar, marker)` appends in the place of each marker.
template <class Write>
CString ReplaceMarkers(const CString& text, MarkerKind kind, Write write)
{
    CString result;
    int position = 0;
    for (const Marker& marker : FindMarkers(text, kind)) {
        result += text.Mid(position, marker.start - position);
        write(result, marker);
        position = marker.end;
    }
    return result + text.Mid(position);
}

/// Keeps empty fields, except at the end.
CStringArray SplitFields(const CString& text, char16_t separator);
/// One of the parts that "|" separates; empty when there is no such part.
CString PartOf(const CString& body, int index);
/// The key that the body of a "##" marker names.
CString TextKeyOf(const CString& body);
/// The file that a question's caption declares as a sub-questionnaire; empty for none.
CString SubQuestionnairePathOf(const CString& caption);
/// The key of the setting that a classic template's resource declares.
CString ResourceKeyOf(int resourceIndex);

/// The full "Survey" XML of a template as one text, in which markers are found wherever they stand.
class CSurveyText {
public:
    explicit CSurveyText(const CQuestionnaire& questionnaire);

    const CString& Text() const { return m_text; }
    /// The markers that open and close inside one CDATA section, where a caption's "&" is not escaped.
    std::vector<Marker> FindMarkersInCData(MarkerKind kind) const;
    /// Whether the body holds an unescaped "<" or ">": the document's own markup, or a caption's HTML.
    bool SpansMarkup(const Marker& marker) const;
    /// Whether the marker closes in another element than the one in which it opens.
    bool LeavesItsElement(const Marker& marker) const;
    /// The body as its author wrote it, without XML escapes.
    CString ReadBody(const Marker& marker) const;
    /// What must stand in the marker's place to be read back as `value`.
    CString Escape(CString value, const Marker& marker) const;

private:
    bool IsInCData(const Marker& marker) const;
    /// Where the text of the element that holds the marker starts, when that text is a document of its own.
    std::optional<int> DocumentAround(const Marker& marker) const;
    /// Whether the marker stands in a CDATA section of the document that holds it, which starts at `document`.
    bool IsInCDataOfDocument(const Marker& marker, int document) const;

    CString m_text;
    std::vector<int> m_cdataBounds;     ///< The start and the end of each CDATA section, ascending.
    std::vector<int> m_documentBounds;  ///< The start and the end of each text that is a document, ascending.
};

}  // namespace velto
