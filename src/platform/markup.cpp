#include "platform/markup.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdint>
#include <cstring>
#include <optional>
#include <pugixml.hpp>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/encoding.h"
#include "platform/file_system.h"

namespace velto {
namespace {

using Node = pugi::xml_node;

/// Line ends and the blanks of attributes are not normalised, and blanks that are an element's whole text are kept.
/// The parser drops text beside the root and a document type wherever it stands, unless it is told to keep them as
/// in a fragment; they are kept so that what would be lost can be refused.
constexpr unsigned kParseOptions = pugi::parse_cdata | pugi::parse_escapes | pugi::parse_ws_pcdata_single |
                                   pugi::parse_declaration | pugi::parse_comments | pugi::parse_pi |
                                   pugi::parse_fragment | pugi::parse_doctype;

bool IsElement(Node node)
{
    return node.type() == pugi::node_element;
}

bool IsText(Node node)
{
    return node.type() == pugi::node_pcdata || node.type() == pugi::node_cdata;
}

bool HasName(const char* actual, std::u16string_view name)
{
    for (size_t i = 0; i < name.size(); ++i) {
        if (name[i] >= 0x80 || name[i] == 0)
            return ToUtf8(name) == actual;
        if (actual[i] != static_cast<char>(name[i]))
            return false;
    }
    return actual[name.size()] == 0;
}

/// A NUL cannot stand in a document, and would cut off the rest of the text.
std::string Stored(std::u16string_view text)
{
    std::string bytes = ToUtf8(text);
    std::erase(bytes, '\0');
    return bytes;
}

/// The bit that stands for a name in an AttributeNames summary: a mix of its length in UTF-16 units and of its first
/// and last characters, all of which other than ASCII count as one.
uint64_t NameBit(size_t length, unsigned first, unsigned last)
{
    constexpr unsigned kOther = 0x80;
    return uint64_t{1} << ((length * 31 + std::min(first, kOther) * 7 + std::min(last, kOther)) % 64);
}

uint64_t NameBit(std::u16string_view name)
{
    return name.empty() ? 1 : NameBit(name.size(), name.front(), name.back());
}

uint64_t NameBit(std::string_view utf8)
{
    if (utf8.empty())
        return 1;
    size_t units = 0;
    for (const char byte : utf8) {
        const auto code = static_cast<unsigned char>(byte);
        units += (code & 0xC0) != 0x80 ? 1 : 0;
        units += code >= 0xF0 ? 1 : 0;
    }
    return NameBit(units, static_cast<unsigned char>(utf8.front()), static_cast<unsigned char>(utf8.back()));
}

/// Which names the attributes of the last elements read have, one bit for each kind of name. Readers ask for far more
/// attributes than an element has, and most of the names that it lacks are turned down here without a scan.
class AttributeNames {
public:
    bool MayHave(Node element, std::u16string_view name) { return (BitsOf(element) & NameBit(name)) != 0; }

    /// Any change to the document may add an attribute, or put a new element where a removed one was.
    void Forget() { m_summaries = {}; }

private:
    struct Summary {
        const void* element = nullptr;
        uint64_t bits = 0;
    };

    uint64_t BitsOf(Node element)
    {
        const void* object = element.internal_object();
        for (const Summary& summary : m_summaries) {
            if (summary.element == object)
                return summary.bits;
        }
        m_next = (m_next + 1) % m_summaries.size();
        Summary& summary = m_summaries[m_next];
        summary = {object, 0};
        for (const pugi::xml_attribute attribute : element.attributes())
            summary.bits |= NameBit(attribute.name());
        return summary.bits;
    }

