// Values read from JSON and XML, and the members of JSON texts.

#include <algorithm>
#include <cmath>
#include <utility>

#include "foundation/data_object.h"
#include "foundation/static_tools.h"
#include "platform/markup.h"
#include "platform/numbers.h"
#include "platform/ole_date_time.h"
#include "script/nesting_guard.h"
#include "script/run_budget.h"
#include "script/token_run_value.h"
#include "script/traced_text.h"
#include "script/velto_language.h"

namespace velto {
namespace {

using Handle = CTokenRunValue::Handle;

/// How deep a text from outside may nest.
constexpr int kMaxLevel = 512;

struct CJSONToken {
    /// The first six stand in the order of kPunctuation.
    enum class Kind {
        OpenArray,
        CloseArray,
        OpenObject,
        CloseObject,
        Comma,
        Colon,
        String,
        Date,
        True,
        False,
        Null,
        Number
    };

    Kind kind;
    int position;
    CString text;
    int partner = -1;     ///< For an opening bracket: the index of the token that closes it.
    TextOrigins origins;  ///< Of the text of a string.
};

using Kind = CJSONToken::Kind;

// AddToken casts an index in this text to a Kind, so a change here needs the same change in the
// enum.
constexpr std::u16string_view kPunctuation = u"[]{},:";
constexpr std::pair<std::u16string_view, Kind> kWords[] = {
    {u"true", Kind::True}, {u"false", Kind::False}, {u"null", Kind::Null}};

/// The length of the exponent that `text` starts with, or 0.
size_t ExponentLength(std::u16string_view text)
{
    if (!StartsWithNoCase(text, u"e"))
        return 0;
    // The digits start behind an optional sign. "e-12," gives 4; "e+" has no digit and gives 0,
    // which leaves the "e" out of the number.
    const size_t firstDigit = text.size() > 1 && (text[1] == u'+' || text[1] == u'-') ? 2 : 1;
    const size_t end = std::min(text.find_first_not_of(u"0123456789", firstDigit), text.size());
    return end > firstDigit ? end : 0;
}

/// The origins of the units that CVeltoLanguage::ExtractString reads from `start` on, which it decodes the same way:
/// each unit keeps the origin of the unit that it was read from, and a backslash that escapes a quote is dropped.
TextOrigins QuotedTextOrigins(const CString& text, const TextOrigins& origins, int start)
{
    // Looks no further back than `start`, so that nothing before the string counts as an escape.
    const auto isBackslash = [&](int position) { return position >= start && text[position] == u'\\'; };
    TracedText read;
    for (int from = start;;) {
        const int quote = text.Find(u'"', from);
        if (quote < 0)
            return read.origins;
        // A quote ends the string unless exactly one of the two units before it, the nearer, is a
        // backslash. From a\"b" the first quote is kept without its backslash, the second ends the
        // string, and three origins result.
        if (!isBackslash(quote - 1) || isBackslash(quote - 2)) {
            read.Append(text, origins, from, quote);
            return read.origins;
        }
        read.Append(text, origins, from, quote - 1);
        read.Append(text, origins, quote, quote + 1);
        from = quote + 1;
    }
}

/// The JSON of the language. Unlike standard JSON it has dates, allows a comma before a closing bracket, and decodes
/// no escape but that of a quote.
class CJSONReader {
public:
    /// `origins` are those of the units of `text`, and last as long as the reader.
    explicit CJSONReader(const TextOrigins& origins) : m_origins(origins) {}

    // Works in three passes: tokens, bracket partners, values. The outermost container must span
    // all tokens, so a bare number fails, and so does anything behind the closing bracket. A
    // reader serves one text, since the tokens are not cleared.
    bool Read(const CString& text, CTokenRunValue& value)
    {
        if (!Tokenize(text) || m_tokens.empty())
            return false;
        PairBrackets(Kind::OpenArray, Kind::CloseArray);
        PairBrackets(Kind::OpenObject, Kind::CloseObject);
        return lexJSON(value, 0, CountOf(m_tokens) - 1, 1);
    }

    int GetErrorPosition() const { return m_errorPosition; }

private:
    // Turns the index of a token into its position in the text, and gives false so that callers
    // can return it directly.
    bool FailAt(int token)
    {
        m_errorPosition = m_tokens[token].position;
        return false;
    }

