#pragma once
// The statistic the benchmarks add to mean and median.
#include <algorithm>
#include <vector>

namespace bench {

// The machine may be shared: besides mean and median, the fastest repetition shows the cost of a
// run that nothing else disturbed.
inline double Fastest(const std::vector<double>& v) {
  return v.empty() ? 0.0 : *std::min_element(v.begin(), v.end());
}

}  // namespace bench