    /// The main element and the child are read in turn.
    std::array<Summary, 2> m_summaries{};
    size_t m_next = 0;
};

/// A usual name is looked up in one call, without the heap, and is first tested against the summary when one is given.
pugi::xml_attribute AttributeOf(Node element, std::u16string_view name, AttributeNames* names = nullptr)
{
    constexpr size_t kLongestUsualName = 63;
    char ascii[kLongestUsualName + 1];
    size_t length = 0;
    if (names && !names->MayHave(element, name))
        return {};
    for (const char16_t unit : name) {
        if (unit == 0)
            return {};
        if (unit >= 0x80 || length == kLongestUsualName)
            return element.attribute(ToUtf8(name).c_str());
        ascii[length++] = static_cast<char>(unit);
    }
    ascii[length] = 0;
    return element.attribute(ascii);
}

CString AttributeText(Node element, std::u16string_view name, AttributeNames& names)
{
    const pugi::xml_attribute attribute = AttributeOf(element, name, &names);
    return attribute ? FromUtf8(attribute.value()) : CString();
}

bool SetAttribute(Node element, std::u16string_view name, std::u16string_view value)
{
    if (!element || name.empty())
        return false;
    pugi::xml_attribute attribute = AttributeOf(element, name);
    if (!attribute)
        attribute = element.append_attribute(Stored(name).c_str());
    return attribute.set_value(Stored(value).c_str());
}

CString TextOf(Node element)
{
    CString text;
    for (const Node node : element.children()) {
        if (IsText(node))
            text += FromUtf8(node.value());
    }
    return text;
}

/// Puts the text before the element's children.
void PrependText(Node element, std::u16string_view text, CMarkup::TextForm form)
{
    if (text.empty())
        return;
    const bool isSection = form == CMarkup::TextForm::CData;
    element.prepend_child(isSection ? pugi::node_cdata : pugi::node_pcdata).set_value(Stored(text).c_str());
}

/// Beside other nodes, a text of blanks would be taken for layout when it is read again.
void ProtectBlankText(Node element)
{
    const Node text = element.first_child();
    if (text.type() != pugi::node_pcdata ||
        std::string_view(text.value()).find_first_not_of(" \t\r\n") != std::string_view::npos)
        return;
    element.prepend_child(pugi::node_cdata).set_value(text.value());
    element.remove_child(text);
}

Node AddElement(Node parent, Node after, std::u16string_view name, std::u16string_view data, CMarkup::TextForm form)
{
    if (!parent || name.empty())
        return {};
    if (!after)
        ProtectBlankText(parent);
    const std::string tag = Stored(name);
    const Node element = after ? parent.insert_child_after(tag.c_str(), after) : parent.append_child(tag.c_str());
    PrependText(element, data, form);
    return element;
}

/// Removes the element and moves the position to the element before it.
bool RemoveElement(Node& position)
{
    const Node removed = position;
    if (!removed)
        return false;
    do
        position = position.previous_sibling();
    while (position && !IsElement(position));
    return removed.parent().remove_child(removed);
}

struct StringWriter : pugi::xml_writer {
    void write(const void* data, size_t size) override { bytes.append(static_cast<const char*>(data), size); }
    std::string bytes;
};

std::string Printed(Node node)
{
    StringWriter writer;
    node.print(writer, "", pugi::format_indent, pugi::encoding_utf8);
    return std::move(writer.bytes);
}

/// The width of the parser's code units in the encoding, and whether their bytes stand highest first; a width of 0
/// when the encoding is not known, as when the parser could not start.
std::pair<size_t, bool> UnitsOf(pugi::xml_encoding encoding)
{
    switch (encoding) {
    case pugi::encoding_utf8:
    case pugi::encoding_latin1: return {1, false};
    case pugi::encoding_utf16_le: return {2, false};
    case pugi::encoding_utf16_be: return {2, true};
    case pugi::encoding_utf32_le: return {4, false};
    case pugi::encoding_utf32_be: return {4, true};
    default: return {0, false};
    }
}

/// The parser ends the text at its first NUL, and would take what stands before it as the whole document.
CString NulCharacter(std::string_view bytes, pugi::xml_encoding encoding)
{
    const size_t width = UnitsOf(encoding).first;
    if (width == 0)
        return {};
    for (size_t offset = bytes.find('\0'); offset != std::string_view::npos; offset = bytes.find('\0', offset + 1)) {
        const size_t start = offset - offset % width;
        if (start + width <= bytes.size() &&
            bytes.substr(start, width).find_first_not_of('\0') == std::string_view::npos)
            return Formatted(u"A NUL character at offset %d", static_cast<int>(start));
    }
    return {};
}

char32_t UnitAt(std::string_view bytes, size_t offset, size_t width, bool bigEndian)
{
    char32_t unit = 0;
    for (size_t i = 0; i < width; ++i)
        unit |= char32_t{static_cast<unsigned char>(bytes[offset + (bigEndian ? width - 1 - i : i)])} << (8 * i);
    return unit;
}

/// Where the parser places what it found. It reads a document in another encoding than UTF-8 from a copy in UTF-8,
/// whose offsets are not those of the document's bytes; these give the place in the bytes.
class Places {
public:
    Places(std::string_view bytes, pugi::xml_encoding encoding) : m_bytes(bytes), m_encoding(encoding) {}