    bool Tokenize(const CString& text)
    {
        // Each element takes a token and the comma after it; more tokens than that cannot build a value that fits.
        constexpr int64_t kMaxTokens = 2 * CTokenRunValue::kMaxElementCount + 2;
        for (int position = 0; position < text.GetLength();) {
            if (CountOf(m_tokens) >= kMaxTokens) {
                m_errorPosition = position;
                return false;
            }
            const char16_t unit = text[position];
            const bool isBlank = unit == u' ' || unit == u'\t' || unit == u'\n' || unit == u'\r';
            // The room for a token is charged before AddToken adds it; its text can only be
            // charged afterwards, when its length is known.
            if (!isBlank)
                ChargeTokens();
            const int length = isBlank ? 1 : AddToken(text, position);
            if (!isBlank)
                ChargeTokenText();
            // The token cannot be read, for instance because a quote is not closed; the error is
            // placed at its start.
            if (length == 0) {
                m_errorPosition = position;
                return false;
            }
            position += length;
        }
        return true;
    }

    /// Counts the tokens against the run's memory, before they take it: a long text of small tokens holds far more
    /// than the text itself.
    void ChargeTokens()
    {
        // Capacity grows here, 16, 32, 64 and so on, because emplace_back would otherwise grow the
        // vector without its being counted.
        if (m_tokens.size() == m_tokens.capacity()) {
            constexpr size_t kFirstTokens = 16;
            const size_t capacity = std::max(kFirstTokens, 2 * m_tokens.capacity());
            m_memory.Resize(static_cast<int64_t>(capacity * sizeof(CJSONToken)) + m_textBytes);
            m_tokens.reserve(capacity);
        }
    }

    /// Counts the text that the last token took on the heap.
    void ChargeTokenText()
    {
        const CJSONToken& token = m_tokens.back();
        const int64_t originBytes = static_cast<int64_t>(token.origins.capacity() * sizeof(TextOrigin));
        // m_textBytes only grows: it is not lowered when ReadValue moves a text into a value.
        // Tokens without text, such as brackets, need no new reservation.
        if (const int64_t bytes = CTokenRunValue::TextBytes(token.text) + originBytes; bytes > 0) {
            m_textBytes += bytes;
            m_memory.Resize(static_cast<int64_t>(m_tokens.capacity() * sizeof(CJSONToken)) + m_textBytes);
        }
    }

    /// Gives the length of the token in the text; 0 when none starts there.
    int AddToken(const CString& text, int position)
    {
        const char16_t unit = text[position];
        // The token is added before it is recognized, so a failure leaves an unfinished one
        // behind; Tokenize then stops.
        CJSONToken& token = m_tokens.emplace_back(CJSONToken{Kind::Number, position});
        if (const size_t mark = kPunctuation.find(unit); mark != kPunctuation.npos) {
            token.kind = static_cast<Kind>(mark);
            return 1;
        }
        if (unit == u'"') {
            token.kind = Kind::String;
            CString raw;
            if (!CVeltoLanguage::ExtractString(text, position + 1, token.text, raw))
                return 0;
            if (!m_origins.empty())
                token.origins = QuotedTextOrigins(text, m_origins, position + 1);
            // Uses the raw length plus the two quotes, as the decoded text may be shorter. For
            // "a\"b" in its quotes the token is 6 units long, though the text has 3.
            return raw.GetLength() + 2;
        }
        if (unit == u'#') {
            token.kind = Kind::Date;
            const bool closed = CVeltoLanguage::ExtractDelimitedToken(text, position + 1, u'#', token.text);
            return closed ? token.text.GetLength() + 2 : 0;
        }
        const std::u16string_view rest = text.View().substr(position);
        for (const auto& [word, kind] : kWords) {
            // Case does not matter. Nothing checks where the word ends; what follows is read as a
            // token of its own.
            if (StartsWithNoCase(rest, word)) {
                token.kind = kind;
                return CountOf(word);
            }
        }
        CVeltoLanguage::ExtractNumber(text, position, token.text);
        // Only checks that the text is a number; the value is read from the token later, by
        // ReadValue. The exponent is added after the check, so 1.5 followed by e3 becomes one
        // token of length 5.
        double number = 0;
        if (token.text.IsEmpty() || !CStaticTools::EstDouble(token.text, number, true))
            return 0;
        const std::u16string_view behind = rest.substr(token.text.GetLength());
        token.text += behind.substr(0, ExponentLength(behind));
        return token.text.GetLength();
    }

