#pragma once

#include <memory>
#include <optional>
#include <set>
#include <variant>

#include "foundation/encryption.h"

namespace velto {

class CQuestion;

/// What one row of the data table holds: a response id, a number or a text.
using AnswerValue = std::variant<int32_t, double, CString>;

/// The column that holds such a value when it is not encrypted.
CString ClearColumnOf(const AnswerValue& value);

/// The keys of a single-table store, and which answers they protect. Copies share the keys.
struct AnswerKeys {
    /// A response id has two type tags, which read alike: a write stores the one, a conversion the other.
    enum class IdTag { Int, Long };

    /// Null without that key.
    const std::shared_ptr<CEncryption>& Of(bool anonymous) const { return anonymous ? anonymity : data; }
    /// Whether that key was given, whether it could be opened or not.
    bool Has(bool anonymous) const { return Of(anonymous) != nullptr; }
    /// Whether that key was given and could be opened.
    bool Works(bool anonymous) const { return Has(anonymous) && Of(anonymous)->IsInitialized(); }
    bool Protects(const CQuestion& question) const;

    /// No result when the key does not work, or the bytes were not made with it.
    std::optional<CByteArray> Encrypt(const AnswerValue& value, bool anonymous, IdTag tag) const;
    std::optional<AnswerValue> Decrypt(const CByteArray& bytes, bool anonymous) const;
    /// A stored value of interview `interview`, which `what` names for the error ("an answer to question 4"); none when
    /// its key was not given. Throws CDatabaseError when the key was given and does not open the bytes, or cannot be
    /// opened itself: the bytes were stored under another key, and a value taken for unanswered would be erased by the
    /// next write.
    std::optional<AnswerValue> Open(const CByteArray& bytes, bool anonymous, int32_t interview,
                                    const CString& what) const;

    std::shared_ptr<CEncryption> data;
    std::shared_ptr<CEncryption> anonymity;  ///< For anonymised answers and the IP address.
    bool encryptAll = false;
    std::set<int32_t> exceptedQuestions;
};

bool IsAnonymous(const CQuestion& question);

/// "data" or "anonymity", for error texts.
CString KeyName(bool anonymous);

}  // namespace velto
