#pragma once

#include <memory>
#include <string_view>

#include "platform/string.h"

namespace velto {

/// An XML document with a cursor of three positions: the parent, the main (current) element among its children, and
/// the child among the main element's children. The main and the child position may be unset, which means "before
/// the first".
///
/// A search goes forward only, and one that misses leaves the cursor where it was. Names are compared with case.
/// Texts come back exactly as they were set, line ends and blanks included. Entities of a document type are never
/// expanded. One document is used by one thread at a time.
///
///     xml.AddElem(u"List");  xml.IntoElem();  xml.AddElem(u"Item", text);  xml.OutOfElem();
///     while (xml.FindChildElem(u"Item")) { xml.IntoElem();  Use(xml.GetData());  xml.OutOfElem(); }
class CMarkup {
public:
    /// How a text is written; it reads back the same either way.
    enum class TextForm { Escaped, CData };

    /// A document that nests deeper is refused, so that its readers may recurse.
    static constexpr int kMaxDepth = 1024;

    CMarkup();
    explicit CMarkup(std::u16string_view text);
    CMarkup(CMarkup&&) noexcept;
    CMarkup& operator=(CMarkup&&) noexcept;
    ~CMarkup();

    /// Replaces the document and resets the cursor; a declared encoding is ignored. False, with GetError set, unless
    /// the text is well formed and has one root, beside which stand only blanks, comments, processing instructions and,
    /// before it, a declaration and a document type. The document then has no element, but keeps a lone declaration.
    bool SetDoc(std::u16string_view text);
    /// As SetDoc, from the bytes of a file: UTF-16 after a byte-order mark, ISO 8859-1 when so declared, else UTF-8.
    bool SetDocBytes(std::string_view bytes);
    bool Load(const CString& path);
    /// Replaces the file atomically: UTF-16 with a byte-order mark when so declared, else UTF-8.
    bool Save(const CString& path);
    /// The text, one element to a line. No declaration is added.
    CString GetDoc() const;
    /// Whether the document has exactly one root element.
    bool IsWellFormed() const;
    const CString& GetError() const;
    /// Notes what a reader found damaged in a document that parsed, such as a number attribute that holds no number,
    /// which no writer gives. Readers that hold the document as const note it here as they read, and the reader of the
    /// whole document refuses it. The first note stays until the next SetDoc or SetDocBytes.
    void NoteDamage(std::u16string_view what) const;
    /// The first note since the document was set; empty when there is none.
    const CString& GetDamage() const;

    /// Moves the main position to its next sibling of that name (of any name when empty) and unsets the child.
    bool FindElem(std::u16string_view name = {});
    /// The same for the child position. An unset main position is first moved to the first element.
    bool FindChildElem(std::u16string_view name = {});
    /// The main element becomes the parent and the child the main element. False without a main element.
    bool IntoElem();
    /// The parent becomes the main element and the main element the child. False at the top.
    bool OutOfElem();
    void ResetPos();
    void ResetMainPos();
    void ResetChildPos();

    /// Readers give the empty text when the position is unset or the attribute is missing.
    CString GetTagName() const;
    CString GetChildTagName() const;
    /// The element's own text and CDATA sections, without its child elements and the layout between them.
    CString GetData() const;
    CString GetChildData() const;
    CString GetAttrib(std::u16string_view name) const;
    CString GetChildAttrib(std::u16string_view name) const;
    bool HasAttrib(std::u16string_view name) const;
    /// The attributes of the main element in document order, from 0; false behind the last.
    bool GetNthAttrib(int index, CString& name, CString& value) const;
    /// The main element as XML text.
    CString GetSubDoc() const;

    /// Adds an element after the main one, or last under the parent when that is unset, and makes it the main one.
    bool AddElem(std::u16string_view name, std::u16string_view data = {}, TextForm form = TextForm::Escaped);
    /// The same for the child position. False without a main element.
    bool AddChildElem(std::u16string_view name, std::u16string_view data = {}, TextForm form = TextForm::Escaped);
    /// A new attribute goes last; an existing one keeps its place. False when the position is unset.
    bool SetAttrib(std::u16string_view name, std::u16string_view value);
    bool SetChildAttrib(std::u16string_view name, std::u16string_view value);
    /// Replaces the main element's own text.
    bool SetData(std::u16string_view data, TextForm form = TextForm::Escaped);
    /// Removes the element; the position moves to the element before it, or is unset.
    bool RemoveElem();
    bool RemoveChildElem();

private:
    struct Document;
    std::unique_ptr<Document> m_document;
};

}  // namespace velto