    /// Brackets of the other kind are not counted.
    void PairBrackets(Kind opening, Kind closing)
    {
        // A stack of brackets still open. For [[1],2] the inner pair is tokens 1 and 3, the outer
        // 0 and 6. An opening bracket that is never closed keeps the partner -1, and a surplus
        // closing one is passed over. Pairing once up front spares each level a search for its
        // end.
        std::vector<int> open;
        for (int index = 0; index < CountOf(m_tokens); ++index) {
            if (m_tokens[index].kind == opening) {
                open.push_back(index);
            } else if (m_tokens[index].kind == closing && !open.empty()) {
                m_tokens[open.back()].partner = index;
                open.pop_back();
            }
        }
    }

    /// The partner of a bracket, when it stands before the token `last`.
    bool FindSubList(int bracket, int last, int& partner) const
    {
        // Since each kind is paired by itself, pairs can cross. In [[{]}] the inner array ends at
        // token 3 but the brace at token 4, so the brace is refused here.
        partner = m_tokens[bracket].partner;
        return partner >= 0 && partner < last;
    }

    /// Builds the container that the tokens `first` and `last` enclose.
    bool lexJSON(CTokenRunValue& container, int first, int last, int level)
    {
        // The outermost container is level 1, so one at level 513 is refused at its opening
        // bracket.
        const bool isArray = m_tokens[first].kind == Kind::OpenArray;
        if ((!isArray && m_tokens[first].kind != Kind::OpenObject) || level > kMaxLevel)
            return FailAt(first);
        if (m_tokens[last].kind != (isArray ? Kind::CloseArray : Kind::CloseObject))
            return FailAt(last);
        container.SetRunType(isArray ? ValueType::Variant : ValueType::Dictionary);
        container.SetRunDimension(isArray ? kArray : kScalar);

        // Each round starts at a key or a value and ends on the comma behind it. In {"a":1,}
        // `index` goes from 1 to the value at 3 and the comma at 4; the loop then reaches the
        // brace at 5 and stops, which is how a last comma is allowed.
        for (int index = first + 1; index < last; ++index) {
            // Both references are taken before `index` moves on to the value. They stay valid
            // because no token is added any more.
            const CString& key = m_tokens[index].text;
            const TextOrigins& keyOrigins = m_tokens[index].origins;
            if (!isArray) {
                if (m_tokens[index].kind != Kind::String)
                    return FailAt(index);
                // `index + 1` is at most `last`. With {"a":} the value's place is the closing
                // brace itself, which ReadValue refuses.
                if (m_tokens[index + 1].kind != Kind::Colon)
                    return FailAt(index + 1);
                index += 2;
            }

            // Counts over the whole text, nested containers included, and not for each container.
            if (++m_elementCount > CTokenRunValue::kMaxElementCount)
                return FailAt(index);
            // The budget is charged in steps of 1024 values; a remainder below that is not charged
            // here.
            if (m_elementCount % kCountedElements == 0)
                CRunBudget::CountValues(kCountedElements);
            Handle value = std::make_unique<CTokenRunValue>();
            if (!ReadValue(*value, index, last, level))
                return false;
            // The first of several equal keys wins: {"a":1,"a":2} keeps 1. The later value must
            // still be valid and still counts as an element.
            if (isArray)
                container.AddToArray(std::move(value));
            else if (!container.ContainsKey(key))
                container.SetPropertyAdr(key, keyOrigins, std::move(value));

            if (++index < last && m_tokens[index].kind != Kind::Comma)
                return FailAt(index);
        }
        return true;
    }

