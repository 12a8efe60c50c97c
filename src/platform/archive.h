#pragma once

#include <bit>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/exception.h"
#include "platform/object.h"
#include "platform/string.h"

namespace velto {

class CFile;

static_assert(std::endian::native == std::endian::little, "Archives hold numbers as they lie in memory.");

/// A number or an enumeration, archived in its own size; a bool takes one byte. size_t is left out so that a size
/// cannot slip into a format as eight bytes.
template <class T>
concept ArchiveScalar = (std::is_arithmetic_v<T> || std::is_enum_v<T>)&&!std::same_as<T, size_t>;

/// What CArchive::ReadObject found. Both members are null for a null pointer.
struct LoadedObject {
    CObject* object = nullptr;
    std::unique_ptr<CObject> owner;  ///< Null when the archive only referred to an object that was read before.
};

/// A buffered binary stream over a file, in one direction: little-endian, with no padding.
///
/// Failures are CArchiveException, or the file's CFileException. A loading archive survives any bytes: it allocates
/// nothing for a count that the rest of the file cannot hold, and bounds the nesting of objects. One thread at a time.
///
/// Where both directions have the same fields, list them once:
///
///     archive.Transfer(m_id, m_caption, m_codes);
///     archive.TransferAs<int32_t>(m_mandatory);
///     archive.SerializeArray(m_elements);
class CArchive {
public:
    enum class Mode { Store, Load };

    static constexpr int kMaxNesting = 256;

    /// Starts at the file's position. The file must outlive the archive.
    CArchive(CFile* file, Mode mode, int bufferSize = 4096);
    CArchive(const CArchive&) = delete;
    CArchive& operator=(const CArchive&) = delete;
    /// Closes, but cannot report a failure: a writer calls Close itself.
    virtual ~CArchive();

    bool IsStoring() const { return m_mode == Mode::Store; }
    bool IsLoading() const { return m_mode == Mode::Load; }
    CFile* GetFile() const { return m_file; }
    /// Brings the file level with the archive: writes what is buffered, or steps back over what was read ahead.
    void Flush();
    /// Flushes and lets go of the file, which stays open.
    void Close();
    [[noreturn]] void Throw(CArchiveException::Cause cause) const;
    /// A bad format, with what is wrong in the file.
    [[noreturn]] void ThrowDamaged(std::u16string_view detail) const;

    void Write(const void* bytes, size_t size);
    /// Gives the number of bytes read, which is below `size` only at the end of the file.
    size_t Read(void* buffer, size_t size);
    /// Raises end-of-file when fewer bytes are left.
    void ReadExactly(void* buffer, size_t size);
    uint64_t GetBytesLeft() const;

    /// A count is 16 bits; from 0xFFFF on it escapes to 32, and then to 64.
    void WriteCount(size_t count);
    /// Raises end-of-file when the bytes left cannot hold that many items of at least `itemSize` bytes.
    size_t ReadCount(size_t itemSize = 1);
    /// The same check for a count that was stored as a plain number. A negative one fails it too.
    size_t CheckCount(int64_t count, size_t itemSize = 1) const;

    template <ArchiveScalar T>
    CArchive& operator<<(T value)
    {
        if (static_cast<size_t>(m_writeEnd - m_write) < sizeof value) {
            Write(&value, sizeof value);
        } else {
            std::memcpy(m_write, &value, sizeof value);
            m_write += sizeof value;
        }
        return *this;
    }
    /// Leaves `value` as it was when the read fails.
    template <ArchiveScalar T>
    CArchive& operator>>(T& value)
    {
        std::conditional_t<std::same_as<T, bool>, uint8_t, T> stored;
        if (static_cast<size_t>(m_readEnd - m_read) < sizeof stored) {
            ReadExactly(&stored, sizeof stored);
        } else {
            std::memcpy(&stored, m_read, sizeof stored);
            m_read += sizeof stored;
        }
        value = static_cast<T>(stored);
        return *this;
    }
    /// The next value: `archive.Read<int32_t>()`.
    template <class T>
    T Read()
    {
        T value{};
        *this >> value;
        return value;
    }

    /// A text is written as UTF-16. Reading also accepts the older form of one Windows-1252 byte to a character.
    CArchive& operator<<(std::u16string_view text);
    CArchive& operator>>(CString& text);
    /// Gives whether the stored text was UTF-16.
    bool ReadText(CString& text);
    /// A byte string is a count and the bytes.
    CArchive& operator<<(const std::string& bytes);
    CArchive& operator>>(std::string& bytes);

    /// Stores or loads each value in turn.
    template <class... Values>
    void Transfer(Values&... values)
    {
        if (IsStoring())
            ((*this << values), ...);
        else
            ((*this >> values), ...);
    }
    /// The same for values that are stored as another integer type, such as a bool in 32 bits.
    template <std::integral Stored, class... Values>
    void TransferAs(Values&... values)
    {
        if (IsStoring())
            ((*this << static_cast<Stored>(values)), ...);
        else
            ((values = static_cast<Values>(Read<Stored>())), ...);
    }

