#pragma once

#include <exception>
#include <string>
#include <string_view>

#include "platform/string.h"

namespace velto {

/// The base of everything that the library throws. Thrown by value, caught by reference.
class CException : public std::exception {
public:
    explicit CException(CString message);

    const CString& GetErrorMessage() const noexcept { return m_message; }
    /// The message in UTF-8.
    const char* what() const noexcept override;

private:
    CString m_message;
    std::string m_utf8Message;
};

/// An index out of range, or another argument that an operation cannot accept.
class CInvalidArgException : public CException {
public:
    explicit CInvalidArgException(CString message = u"Encountered an improper argument.");
};

/// An object could not be created. Running out of memory is std::bad_alloc, as everywhere.
class CMemoryException : public CException {
public:
    CMemoryException();
};

class CNotSupportedException : public CException {
public:
    explicit CNotSupportedException(CString message = u"Attempted an unsupported operation.");
};

class CFileException : public CException {
public:
    enum class Cause {
        None = 0,
        Generic = 1,
        FileNotFound = 2,
        BadPath = 3,
        TooManyOpenFiles = 4,
        AccessDenied = 5,
        InvalidFile = 6,
        BadSeek = 9,
        HardIo = 10,
        SharingViolation = 11,
        DiskFull = 13,
        EndOfFile = 14,
    };

    explicit CFileException(Cause cause = Cause::None, const CString& fileName = {}, int systemError = 0);
    /// The exception for a value of errno.
    static CFileException FromSystemError(int systemError, const CString& fileName);

    Cause GetCause() const noexcept { return m_cause; }
    const CString& GetFileName() const noexcept { return m_fileName; }
    /// The value of errno, or 0.
    int GetSystemError() const noexcept { return m_systemError; }

private:
    Cause m_cause;
    CString m_fileName;
    int m_systemError;
};

class CArchiveException : public CException {
public:
    enum class Cause {
        None = 0,
        Generic = 1,
        ReadOnly = 2,   ///< A write to an archive that is loading.
        EndOfFile = 3,  ///< Also a count of more items than the bytes left can hold.
        WriteOnly = 4,  ///< A read from an archive that is storing.
        BadIndex = 5,
        BadClass = 6,
        BadSchema = 7,  ///< Also a format version that the reader does not know.
    };

    explicit CArchiveException(Cause cause, const CString& fileName = {});
    /// A bad format, with what is wrong: "NAME has a bad format: DETAIL".
    CArchiveException(const CString& fileName, std::u16string_view detail);

    Cause GetCause() const noexcept { return m_cause; }

private:
    Cause m_cause;
};

/// Throws CInvalidArgException. Out of line, so that a range check stays small.
[[noreturn]] void ThrowInvalidArgument();

}  // namespace velto
