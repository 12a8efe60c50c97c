#include "platform/html_contexts.h"

#include <algorithm>

#include "platform/string.h"

namespace velto {

namespace {

enum class State : uint8_t {
    Data,
    TagOpen,     ///< After "<".
    EndTagOpen,  ///< After "</".
    TagName,
    BeforeAttributeName,
    AttributeName,
    AfterAttributeName,
    BeforeValue,
    DoubleQuotedValue,
    SingleQuotedValue,
    UnquotedValue,
    Comment,       ///< <!-- up to -->
    BogusComment,  ///< <! or <? or </ and no letter, up to >
    RawText,       ///< A script or style block, a title or a text area, up to its end tag.
};

constexpr bool IsTagSpace(char16_t unit)
{
    return unit == u' ' || unit == u'\t' || unit == u'\n' || unit == u'\f' || unit == u'\r';
}

/// Attributes whose value a browser reads as an address.
constexpr std::u16string_view kUrlAttributes[] = {u"href",   u"src",        u"action", u"formaction", u"cite",
                                                  u"poster", u"background", u"data",   u"srcset",     u"xlink:href"};

HtmlContext ValueContext(const CString& attribute)
{
    if (attribute.Contains(kHtmlStandIn))
        return HtmlContext::Script;
    if (attribute.View().starts_with(u"on"))
        return HtmlContext::Script;
    if (attribute == u"style")
        return HtmlContext::Style;
    if (attribute == u"srcdoc")
        return HtmlContext::Document;
    if (std::ranges::find(kUrlAttributes, attribute.View()) != std::end(kUrlAttributes))
        return HtmlContext::Url;
    return HtmlContext::Text;
}

/// What a block's content is read as, once its start tag ends.
HtmlContext BlockContext(const CString& tag)
{
    if (tag == u"script")
        return HtmlContext::Script;
    if (tag == u"style")
        return HtmlContext::Style;
    return HtmlContext::Text;
}

bool HasRawContent(const CString& tag)
{
    constexpr std::u16string_view kRawTags[] = {u"script", u"style",  u"title",   u"textarea",
                                                u"xmp",    u"iframe", u"noembed", u"noframes"};
    return std::ranges::find(kRawTags, tag.View()) != std::end(kRawTags);
}

/// Whether an address that a value begins with runs as a script, as one of the javascript scheme does: a browser drops
/// the blanks and controls before it, and tabs and line breaks anywhere in it, and decodes its percent escapes before
/// it runs it. The value so far is read, up to the end of its scheme.
bool RunsAsScript(std::u16string_view value)
{
    constexpr std::u16string_view kScheme = u"javascript:";
    size_t matched = 0;
    for (size_t at = 0; at < value.size() && matched < kScheme.size(); ++at) {
        const char16_t unit = value[at];
        if ((matched == 0 && unit <= u' ') || unit == u'\t' || unit == u'\n' || unit == u'\r')
            continue;
        if (ToLower(unit) != kScheme[matched])
            return false;
        ++matched;
    }
    return matched == kScheme.size();
}

/// Where the address begins in the value of a refresh, "5; url='next'" say, as a browser reads it; npos when the value
/// has no delay in front and so refreshes nothing. The delay may also stand alone before the address, without "url=".
size_t RefreshAddressStart(std::u16string_view value)
{
    size_t at = 0;
    const auto skipBlanks = [&] {
        while (at < value.size() && IsTagSpace(value[at]))
            ++at;
    };
    const auto isLetter = [&](size_t index, char16_t lower) {
        return index < value.size() && ToLower(value[index]) == lower;
    };
    skipBlanks();
    if (at == value.size() || !(IsAsciiDigit(value[at]) || value[at] == u'.'))
        return std::u16string_view::npos;
    while (at < value.size() && (IsAsciiDigit(value[at]) || value[at] == u'.'))
        ++at;
    if (at < value.size() && !IsTagSpace(value[at]) && value[at] != u';' && value[at] != u',')
        return std::u16string_view::npos;
    skipBlanks();
    if (at < value.size() && (value[at] == u';' || value[at] == u','))
        ++at;
    skipBlanks();
    if (isLetter(at, u'u') && isLetter(at + 1, u'r') && isLetter(at + 2, u'l')) {
        const size_t address = at;
        at += 3;
        skipBlanks();
        if (at < value.size() && value[at] == u'=') {
            ++at;
            skipBlanks();
        } else {
            at = address;
        }
    }
    if (at < value.size() && (value[at] == u'\'' || value[at] == u'"'))
        ++at;
    return at;
}

/// Whether the meta tag whose name begins at `tagStart` refreshes the page, by the first http-equiv attribute among
/// its attributes, wherever it stands, in any case and quoting. A value that outside text fills, or that a reference
/// may spell, is taken to refresh: the address is then percent-encoded as any refresh's is.
bool MetaRefreshes(std::u16string_view markup, size_t tagStart)
{
    size_t at = tagStart;
    while (at < markup.size() && !IsTagSpace(markup[at]) && markup[at] != u'/' && markup[at] != u'>')
        ++at;
    while (at < markup.size() && markup[at] != u'>') {
        if (IsTagSpace(markup[at]) || markup[at] == u'/') {
            ++at;
            continue;
        }
        const size_t nameStart = at;
        ++at;  // A name may begin with "=".
        while (at < markup.size() && !IsTagSpace(markup[at]) && markup[at] != u'/' && markup[at] != u'>' &&
               markup[at] != u'=')
            ++at;
        const std::u16string_view name = markup.substr(nameStart, at - nameStart);
        while (at < markup.size() && IsTagSpace(markup[at]))
            ++at;
        std::u16string_view value;
        if (at < markup.size() && markup[at] == u'=') {
            ++at;
            while (at < markup.size() && IsTagSpace(markup[at]))
                ++at;
            if (at < markup.size() && (markup[at] == u'"' || markup[at] == u'\'')) {
                const size_t close = markup.find(markup[at], at + 1);
                const size_t end = close == std::u16string_view::npos ? markup.size() : close;
                value = markup.substr(at + 1, end - at - 1);
                at = end + 1;
            } else {
                const size_t valueStart = at;
                while (at < markup.size() && !IsTagSpace(markup[at]) && markup[at] != u'>')
                    ++at;
                value = markup.substr(valueStart, at - valueStart);
            }
        }
        if (EqualsNoCase(name, u"http-equiv"))
            return EqualsNoCase(value, u"refresh") || value.find(kHtmlStandIn) != value.npos ||
                   value.find(u'&') != value.npos;
    }
    return false;
}

class Reader {
public:
    explicit Reader(std::u16string_view markup) : m_markup(markup) { m_places.resize(markup.size()); }

