#pragma once
// The p-th percentile of a run's samples by nearest rank: the smallest sample that at least p percent of
// the samples do not exceed. With 20 samples the 95th is the 19th smallest; `n * 95 / 100` as an index
// took the 20th, the largest, so one slow frame in twenty decided the figure.

#include <algorithm>
#include <cmath>
#include <vector>

namespace murmel::bench {

// `empty` when there are no samples.
inline double percentile(std::vector<double> samples, double p, double empty = 0) {
  if (samples.empty()) return empty;
  std::sort(samples.begin(), samples.end());
  const auto rank = static_cast<std::size_t>(std::ceil(p / 100.0 * static_cast<double>(samples.size())));
  return samples[std::clamp<std::size_t>(rank, 1, samples.size()) - 1];
}

}  // namespace murmel::bench
