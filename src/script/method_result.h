#pragma once

#include <utility>

#include "foundation/objet.h"
#include "platform/string.h"
#include "script/token_run_value.h"

namespace velto {

/// The outcome of a method that can fail without stopping the script, such as "LoadJSON".
class CTokenRunValue::CMethodResult : public CObjet {
public:
    CMethodResult() = default;
    CMethodResult(bool success, int errorCode, CString errorMessage)
        : m_success(success), m_errorCode(errorCode), m_errorMessage(std::move(errorMessage))
    {}

    bool IsSuccess() const { return m_success; }
    /// 0 when there is no error.
    int GetErrorCode() const { return m_errorCode; }
    const CString& GetErrorMessage() const { return m_errorMessage; }

private:
    bool m_success = false;
    int m_errorCode = 0;
    CString m_errorMessage;
};

}  // namespace velto