    /// Leaves `index` at the value's last token.
    bool ReadValue(CTokenRunValue& value, int& index, int last, int level)
    {
        CJSONToken& token = m_tokens[index];
        // Stays kEmpty when VarDateFromStr writes no date, so such a text becomes a date without a
        // value and not an error.
        double date = CTokenRunValue::kEmpty;
        switch (token.kind) {
        case Kind::OpenArray:
        case Kind::OpenObject: {
            // Kept because FindSubList moves `index` to the closing bracket, which is also where
            // it has to stand afterwards.
            const int first = index;
            return FindSubList(first, last, index) ? lexJSON(value, first, index, level + 1) : FailAt(first);
        }
        case Kind::String:
            if (token.origins.empty())
                value.SetValue(std::move(token.text));
            else
                value.SetValue(std::move(token.text), std::move(token.origins));
            return true;
        case Kind::Date:
            // The British locale reads the day before the month, so 03/04 is the third of April.
            VarDateFromStr(token.text, kLocaleEnglishUK, 0, &date);
            value.SetDate(date);
            return true;
        case Kind::True:
        case Kind::False: value.SetBoolean(token.kind == Kind::True); return true;
        case Kind::Null: value.SetRunNull(); return true;
        case Kind::Number: value.SetValue(LeadingDouble(token.text)); return true;
        // Commas, colons and closing brackets cannot start a value, so [1,,2] fails at the second
        // comma.
        default: return FailAt(index);
        }
    }

    static constexpr int64_t kCountedElements = 1024;

    // Empty when no origins are tracked; otherwise ParseJSON sees to it that they fit the length
    // of the text.
    const TextOrigins& m_origins;
    std::vector<CJSONToken> m_tokens;
    int64_t m_textBytes = 0;
    CRunBudget::Reservation m_memory;
    int m_errorPosition = 0;
    int64_t m_elementCount = 0;
};

/// What the elements read so far hold, against the limits of one value.
class CXmlExtent {
public:
    // Is called before the value is built, so that an oversized document stops early. An element
    // named a with the attribute b="c" and the text d takes three elements and 9 units: 1 for the
    // name, 6 for "#text" with d, and 2 for the attribute.
    bool Take(const CString& key, const CString& text)
    {
        ++m_elements;
        m_units += key.GetLength() + text.GetLength();
        return m_elements <= CTokenRunValue::kMaxElementCount && m_units <= CTokenRunValue::kMaxTextLength;
    }

private:
    int64_t m_elements = 0;
    int64_t m_units = 0;
};

/// The origin of every name, attribute and content of a document. The keys "#text" and "@" that stand for contents
/// and attributes are the system's own.
struct XmlOrigin {
    TextOrigin origin;

