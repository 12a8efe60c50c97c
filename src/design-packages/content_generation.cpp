// The HTML that brings the contents of an output into a page.

#include "design-packages/qmx_object.h"
#include "interview/masque_saisie.h"
#include "interview/translate_context.h"
#include "screens/element_virtual.h"
#include "web-pages/internet_page_state.h"

namespace velto {
namespace {

using enum QmcErrorType;

// The five places are filled by GenerateFlash in this order: the movie three times, then the
// download page and the picture of its button. Internet Explorer reads the outer object and skips
// what the conditional comments enclose; other browsers see the inner object.
constexpr std::u16string_view kFlashEmbed =
    u"<object classid=\"clsid:d27cdb6e-ae6d-11cf-96b8-444553540000\" width=\"800\" height=\"1200\">\r\n"
    u"\t<param name=\"movie\" value=\"%s\"/>\r\n"
    u"\t<!--[if !IE]>-->\r\n"
    u"\t\t<object type=\"application/x-shockwave-flash\" data=\"%s\" width=\"800\" height=\"1200\">\r\n"
    u"\t\t<param name=\"movie\" value=\"%s\"/>\r\n"
    u"\t<!--<![endif]-->\r\n"
    u"\t\t<a href=\"%s\">\r\n"
    u"\t\t<img src=\"%s\" alt=\"Get Adobe Flash player\"/>\r\n"
    u"\t\t</a>\r\n"
    u"\t<!--[if !IE]>-->\r\n"
    u"\t</object>\r\n"
    u"\t<!--<![endif]-->\r\n"
    u"</object>\r\n";
constexpr std::u16string_view kFlashDownloadPage = u"https://www.adobe.com/go/getflash";
constexpr std::u16string_view kFlashDownloadButton =
    u"https://www.adobe.com/images/shared/download_buttons/get_flash_player.gif";

// GenerateScript writes this attribute itself and leaves it out of the list, since a tag must not
// carry it twice.
constexpr std::u16string_view kScriptTypeAttribute = u"type";

}  // namespace

/// Writes one content of a package for one entry of an interview.
class CQmxObject::ContentGenerator {
public:
    // Everything but the position is held by reference, so a generator must not outlive the call
    // that made it. PageTexts is copied, but its texts are references too, which is why the const
    // methods below can append to the caller's page.
    ContentGenerator(const CQmxObject& package, const CQmxContent& content, const CMasqueSaisie& interview,
                     int position, PageTexts texts, const CInternetPageState& state)
        : m_package(package),
          m_content(content),
          m_interview(interview),
          m_position(position),
          m_texts(texts),
          m_state(state)
    {}

    // A style sheet or a script with a yield is written from the yield, and its file is not used.
    // Flash, text and the media test for a yield themselves, after refusing the modes they cannot
    // work with, and HTML ignores it. A type without a case, such as the one written "vsx", adds
    // nothing and counts as a success.
    QmcErrorType GenerateContent() const
    {
        switch (m_content.type) {
        case ContentType::Flash: return GenerateFlash();
        case ContentType::Css: return HasYield() ? AppendYield() : GenerateStyle();
        case ContentType::Html: return GenerateHtml();
        case ContentType::JavaScript: return HasYield() ? AppendYield() : GenerateScript();
        case ContentType::Image: return GenerateBinaryContent(u"img");
        case ContentType::Text: return GenerateText();
        // Plain binary data has no tag to show it, so the empty tag makes a yield compulsory.
        case ContentType::Binary: return GenerateBinaryContent({});
        case ContentType::Video: return GenerateBinaryContent(u"video");
        case ContentType::Audio: return GenerateBinaryContent(u"audio");
        default: return Success;
        }
    }

private:
    bool HasYield() const { return !m_content.yield.IsEmpty(); }
    // The mode written "modules" is neither dynamic nor served. A style sheet in that mode and
    // without a yield therefore passes the test for served files, reaches AppendDynamicFile and
    // writes nothing, still with success.
    bool IsDynamic() const { return m_content.mode == ContentMode::Dynamic; }
    /// The browser fetches the file by its address.
    bool IsServed() const { return m_content.mode == ContentMode::Share || m_content.mode == ContentMode::Static; }

    CString Address() const
    {
        return m_package.GetContentURL(m_interview.GetResourcePath(), m_content.fileName, m_content.mode);
    }

    CString Translate(const CString& text) const
    {
        return m_interview.Translate(text, PageTranslation(m_position, &m_state, 0));
    }

    /// The values are translated in the list, which is escaped as a whole inside the tag: a value read on its own
    /// would be element text, though it may be an address or an event handler.
    CString CreateAttributeList(std::optional<std::u16string_view> excluded = std::nullopt) const
    {
        const TranslateContext context = PageTranslation(m_position, &m_state, 0);
        CMixedText list;
        for (const auto& [name, value] : m_content.attributes) {
            // Compared without regard to case, as HTML does with attribute names, so "Type" is
            // left out as well.
            if (!excluded || !EqualsNoCase(name, *excluded)) {
                // Each attribute brings its own leading blank, so the list can follow directly on
                // what is already in the tag, and an empty list leaves no gap: "media" with the
                // value "print" gives ` media="print"`.
                list.Append(Formatted(u" %s=\"", name));
                list.Append(m_interview.TranslateMixed(CMixedText(value), context));
                list.Append(u"\"");
            }
        }
        return list.EscapedAsAttributes();
    }

    // GenerateContents has already skipped the contents without a position, so what is neither
    // placeholder nor head belongs to the foot.
    CString& Target() const
    {
        if (m_content.position == ContentPosition::Placeholder)
            return m_texts.placeholder;
        return m_content.position == ContentPosition::Head ? m_texts.head : m_texts.foot;
    }

