#pragma once

#include "storage/main_table.h"

namespace velto {

inline constexpr std::u16string_view kEncryptedAddressField = u"IPAddressEncrypted";

/// The columns of the interview table behind its key, in the order of their creation. They are the fixed fields of the
/// main response table, with a few differences.
const std::vector<MainField>& InterviewFields();

}  // namespace velto
