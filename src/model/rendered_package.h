#pragma once

#include <vector>

#include "interview/masque_saisie_error_storing.h"
#include "model/media_resource.h"

namespace velto {

/// How the rendering of a design package ended. Hosts see the numbers.
namespace RenderStatus {
enum Code : int {
    Success = 0,
    NoControl = -2,
    NoPage = -7,  ///< No page template, or no question at the position.
    RunFailed = -9,
};
}  // namespace RenderStatus

/// What a question control adds to a page. After a failure the texts are empty.
struct CMediaResource::RenderedQmc {
    CString OutputName;
    CString Head;
    CString Html;
    CString Foot;
    int ErrorCode = 0;  ///< The package's QmcErrorType.
    int Status = RenderStatus::Success;
    CString ErrorMessage;
    std::vector<CMasqueSaisieErrorStoring::CErrorInfo> Errors;  ///< The interview's, once the control has run.
};

/// A DOM page inside its page template. After a failure the texts are empty.
struct CMediaResource::RenderedQmp {
    CString OutputName;
    CString Html;  ///< The whole document, which holds the next three.
    CString Head;
    CString FormPart;  ///< Empty when the master page has no form.
    CString Foot;
    int ErrorCode = 0;  ///< The QmcErrorType of the template or control that failed.
    int Status = RenderStatus::Success;
    CString ErrorMessage;
    std::vector<CMasqueSaisieErrorStoring::CErrorInfo> Errors;  ///< The interview's, once the template has run.
};

}  // namespace velto
