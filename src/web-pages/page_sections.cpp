/*
 * Writes what surrounds the rows of a classic page: the head, the start of the body with errors
 * and form, the buttons, and the end of the document. The sections go into frame texts, which keep
 * the author's texts apart from finished markup until the page is escaped as a whole. The order of
 * preparation differs from the order on the page. The body section comes before the rows, because
 * errors move their top offset; the head and footer sections come after the rows, because they
 * write what the question controls gathered.
 */
#include "web-pages/page_sections.h"

#include "interview/masque_saisie.h"
#include "screens/ecran.h"

namespace velto {
namespace {

using ButtonsPosition = CInternetOptions::ButtonsPosition;
using ErrorDisplayType = CInternetOptions::ErrorDisplayType;
using HtmlType = CInternetOptions::HtmlType;

constexpr std::u16string_view kMakerComment = u"<!-- Velto: web, telephone and face-to-face interviewing -->\r\n";
constexpr std::u16string_view kCopyrightNotice = u"Copyright Velto";
constexpr std::u16string_view kXhtmlDocType = u"<!DOCTYPE html PUBLIC \"-//W3C//DTD XHTML 1.0 Transitional//EN\" "
                                              u"\"http://www.w3.org/TR/xhtml1/DTD/xhtml1-transitional.dtd\">\r\n";
constexpr std::u16string_view kXhtmlNamespace = u"http://www.w3.org/1999/xhtml";
// In pixels, between the lowest element of a fixed layout and the buttons.
constexpr int kGapAboveButtons = 10;

// The script that defines the function and the body's onload both take the name from here.
// JavaScript tells upper from lower case, so the two must not drift apart.
CString GetLoadFunctionName(const PageRecord& page)
{
    return page.IsHtml() ? u"LoadFormVelto" : u"loadFormVelto";
}

// Decides both whether the load function calls ShowErrors and whether that function is written, so
// that the call and the definition go together.
bool AlertsErrors(const CInternetOptions& options)
{
    const ErrorDisplayType type = options.GetErrorDisplayType();
    return type == ErrorDisplayType::AllInAlert || type == ErrorDisplayType::FirstInAlert;
}

CString GetDocumentStart(const CInternetOptions& options)
{
    // The author's html tag replaces the document type and the comment as well, so it has to bring
    // its own document type if the page is to have one.
    if (!options.GetHtmlTag().IsEmpty())
        return options.GetHtmlTag();
    switch (options.GetHtmlType()) {
    case HtmlType::Html: return AsLine(CInternetOptions::GetDefaultDocType()) + kMakerComment + GetOpenTag(u"html");
    case HtmlType::XhtmlTransitional:
        return CString(kXhtmlDocType) + kMakerComment + GetOpenTag(u"html", GetHTMLAttr(u"xmlns", kXhtmlNamespace));
    }
    return {};
}

CString HeadLine(const CString& element)
{
    return u"\t\t" + element + u"\r\n";
}

// The key attribute is "name" for plain information and "http-equiv" for a value that stands in
// for an HTTP header.
CString MetaLine(std::u16string_view keyAttribute, std::u16string_view key, std::u16string_view content)
{
    return HeadLine(GetSingleTag(u"meta", GetHTMLAttr(keyAttribute, key) + GetHTMLAttr(u"content", content)));
}

CString GetStyleElement(std::u16string_view styleSheet)
{
    return GetTag(u"style", GetHTMLAttr(u"type", u"text/css"), styleSheet, false);
}

CString GetStandardHeadLines(const PageRecord& page)
{
    CString lines;
    // The standard title is left out when the author's head text has one, so that the page does
    // not get two. The test looks for the exact text "<title>".
    if (!page.options.GetHeadTag().Contains(u"<title>"))
        lines += HeadLine(GetTag(u"title", u"", u"Velto for Web", false));
    lines += MetaLine(u"name", u"GENERATOR", u"VeltoExt");
    lines += MetaLine(u"name", u"Copyright", kCopyrightNotice);
    // A charset of -1 means that there is none to declare, and the line is left out, as it is
    // without an interview.
    if (page.interview && page.interview->GetCharset() != -1)
        lines += MetaLine(u"http-equiv", u"Content-Type",
                          u"text/html;charset=" + CInternetOptions::GetCharsetString(page.interview->GetCharset()));
    return lines + HeadLine(GetStyleElement(u" /* Empty style used by the VeltoScript */ "));
}

// The function is written even with nothing to do, because the body's onload calls it in any case.
// With errors to alert, its body is "ShowErrors();".
CString GetLoadFunction(const PageRecord& page)
{
    const bool alerts = !page.errors.empty() && AlertsErrors(page.options);
    const CString function =
        Formatted(u"function %s(){%s}", GetLoadFunctionName(page), alerts ? u"ShowErrors();" : u"");
    return GetTag(u"script", CInternetOptions::GetScriptTypeAttribute(), function, false);
}

CString GetBodyLine(const PageRecord& page)
{
    CString attributes;
    if (page.options.IsGenerateBackColor())
        attributes = GetHTMLAttr(u"bgcolor", u"#" + ColorToHTML(page.screen.GetCouleurFond()));
    attributes += u" " + page.options.GetBodyTag() + GetHTMLAttr(u"onload", GetLoadFunctionName(page) + u"();");
    // The tag is translated as a whole, so that an answer in the author's body attributes is
    // escaped for its place inside the tag.
    return page.Translate(u"\r\n\t" + GetOpenTag(u"body", attributes) + u"\r\n");
}

// Collects the messages in the order of the errors. The two types that show the first error stop
// after one message; the others take all.
CStringArray GetShownMessages(const PageRecord& page)
{
    const ErrorDisplayType type = page.options.GetErrorDisplayType();
    CStringArray messages;
    for (const auto& error : page.errors) {
        // Skipped before the test for the first message, so that a null error does not use up its
        // place.
        if (!error)
            continue;
        messages.push_back(error->GetMessage());
        if (type == ErrorDisplayType::FirstInPage || type == ErrorDisplayType::FirstInAlert)
            break;
    }
    return messages;
}

CString GetErrorAlert(const PageRecord& page)
{
    CString text;
    for (const CString& message : GetShownMessages(page)) {
        text += CInternetOptions::FormatStringForXHTML(message, false);
        // Writes a backslash and an n, which the script reads as a line break; a real line break
        // would end the string too early. Messages A and B become 'A\nB\n'.
        if (page.options.GetErrorDisplayType() == ErrorDisplayType::AllInAlert)
            text += u"\\n";
    }
    return GetTag(u"script", CInternetOptions::GetScriptTypeAttribute(),
                  u"function ShowErrors(){ alert('" + text + u"');}");
}

/// Each message is HTML already, made for text, which stays in a value without quotes that the author opens around it.
void AddErrorLines(PageRecord& page, FrameTexts& frame)
{
    for (const CString& message : GetShownMessages(page)) {
        frame.AddAuthors(CMixedText(message, TextOrigin::OutsideMarkup));
        CMixedText between = page.TranslateUnescaped(CMixedText(page.options.GetBetweenError()), WithPageState::No);
        // Must be read before the text is moved into the frame below. Without a text of the
        // author's, a br separates the messages; either one also follows the last message.
        if (between.IsEmpty())
            frame.AddOwn(GetSingleTag(u"br"));
        frame.AddAuthors(std::move(between));
        frame.AddOwn(u"\r\n");
        // Each message pushes the rows of a fixed layout down. With a fixed shift of 20 and 15 per
        // message, three messages add 20 + 45 = 65 pixels.
        page.offsetY += page.options.GetErrorProportionalShift();
    }
}

/// A text of the author's, and a line end when it is not empty.
void AddAuthorsLine(FrameTexts& frame, CMixedText text)
{
    // Noted first, because the text is moved away before the line end is decided.
    const bool isEmpty = text.IsEmpty();
    frame.AddAuthors(std::move(text));
    if (!isEmpty)
        frame.AddOwn(u"\r\n");
}

// Writes nothing and moves nothing without errors. Otherwise the author's texts before and after
// enclose either the messages or the script that alerts them.
void AddErrors(PageRecord& page, FrameTexts& frame)
{
    if (page.errors.empty())
        return;
    const CInternetOptions& options = page.options;
    const ErrorDisplayType type = options.GetErrorDisplayType();
    AddAuthorsLine(frame, page.TranslateUnescaped(CMixedText(options.GetBeforeError())));
    // Applies to each display type, alerts included, since the text before the errors is written
    // for all of them.
    page.offsetY += options.GetErrorFixedShift();
    if (type == ErrorDisplayType::AllInPage || type == ErrorDisplayType::FirstInPage)
        AddErrorLines(page, frame);
    else if (AlertsErrors(options))
        frame.AddOwn(GetErrorAlert(page));
    AddAuthorsLine(frame, page.TranslateUnescaped(CMixedText(options.GetAfterError()), WithPageState::No));
}

// A top of 410 and a vertical offset of 5 place the buttons at 415 pixels. The offsets come from
// the options and are added for buttons at the top too.
CMixedText PositionButtons(const CInternetOptions& options, const CMixedText& buttons, int64_t top)
{
    const CString style = Formatted(u"POSITION: absolute; TOP: %dpx; LEFT: %dpx", top + options.GetButtonsOffsetY(),
                                    options.GetButtonsOffsetX());
    return GetTag(u"span", CMixedText(GetHTMLAttr(u"style", style)), buttons, false);
}

CMixedText GetBottomButtons(const PageRecord& page, const CMixedText& buttons)
{
    const ButtonsPosition position = page.options.GetButtonsPosition();
    // The lowest bottom is known only when all rows have been written. With a bottom of 400 the
    // buttons start at 410 before their own offset.
    if (position == ButtonsPosition::Bottom && page.IsFixedLayout())
        return Join(PositionButtons(page.options, buttons, page.lowestBottom + kGapAboveButtons), u"\r\n");
    // The unpositioned variant follows the content even in a fixed layout. Buttons at the top give
    // nothing here, as the body section has placed them.
    return position == ButtonsPosition::Bottom || position == ButtonsPosition::BottomUnpositioned ? buttons
                                                                                                  : CMixedText();
}

CString GetFormEndAndFooter(const PageRecord& page, const CString& form)
{
    // The form is closed only if one was opened.
    const CString formEnd = form.IsEmpty() ? CString() : u"\r\n\t\t" + GetCloseTag(u"form");
    const CString& footer = page.options.GetFooter();
    // In HTML the footer stands inside the form, so controls in it are sent along; in XHTML the
    // form ends before the footer.
    return page.IsHtml() ? AsLine(footer) + formEnd : AsLine(formEnd + footer);
}

// The name tells the server which button was pressed. Browsers send an image button as name.x and
// name.y, not as the bare name.
CString GetButton(std::u16string_view name, const CString& bitmap, const CString& properties, bool local)
{
    if (bitmap.IsEmpty())
        return Formatted(u"<input type=\"submit\" %s name=\"%s\" />", properties, name);
    return Formatted(u"<input type=\"image\" %s src=\"%s%s\" name=\"%s\" />", properties, local ? u"file://" : u"",
                     bitmap, name);
}

/// A button that only scripts press.
CString GetHiddenButton(std::u16string_view name)
{
    // Hidden by visibility, so it stays in the form and can be pressed by a script, but still
    // takes up room.
    return Formatted(u"<input type=\"submit\" value=\"<>\" style=\"visibility:hidden\" name=\"%s\" />", name);
}

}  // namespace

CString GetThemeStyleElement(const CInternetOptions& options)
{
    return options.GetMainCss().IsEmpty() ? CString() : GetStyleElement(options.GetMainCss());
}

CString GetThemeScriptElement(const CInternetOptions& options)
{
    // Writes the element even for an empty script; the footer section tests for that before it
    // calls.
    return GetTag(u"script", CInternetOptions::GetScriptTypeAttribute(), options.GetMainJavaScript(), false);
}

// The text between buttons follows Previous and Pause but not Next, so it stands only between two
// visible buttons. With Previous alone the order is before, Previous, between, Next, after.
CMixedText GetButtonsString(const PageRecord& page, bool local)
{
    const CInternetOptions& options = page.options;
    CString buttons = options.GetBeforeButtons();
    if (options.IsPreviousButton()) {
        buttons += GetButton(u"Previous", options.GetPreviousBitmap(), options.GetPreviousProperties(), local);
        buttons += options.GetBetweenButtons();
    }
    if (options.IsPauseButton()) {
        buttons += GetButton(u"Pause", options.GetPauseBitmap(), options.GetPauseProperties(), local);
        buttons += options.GetBetweenButtons();
    }
    buttons += GetButton(u"Next", options.GetNextBitmap(), options.GetNextProperties(), local);
    buttons += options.GetAfterButtons();
    // Local use needs a Previous button for scripts. It is added only when there is no visible
    // one, so the name occurs once.
    if (options.IsUsedInLocal() && !options.IsPreviousButton())
        buttons += GetHiddenButton(u"Previous");
    // An answer in the buttons' texts is escaped where the frame puts them, which the header may leave open.
    return page.TranslateOnce(CMixedText(buttons + GetHiddenButton(u"veltoStay") + u"\r\n"));
}

void PrepareScreen_GetBodySection(PageRecord& page, const CString& form, const CMixedText& buttons, FrameTexts& frame)
{
    const CInternetOptions& options = page.options;
    frame.AddOwn(GetBodyLine(page));
    // Joined with the options' header before translation, so that markup opened in the interview's
    // part may end in the other.
    const CString extraHeader = page.interview ? page.interview->GetExtraHeader() : CString();
    AddAuthorsLine(frame, page.TranslateUnescaped(CMixedText(extraHeader + options.GetHeader())));
    // Moves the top offset that the rows start from, so this section has to be prepared before
    // them.
    AddErrors(page, frame);
    frame.AddOwn(form);
    // In a fixed layout the buttons are placed from the top of the page, moved by their own
    // offsets alone.
    if (options.GetButtonsPosition() == ButtonsPosition::Top)
        frame.AddAuthors(page.IsFixedLayout() ? PositionButtons(options, buttons, 0) : buttons);
    AddAuthorsLine(frame, page.TranslateUnescaped(CMixedText(options.GetBeforeContent())));
}

void PrepareScreen_GetHeadSection(const PageRecord& page, bool live, FrameTexts& frame)
{
    const CInternetOptions& options = page.options;
    // Built as one text, so that the author's head text is translated in its place among the
    // standard lines.
    CMixedText head = Join(GetDocumentStart(options), u"\r\n\t<head>\r\n", GetStandardHeadLines(page),
                           PrepareScreen_GetVeltoScriptHeader(page, live), u"\t\t", GetLoadFunction(page));
    if (!options.GetHeadTag().IsEmpty())
        AppendAll(head, u"\r\n\t\t", options.GetHeadTag());
    // The theme's style is translated on its own and then marked as finished, so that the
    // translation of the whole head does not run its markers again. What the controls add to the
    // head must be complete by now.
    AppendAll(head, Finished(page.head + page.Translate(GetThemeStyleElement(options))), u"\r\n\t</head>");
    frame.AddAuthors(page.TranslateUnescaped(head, WithPageState::No));
}

void PrepareScreen_GetFooterSection(const PageRecord& page, const CString& form, const CMixedText& buttons,
                                    FrameTexts& frame)
{
    const CInternetOptions& options = page.options;
    // Both parts are gathered while the rows are written, so a copy taken earlier would miss some
    // of them.
    CString end = page.endOfBody + page.foot;
    if (!options.GetMainJavaScript().IsEmpty())
        end += page.Translate(GetThemeScriptElement(options));
    // The text after the content and the footer are translated together, and what the page writes between them is
    // finished.
    frame.AddAuthors(page.TranslateUnescaped(Join(AsLine(options.GetAfterContent()), GetBottomButtons(page, buttons),
                                                  Finished(PrepareScreen_GetVeltoScriptFooter(page)),
                                                  GetFormEndAndFooter(page, form))));
    // Added as own markup after the translated texts, so the scripts gathered for the end are not
    // translated a second time.
    frame.AddOwn(end + u"\r\n\t</body>\r\n</html>");
}

}  // namespace velto
