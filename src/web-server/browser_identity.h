#pragma once

#include "platform/string.h"

namespace velto {

class CHttpInputVirtual;
class CHttpMasqueSaisie;
class CIsapiParameter;

/// Stores the client's address in the interview, when the host knows it.
void StoreClientAddress(CHttpInputVirtual& request, CHttpMasqueSaisie& interview);
/// Stores what the identity page posted. False when it posted no identity, which is then stored as "false".
bool StoreBrowserIdentity(const CIsapiParameter& parameters, CHttpMasqueSaisie& interview);
/// The parameters of the starting request, which the identity page carried along, with the identity that it posted.
/// When it carried none, the posted parameters themselves.
CIsapiParameter UnpackStartParameters(const CIsapiParameter& posted);
/// The name of the browser in a User-Agent header.
CString FindBrowserName(const CString& userAgent);

}  // namespace velto
