#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <variant>
#include <vector>

#include "foundation/objet.h"
#include "platform/string.h"

namespace velto {

/// A JSON value. It owns its whole subtree; the members of an object are kept in ordinal order of their names.
///
/// A copy starts without a parent and an assignment keeps the target's. The parent link of a member or element is set
/// when it is reached through operator[] or added by PushLast. A reference to an element lasts until its array grows.
///
/// Operations that need an object or a key of a certain type throw boost::bad_get (a std::exception) otherwise.
class CDataObject : public CObjet {
public:
    enum class Type : int32_t { Null = 0, Boolean = 1, Integer = 2, Double = 3, String = 4, Array = 5, Object = 6 };

    using Array = std::vector<CDataObject>;
    using ObjectMap = std::map<CString, CDataObject>;

    CDataObject();
    CDataObject(std::nullptr_t);
    CDataObject(bool value);
    CDataObject(int value);
    CDataObject(double value);
    CDataObject(const CString& value);
    CDataObject(const char16_t* value);
    /// Any other pointer would silently become a boolean.
    CDataObject(const void*) = delete;
    explicit CDataObject(Array elements);
    explicit CDataObject(ObjectMap members);

    CDataObject(const CDataObject& other);
    CDataObject(CDataObject&& other) noexcept;
    /// The source may lie inside the target.
    CDataObject& operator=(const CDataObject& other);
    CDataObject& operator=(CDataObject&& other) noexcept;
    ~CDataObject() override;

    static CDataObject MakeEmptyArray();
    static CDataObject MakeEmptyObject();

    Type GetDataType() const { return static_cast<Type>(m_content.index()); }
    bool IsNull() const { return GetDataType() == Type::Null; }
    CDataObject* GetParent() const { return m_parent; }

    /// The content when the value has exactly that type, else the default: an integer is not a double. A default that
    /// is returned by reference must outlive the result; the forms without one give an empty text or container.
    bool GetBool(bool defaultValue = false) const;
    int GetInt(int defaultValue = 0) const;
    double GetDouble(double defaultValue = 0) const;
    const CString& GetString(const CString& defaultValue) const;
    const CString& GetString() const;
    const Array& GetArray(const Array& defaultValue) const;
    const Array& GetArray() const;
    const ObjectMap& GetObjectMap(const ObjectMap& defaultValue) const;
    const ObjectMap& GetObjectMap() const;

    /// False for a value that is no object.
    bool HasKey(const CString& name) const;

    /// These need an object. FindKey gives ObjectEnd() when there is no such member.
    ObjectMap::iterator FindKey(const CString& name);
    ObjectMap::const_iterator FindKey(const CString& name) const;
    ObjectMap::iterator ObjectEnd();
    ObjectMap::const_iterator ObjectEnd() const;
    std::vector<CString> keys() const;

    /// The member of that name, created null when missing. Any other value first becomes an empty object.
    CDataObject& operator[](const CString& name);
    CDataObject& operator[](const char16_t* name);

    /// Any other value first becomes an empty array. Throws the invalid-argument exception for an index outside it.
    CDataObject& operator[](int index);

    /// A member for a string key, an element for an integer key.
    CDataObject& operator[](const CDataObject& key);

    /// Appends the value and returns the new element. Any other value first becomes an empty array.
    CDataObject& PushLast(CDataObject value);

    /// Compact JSON text. A NaN or an infinity is written as null.
    CString ToJson() const;
    void ToJson(CString& json) const { json = ToJson(); }

private:
    CDataObject& SetParent(CDataObject* parent);
    void AdoptChildrenOf(const CDataObject& formerParent) noexcept;

    /// The alternatives stand in the order of Type.
    std::variant<std::monostate, bool, int, double, CString, Array, ObjectMap> m_content;
    CDataObject* m_parent = nullptr;
};

}  // namespace velto
