/*
 * Turns error causes and errno values into exceptions whose English message is complete once they
 * are built. The constructors choose a format from the cause, fill in the file name through
 * MessageAbout, and hand the text to CException, which keeps it both as a CString and in UTF-8.
 * For a failed system call, FromSystemError first reduces errno to a cause with CauseOf. Archive
 * causes that mean the same as a file cause borrow its format.
 */
#include "platform/exception.h"

#include <cerrno>
#include <utility>

#include "platform/encoding.h"

namespace velto {
namespace {

// Except for None, a format has one %s, the place of the file name that MessageAbout supplies.
std::u16string_view MessageFormat(CFileException::Cause cause)
{
    using Cause = CFileException::Cause;
    switch (cause) {
    case Cause::None: return u"No error occurred.";
    case Cause::FileNotFound: return u"%s was not found.";
    case Cause::BadPath: return u"%s contains an incorrect path.";
    case Cause::TooManyOpenFiles: return u"%s could not be opened because there are too many open files.";
    case Cause::AccessDenied: return u"Access to %s was denied.";
    case Cause::InvalidFile: return u"%s is not open for this operation.";
    case Cause::BadSeek: return u"Seek failed on %s.";
    case Cause::HardIo: return u"A hardware I/O error was reported while accessing %s.";
    case Cause::SharingViolation: return u"%s is in use.";
    case Cause::DiskFull: return u"Disk full while accessing %s.";
    case Cause::EndOfFile: return u"Attempted to access %s past its end.";
    default: return u"An unknown error occurred while accessing %s.";
    }
}

std::u16string_view MessageFormat(CArchiveException::Cause cause)
{
    using Cause = CArchiveException::Cause;
    switch (cause) {
    case Cause::None: return MessageFormat(CFileException::Cause::None);
    case Cause::ReadOnly: return u"Attempted to write to %s while reading it.";
    case Cause::EndOfFile: return MessageFormat(CFileException::Cause::EndOfFile);
    case Cause::WriteOnly: return u"Attempted to read from %s while writing it.";
    case Cause::BadIndex: return u"%s has a bad format.";
    case Cause::BadClass: return u"%s contains an unexpected object.";
    case Cause::BadSchema: return u"%s contains an incorrect schema.";
    default: return MessageFormat(CFileException::Cause::Generic);
    }
}

CString MessageAbout(std::u16string_view format, const CString& fileName)
{
    return Formatted(format, fileName.IsEmpty() ? u"an unnamed file" : fileName.View());
}

// Several errno values share a cause, so the cause alone cannot tell them apart: EACCES and EEXIST
// both give AccessDenied. The errno value kept in the exception still does.
CFileException::Cause CauseOf(int systemError)
{
    using Cause = CFileException::Cause;
    switch (systemError) {
    case ENOENT: return Cause::FileNotFound;
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP: return Cause::BadPath;
    case EMFILE:
    case ENFILE: return Cause::TooManyOpenFiles;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR:
    case EEXIST: return Cause::AccessDenied;
    case EBADF: return Cause::InvalidFile;
    case EINVAL:
    case ESPIPE: return Cause::BadSeek;
    case EIO: return Cause::HardIo;
    case EBUSY:
    case ETXTBSY: return Cause::SharingViolation;
    case ENOSPC:
    case EDQUOT:
    case EFBIG: return Cause::DiskFull;
    default: return Cause::Generic;
    }
}

}  // namespace

// The UTF-8 text is converted from m_message, not from the parameter, which has been moved from by
// then. This relies on m_message being declared first in the class.
CException::CException(CString message) : m_message(std::move(message)), m_utf8Message(ToUtf8(m_message)) {}

const char* CException::what() const noexcept
{
    // The conversion belongs in the constructor because it can allocate, and what() must not
    // throw. The pointer is good for as long as the exception lives.
    return m_utf8Message.c_str();
}

CInvalidArgException::CInvalidArgException(CString message) : CException(std::move(message)) {}

CMemoryException::CMemoryException() : CException(u"Out of memory.") {}

CNotSupportedException::CNotSupportedException(CString message) : CException(std::move(message)) {}

// EEXIST changes the text but not the cause: FromSystemError(EEXIST, u"a.txt") has the cause
// AccessDenied and says "a.txt already exists."
CFileException::CFileException(Cause cause, const CString& fileName, int systemError)
    : CException(MessageAbout(systemError == EEXIST ? u"%s already exists." : MessageFormat(cause), fileName)),
      m_cause(cause),
      m_fileName(fileName),
      m_systemError(systemError)
{}

CFileException CFileException::FromSystemError(int systemError, const CString& fileName)
{
    return CFileException(CauseOf(systemError), fileName, systemError);
}

CArchiveException::CArchiveException(Cause cause, const CString& fileName)
    : CException(MessageAbout(MessageFormat(cause), fileName)), m_cause(cause)
{}

// The detail is appended after formatting, so a percent sign in it is plain text.
CArchiveException::CArchiveException(const CString& fileName, std::u16string_view detail)
    : CException(MessageAbout(u"%s has a bad format: ", fileName) + detail), m_cause(Cause::BadIndex)
{}

void ThrowInvalidArgument()
{
    throw CInvalidArgException();
}

}  // namespace velto