    std::vector<HtmlPlace> Read() &&
    {
        while (m_next < m_markup.size())
            Step(m_markup[m_next]);
        return std::move(m_places);
    }

private:
    void Mark(HtmlPlace place) { m_places[m_next] = place; }
    void Take(HtmlPlace place = {})
    {
        Mark(place);
        ++m_next;
    }
    bool At(std::u16string_view text) const
    {
        return m_markup.size() - m_next >= text.size() && EqualsNoCase(m_markup.substr(m_next, text.size()), text);
    }

    void EndTag()
    {
        m_state = State::Data;
        if (!m_isEndTag && HasRawContent(m_tag)) {
            m_state = State::RawText;
            m_rawTag = m_tag;
        }
    }

    HtmlPlace ValuePlace(bool isUnquoted) const
    {
        // The content of a meta tag that refreshes the page to an address holds that address after its delay.
        if (m_addressStart != std::u16string_view::npos && m_next >= m_addressStart)
            return {HtmlContext::Url, isUnquoted, m_addressStart == m_next, true};
        // What an address of the javascript scheme holds after its scheme is a script, as an event handler is.
        const HtmlContext context = ValueContext(m_attribute);
        if (context == HtmlContext::Url && RunsAsScript(m_markup.substr(m_valueStart, m_next - m_valueStart)))
            return {HtmlContext::Script, isUnquoted, false, true};
        return {context, isUnquoted, m_valueStart == m_next, true};
    }

    void BeginValue(size_t start)
    {
        m_valueStart = start;
        m_addressStart = std::u16string_view::npos;
        if (!m_isEndTag && m_tag == u"meta" && m_attribute == u"content" && MetaRefreshes(m_markup, m_tagStart)) {
            const size_t address = RefreshAddressStart(m_markup.substr(start));
            if (address != std::u16string_view::npos)
                m_addressStart = start + address;
        }
    }

