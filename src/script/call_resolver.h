#pragma once

#include "script/velto_language.h"

namespace velto {

/// Joins one call to its arguments: chooses among the meanings of its word, checks the types and places the call.
class CCallResolver {
public:
    CCallResolver(const CVeltoLanguage& language, CCompilation& compilation, CToken& call, COperandStack& arguments)
        : m_language(language), m_compilation(compilation), m_call(call), m_arguments(arguments)
    {}

    /// On success the call, unless it is a procedure, has taken the place of its arguments. A failure without an error
    /// code means that the dialect does not know the call.
    bool Resolve(const CPrecompiledScript& script);

    /// Tries the call's meaning and its homonyms, first without implicit properties and then with them. Without an
    /// `object` only plain functions are tried. On failure the call is its last meaning, and the error that of the last
    /// attempt.
    bool MatchHomonyms(const CToken* object);
    /// Adds the call to the final stack and to the operands; returns true.
    bool PlaceCall();

private:
    bool ResolveUserFunction(const CPrecompiledScript& script);
    bool ResolveBuiltin();

    // The functions that no prototype describes. Each has had its last argument popped.
    bool ApplyFixedRules();
    bool ReduceOn(const CToken& last);
    bool ReduceMinMax(const CToken& last);
    bool ReduceSelectRandom(const CToken& last);

    /// Pops a comma and the value before it; null when they are not there.
    const CToken* PopEarlierArgument();
    bool RequireNumbers(const CToken& argument) const;

    const CVeltoLanguage& m_language;
    CCompilation& m_compilation;
    CToken& m_call;
    COperandStack& m_arguments;
};

}  // namespace velto
