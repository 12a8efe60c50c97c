#pragma once

#include <cstdint>

#include "platform/exception.h"

namespace velto {

/// Any failure of the database layer. Its texts never hold a password.
class CDatabaseError : public CException {
public:
    enum class Code : uint32_t {
        NoObject = 0x80004003,  ///< A connection, record set or table that was never opened.
        Failed = 0x80004005,    ///< The engine's own refusal.
        TypeMismatch = 0x80020005,
        RowNotFound = 0x80040E38,  ///< The row to change has gone from the table.
        NoCurrentRow = 0x800A0BCD,
        NotUpdatable = 0x800A0CB3,
        ItemNotFound = 0x800A0CC1,  ///< No table, column or parameter of that name or index.
        Closed = 0x800A0E78,
        NoProvider = 0x800A0E7A,
    };

    CDatabaseError(Code code, CString description, CString source = u"VelCmn")
        : CException(std::move(description)), m_code(code), m_source(std::move(source))
    {}

    Code GetCode() const noexcept { return m_code; }
    const CString& GetSource() const noexcept { return m_source; }
    const CString& GetDescription() const noexcept { return GetErrorMessage(); }

private:
    Code m_code;
    CString m_source;
};

/// What the pointer points at. Throws the NoObject error for a null one.
template <class Pointer>
auto& Opened(const Pointer& object)
{
    if (!object)
        throw CDatabaseError(CDatabaseError::Code::NoObject, u"Invalid pointer");
    return *object;
}

}  // namespace velto
