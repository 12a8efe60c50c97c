/*
 * Turns a caught exception into the text kept as the last error. The type of the exception decides
 * where the text comes from, and only a database error uses the wording and detail of the
 * operation.
 */
#include "storage/store_operation.h"

#include <new>

#include "foundation/static_tools.h"
#include "platform/database/database_error.h"
#include "questionnaire/questionnaire.h"

namespace velto {
namespace {

constexpr uint32_t kOdbcErrorString = 102;
constexpr uint32_t kAdoErrorString = 104;
constexpr uint32_t kUnknownErrorString = 105;
constexpr int kLongestMessage = 255;

CString Describe(const StoreOperation& operation, const CDatabaseError& error)
{
    // Calling an empty std::function throws, so the detail is asked for only when one was given.
    const CString detail = operation.detail ? operation.detail() : CString();
    const CString message = error.GetDescription().Left(kLongestMessage);
    if (operation.wording == StoreOperation::Wording::Bare)
        return message + detail;
    if (operation.wording == StoreOperation::Wording::Odbc)
        return CStaticTools::InlineFormat(kOdbcErrorString, message, operation.name) + detail;
    return CStaticTools::InlineFormat(kAdoErrorString, operation.name, error.GetSource(), error.GetDescription()) +
           detail;
}

}  // namespace

void StoreOperation::Report(const std::exception& failure, CString& lastError) const
{
    // On pointers, dynamic_cast gives null for a mismatch, so control falls from test to test down
    // to the last branch, which can name only the operation.
    if (const auto* error = dynamic_cast<const CDatabaseError*>(&failure))
        lastError = Describe(*this, *error);
    else if (const auto* exception = dynamic_cast<const CException*>(&failure))
        lastError = exception->GetErrorMessage().Left(kLongestMessage);
    else if (dynamic_cast<const std::bad_alloc*>(&failure))
        lastError = CMemoryException().GetErrorMessage();
    else
        lastError = CStaticTools::InlineFormat(kUnknownErrorString, name);

    // Comes after the choice of text, so that the questionnaire receives the same one.
    if (questionnaire)
        questionnaire->SetLastError(lastError);
}

}  // namespace velto