    /// " at offset N", or empty for an offset that the parser does not know.
    CString At(ptrdiff_t converted) const
    {
        return converted < 0 ? CString() : Formatted(u" at offset %d", static_cast<int>(InBytes(converted)));
    }
    CString At(Node node) const { return At(node.offset_debug()); }

private:
    /// The units ahead of the place, counted by the length of their characters in UTF-8, as the copy holds them.
    size_t InBytes(ptrdiff_t converted) const
    {
        const auto [width, bigEndian] = UnitsOf(m_encoding);
        if (m_encoding == pugi::encoding_utf8 || width == 0)
            return static_cast<size_t>(converted);
        size_t copied = 0;
        size_t offset = 0;
        while (copied < static_cast<size_t>(converted) && offset + width <= m_bytes.size()) {
            char32_t code = UnitAt(m_bytes, offset, width, bigEndian);
            offset += width;
            if (width == 2 && code >= 0xD800 && code < 0xDC00 && offset + 2 <= m_bytes.size()) {
                code = 0x10000 + ((code - 0xD800) << 10) + (UnitAt(m_bytes, offset, 2, bigEndian) - 0xDC00);
                offset += 2;
            }
            copied += code < 0x80 ? 1 : code < 0x800 ? 2 : code < 0x10000 ? 3 : 4;
        }
        return offset;
    }

