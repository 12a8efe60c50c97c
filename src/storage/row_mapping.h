#pragma once

#include <functional>
#include <type_traits>
#include <vector>

#include "storage/ado_recordset.h"

// Between the columns of a record and the properties of a model object.

namespace velto {

/// The objects of one of a questionnaire's or a question's lists.
template <class Owner, class Getter>
auto ListOf(Owner& owner, int count, Getter get)
{
    std::vector<std::invoke_result_t<Getter, Owner&, int>> items;
    for (int i = 0; i < count; ++i)
        items.push_back(std::invoke(get, owner, i));
    return items;
}

template <class Number>
Number ValueOr(Number column, Number whenNull)
{
    return CADORecordset::IsNull(column) ? whenNull : column;
}

template <class Number>
Number NullIf(Number value, Number none)
{
    if (value == none)
        CADORecordset::SetNull(value);
    return value;
}

/// One list of `link(column, getter, setter)` calls serves reading, with IntoObject, and saving, with IntoRow. A
/// fourth argument is the value that NULL stands for.
template <class Object>
struct IntoObject {
    Object& object;

    template <class Value, class Getter, class Setter>
    void operator()(const Value& column, Getter, Setter set) const
    {
        using Property = std::remove_cvref_t<std::invoke_result_t<Getter, Object&>>;
        std::invoke(set, object, static_cast<Property>(column));
    }
    template <class Value, class Getter, class Setter>
    void operator()(const Value& column, Getter get, Setter set, Value none) const
    {
        (*this)(ValueOr(column, none), get, set);
    }
};

template <class Object>
struct IntoRow {
    const Object& object;

    template <class Value, class Getter, class Setter>
    void operator()(Value& column, Getter get, Setter) const
    {
        column = static_cast<Value>(std::invoke(get, object));
    }
    template <class Value, class Getter, class Setter>
    void operator()(Value& column, Getter get, Setter, Value none) const
    {
        column = NullIf<Value>(std::invoke(get, object), none);
    }
};

}  // namespace velto
