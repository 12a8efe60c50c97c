/*
 * Decides what surrounds one radio button or check box: its caption, its marks for skin and
 * exclusivity, and the attribute that names it to a screen reader. ImpactSkin and the Mark methods
 * change the ResponseInput in place, GetNameAttribute reads what ImpactSkin left in captionId and
 * labelNamesInput, and Around puts the pieces in order. The caller builds the tag after the marks
 * are set, since later additions to inControl or classes would not reach it.
 */
#include "web-pages/response_inputs.h"

#include "model/question.h"
#include "screens/element.h"

namespace velto {
namespace {

constexpr std::u16string_view kInputId = u"velto-input??RESPONSENO??_??ITEMNO??";
constexpr std::u16string_view kLabelId = u"velto-label??RESPONSENO??_??ITEMNO??";
constexpr std::u16string_view kSkinClass = u"velto-skin";

// The target is fixed to kInputId, so the label works only for an input that carries this id;
// ImpactSkin adds it.
CMixedText Label(std::u16string_view className, const CMixedText& text, const CString& id = {})
{
    return GetTag(u"label", Join(id, GetHTMLAttr(u"for", kInputId), GetHTMLAttr(u"class", className)), text, false);
}

}  // namespace

void ResponseInput::ImpactSkin(const PageRecord& page, const CString& labelStyle, bool isRadio)
{
    const bool hasSkin = !page.options.GetResponseSkin().IsEmpty();
    if (!hasSkin && page.closedMarkup != ClosedHtmlGeneration::ClassicPage) {
        // The style sheet of the page template draws the control in the first label.
        texts.inControl.Append(GetHTMLAttr(u"id", kInputId));
        // Has to be tested before the caption is overwritten with label markup below.
        if (!caption.IsEmpty()) {
            captionId = kLabelId;
            labelNamesInput = true;
        }
        caption =
            Join(Label(isRadio ? u"velto-radio" : u"velto-checkbox", {}),
                 caption.IsEmpty() ? caption : Label(u"velto-response-label", caption, GetHTMLAttr(u"id", kLabelId)));
        return;
    }

    if (!caption.IsEmpty() && !page.IsHtml())
        captionId = u"cpt??RESPONSENO??_??ITEMNO??";
    caption =
        GetTag(u"span", Join(page.options.GetIdCptAttribute()), caption.IsEmpty() ? Join(u"&nbsp;") : caption, false);
    if (!hasSkin)
        return;
    if (page.IsHtml())
        texts.inControl.Append(GetHTMLAttr(u"isCustomCtrl", 1));
    else if (page.options.GetHtmlType() == CInternetOptions::HtmlType::XhtmlTransitional)
        AppendWord(classes, kSkinClass);
    // Puts input and caption into two cells. In the order that Around uses, the prefix opens the
    // first cell and keeps a hidden twin inside it, texts.before closes it and opens the second,
    // and texts.after ends the table.
    prefix = Join(u"<table><tr valign=\"middle\"><td>", prefix);
    texts.before = Join(u"</td><td", GetStyleAttribute(labelStyle), u">", texts.before);
    texts.after.Append(u"</td></tr></table>");
}

void ResponseInput::MarkForSkin(const PageRecord& page)
{
    if (page.options.GetResponseSkin().IsEmpty())
        return;
    if (page.IsHtml())
        texts.inControl.Append(GetHTMLAttr(u"isCustomCtrl", 1));
    else
        AppendWord(classes, kSkinClass);
}

CString ResponseInput::MarkExclusive(const PageRecord& page)
{
    if (page.IsHtml())
        return GetHTMLAttr(u"isExclu", u"1");
    AppendWord(classes, u"velto-exclusive");
    return {};
}

CString ResponseInput::GetNameAttribute(const CString& rowId, const CString& columnId) const
{
    // Matches aria-labelledby as well as aria-label.
    if (texts.inControl.Text().Contains(u"aria-label"))
        return {};
    const CString& column = columnId.IsEmpty() ? captionId : columnId;
    // A row label alone would name all inputs of the row alike, so nothing is written without a
    // column part.
    if (column.IsEmpty() || (rowId.IsEmpty() && labelNamesInput))
        return {};
    // The row comes first: qLbl12 and col40_3 are read out in that order.
    return GetHTMLAttr(u"aria-labelledby", rowId.IsEmpty() ? column : rowId + u" " + column);
}

CMixedText ResponseInput::Around(const CMixedText& tag, const CString& media) const
{
    return Join(prefix, tag, texts.before, caption, Finished(media), texts.after);
}

CString GetCheckedAttribute(const CElement& element)
{
    return element.EstChecked() ? GetHTMLAttr(u"checked", u"checked") : CString();
}

CString GetResponseIdAttribute(const CInternetOptions& options, int32_t responseCode)
{
    return options.IsGenerateModalityIDAttribute() ? GetHTMLAttr(u"ModalityID", responseCode) : CString();
}

bool HasOrderFields(const CInternetOptions& options, const CQuestion& question)
{
    return question.IsLikeOrdered() && options.IsGenerateVeltoScript();
}

}  // namespace velto