    std::string_view m_bytes;
    pugi::xml_encoding m_encoding;
};

bool IsSurrogate(char32_t code)
{
    return code >= 0xD800 && code <= 0xDFFF;
}

/// The length of the UTF-8 sequence at the start of the bytes, or 0 where they hold none: a cut sequence, a
/// continuation byte without a lead, a longer form than the character needs, a surrogate or a code beyond the last
/// character.
size_t Utf8SequenceAt(std::string_view bytes)
{
    const auto lead = static_cast<unsigned char>(bytes[0]);
    if (lead < 0x80)
        return 1;
    const size_t length = lead >= 0xC2 && lead <= 0xDF   ? 2
                          : lead >= 0xE0 && lead <= 0xEF ? 3
                          : lead >= 0xF0 && lead <= 0xF4 ? 4
                                                         : 0;
    if (length == 0 || bytes.size() < length)
        return 0;
    char32_t code = lead & (0x7F >> length);
    for (size_t i = 1; i < length; ++i) {
        const auto next = static_cast<unsigned char>(bytes[i]);
        if ((next & 0xC0) != 0x80)
            return 0;
        code = (code << 6) | (next & 0x3F);
    }
    if ((length == 3 && code < 0x800) || (length == 4 && (code < 0x10000 || code > 0x10FFFF)) || IsSurrogate(code))
        return 0;
    return length;
}

/// The parser drops a cut last unit, and a surrogate of UTF-16 without its other half, without a word, and reads a
/// code of UTF-32 beyond the last character into bytes that are no UTF-8. In UTF-8 it takes bytes that form no
/// character as they come, and what reads them later puts a replacement character in their place, so a damaged
/// byte of a caption would read as whole.
CString BrokenUnit(std::string_view bytes, pugi::xml_encoding encoding)
{
    if (encoding == pugi::encoding_utf8) {
        for (size_t offset = 0; offset < bytes.size();) {
            // Most of a document is ASCII, which is passed over eight bytes at a time.
            uint64_t eight = 0;
            if (offset + 8 <= bytes.size() &&
                (std::memcpy(&eight, bytes.data() + offset, 8), (eight & 0x8080808080808080ULL) == 0)) {
                offset += 8;
                continue;
            }
            const size_t length = Utf8SequenceAt(bytes.substr(offset));
            if (length == 0)
                return Formatted(u"Bytes that are no UTF-8 at offset %d", static_cast<int>(offset));
            offset += length;
        }
        return {};
    }
    const auto [width, bigEndian] = UnitsOf(encoding);
    if (width < 2)
        return {};
    if (bytes.size() % width != 0)
        return Formatted(u"The text ends inside a character at offset %d", static_cast<int>(bytes.size()));
    for (size_t offset = 0; offset < bytes.size(); offset += width) {
        const char32_t unit = UnitAt(bytes, offset, width, bigEndian);
        if (width == 4 && (unit > 0x10FFFF || IsSurrogate(unit)))
            return Formatted(u"No character at offset %d", static_cast<int>(offset));
        if (width == 2 && IsSurrogate(unit)) {
            const bool paired = unit < 0xDC00 && offset + 2 < bytes.size() &&
                                UnitAt(bytes, offset + 2, 2, bigEndian) >= 0xDC00 &&
                                UnitAt(bytes, offset + 2, 2, bigEndian) <= 0xDFFF;
            if (!paired)
                return Formatted(u"A surrogate without its other half at offset %d", static_cast<int>(offset));
            offset += 2;
        }
    }
    return {};
}

/// The code that a character reference at the start of the text names, or none when it is no reference; codes
/// beyond the last character are all taken for one past it.
std::optional<char32_t> ReferencedCode(std::string_view text)
{
    if (!text.starts_with("&#"))
        return std::nullopt;
    const bool hex = text.size() > 2 && text[2] == 'x';
    const int base = hex ? 16 : 10;
    char32_t code = 0;
    size_t i = hex ? 3 : 2;
    const size_t first = i;
    for (; i < text.size() && text[i] != ';'; ++i) {
        const auto character = static_cast<unsigned char>(text[i]);
        if (std::isxdigit(character) == 0 || (!hex && std::isdigit(character) == 0))
            return std::nullopt;
        const int digit = std::isdigit(character) != 0 ? character - '0' : std::tolower(character) - 'a' + 10;
        code = std::min<char32_t>(code * base + digit, 0x110000);
    }
    if (i == first || i == text.size())
        return std::nullopt;
    return code;
}

bool NamesNoCharacter(std::string_view text)
{
    for (size_t at = text.find("&#"); at != std::string_view::npos; at = text.find("&#", at + 1)) {
        const std::optional<char32_t> code = ReferencedCode(text.substr(at));
        if (code && (*code == 0 || *code > 0x10FFFF || IsSurrogate(*code)))
            return true;
    }
    return false;
}

/// Whether a character reference of the text, wherever it stands, names no character. Such a reference to 0 ends
/// the value that the parser decodes it into, and one to a surrogate becomes bytes that are no UTF-8.
bool MayNameNoCharacter(std::string_view bytes, pugi::xml_encoding encoding)
{
    const auto [width, bigEndian] = UnitsOf(encoding);
    if (width == 1)
        return NamesNoCharacter(bytes);
    // A reference is in ASCII, which a narrow copy of the units keeps.
    std::string narrow;
    narrow.reserve(bytes.size() / std::max<size_t>(width, 1));
    for (size_t offset = 0; width != 0 && offset + width <= bytes.size(); offset += width) {
        const char32_t unit = UnitAt(bytes, offset, width, bigEndian);
        narrow += unit < 0x80 ? static_cast<char>(unit) : '?';
    }
    return NamesNoCharacter(narrow);
}

/// Why a character reference of the document names no character; empty when none does. The document is read again
/// without decoding references, so that only those of texts and attributes count, and not what a comment, a CDATA
/// section or an instruction holds.
CString ReferenceToNoCharacter(std::string_view bytes, pugi::xml_encoding encoding, unsigned options,
                               const Places& places)
{
    if (!MayNameNoCharacter(bytes, encoding))
        return {};
    pugi::xml_document raw;
    raw.load_buffer(bytes.data(), bytes.size(), options & ~pugi::parse_escapes, encoding);
    struct Finder : pugi::xml_tree_walker {
        Node found;
        bool for_each(Node& node) override
        {
            bool names = node.type() == pugi::node_pcdata && NamesNoCharacter(node.value());
            for (const pugi::xml_attribute attribute : node.attributes())
                names = names || NamesNoCharacter(attribute.value());
            if (names)
                found = node;
            return !names;
        }
    } finder;
    raw.traverse(finder);
    if (!finder.found)
        return {};
    return Formatted(u"A character reference to no character%s", places.At(finder.found));
}

bool IsBlank(const char* text)
{
    return std::string_view(text).find_first_not_of(" \t\r\n") == std::string_view::npos;
}

/// Why what stands beside the root element makes no whole document; empty when it does. Blanks, comments and
/// processing instructions may stand there. The blanks, and a document type before the root, are dropped as the
/// parser drops them outside a fragment.
CString OutsideTheRoot(pugi::xml_document& tree, const Places& places)
{
    const bool hasRoot = std::any_of(tree.begin(), tree.end(), IsElement);
    Node root;
    for (Node node = tree.first_child(); node;) {
        const Node current = std::exchange(node, node.next_sibling());
        const char16_t* where = root      ? u"after the root element"
                                : hasRoot ? u"before the root element"
                                          : u"outside an element";
        switch (current.type()) {
        case pugi::node_element:
            if (root)
                return Formatted(u"A second root element \"%s\"%s", FromUtf8(current.name()), places.At(current));
            root = current;
            break;
        case pugi::node_pcdata:
            if (IsBlank(current.value())) {
                tree.remove_child(current);
                break;
            }
            [[fallthrough]];
        case pugi::node_cdata: return Formatted(u"Text %s%s", where, places.At(current));
        case pugi::node_doctype:
            if (root)
                return Formatted(u"A document type %s", where);
            tree.remove_child(current);
            break;
        case pugi::node_declaration:
            if (root)
                return Formatted(u"A declaration %s", where);
            break;
        default: break;
        }
    }
    return {};
}

struct DepthCheck : pugi::xml_tree_walker {
    bool for_each(Node& node) override { return depth() < CMarkup::kMaxDepth || !IsElement(node); }
};

}  // namespace

struct CMarkup::Document {
    pugi::xml_document tree;
    Node parent = tree;
    Node main;
    Node child;
    CString error;
    CString damage;

