// The controls that ask the desktop program which shows the page to record, to broadcast or to choose a file.

#include <algorithm>

#include "foundation/property_list.h"
#include "platform/encoding.h"
#include "platform/numbers.h"
#include "screens/element.h"
#include "web-pages/input_controls.h"

namespace velto {
namespace {

/// Where a media selection takes its file from. The numbers are stored.
enum class CaptureType : int16_t { File = 0, Account = 1, Server = 2 };

struct MediaKind {
    ScreenElementType type;
    int mode;  ///< As the desktop program numbers them.
    std::u16string_view label;
};

constexpr MediaKind kMediaKinds[] = {
    {ScreenElementType::SelectPicture, 0, u"Picture"},
    {ScreenElementType::SelectVideo, 1, u"Video"},
    {ScreenElementType::SelectSound, 2, u"Sound"},
};

/// The numeric character reference at the start of a text, as leniently as a browser reads one.
ScannedNumber<int32_t> ScanNumericReference(std::u16string_view text)
{
    if (!text.starts_with(u"&#"))
        return {};
    const bool isHex = StartsWithNoCase(text, u"&#x");
    const int base = isHex ? 16 : 10;
    const size_t first = isHex ? 3 : 2;
    size_t end = first;
    while (end < text.size() && HexDigitValue(text[end]) >= 0 && HexDigitValue(text[end]) < base)
        ++end;
    if (end == first)
        return {};
    constexpr int32_t kLastCodePoint = 0x10FFFF;
    constexpr int32_t kReplacementCharacter = 0xFFFD;
    const int32_t code = ScanInt32(text.substr(first, end - first), base).value;
    return {code > kLastCodePoint ? kReplacementCharacter : code, end + (text.substr(end).starts_with(u';') ? 1 : 0)};
}

/// For a script string inside an attribute, which a double quote would end and whose references are decoded first.
CString EscapeForClickScript(const CString& html)
{
    CString script = CInternetOptions::FormatStringForXHTML(html, true);
    script.Replace(u"\\\"", u"\\u0022");

    CString escaped;
    for (std::u16string_view rest = script; !rest.empty();) {
        const ScannedNumber<int32_t> reference = ScanNumericReference(rest);
        if (reference.length == 0) {
            escaped += rest.front();
        } else {
            CString units;
            AppendCodePoint(units, static_cast<char32_t>(reference.value));
            for (const char16_t unit : units)
                escaped.AppendFormat(u"\\u%04X", static_cast<uint32_t>(unit));
        }
        rest.remove_prefix(std::max<size_t>(reference.length, 1));
    }
    // An author's "{" before an encoded answer would open a script block for a later pass over the page.
    escaped.Replace(u"{%", u"{\\u0025");
    return escaped;
}

/// A value of the action text, which the desktop program reads as a query: outside text in it is percent-encoded, so
/// that it neither ends the value nor adds a parameter.
CString ActionValue(const PageRecord& page, const CElement& element, const CString& text)
{
    return EscapeForClickScript(
        page.TranslateForQuery(CMixedText(text), element.GetPositionSaisie(), element.GetCodeModalite()));
}

/// `action` is escaped already.
CMixedText HostActionControl(const InputControl& control, const CString& action, std::u16string_view defaultText)
{
    CMixedText text =
        Join(control.texts.before, Finished(control.element.GetLibelle() + control.media), control.texts.after);
    if (text.IsEmpty())
        text.Append(defaultText);
    const CString opening = Formatted(u"<div name=\"Recording%d\" onClick=\"window.navigate('%s');\" ",
                                      control.element.GetPositionSaisie(), action);
    return Join(Finished(opening), AfterBlank(control.texts.inControl), u">", text, u"</div>\r\n");
}

CString GetCaptureParameters(const PageRecord& page, const CElement& element)
{
    CPropertyList properties;
    properties.SetString(element.GetMMInControl());
    // Translated before it is escaped, or a piped answer could end the script string.
    const auto text = [&](std::u16string_view name) {
        return ActionValue(page, element, properties.GetPropertyString(name));
    };

    const CaptureType type{properties.GetPropertyShort(u"CAPType", 0)};
    CString parameters = Formatted(u"&Type=%d", type);
    if (type == CaptureType::Server)
        parameters += u"&url=" + text(u"CAPUrl");
    if (type == CaptureType::Server || type == CaptureType::Account) {
        parameters += u"&user=" + text(u"CAPUser");
        parameters += u"&pwd=" + text(u"CAPPwd");
    }
    if (type == CaptureType::Server)
        parameters.AppendFormat(u"&port=%d", properties.GetPropertyShort(u"CAPPort", 0));
    return parameters;
}

}  // namespace

CMixedText AddRecordingControl(const InputControl& control)
{
    const CString link =
        Formatted(u"<a href=\"#\" class=\"velto_recording\" data-pos=\"%d\"></a>", control.element.GetPositionSaisie());
    return Join(control.texts.before, Finished(control.element.GetLibelle()), link, control.texts.after, u"\r\n");
}

CMixedText AddBroadcastControl(const PageRecord& /*page*/, const InputControl& control)
{
    // The caption shown was escaped for the page when the screen was prepared, which leaves no telling of the
    // respondent's units in it; that preparation also kept the file name, encoded for the request. A caption without
    // markers is its own file name.
    const CElement& element = control.element;
    const CString& file = element.GetBroadcastFile().IsEmpty() ? element.GetLibelle() : element.GetBroadcastFile();
    return HostActionControl(control, u"admsg_Action=StartStopBroadcast&Filename=" + EscapeForClickScript(file),
                             u"Start / stop recording");
}

CMixedText AddMediaControl(const PageRecord& page, const InputControl& control)
{
    const CElement& element = control.element;
    const MediaKind* found = std::ranges::find(kMediaKinds, element.GetType(), &MediaKind::type);
    const MediaKind kind = found == std::end(kMediaKinds) ? MediaKind{} : *found;
    const CString action = Formatted(u"admsg_Action=SelectFile&Mode=%d&Position=%d%s", kind.mode,
                                     element.GetPositionSaisie(), GetCaptureParameters(page, element));
    return HostActionControl(control, action, kind.label);
}

}  // namespace velto
