/*
 * Implements a JSON-like value that holds null, a boolean, a number, a text, an array or an
 * object, and writes it as JSON. Typed getters never convert: they fall back to a default when the
 * content has another type. Indexing and PushLast, by contrast, turn the value into the container
 * they need, dropping what was there. Children carry a pointer to their parent, so the code that
 * moves content or lets an array reallocate must also repair these links.
 */
#include "foundation/data_object.h"

#include <boost/variant/get.hpp>
#include <utility>

#include "foundation/json_parser.h"
#include "foundation/static_tools.h"
#include "platform/collections.h"
#include "platform/numbers.h"

namespace velto {

namespace {

// The type must match exactly: an Integer 3 asked for as a double gives the default. The reference
// is to the content or to defaultValue itself, so it lives no longer than that one does.
template <class Value, class Content>
const Value& ValueOr(const Content& content, const Value& defaultValue)
{
    const Value* value = std::get_if<Value>(&content);
    return value ? *value : defaultValue;
}

template <class Value, class Content>
const Value& ValueOrEmpty(const Content& content)
{
    // Shared by all calls, so that getters without a default can return a reference even when the
    // type does not match.
    static const Value kEmpty;
    return ValueOr(content, kEmpty);
}

template <class Content>
auto& MembersOf(Content& content)
{
    auto* members = std::get_if<CDataObject::ObjectMap>(&content);
    // Lookups through here throw on a value that is not an object, instead of turning it into one.
    if (!members)
        throw boost::bad_get();
    return *members;
}

/// The content as that container, which replaces a content of any other type.
template <class Container, class Content>
Container& Become(Content& content)
{
    Container* container = std::get_if<Container>(&content);
    return container ? *container : content.template emplace<Container>();
}

void AppendQuoted(CString& json, const CString& text)
{
    json += u'"';
    json += CJSONParser::EscapeJSONString(text);
    json += u'"';
}

void AppendJson(CString& json, const CDataObject& value);

void AppendArray(CString& json, const CDataObject::Array& elements)
{
    json += u'[';
    for (const CDataObject& element : elements) {
        // Comparing addresses finds the first element, so equal elements still get their commas.
        if (&element != &elements.front())
            json += u',';
        AppendJson(json, element);
    }
    json += u']';
}

void AppendObject(CString& json, const CDataObject::ObjectMap& members)
{
    json += u'{';
    for (const auto& [name, member] : members) {
        if (&member != &members.begin()->second)
            json += u',';
        AppendQuoted(json, name);
        json += u':';
        AppendJson(json, member);
    }
    json += u'}';
}

void AppendJson(CString& json, const CDataObject& value)
{
    switch (value.GetDataType()) {
    case CDataObject::Type::Null: json += u"null"; break;
    case CDataObject::Type::Boolean: json += value.GetBool() ? u"true" : u"false"; break;
    case CDataObject::Type::Integer: AppendInteger(json, value.GetInt()); break;
    case CDataObject::Type::Double: json += CStaticTools::ToJSONNumber(value.GetDouble()); break;
    case CDataObject::Type::String: AppendQuoted(json, value.GetString()); break;
    case CDataObject::Type::Array: AppendArray(json, value.GetArray()); break;
    case CDataObject::Type::Object: AppendObject(json, value.GetObjectMap()); break;
    }
}

}  // namespace

CDataObject::CDataObject() = default;
CDataObject::CDataObject(std::nullptr_t) {}
CDataObject::CDataObject(bool value) : m_content(value) {}
CDataObject::CDataObject(int value) : m_content(value) {}
CDataObject::CDataObject(double value) : m_content(value) {}
CDataObject::CDataObject(const CString& value) : m_content(value) {}
// Without this overload a character pointer would convert to bool and be stored as true.
CDataObject::CDataObject(const char16_t* value) : m_content(CString(value)) {}
CDataObject::CDataObject(Array elements) : m_content(std::move(elements)) {}
CDataObject::CDataObject(ObjectMap members) : m_content(std::move(members)) {}
// The parent link is not copied. The children are copied by this constructor too, so they do not
// point into the source either.
CDataObject::CDataObject(const CDataObject& other) : CObjet(), m_content(other.m_content) {}
CDataObject::~CDataObject() = default;

CDataObject::CDataObject(CDataObject&& other) noexcept : m_content(std::move(other.m_content))
{
    // The children moved along with their container but still name the old object as their parent.
    AdoptChildrenOf(other);
}

CDataObject& CDataObject::operator=(const CDataObject& other)
{
    // The copy is complete before the old content goes, so a value can be assigned one of its own
    // descendants, and a failed copy changes nothing.
    if (this != &other)
        *this = CDataObject(other);
    return *this;
}

CDataObject& CDataObject::operator=(CDataObject&& other) noexcept
{
    // The source dies with the old content when it lies inside it.
    CDataObject source(std::move(other));
    m_content = std::move(source.m_content);
    // Moving into the local object made it the children's parent, so they are adopted from there
    // and not from other. This object's own parent link stays unchanged.
    AdoptChildrenOf(source);
    return *this;
}

CDataObject CDataObject::MakeEmptyArray()
{
    return CDataObject(Array());
}

CDataObject CDataObject::MakeEmptyObject()
{
    return CDataObject(ObjectMap());
}

bool CDataObject::GetBool(bool defaultValue) const
{
    return ValueOr(m_content, defaultValue);
}

int CDataObject::GetInt(int defaultValue) const
{
    return ValueOr(m_content, defaultValue);
}

double CDataObject::GetDouble(double defaultValue) const
{
    return ValueOr(m_content, defaultValue);
}

const CString& CDataObject::GetString(const CString& defaultValue) const
{
    return ValueOr(m_content, defaultValue);
}

const CString& CDataObject::GetString() const
{
    return ValueOrEmpty<CString>(m_content);
}

const CDataObject::Array& CDataObject::GetArray(const Array& defaultValue) const
{
    return ValueOr(m_content, defaultValue);
}

const CDataObject::Array& CDataObject::GetArray() const
{
    return ValueOrEmpty<Array>(m_content);
}

const CDataObject::ObjectMap& CDataObject::GetObjectMap(const ObjectMap& defaultValue) const
{
    return ValueOr(m_content, defaultValue);
}

const CDataObject::ObjectMap& CDataObject::GetObjectMap() const
{
    return ValueOrEmpty<ObjectMap>(m_content);
}

bool CDataObject::HasKey(const CString& name) const
{
    // A value that is not an object has no keys and gives false, whereas FindKey, ObjectEnd and
    // keys throw.
    return GetObjectMap().contains(name);
}

CDataObject::ObjectMap::iterator CDataObject::FindKey(const CString& name)
{
    return MembersOf(m_content).find(name);
}

CDataObject::ObjectMap::const_iterator CDataObject::FindKey(const CString& name) const
{
    return MembersOf(m_content).find(name);
}

CDataObject::ObjectMap::iterator CDataObject::ObjectEnd()
{
    return MembersOf(m_content).end();
}

CDataObject::ObjectMap::const_iterator CDataObject::ObjectEnd() const
{
    return MembersOf(m_content).end();
}

std::vector<CString> CDataObject::keys() const
{
    std::vector<CString> names;
    for (const auto& member : MembersOf(m_content))
        names.push_back(member.first);
    return names;
}

CDataObject& CDataObject::operator[](const CString& name)
{
    // The name may be part of the content that becoming an object drops.
    CString key = name;
    // A missing name is added as null, so even a read through this operator can change the value.
    // On a null value, setting ["a"]["b"] to 1 builds {"a":{"b":1}}. The link is set on every
    // access, because a child from a constructor or a copy may lack it.
    return Become<ObjectMap>(m_content)[std::move(key)].SetParent(this);
}

CDataObject& CDataObject::operator[](const char16_t* name)
{
    return (*this)[CString(name)];
}

CDataObject& CDataObject::operator[](int index)
{
    return At(Become<Array>(m_content), index).SetParent(this);
}

CDataObject& CDataObject::operator[](const CDataObject& key)
{
    if (key.GetDataType() == Type::String)
        return (*this)[key.GetString()];
    if (key.GetDataType() == Type::Integer)
        return (*this)[key.GetInt()];
    // Other key types are refused, including a Double such as 1.0.
    throw boost::bad_get();
}

CDataObject& CDataObject::PushLast(CDataObject value)
{
    Array& elements = Become<Array>(m_content);
    // This must be asked before the append: with 4 elements and a capacity of 4, the next one
    // moves them all. Otherwise they stay in place and only the new element needs its link, which
    // keeps appending cheap.
    const bool grows = elements.size() == elements.capacity();
    elements.push_back(std::move(value));
    // Elements that were moved to a larger buffer have lost their link.
    if (grows) {
        // The elements' own children need nothing here, since the move constructor has already
        // pointed them to the new addresses.
        for (CDataObject& element : elements)
            element.SetParent(this);
    }
    return elements.back().SetParent(this);
}

CString CDataObject::ToJson() const
{
    CString json;
    AppendJson(json, *this);
    return json;
}

CDataObject& CDataObject::SetParent(CDataObject* parent)
{
    m_parent = parent;
    return *this;
}

void CDataObject::AdoptChildrenOf(const CDataObject& formerParent) noexcept
{
    // Only the address of the former parent is used, so it may already be emptied. A child without
    // a link to it is left alone.
    const auto adopt = [&](CDataObject& child) {
        if (child.m_parent == &formerParent)
            child.m_parent = this;
    };
    // One level is enough: the moved container keeps its elements at their addresses, so the links
    // of grandchildren still hold.
    if (Array* elements = std::get_if<Array>(&m_content)) {
        for (CDataObject& element : *elements)
            adopt(element);
    } else if (ObjectMap* members = std::get_if<ObjectMap>(&m_content)) {
        for (auto& member : *members)
            adopt(member.second);
    }
}

}  // namespace velto
