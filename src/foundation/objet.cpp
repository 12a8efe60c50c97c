#include "foundation/objet.h"

#include <unordered_set>

namespace velto {
namespace {

/// An array that was loaded from an archive can hold one object several times.
template <class Object, class Pointer>
void DeleteEachOnce(std::vector<Pointer>& objects)
{
    std::unordered_set<Pointer> deleted;
    for (const Pointer object : objects) {
        if (deleted.insert(object).second)
            delete static_cast<Object*>(object);
    }
    objects.clear();
}

}  // namespace

const CRuntimeClass CObjet::kRuntimeClass = CRuntimeClass::Of<CObjet, CObject>("CObjet");

std::unique_ptr<CObject> CObjet::CreateObject()
{
    return kRuntimeClass.CreateObject();
}

void CObjet::DetruireTableau(CObArray& objects)
{
    DeleteEachOnce<CObject>(objects);
}

void CObjet::DeleteArray(std::vector<void*>& objects)
{
    DeleteEachOnce<CObjet>(objects);
}

}  // namespace velto
