#pragma once

// Crowds of browsers that walk the survey "demo" of the host tests (a single choice, a number and an open question,
// one to a page, then "Thank you"), and what they measure of the host. For the load tests and velto-bench alike.

#include <sys/types.h>

#include <atomic>
#include <string>
#include <utility>
#include <vector>

#include "host_process.h"
#include "platform/string.h"
#include "support/temporary_folder.h"

namespace velto {

/// The page that a browser shows: 0 to 2 for the questions, 3 for the end or the page of a completed interview of the
/// host tests, -1 for anything else.
int CrowdPageOf(const CString& page);

/// One respondent, who answers by its index, and resumes where the host says it is after a crash.
class Respondent {
public:
    explicit Respondent(int index) : m_index(index) {}

    /// Walks its interview to the end, adding the time of each post in milliseconds. False when the host went away on
    /// the way.
    bool Walk(uint16_t port, std::vector<double>& pageTimes);
    /// The field and value that it posts on the page.
    std::pair<CString, CString> Answer(int page) const;

    int m_index;
    int m_number = 0;
    std::string m_address;
    /// The pages whose post the host has answered.
    int m_acknowledged = 0;
    int m_resumedAt = -1;
    int m_acknowledgedBeforeCrash = 0;
    bool m_finished = false;

    static inline std::atomic<int> s_pages = 0;
};

/// The processor time that the process has taken so far, in seconds.
double ProcessorSeconds(pid_t pid);

/// What one host did for one crowd of respondents.
struct Speed {
    double pagesPerSecond = 0;
    double percentile99 = 0;
    /// Microseconds of the host's processor time for each page.
    double processorPerPage = 0;
    /// Posts answered, and interviews walked to their end.
    size_t pages = 0;
    size_t finished = 0;
};

/// `count` browsers, each walking one interview after another until `count * walks` are finished.
Speed WalkCrowd(HostProcess& host, int count, int walks);

/// Writes the survey "demo" into the folder of surveys, as the host tests build it.
void WriteCrowdSurvey(const TemporaryFolder& folder);

}  // namespace velto
