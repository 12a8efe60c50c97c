#pragma once

namespace velto {

/// Counts one level of a walk into nested values for as long as it lives. A script can nest dictionaries without
/// limit, so every recursive walk stops where this says so. The limit lies above what JSON and XML texts can hold.
class NestingGuard {
public:
    NestingGuard() { ++m_depth; }
    NestingGuard(const NestingGuard&) = delete;
    NestingGuard& operator=(const NestingGuard&) = delete;
    ~NestingGuard() { --m_depth; }

    bool IsTooDeep() const { return m_depth > kMaxDepth; }

private:
    static constexpr int kMaxDepth = 1280;
    static inline thread_local int m_depth = 0;
};

}  // namespace velto
