/*
 * Picks the clear column for an answer value, decides which answers are encrypted, and turns
 * values into encrypted bytes and back with one of two keys. The `anonymous` flag selects the key
 * throughout, so a value has to be read with the flag it was written with. Encrypt and Decrypt
 * report failure as an empty result. Open builds on Decrypt and splits that failure in two: a key
 * that was not given yields nothing, a key that fails throws.
 */
#include "storage/single/answer_keys.h"

#include "model/question.h"
#include "platform/database/database_error.h"
#include "storage/single/db_structure_single.h"

namespace velto {

CString ClearColumnOf(const AnswerValue& value)
{
    if (std::holds_alternative<int32_t>(value))
        return CDBStructureSingle::GetClosedDataFieldName();
    return std::holds_alternative<double>(value) ? CDBStructureSingle::GetNumericDataFieldName()
                                                 : CDBStructureSingle::GetOpenDataFieldName();
}

bool IsAnonymous(const CQuestion& question)
{
    return question.GetAnonymity() != AnonymityType::None;
}

CString KeyName(bool anonymous)
{
    return anonymous ? u"anonymity" : u"data";
}

bool AnswerKeys::Protects(const CQuestion& question) const
{
    // An exception outranks both reasons to encrypt: with encryptAll set and question 7 in
    // exceptedQuestions, 7 is not protected, even when it is anonymised.
    return (encryptAll || IsAnonymous(question)) && !exceptedQuestions.contains(question.GetCodeQuestion());
}

std::optional<CByteArray> AnswerKeys::Encrypt(const AnswerValue& value, bool anonymous, IdTag tag) const
{
    if (!Works(anonymous))
        return std::nullopt;
    const CEncryption& key = *Of(anonymous);
    CByteArray bytes;
    bool done = false;
    // The tag matters for response ids only; numbers and texts ignore it.
    if (const auto* id = std::get_if<int32_t>(&value))
        done = tag == IdTag::Int ? key.EncryptInt(*id, bytes) : key.EncryptLong(*id, bytes);
    else if (const auto* number = std::get_if<double>(&value))
        done = key.EncryptDouble(*number, bytes);
    else
        done = key.EncryptString(std::get<CString>(value), bytes);
    return done ? std::optional(bytes) : std::nullopt;
}

std::optional<AnswerValue> AnswerKeys::Decrypt(const CByteArray& bytes, bool anonymous) const
{
    if (!Works(anonymous))
        return std::nullopt;
    const CEncryption& key = *Of(anonymous);
    // The type marked in the bytes chooses the decryption, and both id tags give the same int32_t.
    // A failed decryption falls through to the empty result at the end, so `id` is never read
    // unset.
    if (int32_t id; CEncryption::IsLong(bytes) ? key.DecryptLong(bytes, id)
                                               : CEncryption::IsInt(bytes) && key.DecryptInt(bytes, id))
        return id;
    if (double number; CEncryption::IsDouble(bytes) && key.DecryptDouble(bytes, number))
        return number;
    if (CString text; CEncryption::IsString(bytes) && key.DecryptString(bytes, text))
        return text;
    return std::nullopt;
}

std::optional<AnswerValue> AnswerKeys::Open(const CByteArray& bytes, bool anonymous, int32_t interview,
                                            const CString& what) const
{
    // Has must be asked before Works, which is false for a missing key too and would turn that
    // case into an error.
    if (!Has(anonymous))
        return std::nullopt;
    // A key of the wrong length, or one wrapped for another private key, is a key that the host gave all the same,
    // and one that the value was not stored under: it reads nothing as unanswered, as a wrong key does not.
    if (!Works(anonymous)) {
        throw CDatabaseError(CDatabaseError::Code::Failed,
                             Formatted(u"Interview %ld has %s under the %s key, and the %s key of this store cannot be "
                                       u"opened.",
                                       interview, what, KeyName(anonymous), KeyName(anonymous)));
    }
    // The key is known to work here, so an empty result can only come from the bytes.
    std::optional<AnswerValue> value = Decrypt(bytes, anonymous);
    if (!value) {
        throw CDatabaseError(CDatabaseError::Code::Failed,
                             Formatted(u"Interview %ld has %s that the %s key of this store does not decrypt: it was "
                                       u"stored under another key.",
                                       interview, what, KeyName(anonymous)));
    }
    return value;
}

}  // namespace velto
