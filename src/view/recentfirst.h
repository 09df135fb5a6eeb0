#pragma once
// A short list of what was used last, newest first, for the caches of the grid's long lines.

#include <algorithm>
#include <cstddef>
#include <vector>

// The entry `matches` finds, moved to the front; when none does, the one `make` gives, put in
// front, and the oldest dropped once the list holds `limit` entries.
template <class T, class Matches, class Make>
T& RecentFirst(std::vector<T>& entries, std::size_t limit, Matches matches, Make make) {
  const auto found = std::find_if(entries.begin(), entries.end(), matches);
  if (found != entries.end()) {
    std::rotate(entries.begin(), found, found + 1);
    return entries.front();
  }
  if (entries.size() >= limit) entries.pop_back();
  entries.insert(entries.begin(), make());
  return entries.front();
}
