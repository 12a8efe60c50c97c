#pragma once

#include <memory>

namespace velto {

/// Tells whether the work that a connection had done when the mark was taken has since been taken back by a rollback,
/// its own or that of a transaction around it. Work done outside a transaction, and an empty mark, are never taken
/// back. A mark outlives its connection.
class CWorkMark {
public:
    CWorkMark() = default;

    bool IsUndone() const;

private:
    friend class CADOConnection;
    struct Level;

    explicit CWorkMark(std::shared_ptr<const Level> level) : m_level(std::move(level)) {}

    std::shared_ptr<const Level> m_level;
};

}  // namespace velto
