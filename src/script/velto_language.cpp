/*
 * Sets up the base language and gives the neutral answers that a dialect may override.
 * Constructing an object seeds the random generator and fetches the shared keyword table, which
 * PrepareKeywords fills group by group. Most of the remaining hooks simply decline or do nothing,
 * so the base runs scripts that have no host objects.
 */
#include "script/velto_language.h"

#include <algorithm>
#include <ctime>

#include "platform/locale.h"
#include "platform/random.h"

namespace velto {

constinit CSharedKeywordMap CVeltoLanguage::m_pMapKeywords(&CVeltoLanguage::PrepareKeywords);

CVeltoLanguage::CVeltoLanguage()
{
    // The addition is unsigned because two clock values overflow an int32_t: 1,700,000,000 twice
    // is 3,400,000,000, which is negative when read as signed. Subtracting from 0U then gives
    // 894,967,296, a seed that is not negative.
    const uint32_t sum =
        static_cast<uint32_t>(CVeltoLanguage::GetBaseSeed()) + static_cast<uint32_t>(CVeltoLanguage::GetCustomSeed());
    SeedRandomGenerator(static_cast<int32_t>(static_cast<int32_t>(sum) < 0 ? 0U - sum : sum));
    m_pMapKeywords.Get();
}

[[gnu::hot]] void CVeltoLanguage::SeedRandomGenerator(int32_t sum)
{
    // Unsigned, so that adding 1 wraps. A seed of 1234 passes 1 + 6 = 7 as the second argument.
    // For 2147483647 the remainder is -8, and max keeps the argument at 1.
    const auto seed = static_cast<uint32_t>(sum);
    // Close seeds give close first draws.
    SRand(seed, 1 + std::max(static_cast<int32_t>(seed + 1) % 10 + 1, 0));
}

void CVeltoLanguage::PrepareKeywords(CKeywordMap& keywords)
{
    AddBuiltins(keywords);
    AddNumberMethodsAndProperties(keywords);
    AddStringMethodsAndProperties(keywords);
    AddDateMethodsAndProperties(keywords);
    AddArrayMethodsAndProperties(keywords);
    AddVariantMethodsAndProperties(keywords);
    AddDictionaryMethodsAndProperties(keywords);
    AddMethodResultTypeMethodsAndProperties(keywords);
}

bool CVeltoLanguage::IsRegisteredKeyword(const CString& name)
{
    return m_pMapKeywords.Get().Find(name) != nullptr;
}

void CVeltoLanguage::FreeKeywords()
{
    m_pMapKeywords.Free();
}

int32_t CVeltoLanguage::GetLanguageID()
{
    return LOCALE_USER_DEFAULT;
}

int32_t CVeltoLanguage::GetBaseSeed()
{
    return static_cast<int32_t>(std::time(nullptr));
}

int32_t CVeltoLanguage::GetCustomSeed()
{
    return CVeltoLanguage::GetBaseSeed();
}

// The base language has no objects, no modules of its own and nothing to forbid.

bool CVeltoLanguage::IsQuestionObject(const CString&, ScriptMode, bool, int&, bool&, CString*)
{
    return false;
}

bool CVeltoLanguage::ImportModule(CPrecompiledScript&, const CString&)
{
    return false;
}

CToken* CVeltoLanguage::AddImplicitObjectProperty(CToken& object, CCompilation&) const
{
    return &object;
}

void CVeltoLanguage::ReduceDynamicQuestion(CToken&) {}

bool CVeltoLanguage::ReduceCustomObject(CToken& token, CCompilation& compilation)
{
    // Unlike the other hooks, this one reports an error, because no base rule can give meaning to
    // a custom object.
    return compilation.Fail(ScriptError::DotNeedsObject, token);
}

bool CVeltoLanguage::IsCurrentQMC()
{
    return false;
}

bool CVeltoLanguage::IsCurrentQMP()
{
    return false;
}

void CVeltoLanguage::FindScriptOptimisationInformation(CPrecompiledScript&) {}

bool CVeltoLanguage::IsScriptUsingUnauthorisedModules(const CPrecompiledScript&, const CPrecompiledScript&,
                                                      ScriptFault&, VisitedScripts&)
{
    return false;
}

}  // namespace velto
