/*
 * Builds the HTML of single form controls from an InputControl, which only borrows its element,
 * texts and input type. Each public function chooses the field name and attributes for its kind of
 * question. Visible inputs then go through InputTag, which applies the visibility, and Surrounded,
 * which adds the texts and the media; lists go through Select, which adds the texts alone. Parts
 * that are already HTML are marked with Finished before they are joined to the rest.
 */
#include "web-pages/input_controls.h"

#include "foundation/string_table.h"
#include "interview/masque_saisie.h"
#include "screens/element.h"
#include "web-pages/field_names.h"

namespace velto {
namespace {

constexpr uint32_t kSpecifyString = 1012;

CString TypeAttribute(const InputControl& control)
{
    return GetHTMLAttr(u"type", control.inputType.IsEmpty() ? u"text" : control.inputType.View());
}

CString NameAttribute(const InputControl& control, FieldKind kind)
{
    return GetHTMLAttr(u"name", FieldName(kind, control.element.GetPositionSaisie()));
}

CString SizeAttribute(const InputControl& control)
{
    return GetHTMLAttr(u"size", control.element.GetEditWidth());
}

// Position 7 gives the id "filter7". Both kinds of filter control use this form, and ids must be
// unique in a page, so a position can have only one of them there.
CString FilterIdAttribute(const InputControl& control)
{
    return GetHTMLAttr(u"id", Formatted(u"filter%d", control.element.GetPositionSaisie()));
}

// The name comes in ready-made because its form differs: a rank field's name also needs the
// response code, which NameAttribute does not take.
CMixedText FieldAttributes(const InputControl& control, const CString& nameAttribute)
{
    return Join(TypeAttribute(control), nameAttribute, SizeAttribute(control),
                GetValueAttribute(control.element.GetValeur()));
}

// Takes the attributes by value, so hiding one control never changes the caller's text. Only the
// control itself is hidden; the texts and media around it are still written.
CMixedText WithVisibility(const InputControl& control, CMixedText attributes)
{
    if (!control.visible)
        AddInvisibleInAttributes(attributes);
    return attributes;
}

CMixedText InputTag(const InputControl& control, CMixedText attributes)
{
    return GetSingleTag(u"input", WithVisibility(control, std::move(attributes)));
}

// The media stand between the control and the text after it. The closing line break ends the
// control's line in the page source.
CMixedText Surrounded(const InputControl& control, const CMixedText& markup)
{
    return Join(control.texts.before, markup, Finished(control.media), control.texts.after, u"\r\n");
}

CMixedText AddTextField(const InputControl& control, const CString& nameAttribute)
{
    return Surrounded(control,
                      InputTag(control, Join(FieldAttributes(control, nameAttribute), control.texts.inControl)));
}

CMixedText Option(const CString& attributes, const CMixedText& text)
{
    return Join(u"<option", attributes, u">", text, u"</option>\r\n");
}

/// The option that chooses nothing. It is drawn out to an arrow as wide as the list.
CMixedText PromptOption(const PageRecord& page, const InputControl& control)
{
    CString prompt;
    if (page.interview)
        page.interview->WriteMessage(MessageCode::Specify, prompt);
    else
        prompt = TableString(kSpecifyString);
    // The last column is kept for the arrow head: a width of 20 and a prompt of 7 characters give
    // 12 dashes and one ">". The length is taken before "&gt;" is added, since its four characters
    // show as one. A prompt that leaves no room for a dash stays as it is, without an arrow.
    if (const int dashes = control.element.GetEditWidth() - prompt.GetLength() - 1; dashes > 0)
        prompt += CString(u'-', dashes) + u"&gt;";
    // The prompt may already hold "&gt;", so it is marked as finished; escaping it again would
    // show the reference as text.
    return Option(GetHTMLAttr(u"value", 0), Finished(std::move(prompt)));
}

/// Each caption is padded with blanks to `width`, as "%*s" does it.
CMixedText ResponseOptions(const PageRecord& page, const CElement& element, int width)
{
    CMixedText options;
    for (int index = 0; index < element.GetItemCount(); ++index) {
        const CModaliteItem& item = element.GetItem(index);
        const CString selected = item.IsSelected() ? GetHTMLAttr(u"selected", u"selected") : CString();
        // The width is a minimum: a longer caption is not cut, and a width of 0 adds no blanks.
        const CString caption = Formatted(u"%*s", width, item.GetLongCaption(page.GetLanguageId()));
        // A typed caption is outside text, so it is escaped here and marked as finished. Other
        // captions stay open for the later steps of the page.
        options.Append(Option(
            selected + GetHTMLAttr(u"value", item.GetCode()),
            item.IsCaptionTyped() ? Finished(EscapeOutsideText(caption, TextTarget::Html)) : CMixedText(caption)));
    }
    return options;
}

// Leaves out the media and the visibility. A list that can be hidden must bring attributes that
// have already been through WithVisibility.
CMixedText Select(const InputControl& control, const CMixedText& attributes, const CMixedText& options)
{
    return Join(control.texts.before, GetTag(u"select", Join(attributes, control.texts.inControl), options),
                control.texts.after);
}

}  // namespace

CMixedText AddNumericControl(const InputControl& control)
{
    const CMixedText attributes = FieldAttributes(control, NameAttribute(control, FieldKind::Numeric));
    return Surrounded(control, InputTag(control, Join(attributes, AfterBlank(control.texts.inControl))));
}

// One line gives an ordinary input, any other height a text area. The text area has no value
// attribute, so the answer becomes its content, and the input type is not used.
CMixedText AddOpenControl(const InputControl& control)
{
    const CElement& element = control.element;
    const CString name = NameAttribute(control, FieldKind::Open);
    if (element.GetEditHeight() == 1)
        return AddTextField(control, name);
    const CMixedText attributes = Join(name, GetHTMLAttr(u"rows", element.GetEditHeight()),
                                       GetHTMLAttr(u"cols", element.GetEditWidth()), control.texts.inControl);
    // Line breaks are turned off because everything between the textarea tags belongs to the
    // value; a break before the closing tag would be posted as part of the answer.
    return Surrounded(control, GetTag(u"textarea", WithVisibility(control, attributes),
                                      GetTextAreaContent(element.GetValeur()), false));
}

CMixedText AddSemiOpenControl(const InputControl& control)
{
    return AddTextField(control, NameAttribute(control, FieldKind::SemiOpen));
}

// Every ranked response has a field of its own, so the name carries the response code besides the
// position.
CMixedText AddRankControl(const InputControl& control)
{
    const CElement& element = control.element;
    const CString name = FieldName(FieldKind::Rank, element.GetPositionSaisie(), element.GetCodeModalite());
    return AddTextField(control, GetHTMLAttr(u"name", name));
}

// The value sits in a hidden input named like a numeric field. The input type, the media and the
// visibility of the control play no part here.
CMixedText AddGaugeControl(const InputControl& control)
{
    const CMixedText attributes = Join(GetHTMLAttr(u"type", u"hidden"), NameAttribute(control, FieldKind::Numeric),
                                       GetValueAttribute(control.element.GetValeur()), control.texts.inControl);
    const CMixedText content = Join(control.texts.before, GetSingleTag(u"input", attributes), control.texts.after);
    return Join(GetTag(u"p", CMixedText(), content), u"\r\n");
}

CMixedText AddDateControl(const InputControl& control, const CString& calendarButton)
{
    // The field is as wide as its element says, as a number's is.
    const CString size = control.element.GetEditWidth() > 0 ? SizeAttribute(control) : CString();
    const CMixedText attributes = Join(TypeAttribute(control), NameAttribute(control, FieldKind::Date), size,
                                       GetValueAttribute(control.element.GetValeur()), control.texts.inControl);
    // The button follows the input directly, before the media and the text after the control.
    return Surrounded(control, Join(InputTag(control, attributes), Finished(calendarButton)));
}

CMixedText AddTimeControl(const InputControl& control)
{
    return AddTextField(control, NameAttribute(control, FieldKind::Time));
}

// No name attribute is written here, and browsers post only named fields, so the filter text stays
// on the page; the id is what a script can find it by.
CMixedText AddModalityFilterControl(const InputControl& control)
{
    return Surrounded(control, InputTag(control, Join(TypeAttribute(control), SizeAttribute(control),
                                                      control.texts.inControl, FilterIdAttribute(control))));
}

// The prompt comes first and has the value 0. The blank after the name keeps it apart from the
// author's attribute text, which Select appends.
CMixedText AddComboBoxControl(const PageRecord& page, const InputControl& control)
{
    const CMixedText options =
        Join(PromptOption(page, control), ResponseOptions(page, control.element, control.element.GetEditWidth()));
    return Select(control, Join(NameAttribute(control, FieldKind::DropDown), u" "), options);
}

// The edit height becomes the number of rows shown. Captions get a width of 0, so they are not
// padded as those of a combo box are.
CMixedText AddListBoxControl(const PageRecord& page, const InputControl& control, bool multiple)
{
    const CMixedText attributes =
        Join(NameAttribute(control, FieldKind::List), GetHTMLAttr(u"size", control.element.GetEditHeight()),
             multiple ? GetHTMLAttr(u"multiple", u"multiple") : CString());
    return Join(Select(control, attributes, ResponseOptions(page, control.element, 0)), u"\r\n");
}

// Starts with the prompt as its only option. The edit height is written as the "level" attribute,
// and a separator of 0 becomes an empty value.
CMixedText AddHierarchicalFilterControl(const PageRecord& page, const InputControl& control, char16_t separator)
{
    const CMixedText attributes =
        Join(NameAttribute(control, FieldKind::HierarchicalFilter), FilterIdAttribute(control),
             GetHTMLAttr(u"level", control.element.GetEditHeight()),
             GetHTMLAttr(u"separator", separator == 0 ? CString() : CString(separator)));
    return Select(control, Join(WithVisibility(control, attributes), u" "), PromptOption(page, control));
}

}  // namespace velto
