#pragma once

#include "platform/exception.h"

namespace velto {

/// The end-of-file error of an archive that stops exactly between two values, as that of an older writer with fewer
/// fields does. An archive that is cut inside a value, or holds too large a count, raises a plain CArchiveException.
class CArchiveEndException : public CArchiveException {
public:
    explicit CArchiveEndException(const CString& fileName) : CArchiveException(Cause::EndOfFile, fileName) {}
};

}  // namespace velto
