#pragma once
// Reading the two sides of a comparison: the right file on a thread of its own while the left one
// is read here. The right side's result (or its error) is taken only once the left side has
// loaded, as if they were read in turn: the left file's error comes first. The window's
// comparisons and the headless command read their sides through it, each in its own form.

#include <QString>

#include <array>
#include <future>

// load(path) reads one side; both results, left first.
template <class Load>
auto LoadBothSides(const QString& leftPath, const QString& rightPath, Load load)
    -> std::array<decltype(load(leftPath)), 2> {
  auto right = std::async(std::launch::async, load, rightPath);
  decltype(load(leftPath)) left;
  try {
    left = load(leftPath);
  } catch (...) {
    right.wait();
    throw;
  }
  return {std::move(left), right.get()};
}
