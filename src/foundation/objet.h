#pragma once

#include <iosfwd>
#include <memory>
#include <vector>

#include "platform/object.h"

namespace velto {

class CArchiveVersion;

/// "Object": the base of the data classes, which are archived under a format version.
/// CRuntimeClass shows how a derived class makes itself known to archives.
class CObjet : public CObject {
public:
    /// An array that deletes its objects when it goes.
    class CAutoDeleteObArray : public CObArray {
    public:
        CAutoDeleteObArray() = default;
        CAutoDeleteObArray(const CAutoDeleteObArray&) = delete;
        CAutoDeleteObArray& operator=(const CAutoDeleteObArray&) = delete;
        ~CAutoDeleteObArray() { DeleteArray(*this); }
    };

    static const CRuntimeClass kRuntimeClass;
    const CRuntimeClass* GetRuntimeClass() const override { return &kRuntimeClass; }
    static std::unique_ptr<CObject> CreateObject();

    /// A plain archive has no version, so it carries none of the data.
    void Serialize(CArchive& /*archive*/) override {}
    /// Stores or loads the fields that the archive's version has.
    virtual void Serialize(CArchiveVersion& /*archive*/) {}

    /// The diagnostics that hosts call in their debug builds. The data classes have nothing to check or to show.
    void AssertValid() const {}
    void Dump(std::ostream& /*out*/) const {}

    /// "Destroy array": deletes each object once, however often it occurs, and empties the array.
    static void DetruireTableau(CObArray& objects);
    static void DeleteArray(CObArray& objects) { DetruireTableau(objects); }
    /// Each element is null or was converted from a CObjet pointer.
    static void DeleteArray(std::vector<void*>& objects);
};

}  // namespace velto
