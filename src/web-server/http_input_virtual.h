#pragma once

#include "platform/string.h"
#include "web-server/isapi_parameter.h"

namespace velto {

/// One HTTP request, as the host presents it. A text that the request lacks is empty.
class CHttpInputVirtual {
public:
    virtual ~CHttpInputVirtual() = default;

    /// Those of the query and of a posted form. The library may rewrite "Action" and add "fullurl".
    virtual CIsapiParameter& GetRequestParameters() = 0;
    /// `loadBalancer` tells that the address was forwarded by one.
    virtual CString GetClientAddress(bool& loadBalancer) = 0;
    /// The library asks for "Accept" and "USER-AGENT".
    virtual CString GetRequestHeader(const CString& name) = 0;
    /// The library asks for "SERVER_NAME" and "URL", the path.
    virtual CString GetServerVariable(const CString& name) = 0;
    /// As it was sent, without the "?".
    virtual CString GetQueryString() = 0;

    /// The library reads it only for the JSON actions.
    const CString& GetBody() const { return m_body; }

protected:
    CHttpInputVirtual() = default;
    CHttpInputVirtual(const CHttpInputVirtual&) = default;
    CHttpInputVirtual& operator=(const CHttpInputVirtual&) = default;

    CString m_body;
};

}  // namespace velto