    /// Writes a null, a reference to an object written before, or the object's class and data. Objects are told apart
    /// by address, so each must stay alive until the archive is closed.
    void WriteObject(const CObject* object);
    /// Raises bad-class for an object that is no `requested`; null accepts any class.
    LoadedObject ReadObject(const CRuntimeClass* requested);
    /// An object for a single owner, or null. Raises bad-class for another class, and for an object read before.
    template <std::derived_from<CObject> T>
    std::unique_ptr<T> ReadOwnedObject()
    {
        LoadedObject loaded = ReadObject(&T::kRuntimeClass);
        if (loaded.object && !dynamic_cast<T*>(loaded.owner.get()))
            Throw(CArchiveException::Cause::BadClass);
        return std::unique_ptr<T>(static_cast<T*>(loaded.owner.release()));
    }

    CArchive& operator<<(const CObject* object);
    /// The caller takes over an object that is read for the first time.
    template <std::derived_from<CObject> T>
    CArchive& operator>>(T*& object)
    {
        LoadedObject loaded = ReadObject(&T::kRuntimeClass);
        if (loaded.object && !dynamic_cast<T*>(loaded.object))
            Throw(CArchiveException::Cause::BadClass);
        object = static_cast<T*>(loaded.owner ? loaded.owner.release() : loaded.object);
        return *this;
    }
    template <std::derived_from<CObject> T>
    CArchive& operator<<(const std::unique_ptr<T>& object)
    {
        return *this << object.get();
    }
    template <std::derived_from<CObject> T>
    CArchive& operator>>(std::unique_ptr<T>& object)
    {
        object = ReadOwnedObject<T>();
        return *this;
    }

    /// A count and the objects, which may be of any class, null or repeated. The caller passes an empty array for
    /// loading and takes over the objects, also those read before a failure.
    void SerializeArray(CObArray& objects);
    /// The same bytes for a vector of unique_ptr or shared_ptr, whose content loading replaces.
    /// Raises bad-class for an element that is null, of another class, or an object read before.
    template <class Owner, class T = typename Owner::element_type>
    void SerializeArray(std::vector<Owner>& objects)
    {
        if (IsStoring()) {
            WriteCount(objects.size());
            for (const Owner& object : objects)
                WriteObject(object.get());
            return;
        }
        objects.clear();
        for (size_t left = ReadCount(sizeof(uint16_t)); left > 0; --left) {
            std::unique_ptr<T> object = ReadOwnedObject<T>();
            if (!object)
                Throw(CArchiveException::Cause::BadClass);
            objects.push_back(std::move(object));
        }
    }

    /// One level of nesting, for a Serialize that calls itself without going through ReadObject. Raises bad-index
    /// beyond kMaxNesting levels, in both directions: what could not be loaded is not stored either.
    class NestingGuard {
    public:
        explicit NestingGuard(CArchive& archive);
        NestingGuard(const NestingGuard&) = delete;
        NestingGuard& operator=(const NestingGuard&) = delete;
        ~NestingGuard() { --m_archive.m_nesting; }

    private:
        CArchive& m_archive;
    };

protected:
    /// Stores or loads the data of an object that travels by pointer.
    virtual void SerializeObject(CObject& object) { object.Serialize(*this); }

private:
    /// Classes and objects share one numbering, in the order of their first appearance.
    struct LoadedEntry {
        const CRuntimeClass* runtimeClass = nullptr;
        CObject* object = nullptr;  ///< Null in the entry of a class.
    };

    void Require(Mode mode) const;
    void WriteClass(const CRuntimeClass& runtimeClass);
    const CRuntimeClass& ReadNewClass();
    const CRuntimeClass& LoadedClassAt(uint32_t index) const;
    CObject* LoadedObjectAt(uint32_t index, const CRuntimeClass* requested) const;
    LoadedObject ReadNewObject(const CRuntimeClass& runtimeClass);

    CFile* m_file;
    Mode m_mode;
    std::vector<char> m_buffer;
    // The range of the other direction stays empty, which sends a misuse to the checked path.
    char* m_write = nullptr;
    char* m_writeEnd = nullptr;
    const char* m_read = nullptr;
    const char* m_readEnd = nullptr;
    int m_nesting = 0;
    std::unordered_map<const void*, uint32_t> m_storedIndexes;
    std::vector<LoadedEntry> m_loaded;
};

/// A vector is a count and its items. Loading replaces the content.
template <class T>
CArchive& operator<<(CArchive& archive, const std::vector<T>& items)
{
    archive.WriteCount(items.size());
    for (const T& item : items)
        archive << item;
    return archive;
}

template <class T>
CArchive& operator>>(CArchive& archive, std::vector<T>& items)
{
    items.resize(archive.ReadCount(ArchiveScalar<T> ? sizeof(T) : 1));
    for (T& item : items)
        archive >> item;
    return archive;
}

}  // namespace velto
