#pragma once

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <string>
#include <vector>

// Clocks and statistics the benchmark's sections share.
namespace BenchMath {

// The system-wide monotonic clock, comparable between processes.
inline std::int64_t NowNs() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return std::int64_t(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

inline double Median(std::vector<double> values) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    const std::size_t mid = values.size() / 2;
    return values.size() % 2 ? values[mid] : (values[mid - 1] + values[mid]) / 2;
}

inline double Min(const std::vector<double>& values) {
    return values.empty() ? 0 : *std::min_element(values.begin(), values.end());
}

inline double Max(const std::vector<double>& values) {
    return values.empty() ? 0 : *std::max_element(values.begin(), values.end());
}

// "5 runs, 310 to 352": how far the runs behind a median lie apart.
inline std::string Spread(const std::vector<double>& values) {
    if (values.empty()) return "no run";
    char buffer[96];
    std::snprintf(buffer, sizeof buffer, "%zu runs, %.0f to %.0f", values.size(), Min(values),
                  Max(values));
    return buffer;
}

}  // namespace BenchMath
