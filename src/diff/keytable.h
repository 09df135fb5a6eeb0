#pragma once
// Numbering keys: a hash of a key's bytes and an open-addressing table from hashes to ids, which
// leaves keeping the keys themselves to its user, and a store for keys that are not a stretch of
// text held elsewhere.

#include <QByteArrayView>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

namespace keytable {
inline std::uint64_t Load64(const char* p) {
  std::uint64_t word;
  std::memcpy(&word, p, 8);
  return word;
}

inline std::uint64_t Load32(const char* p) {
  std::uint32_t word;
  std::memcpy(&word, p, 4);
  return word;
}
}  // namespace keytable

// The key's bytes in words of eight, the last one overlapping the one before it (or, for short
// keys, pieced together from overlapping smaller loads), each folded in by a multiplication.
inline std::uint32_t HashOf(QByteArrayView key) {
  using keytable::Load32;
  using keytable::Load64;
  constexpr std::uint64_t kMul = 0x9E3779B97F4A7C15ull;
  const char* p = key.data();
  const qsizetype n = key.size();
  std::uint64_t h = kMul ^ std::uint64_t(n);
  const auto mix = [&h](std::uint64_t word) {
    h = (h ^ word) * kMul;
    h ^= h >> 32;
  };
  if (n > 8) {
    for (qsizetype i = 0; i + 8 < n; i += 8) mix(Load64(p + i));
    mix(Load64(p + n - 8));
  } else if (n >= 4) {
    mix(Load32(p) | Load32(p + n - 4) << 32);
  } else if (n > 0) {
    mix(std::uint64_t(uchar(p[0])) | std::uint64_t(uchar(p[n / 2])) << 8 | std::uint64_t(uchar(p[n - 1])) << 16);
  }
  // The finaliser of MurmurHash3: every input bit reaches the low bits that pick the slot.
  h ^= h >> 33;
  h *= 0xFF51AFD7ED558CCDull;
  h ^= h >> 33;
  h *= 0xC4CEB9FE1A85EC53ull;
  h ^= h >> 33;
  return static_cast<std::uint32_t>(h);
}

// Open addressing over the keys seen so far: a flat table is far cheaper than a map of nodes when
// a million lines are numbered. A slot keeps the key's hash, so a probe rarely has to look at a
// key that is not the one sought, and the table can grow without looking at any key.
class TKeyTable {
public:
  explicit TKeyTable(qsizetype expectedKeys) { Resize(expectedKeys); }

  void Prefetch(std::uint32_t hash) const { __builtin_prefetch(&FSlots[hash & FMask]); }
  std::int32_t Count() const { return FCount; }

  // The id of the key with this hash for which sameKey(id) holds; a new id when there is none.
  template <class SameKey>
  std::int32_t Intern(std::uint32_t hash, SameKey sameKey, bool& added) {
    for (std::size_t slot = hash & FMask;; slot = (slot + 1) & FMask) {
      TSlot& s = FSlots[slot];
      if (s.Id < 0) {
        s = {hash, FCount++};
        added = true;
        const std::int32_t id = s.Id;
        if (3 * std::size_t(FCount) > 2 * FSlots.size()) Resize(FCount);
        return id;
      }
      if (s.Hash == hash && sameKey(s.Id)) return s.Id;
    }
  }

private:
  struct TSlot {
    std::uint32_t Hash = 0;
    std::int32_t Id = -1;  // -1: free
  };

  // Room for at least keyCount keys at most 2/3 full, the keys already there placed again.
  void Resize(qsizetype keyCount) {
    std::size_t size = 16;
    while (2 * size < 3 * std::size_t(keyCount) + 3) size *= 2;
    std::vector<TSlot> old(size);
    old.swap(FSlots);
    FMask = size - 1;
    for (const TSlot& s : old) {
      if (s.Id < 0) continue;
      std::size_t slot = s.Hash & FMask;
      while (FSlots[slot].Id >= 0) slot = (slot + 1) & FMask;
      FSlots[slot] = s;
    }
  }

  std::vector<TSlot> FSlots;
  std::size_t FMask = 0;
  std::int32_t FCount = 0;
};

// Keys that a step rewrote, copied into chunks that never move.
class TRewrittenKeys {
public:
  QByteArrayView Keep(QByteArrayView key) {
    if (FChunks.empty() || FUsed + key.size() > qsizetype(FChunks.back().size())) {
      FChunks.emplace_back(std::max(key.size(), kChunkSize));
      FUsed = 0;
    }
    char* const copy = FChunks.back().data() + FUsed;
    std::copy(key.begin(), key.end(), copy);
    FUsed += key.size();
    return {copy, key.size()};
  }

private:
  static constexpr qsizetype kChunkSize = 1 << 16;
  std::vector<std::vector<char>> FChunks;
  qsizetype FUsed = 0;
};