    /// Several controls of a page may include the same served file, which is then included once.
    QmcErrorType AppendAndCheckStaticShare(const CString& html) const
    {
        // The search is for the exact text in the same target. The same file with other
        // attributes, or in the head and again in the foot, is included each time. Dynamic text is
        // not compared at all.
        if (!IsServed() || !Target().Contains(html))
            Target() += html;
        return Success;
    }

    QmcErrorType AppendYield() const { return AppendAndCheckStaticShare(Translate(m_content.yield)); }

    /// Does nothing for a content that is not dynamic.
    QmcErrorType AppendDynamicFile(const CString& opening = {}, std::u16string_view closing = {}) const
    {
        if (!IsDynamic())
            return Success;
        // The file's outside text lands in the block that the tags around it open: a script or a style sheet.
        CString text;
        // The tags are needed twice: here they tell how the text between them is to be escaped,
        // and below they are written around it. The call fails only when the file cannot be read;
        // a script that does not compile or run still yields a text.
        if (!m_package.GetDynamicFile(m_content.fileName, m_interview, m_position, &m_state, 0, text, opening.View(),
                                      closing))
            return MissingContent;
        return AppendAndCheckStaticShare(opening + text + closing);
    }

    QmcErrorType GenerateFlash() const
    {
        // Refused before the yield is considered, so a dynamic movie is an error even when it has
        // one.
        if (IsDynamic())
            return DynamicBinary;
        if (HasYield())
            return AppendYield();
        const CString movie = Address();
        return AppendAndCheckStaticShare(
            Formatted(kFlashEmbed, movie, movie, movie, kFlashDownloadPage, kFlashDownloadButton));
    }

    QmcErrorType GenerateStyle() const
    {
        const CString attributes = CreateAttributeList();
        if (!IsServed())
            return AppendDynamicFile(Formatted(u"<style type=\"text/css\"%s>", attributes), u"</style>\r\n");
        return AppendAndCheckStaticShare(
            Formatted(u"<link rel=\"stylesheet\" type=\"text/css\" href=\"%s\"%s />\r\n", Address(), attributes));
    }

    QmcErrorType GenerateScript() const
    {
        const auto declared = m_content.attributes.find(kScriptTypeAttribute);
        // A type that is declared but empty counts as none, so the script gets "text/javascript"
        // and not an empty attribute.
        const bool isDeclared = declared != m_content.attributes.end() && !declared->second.IsEmpty();
        const CString type = isDeclared ? declared->second : CString(u"text/javascript");
        const CString attributes = CreateAttributeList(kScriptTypeAttribute);
        if (!IsServed())
            return AppendDynamicFile(Formatted(u"<script type=\"%s\"%s>", type, attributes), u"</script>\r\n");
        return AppendAndCheckStaticShare(
            Formatted(u"<script type=\"%s\" src=\"%s\"%s></script>\r\n", type, Address(), attributes));
    }

    // A served HTML file is copied into the page, not linked by its address as a script would be,
    // and it is neither run nor translated on the way.
    QmcErrorType GenerateHtml() const
    {
        if (!IsServed())
            return AppendDynamicFile();
        CString html;
        return m_package.GetCachedFile(m_content.fileName, m_content.mode, html) ? AppendAndCheckStaticShare(html)
                                                                                 : MissingContent;
    }

    // Text has no tag that could fetch it by an address, so the two served modes are refused even
    // with a yield.
    QmcErrorType GenerateText() const
    {
        if (IsServed())
            return StaticText;
        return HasYield() ? AppendYield() : AppendDynamicFile();
    }

    /// Media are shown as often as they are named, and their yield is written as it stands.
    QmcErrorType GenerateBinaryContent(std::u16string_view tag) const
    {
        if (IsDynamic())
            return DynamicBinary;
        if (HasYield())
            Target() += m_content.yield;
        else if (tag.empty())
            return BinaryWithoutYield;
        else
            Target().AppendFormat(u"<%s src=\"%s\"%s></%s>\r\n", tag, Address(), CreateAttributeList(), tag);
        return Success;
    }

    const CQmxObject& m_package;
    const CQmxContent& m_content;
    const CMasqueSaisie& m_interview;
    int m_position;
    PageTexts m_texts;
    const CInternetPageState& m_state;
};

// The state may be null, as may its element; the response code is then -1. Attributes, yields and
// dynamic files all take their context from here, so they are translated under the same
// conditions.
TranslateContext CQmxObject::PageTranslation(int position, const CInternetPageState* state, int nesting)
{
    const CElementVirtual* element = state ? state->GetQMCElement() : nullptr;
    return {.position = position,
            .nesting = nesting,
            .responseCode = element ? element->GetCodeModalite() : -1,
            .pageState = state,
            .target = TextTarget::Html};
}

// Contents are written in the order of the output, and the first failure ends the work. What
// earlier contents have appended to the texts stays there, so a caller that gets an error holds a
// partly filled page.
QmcErrorType CQmxObject::GenerateContents(const CQmxOutput& output, const CMasqueSaisie& interview, int position,
                                          PageTexts texts, const CInternetPageState& state) const
{
    for (const CQmxContent& content : output.GetContents()) {
        if (content.position == ContentPosition::None)
            continue;
        const ContentGenerator generator(*this, content, interview, position, texts, state);
        if (const QmcErrorType result = generator.GenerateContent(); result != Success)
            return result;
    }
    return Success;
}

}  // namespace velto
