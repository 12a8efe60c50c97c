#pragma once

#include <cstdlib>
#include <optional>
#include <string>

namespace velto {

/// Sets the machine's time zone, such as "Asia/Tokyo", for as long as it lives.
class MachineZone {
public:
    explicit MachineZone(const char* zone)
    {
        if (const char* previous = std::getenv("TZ"))
            m_previous = previous;
        setenv("TZ", zone, 1);
    }
    MachineZone(const MachineZone&) = delete;
    MachineZone& operator=(const MachineZone&) = delete;
    ~MachineZone() { m_previous ? setenv("TZ", m_previous->c_str(), 1) : unsetenv("TZ"); }

private:
    std::optional<std::string> m_previous;
};

}  // namespace velto
