#pragma once

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "platform/string.h"
#include "web-pages/field_names.h"

namespace velto {

class CIsapiParameter;

/// The posted fields that answer entries, by entry. It refers to the parameters, which must stay as they are.
class CPostedFields {
public:
    struct Field {
        FieldKind kind;
        /// The response that the name holds; 0 or -1 when it holds none.
        int32_t code;
        const CString& name;
        const CString& value;
    };

    explicit CPostedFields(const CIsapiParameter& parameters);

    /// In the order of their names.
    const std::vector<Field>& Of(int entry) const;

private:
    std::unordered_map<int32_t, std::vector<Field>> m_fieldsByEntry;
};

}  // namespace velto
