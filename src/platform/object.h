#pragma once

#include <concepts>
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

namespace velto {

class CArchive;
class CObject;

/// What an archive knows of a class: its stored name, its base, and how to make one.
///
/// A class whose objects are archived by pointer declares two members, and defines the first in its source file.
/// That definition registers the name when the library is loaded:
///
///     class CEcran : public CObjet {
///     public:
///         static const CRuntimeClass kRuntimeClass;
///         const CRuntimeClass* GetRuntimeClass() const override { return &kRuntimeClass; }
///     };
///
///     const CRuntimeClass CEcran::kRuntimeClass = CRuntimeClass::Of<CEcran, CObjet>("CEcran");
///
/// Other classes need neither: they answer with the run-time class of their base.
class CRuntimeClass {
public:
    /// The schema number of every class. Formats differ by the version of the archive instead.
    static constexpr uint16_t kSchema = 1;

    /// `name` is a literal. A class without a public default constructor can be a base, but cannot be loaded.
    template <class Class, class Base>
    requires std::derived_from<Class, Base>
    static CRuntimeClass Of(std::string_view name)
    {
        if constexpr (std::default_initializable<Class>)
            return {name, &Base::kRuntimeClass, []() -> std::unique_ptr<CObject> { return std::make_unique<Class>(); }};
        else
            return {name, &Base::kRuntimeClass, nullptr};
    }
    CRuntimeClass(const CRuntimeClass&) = delete;
    CRuntimeClass& operator=(const CRuntimeClass&) = delete;

    /// Null for a name that no class has.
    static const CRuntimeClass* FromName(std::string_view name);

    std::string_view GetName() const { return m_name; }
    /// True for the class itself too.
    bool IsDerivedFrom(const CRuntimeClass* base) const;
    /// Null for a class that cannot be created.
    std::unique_ptr<CObject> CreateObject() const;

private:
    friend class CObject;
    using Factory = std::unique_ptr<CObject> (*)();

    CRuntimeClass(std::string_view name, const CRuntimeClass* base, Factory factory);

    std::string_view m_name;
    const CRuntimeClass* m_base;
    Factory m_factory;
};

/// The root of the classes that an archive can store by pointer.
class CObject {
public:
    static const CRuntimeClass kRuntimeClass;

    virtual ~CObject() = default;
    virtual const CRuntimeClass* GetRuntimeClass() const { return &kRuntimeClass; }
    bool IsKindOf(const CRuntimeClass* runtimeClass) const { return GetRuntimeClass()->IsDerivedFrom(runtimeClass); }

    /// Stores or loads the object's own data, by the direction of the archive.
    virtual void Serialize(CArchive& /*archive*/) {}

protected:
    CObject() = default;
    CObject(const CObject&) = default;
    CObject& operator=(const CObject&) = default;
};

/// Objects of any class. An array of one class is a vector of unique_ptr when it owns, of pointers when it does not.
using CObArray = std::vector<CObject*>;

}  // namespace velto
