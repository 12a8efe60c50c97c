// The files in which interviews are kept. Their content is in record_format.cpp.

#include <cstdlib>

#include "foundation/archive_version.h"
#include "foundation/string_table.h"
#include "interview/masque_saisie.h"
#include "interview/record_format.h"
#include "platform/file.h"
#include "platform/file_system.h"

namespace velto {
namespace {

constexpr std::u16string_view kCompletedExtension = u".dat";
constexpr uint32_t kUnknownErrorText = 101;
constexpr int kMaxErrorLength = 255;
/// The room that is made in a memory file before a record is written to it.
constexpr uint64_t kBytesPerEntry = 66;

// The sign is dropped, so -12 and 12 both name "Intvw12". Widening to 64 bits first keeps std::abs
// defined for the lowest 32-bit number.
CString NumberedName(const CString& folder, int32_t number)
{
    return folder + Formatted(u"Intvw%d", std::abs(int64_t{number}));
}

CString WithExtensionIf(bool withExtension, const CString& name)
{
    return withExtension ? name + kCompletedExtension : name;
}

// The archive is closed before this returns, because callers then commit the file or rewind it to
// read it again. Exceptions pass through to the caller.
void SerializeThrough(CMasqueSaisie& interview, CFile& file, CArchive::Mode mode)
{
    CArchiveVersion archive(&file, mode);
    interview.Serialize(archive);
    archive.Close();
}

}  // namespace

void CMasqueSaisie::SetLastError(const CException& error)
{
    m_lastError = error.GetErrorMessage().Left(kMaxErrorLength);
}

// Runs the operation and turns an exception into false with its reason in m_lastError. A
// CException gives its own message, a standard exception a general text from the string table. An
// operation that merely returns false leaves m_lastError as it was.
template <class Operation>
bool CMasqueSaisie::Attempt(Operation operation)
{
    try {
        return operation();
    } catch (const CException& error) {
        SetLastError(error);
    } catch (const std::exception&) {
        m_lastError = TableString(kUnknownErrorText);
    }
    return false;
}

void CMasqueSaisie::Serialize(CArchiveVersion& archive)
{
    RecordFormat record(*this, archive);
    if (archive.IsStoring())
        record.Write();
    else
        record.Read();
}

CString CMasqueSaisie::GetFileName(bool withExtension, int32_t number, bool forRdq) const
{
    // Number 0 stands for the interview's own seed. With number 7, the extension and forRdq, the
    // name is the directory followed by "Intvw7_ToRDQ.dat".
    const CString name = NumberedName(m_directory, number != 0 ? number : m_seed);
    return WithExtensionIf(withExtension, forRdq ? name + u"_ToRDQ" : name);
}

bool CMasqueSaisie::Save(int32_t number)
{
    return Attempt([&] {
        CReplacementFile file(GetFileName(false, number, false));
        // SaveToFile catches its own exceptions, so its result must be tested here: Commit may run
        // only after the whole record was written. The reason for a failure is already in
        // m_lastError by then.
        if (!SaveToFile(file))
            return false;
        file.Commit();
        return true;
    });
}

bool CMasqueSaisie::SaveToFile(CFile& file)
{
    return Attempt([&] {
        SerializeThrough(*this, file, CArchive::Mode::Store);
        return true;
    });
}

bool CMasqueSaisie::SaveToMemoryFile(CMemFile& memory)
{
    memory.SetLength(kBytesPerEntry * static_cast<uint64_t>(GetNbreReponse()));
    return SaveToFile(memory);
}

bool CMasqueSaisie::Lire(int32_t a, int32_t b, int32_t c, bool withExtension)
{
    // The numbers 1, 2 and 3 with the extension give "PIntvw-1-2-3.dat" after the directory.
    // Unlike NumberedName, this form keeps a minus sign.
    return Read(WithExtensionIf(withExtension, Formatted(u"%sPIntvw-%ld-%ld-%ld", m_directory, a, b, c)));
}

bool CMasqueSaisie::Lire(int32_t number, bool withExtension)
{
    return Read(WithExtensionIf(withExtension, NumberedName(m_directory, number)));
}

bool CMasqueSaisie::Read(const CString& path)
{
    m_lastError.Empty();
    return Attempt([&] {
        CFile file(path, CFile::Mode::Read);
        return ReadFromFile(file);
    });
}

bool CMasqueSaisie::ReadFromFile(CFile& file)
{
    // A record that ends early reads with a reason, which only this read may leave.
    m_lastError.Empty();
    return Attempt([&] {
        SerializeThrough(*this, file, CArchive::Mode::Load);
        return true;
    });
}

bool CMasqueSaisie::RenameAsCompleted(int32_t number, bool forRdq)
{
    CFileException error;
    // The working file has no extension and the completed one has, so the rename is what marks
    // completion. IfExists::Fail makes it fail when a completed file of that name exists, rather
    // than replace it.
    if (RenameFile(GetFileName(false, number, false), GetFileName(true, number, forRdq), IfExists::Fail, &error))
        return true;
    SetLastError(error);
    return false;
}

bool CMasqueSaisie::DeleteFile(int32_t number, bool withExtension)
{
    CFileException error;
    if (RemoveFile(GetFileName(withExtension, number, false), &error))
        return true;
    SetLastError(error);
    return false;
}

// Copies the other interview's record into this one by storing it in memory and loading it back.
// Nothing is caught here, unlike in Save and Read, so an exception reaches the caller.
void CMasqueSaisie::UpdateQuestionnaire(const CMasqueSaisie& other)
{
    CMemFile record;
    // Storing only fills in what the interview knows from its questionnaire.
    SerializeThrough(const_cast<CMasqueSaisie&>(other), record, CArchive::Mode::Store);
    // Storing leaves the file position at the end, and loading must start at the beginning.
    record.SeekToBegin();
    SerializeThrough(*this, record, CArchive::Mode::Load);
}

}  // namespace velto
