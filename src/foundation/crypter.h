#pragma once

#include <cstdint>

#include "platform/string.h"

namespace velto {

/// Codes an interview number as an interview key: 16 characters from which the number can be read back, but which do
/// not follow from the keys of its neighbours. The cipher has 16 effective bits: a key is no access control.
///
/// A key is three digits for the seed and 13 for one RC2 block holding the number and a check value, in base 36 (0-9,
/// A-Z). It depends on the process-wide base text (see SetInterviewKeyBase) and always begins with a decimal digit.
class CCrypter {
public:
    virtual ~CCrypter() = default;

    /// Empty for a number outside 0 to 2^40 - 1, or for the signed forms outside 0 to 2^31 - 1.
    static CString CodeNumber16(uint64_t number, uint32_t seed);
    static CString CodeNumber16(int32_t number, uint32_t seed);
    static CString CodeNumber16(int64_t number, uint32_t seed);

    /// True when the key, of either scheme, is valid. `number` may be set even when the check value is wrong.
    static bool DecodeNumber16(const CString& key, uint64_t& number);
    /// These also refuse a number above 2^31 - 1, and set `number` only on success.
    static bool DecodeNumber16(const CString& key, int32_t& number);
    static bool DecodeNumber16(const CString& key, int64_t& number);

    /// The older scheme: 16 letters for a number from 0 to 26^5 - 1, else empty. A seed of 0 stands for the current
    /// time. Its constants are this library's own: letter keys issued by anything else cannot be read.
    static CString CodeNumber16_old(int32_t number, uint32_t seed);
    static bool DecodeNumber16_old(const CString& key, int32_t& number);

    /// The low 16 bits of the CRC-32 of the number's eight bytes, least significant first.
    static uint16_t CalculateCheckSum(uint64_t number);

    /// The 14 digits of a little-endian number of 1 to 8 bytes; empty for another count.
    static CString EncodeBase36(const uint8_t* bytes, int count);

    /// Writes each group of 14 digits as 8 little-endian bytes, preceded by bits 64 to 71 when it is larger than that.
    /// A short last group is filled with zeros. Returns the number of bytes written, or -1 for a character that is no
    /// digit and for a buffer that is smaller than 9 bytes or than the output.
    static int DecodeBase36(const CString& digits, uint8_t* buffer, int bufferSize);
};

}  // namespace velto
