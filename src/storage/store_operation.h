#pragma once

#include <exception>
#include <functional>
#include <string_view>
#include <type_traits>

#include "platform/string.h"

namespace velto {

class CQuestionnaire;

/// What a store operation says of itself when it fails.
struct StoreOperation {
    enum class Wording {
        Ado,   ///< "Error accessing database in NAME : [source] description"
        Odbc,  ///< "Database error 'description' in NAME"
        Bare,  ///< The description alone.
    };

    std::u16string_view name;                 ///< With its class: "CDBStructureAdo::Open". Callers see it.
    CQuestionnaire* questionnaire = nullptr;  ///< When given, its last error receives the text too.
    std::function<CString()> detail = {};     ///< Asked after a database error, for a text to append.
    Wording wording = Wording::Ado;

    /// A database error is worded as above; any other exception of the library gives its own message.
    void Report(const std::exception& failure, CString& lastError) const;
};

/// The error convention of every store, and the only place where one catches. Runs `work`, which gives a bool or
/// nothing (true). An exception becomes false and a text in `lastError`; a plain false leaves the text as it is.
template <class Work>
bool AttemptOperation(const StoreOperation& operation, CString& lastError, Work&& work)
{
    try {
        if constexpr (std::is_void_v<std::invoke_result_t<Work>>) {
            work();
            return true;
        } else {
            return work();
        }
    } catch (const std::exception& failure) {
        operation.Report(failure, lastError);
        return false;
    }
}

}  // namespace velto