    void Step(char16_t unit)
    {
        const HtmlPlace tag{HtmlContext::Tag};
        switch (m_state) {
        case State::Data:
            Take();
            if (unit == u'<')
                m_state = State::TagOpen;
            return;
        case State::TagOpen:
            if (unit == u'!' && At(u"!--")) {
                m_next += 3;
                std::fill_n(m_places.begin() + m_next - 3, 3, tag);
                m_state = State::Comment;
                // "<!-->" and "<!--->" are comments that end there.
                for (const std::u16string_view end : {u">", u"->"}) {
                    if (At(end)) {
                        std::fill_n(m_places.begin() + m_next, end.size(), tag);
                        m_next += end.size();
                        m_state = State::Data;
                        break;
                    }
                }
            } else if (unit == u'!' || unit == u'?') {
                Take(tag);
                m_state = State::BogusComment;
            } else if (unit == u'/') {
                Take(tag);
                m_state = State::EndTagOpen;
            } else if (IsAsciiLetter(unit)) {
                BeginTag(false);
            } else {
                m_places[m_next] = unit == kHtmlStandIn ? tag : HtmlPlace{};
                m_state = State::Data;
                if (unit == kHtmlStandIn)
                    ++m_next;
            }
            return;
        case State::EndTagOpen:
            if (IsAsciiLetter(unit)) {
                BeginTag(true);
            } else if (unit == u'>') {
                Take(tag);
                m_state = State::Data;
            } else {
                if (unit == kHtmlStandIn)
                    Take(tag);
                m_state = State::BogusComment;
            }
            return;
        case State::TagName:
            if (IsTagSpace(unit) || unit == u'/') {
                m_state = State::BeforeAttributeName;
            } else if (unit == u'>') {
                Take(tag);
                return EndTag();
            } else {
                m_tag += ToLower(unit);
            }
            Take(tag);
            return;
        case State::BeforeAttributeName:
            if (unit == u'>') {
                Take(tag);
                return EndTag();
            }
            if (IsTagSpace(unit) || unit == u'/')
                return Take(tag);
            m_attribute.Empty();
            m_state = State::AttributeName;
            return;
        case State::AttributeName:
            if (IsTagSpace(unit) || unit == u'/' || unit == u'>') {
                m_state = State::AfterAttributeName;
                return;
            }
            Take(tag);
            if (unit == u'=') {
                if (m_attribute.IsEmpty()) {
                    m_attribute += unit;
                    return;
                }
                m_state = State::BeforeValue;
                return;
            }
            m_attribute += ToLower(unit);
            return;
        case State::AfterAttributeName:
            if (unit == u'=') {
                Take(tag);
                m_state = State::BeforeValue;
            } else if (unit == u'>') {
                Take(tag);
                EndTag();
            } else if (IsTagSpace(unit) || unit == u'/') {
                Take(tag);
            } else {
                m_attribute.Empty();
                m_state = State::AttributeName;
            }
            return;
        case State::BeforeValue:
            if (IsTagSpace(unit))
                return Take(tag);
            if (unit == u'"') {
                m_state = State::DoubleQuotedValue;
            } else if (unit == u'\'') {
                m_state = State::SingleQuotedValue;
            } else if (unit == u'>') {
                Take(tag);
                return EndTag();
            } else {
                BeginValue(m_next);
                m_state = State::UnquotedValue;
                return;
            }
            BeginValue(m_next + 1);
            return Take(tag);
        case State::DoubleQuotedValue:
        case State::SingleQuotedValue:
            if (unit == (m_state == State::DoubleQuotedValue ? u'"' : u'\'')) {
                Take(tag);
                m_state = State::BeforeAttributeName;
                return;
            }
            return Take(ValuePlace(false));
        case State::UnquotedValue:
            if (IsTagSpace(unit)) {
                Take(tag);
                m_state = State::BeforeAttributeName;
            } else if (unit == u'>') {
                Take(tag);
                EndTag();
            } else {
                Take(ValuePlace(true));
            }
            return;
        case State::Comment:
            // A browser also ends a comment at "--!>".
            for (const std::u16string_view end : {u"-->", u"--!>"}) {
                if (At(end)) {
                    std::fill_n(m_places.begin() + m_next, end.size(), HtmlPlace{});
                    m_next += end.size();
                    m_state = State::Data;
                    return;
                }
            }
            return Take();
        case State::BogusComment:
            Take();
            if (unit == u'>')
                m_state = State::Data;
            return;
        case State::RawText: {
            const HtmlContext context = BlockContext(m_rawTag);
            const size_t after = m_next + 2 + m_rawTag.GetLength();
            if (At(u"</") && after <= m_markup.size() &&
                EqualsNoCase(m_markup.substr(m_next + 2, m_rawTag.GetLength()), m_rawTag.View()) &&
                (after == m_markup.size() || IsTagSpace(m_markup[after]) || m_markup[after] == u'/' ||
                 m_markup[after] == u'>')) {
                Take(tag);
                BeginTag(true);
                return;
            }
            return Take({context});
        }
        }
    }

    /// At the first letter of a tag's name.
    void BeginTag(bool isEndTag)
    {
        m_isEndTag = isEndTag;
        m_tag.Empty();
        m_tagStart = m_next;
        m_state = State::TagName;
        if (m_markup[m_next] == u'/')
            Take({HtmlContext::Tag});
    }

    std::u16string_view m_markup;
    std::vector<HtmlPlace> m_places;
    size_t m_next = 0;
    State m_state = State::Data;
    CString m_tag;
    size_t m_tagStart = 0;  ///< Where the name of the tag being read begins.
    CString m_rawTag;
    CString m_attribute;
    bool m_isEndTag = false;
    size_t m_valueStart = 0;
    size_t m_addressStart = std::u16string_view::npos;  ///< Where a refresh's address begins in the value being read.
};

}  // namespace

std::vector<HtmlPlace> ReadHtmlPlaces(std::u16string_view markup)
{
    return Reader(markup).Read();
}

}  // namespace velto
