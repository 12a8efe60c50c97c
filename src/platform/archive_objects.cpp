#include "platform/archive.h"

namespace velto {
namespace {

using Cause = CArchiveException::Cause;

// An object starts with a 16-bit tag: the index of an object or, with the top bit, of a class. Index 0 is null.
constexpr uint16_t kNullTag = 0;
constexpr uint16_t kClassBit = 0x8000;
/// The schema, the length of the name and the name follow.
constexpr uint16_t kNewClassTag = 0xFFFF;
/// The index follows in 32 bits.
constexpr uint16_t kLargeIndexTag = 0x7FFF;
constexpr uint32_t kLargeClassBit = 0x80000000;

struct Reference {
    uint32_t index;
    bool isClass;
};

void WriteReference(CArchive& archive, Reference reference)
{
    if (reference.index < kLargeIndexTag)
        archive << static_cast<uint16_t>(reference.index | (reference.isClass ? kClassBit : 0));
    else
        archive << kLargeIndexTag << (reference.index | (reference.isClass ? kLargeClassBit : 0));
}

Reference ReadReference(CArchive& archive, uint16_t tag)
{
    if (tag != kLargeIndexTag)
        return {tag & ~uint32_t{kClassBit}, (tag & kClassBit) != 0};
    const auto largeTag = archive.Read<uint32_t>();
    return {largeTag & ~kLargeClassBit, (largeTag & kLargeClassBit) != 0};
}

}  // namespace

CArchive::NestingGuard::NestingGuard(CArchive& archive) : m_archive(archive)
{
    if (archive.m_nesting >= kMaxNesting)
        archive.Throw(Cause::BadIndex);
    ++archive.m_nesting;
}

CArchive& CArchive::operator<<(const CObject* object)
{
    WriteObject(object);
    return *this;
}

void CArchive::WriteObject(const CObject* object)
{
    if (!object) {
        *this << kNullTag;
    } else if (const auto stored = m_storedIndexes.find(object); stored != m_storedIndexes.end()) {
        WriteReference(*this, {stored->second, false});
    } else {
        const NestingGuard level(*this);
        WriteClass(*object->GetRuntimeClass());
        m_storedIndexes.emplace(object, m_storedIndexes.size() + 1);
        // One Serialize serves both directions, so it cannot be const.
        SerializeObject(const_cast<CObject&>(*object));
    }
}

void CArchive::WriteClass(const CRuntimeClass& runtimeClass)
{
    const auto [stored, isNew] = m_storedIndexes.emplace(&runtimeClass, m_storedIndexes.size() + 1);
    if (!isNew)
        return WriteReference(*this, {stored->second, true});
    const std::string_view name = runtimeClass.GetName();
    *this << kNewClassTag << CRuntimeClass::kSchema << static_cast<uint16_t>(name.size());
    Write(name.data(), name.size());
}

LoadedObject CArchive::ReadObject(const CRuntimeClass* requested)
{
    const auto tag = Read<uint16_t>();
    const CRuntimeClass* runtimeClass = nullptr;
    if (tag == kNewClassTag)
        runtimeClass = &ReadNewClass();
    else if (const Reference reference = ReadReference(*this, tag); reference.isClass)
        runtimeClass = &LoadedClassAt(reference.index);
    else
        return {LoadedObjectAt(reference.index, requested), nullptr};

    if (requested && !runtimeClass->IsDerivedFrom(requested))
        Throw(Cause::BadClass);
    return ReadNewObject(*runtimeClass);
}

const CRuntimeClass& CArchive::ReadNewClass()
{
    const auto schema = Read<uint16_t>();
    std::string name(CheckCount(Read<uint16_t>()), '\0');
    ReadExactly(name.data(), name.size());

    const CRuntimeClass* runtimeClass = CRuntimeClass::FromName(name);
    if (!runtimeClass)
        Throw(Cause::BadClass);
    if (schema != CRuntimeClass::kSchema)
        Throw(Cause::BadSchema);
    m_loaded.push_back({runtimeClass, nullptr});
    return *runtimeClass;
}

const CRuntimeClass& CArchive::LoadedClassAt(uint32_t index) const
{
    if (index >= m_loaded.size() || !m_loaded[index].runtimeClass || m_loaded[index].object)
        Throw(Cause::BadIndex);
    return *m_loaded[index].runtimeClass;
}

CObject* CArchive::LoadedObjectAt(uint32_t index, const CRuntimeClass* requested) const
{
    if (index == kNullTag)
        return nullptr;
    if (index >= m_loaded.size() || !m_loaded[index].object)
        Throw(Cause::BadIndex);
    // The entry is asked, not the object, which its owner may have dropped by now.
    if (requested && !m_loaded[index].runtimeClass->IsDerivedFrom(requested))
        Throw(Cause::BadClass);
    return m_loaded[index].object;
}

LoadedObject CArchive::ReadNewObject(const CRuntimeClass& runtimeClass)
{
    const NestingGuard level(*this);
    std::unique_ptr<CObject> object = runtimeClass.CreateObject();
    if (!object)
        throw CMemoryException();

    const size_t index = m_loaded.size();
    m_loaded.push_back({&runtimeClass, object.get()});
    try {
        SerializeObject(*object);
    } catch (...) {
        // The object goes, with all that it has read. A reader that carries on must not be led back to them.
        for (size_t i = index; i < m_loaded.size(); ++i) {
            if (m_loaded[i].object)
                m_loaded[i] = {};
        }
        throw;
    }
    return {m_loaded[index].object, std::move(object)};
}

void CArchive::SerializeArray(CObArray& objects)
{
    if (IsStoring()) {
        WriteCount(objects.size());
        for (const CObject* object : objects)
            WriteObject(object);
    } else {
        objects.assign(ReadCount(sizeof kNullTag), nullptr);
        for (CObject*& object : objects)
            *this >> object;
    }
}

}  // namespace velto