    /// For each long list of siblings, the names that do not occur behind the cursor. A reader that asks for an
    /// optional element after every item would otherwise scan the rest of the list each time.
    std::unordered_map<const void*, std::vector<CString>> absentNames;
    AttributeNames attributeNames;

    Node FindAfter(Node list, Node position, std::u16string_view name);
    bool Parse(std::string_view bytes, pugi::xml_encoding encoding);
};

Node CMarkup::Document::FindAfter(Node list, Node position, std::u16string_view name)
{
    constexpr int kLongList = 64;
    if (const auto known = absentNames.find(list.internal_object()); known != absentNames.end()) {
        // The cursor goes back in a list only by starting it again.
        if (!position)
            absentNames.erase(known);
        else if (std::find(known->second.begin(), known->second.end(), name) != known->second.end())
            return {};
    }
    int passed = 0;
    for (Node node = position ? position.next_sibling() : list.first_child(); node; node = node.next_sibling()) {
        if (IsElement(node) && (name.empty() || HasName(node.name(), name)))
            return node;
        ++passed;
    }
    if (passed >= kLongList)
        absentNames[list.internal_object()].emplace_back(name);
    return {};
}

bool CMarkup::Document::Parse(std::string_view bytes, pugi::xml_encoding encoding)
{
    const pugi::xml_parse_result result = tree.load_buffer(bytes.data(), bytes.size(), kParseOptions, encoding);
    const Places places(bytes, result.encoding);
    parent = tree;
    error = NulCharacter(bytes, result.encoding);
    if (error.IsEmpty())
        error = BrokenUnit(bytes, result.encoding);
    if (error.IsEmpty() && !result)
        error = FromUtf8(result.description()) + places.At(result.offset);
    if (error.IsEmpty())
        error = OutsideTheRoot(tree, places);
    if (error.IsEmpty())
        error = ReferenceToNoCharacter(bytes, result.encoding, kParseOptions, places);
    DepthCheck depthCheck;
    if (error.IsEmpty() && !tree.traverse(depthCheck))
        error = u"Elements are nested too deeply";

    // A document without an element keeps what it has, such as a declaration to write below.
    if (error.IsEmpty() && std::none_of(tree.begin(), tree.end(), IsElement)) {
        error = u"No document element found";
        return false;
    }
    if (!error.IsEmpty()) {
        tree.reset();
        parent = tree;
    }
    return error.IsEmpty();
}

CMarkup::CMarkup() : m_document(std::make_unique<Document>()) {}

CMarkup::CMarkup(std::u16string_view text)
{
    SetDoc(text);
}

CMarkup::CMarkup(CMarkup&&) noexcept = default;
CMarkup& CMarkup::operator=(CMarkup&&) noexcept = default;
CMarkup::~CMarkup() = default;

bool CMarkup::SetDoc(std::u16string_view text)
{
    const std::string bytes = ToUtf8(text);
    m_document = std::make_unique<Document>();
    return m_document->Parse(bytes, pugi::encoding_utf8);
}

bool CMarkup::SetDocBytes(std::string_view bytes)
{
    m_document = std::make_unique<Document>();
    return m_document->Parse(bytes, pugi::encoding_auto);
}

bool CMarkup::Load(const CString& path)
{
    CFileException error;
    if (const std::optional<std::string> bytes = ReadFileBytes(path, &error))
        return SetDocBytes(*bytes);
    m_document = std::make_unique<Document>();
    m_document->error = error.GetErrorMessage();
    return false;
}

bool CMarkup::Save(const CString& path)
{
    const Node first = m_document->tree.first_child();
    pugi::xml_attribute declared = (first.type() == pugi::node_declaration ? first : Node()).attribute("encoding");
    const CString encoding = FromUtf8(declared.value());
    const bool isUtf16 = EqualsNoCase(encoding, u"Unicode") || StartsWithNoCase(encoding, u"UTF-16");
    if (!isUtf16)
        declared.set_value("UTF-8");

    CFileException error;
    if (ReplaceFileBytes(path, isUtf16 ? ToUtf16Le(u'\uFEFF' + GetDoc()) : Printed(m_document->tree), &error))
        return true;
    m_document->error = error.GetErrorMessage();
    return false;
}

CString CMarkup::GetDoc() const
{
    return FromUtf8(Printed(m_document->tree));
}

bool CMarkup::IsWellFormed() const
{
    return std::count_if(m_document->tree.begin(), m_document->tree.end(), IsElement) == 1;
}

const CString& CMarkup::GetError() const
{
    return m_document->error;
}

void CMarkup::NoteDamage(std::u16string_view what) const
{
    if (m_document->damage.IsEmpty())
        m_document->damage = CString(what);
}

const CString& CMarkup::GetDamage() const
{
    return m_document->damage;
}

bool CMarkup::FindElem(std::u16string_view name)
{
    Document& document = *m_document;
    const Node found = document.FindAfter(document.parent, document.main, name);
    if (!found)
        return false;
    document.main = found;
    document.child = {};
    return true;
}

bool CMarkup::FindChildElem(std::u16string_view name)
{
    Document& document = *m_document;
    const Node main = document.main ? document.main : document.FindAfter(document.parent, {}, {});
    const Node found = document.FindAfter(main, document.child, name);
    if (!found)
        return false;
    document.main = main;
    document.child = found;
    return true;
}

bool CMarkup::IntoElem()
{
    Document& document = *m_document;
    if (!document.main)
        return false;
    document.parent = std::exchange(document.main, std::exchange(document.child, {}));
    return true;
}

bool CMarkup::OutOfElem()
{
    Document& document = *m_document;
    if (!IsElement(document.parent))
        return false;
    document.child = std::exchange(document.main, document.parent);
    document.parent = document.main.parent();
    return true;
}

void CMarkup::ResetPos()
{
    m_document->parent = m_document->tree;
    ResetMainPos();
}

void CMarkup::ResetMainPos()
{
    m_document->main = {};
    ResetChildPos();
}

void CMarkup::ResetChildPos()
{
    m_document->child = {};
}

CString CMarkup::GetTagName() const
{
    return FromUtf8(m_document->main.name());
}

CString CMarkup::GetChildTagName() const
{
    return FromUtf8(m_document->child.name());
}

CString CMarkup::GetData() const
{
    return TextOf(m_document->main);
}

CString CMarkup::GetChildData() const
{
    return TextOf(m_document->child);
}

CString CMarkup::GetAttrib(std::u16string_view name) const
{
    return AttributeText(m_document->main, name, m_document->attributeNames);
}

CString CMarkup::GetChildAttrib(std::u16string_view name) const
{
    return AttributeText(m_document->child, name, m_document->attributeNames);
}

bool CMarkup::HasAttrib(std::u16string_view name) const
{
    return !AttributeOf(m_document->main, name, &m_document->attributeNames).empty();
}

bool CMarkup::GetNthAttrib(int index, CString& name, CString& value) const
{
    for (const pugi::xml_attribute attribute : m_document->main.attributes()) {
        if (index-- == 0) {
            name = FromUtf8(attribute.name());
            value = FromUtf8(attribute.value());
            return true;
        }
    }
    return false;
}

CString CMarkup::GetSubDoc() const
{
    return FromUtf8(Printed(m_document->main));
}

bool CMarkup::AddElem(std::u16string_view name, std::u16string_view data, TextForm form)
{
    Document& document = *m_document;
    document.attributeNames.Forget();
    const Node added = AddElement(document.parent, document.main, name, data, form);
    if (!added)
        return false;
    document.main = added;
    document.child = {};
    return true;
}

bool CMarkup::AddChildElem(std::u16string_view name, std::u16string_view data, TextForm form)
{
    Document& document = *m_document;
    document.attributeNames.Forget();
    const Node added = AddElement(document.main, document.child, name, data, form);
    if (added)
        document.child = added;
    return !added.empty();
}

bool CMarkup::SetAttrib(std::u16string_view name, std::u16string_view value)
{
    m_document->attributeNames.Forget();
    return SetAttribute(m_document->main, name, value);
}

bool CMarkup::SetChildAttrib(std::u16string_view name, std::u16string_view value)
{
    m_document->attributeNames.Forget();
    return SetAttribute(m_document->child, name, value);
}

bool CMarkup::SetData(std::u16string_view data, TextForm form)
{
    Node element = m_document->main;
    for (Node node = element.first_child(); node;) {
        const Node current = std::exchange(node, node.next_sibling());
        if (IsText(current))
            element.remove_child(current);
    }
    const bool hasChildren = !element.first_child().empty();
    PrependText(element, data, form);
    if (hasChildren)
        ProtectBlankText(element);
    return !element.empty();
}

bool CMarkup::RemoveElem()
{
    m_document->absentNames.clear();
    m_document->attributeNames.Forget();
    ResetChildPos();
    return RemoveElement(m_document->main);
}

bool CMarkup::RemoveChildElem()
{
    m_document->absentNames.clear();
    m_document->attributeNames.Forget();
    return RemoveElement(m_document->child);
}

}  // namespace velto