    // The first `systemUnits` units count as the author's and the rest as the document's. In "@id"
    // with 1 only the "@" is the author's.
    TextOrigins Of(const CString& text, int systemUnits = 0) const
    {
        TextOrigins origins;
        AppendOrigins(origins, 0, TextOrigin::Author, systemUnits);
        AppendOrigins(origins, systemUnits, origin, text.GetLength() - systemUnits);
        return origins;
    }
};

// Text that reads as a number is stored as one, so its spelling is lost and so is its origin;
// other text keeps the origin. In the key, "#text" is wholly the system's, but only the "@" of an
// attribute is.
void SetXmlText(CTokenRunValue& element, const CString& key, const CString& text, XmlOrigin origin)
{
    Handle value = std::make_unique<CTokenRunValue>();
    double number = 0;
    if (CStaticTools::EstDouble(text, number, true))
        value->SetValue(number);
    else
        value->SetOutsideText(text, origin.origin);
    element.SetPropertyAdr(key, origin.Of(key, key.StartsWith(u"@") ? 1 : key.GetLength()), std::move(value));
}

/// Elements of one name gather in an array.
void AddXmlElement(CTokenRunValue& parent, const CString& name, Handle element, XmlOrigin origin)
{
    // The first element of a name is stored as a dictionary, the second turns it into an array of
    // two, and later ones are appended. Attributes and texts do not interfere, as no XML name
    // starts with "@" or "#".
    CTokenRunValue* earlier = parent.FindProperty(name);
    if (earlier && earlier->IsPlain(ValueType::Dictionary)) {
        std::vector<Handle> elements;
        // Moves the contents out before SetValue overwrites `earlier`. The object itself stays in
        // the parent's map, so the key and its origins are untouched.
        elements.push_back(std::make_unique<CTokenRunValue>(std::move(*earlier)));
        elements.push_back(std::move(element));
        earlier->SetValue(std::move(elements));
    } else if (earlier && earlier->IsArray() && earlier->GetRunType() == ValueType::Variant) {
        earlier->AddToArray(std::move(element));
    } else {
        parent.SetPropertyAdr(name, origin.Of(name), std::move(element));
    }
}

/// False when the elements would pass the limits of one value.
bool ReadXmlLevel(CTokenRunValue& parent, CMarkup& reader, int level, CXmlExtent& extent, XmlOrigin origin)
{
    // Elements nested deeper than kMaxLevel are left out without an error, whereas the JSON reader
    // refuses them. Only a passed limit in `extent` gives false.
    while (level <= kMaxLevel && reader.FindElem()) {
        Handle element = std::make_unique<CTokenRunValue>();
        // Makes an element without attributes, text or children an empty dictionary, which is also
        // the form AddXmlElement looks for.
        element->TransformNullIntoDictionary();
        if (!extent.Take(reader.GetTagName(), CString()))
            return false;
        if (const CString text = reader.GetData(); !text.IsEmpty()) {
            if (!extent.Take(u"#text", text))
                return false;
            SetXmlText(*element, u"#text", text, origin);
        }
        CString name;
        CString value;
        for (int index = 0; reader.GetNthAttrib(index, name, value); ++index) {
            if (!extent.Take(name, value))
                return false;
            SetXmlText(*element, u'@' + name, value, origin);
        }
        reader.IntoElem();
        const bool isWhole = ReadXmlLevel(*element, reader, level + 1, extent, origin);
        // Runs even after a failure, so that each IntoElem is undone. It also brings the reader
        // back to this element, whose name is asked for again below.
        reader.OutOfElem();
        if (!isWhole)
            return false;
        AddXmlElement(parent, reader.GetTagName(), std::move(element), origin);
    }
    return true;
}

}  // namespace

// The empty origins are a temporary that lives until the call returns, which is as long as the
// reader refers to them.
bool CTokenRunValue::ParseJSON(const CString& text, int& errorPosition)
{
    return ParseJSON(text, {}, errorPosition);
}

bool CTokenRunValue::ParseJSON(const CString& text, const TextOrigins& origins, int& errorPosition)
{
    // Origins of another length are fitted to the text first, since the reader looks them up by
    // position.
    if (!origins.empty() && CountOf(origins) != text.GetLength())
        return ParseJSON(text, FitOrigins(origins, text.GetLength()), errorPosition);
    CRunBudget::CountTexts(text.GetLength());
    CJSONReader reader(origins);
    // Builds directly in this value, so after a failure it holds what was read before the error.
    // `errorPosition` is set only on failure.
    if (reader.Read(text, *this))
        return true;
    errorPosition = reader.GetErrorPosition();
    return false;
}

// Converts recursively, with a new value for each element and member. Data beyond the nesting
// limit is treated like Null and becomes Unset.
void CTokenRunValue::FromCDataObject(const CDataObject& data)
{
    const NestingGuard nesting;
    const auto convert = [](const CDataObject& item) {
        Handle value = std::make_unique<CTokenRunValue>();
        value->FromCDataObject(item);
        return value;
    };
    switch (nesting.IsTooDeep() ? CDataObject::Type::Null : data.GetDataType()) {
    case CDataObject::Type::Null: return Become(ValueType::Unset, kScalar);
    case CDataObject::Type::Boolean: return SetBoolean(data.GetBool());
    case CDataObject::Type::Integer: return SetValue(static_cast<double>(data.GetInt()));
    case CDataObject::Type::Double: return SetValue(data.GetDouble());
    case CDataObject::Type::String: return SetValue(data.GetString());
    case CDataObject::Type::Array:
        Become(ValueType::Variant, kArray);
        for (const CDataObject& element : data.GetArray())
            AddToArray(convert(element));
        return;
    case CDataObject::Type::Object:
        // A value that is already a dictionary keeps its members; those of `data` are added and
        // replace any with the same key.
        if (!IsPlain(ValueType::Dictionary))
            Become(ValueType::Dictionary, kScalar);
        for (const auto& [key, member] : data.GetObjectMap())
            SetPropertyAdr(key, convert(member));
        return;
    }
}

bool CTokenRunValue::FromXML(CMarkup& reader)
{
    return FromXML(reader, TextOrigin::Author);
}

// Adds to a dictionary that is already there, so an element can join an earlier one of the same
// name in an array. The limits count only what this call reads, not what the value held before.
bool CTokenRunValue::FromXML(CMarkup& reader, TextOrigin origin)
{
    if (!IsPlain(ValueType::Dictionary))
        Become(ValueType::Dictionary, kScalar);
    CXmlExtent extent;
    return ReadXmlLevel(*this, reader, 1, extent, XmlOrigin{origin});
}

bool CVeltoLanguage::FromJSON(CTokenRunValue* value, const CString& text, bool needDictionary, bool needArray,
                              CString& error)
{
    return FromJSON(value, text, {}, needDictionary, needArray, error);
}

// `value` is replaced in any case: by the part that was read if the JSON is invalid, and by the
// whole if only the kind is wrong. `error` is written only on failure. If both kinds are asked
// for, a dictionary is checked first.
bool CVeltoLanguage::FromJSON(CTokenRunValue* value, const CString& text, const TextOrigins& origins,
                              bool needDictionary, bool needArray, CString& error)
{
    // The text and its origins may belong to the value.
    CTokenRunValue parsed;
    int position = 0;
    const bool isValid = parsed.ParseJSON(text, origins, position);
    *value = std::move(parsed);
    if (!isValid)
        error.Format(u"Invalid JSON at position %d", position);
    else if (needDictionary && !value->IsPlain(ValueType::Dictionary))
        error = u"JSON not a dictionary";
    else if (needArray && !value->IsArray())
        error = u"JSON not an array";
    else
        return true;
    return false;
}

bool CVeltoLanguage::FromXML(CTokenRunValue* value, const CString& text, CString& error)
{
    return FromXML(value, text, {}, error);
}

bool CVeltoLanguage::FromXML(CTokenRunValue* value, const CString& text, const TextOrigins& origins, CString& error)
{
    // The document takes a copy of the text in UTF-8, and a node for each element, attribute and text.
    constexpr int64_t kDocumentBytesPerUnit = 8;
    // Is charged before the document is built and held until the method returns, as long as the
    // reader lives. A text of 1000 units reserves 8000 bytes.
    const CRunBudget::Reservation document(kDocumentBytesPerUnit * text.GetLength());
    CRunBudget::CountTexts(text.GetLength());
    CMarkup reader;
    if (!reader.SetDoc(text)) {
        error = reader.GetError();
        return false;
    }
    // Origins are not followed unit by unit through the XML: one outside unit makes the whole
    // document count as Outside. After a failure `value` keeps the elements read so far.
    if (!value->FromXML(reader, HasOutsideUnits(origins) ? TextOrigin::Outside : TextOrigin::Author)) {
        error = u"The XML holds more than one value may";
        return false;
    }
    return true;
}

// Gives the quoted name and a colon; the overloads append the value. Commas and braces are left to
// the caller, and the name goes in as it stands.
CString CVeltoLanguage::AddJSONProperty(const CString& name)
{
    return u'"' + name + u"\":";
}

CString CVeltoLanguage::AddJSONProperty(const CString& name, int value)
{
    return AddJSONProperty(name) + IntegerText(value);
}

CString CVeltoLanguage::AddJSONProperty(const CString& name, double value)
{
    return AddJSONProperty(name) + CStaticTools::ToJSONNumber(value);
}

CString CVeltoLanguage::AddJSONProperty(const CString& name, bool value)
{
    return AddJSONProperty(name) + (value ? u"true" : u"false");
}

// Leaves quoting the value to ToJson of CDataObject.
CString CVeltoLanguage::AddJSONProperty(const CString& name, const CString& value)
{
    return AddJSONProperty(name) + CDataObject(value).ToJson();
}

// Needed for literals: without this overload a char16_t pointer would pick the bool one, since
// that built-in conversion ranks above making a CString.
CString CVeltoLanguage::AddJSONProperty(const CString& name, const char16_t* value)
{
    return AddJSONProperty(name, CString(value));
}

// Written as a quoted string and not between # signs, so FromJSON reads it back as a text and not
// as a date.
CString CVeltoLanguage::AddJSONProperty(const CString& name, const COleDateTime& value)
{
    return AddJSONProperty(name, value.Format(u"%Y-%m-%d %H:%M:%S"));
}

}  // namespace velto
