#pragma once
// Numbering keys: a hash of a key's bytes and an open-addressing table from hashes to ids, which
// leaves keeping the keys themselves to its user, and a store for keys that are not a stretch of
// text held elsewhere.

#include <QByteArrayView>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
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
// a million lines are numbered. A slot is four bytes: the id (plus one; zero is a free slot) in
// the bits below the table's size, and above them the bits of the key's hash that the slot's
// place does not give, so a probe rarely has to look at a key that is not the one sought. Growing
// places every key again by the hash of its kept key, which the user gives (hashOf(id)).
class TKeyTable {
public:
  explicit TKeyTable(qsizetype expectedKeys) { Resize(expectedKeys, [](std::int32_t) { return 0u; }); }

  void Prefetch(std::uint32_t hash) const { __builtin_prefetch(&FSlots[hash & FMask]); }
  std::int32_t Count() const { return FCount; }

  // The id of the key with this hash for which sameKey(id) holds; a new id when there is none.
  template <class SameKey, class HashOfId>
  std::int32_t Intern(std::uint32_t hash, SameKey sameKey, HashOfId hashOf, bool& added) {
    const std::uint32_t tag = hash & ~FMask;
    for (std::size_t slot = hash & FMask;; slot = (slot + 1) & FMask) {
      std::uint32_t& s = FSlots[slot];
      if (s == 0) {
        // The table stays at most 2/3 full; growing moves the slots, so the probe starts again.
        if (3 * (std::size_t(FCount) + 1) > 2 * FSlots.size()) {
          Resize(FCount + 1, hashOf);
          return Intern(hash, sameKey, hashOf, added);
        }
        s = tag | std::uint32_t(++FCount);
        added = true;
        return FCount - 1;
      }
      if ((s & ~FMask) == tag && sameKey(std::int32_t((s & FMask) - 1))) return std::int32_t((s & FMask) - 1);
    }
  }

private:
  // Room for at least keyCount keys at most 2/3 full, the keys already there placed again.
  template <class HashOfId>
  void Resize(qsizetype keyCount, HashOfId hashOf) {
    std::size_t size = 16;
    while (2 * size < 3 * std::size_t(keyCount) + 3) size *= 2;
    FSlots.assign(size, 0);
    FMask = std::uint32_t(size - 1);
    for (std::int32_t id = 0; id < FCount; ++id) {
      const std::uint32_t hash = hashOf(id);
      std::size_t slot = hash & FMask;
      while (FSlots[slot] != 0) slot = (slot + 1) & FMask;
      FSlots[slot] = (hash & ~FMask) | std::uint32_t(id + 1);
    }
  }

  std::vector<std::uint32_t> FSlots;
  std::uint32_t FMask = 0;
  std::int32_t FCount = 0;
};

// The views of kept keys by id, in eight bytes each rather than sixteen: a key's address and
// length packed in one word, or, for the rare key longer than the length bits hold or at an
// address above them, its place in a list of whole views. Held in blocks, so the list grows
// without moving what it holds and without room reserved beyond one block.
class TKeyViews {
public:
  void push_back(QByteArrayView key) {
    if (FCount % kBlock == 0) FBlocks.push_back(std::make_unique_for_overwrite<std::uint64_t[]>(kBlock));
    FBlocks.back()[FCount % kBlock] = Pack(key);
    ++FCount;
  }
  QByteArrayView operator[](std::int32_t id) const {
    const std::uint64_t word = FBlocks[std::size_t(id) / kBlock][std::size_t(id) % kBlock];
    const std::uint64_t size = word >> kAddressBits;
    if (size == kWhole) return FWhole[word & kAddressMask];
    return {reinterpret_cast<const char*>(word & kAddressMask), qsizetype(size)};
  }
  qsizetype size() const { return FCount; }

private:
  static constexpr int kAddressBits = 48;
  static constexpr std::uint64_t kAddressMask = (std::uint64_t(1) << kAddressBits) - 1;
  static constexpr std::uint64_t kWhole = 0xFFFF;  // the length that sends to FWhole
  static constexpr std::size_t kBlock = 1 << 14;

  std::uint64_t Pack(QByteArrayView key) {
    const auto address = std::uint64_t(reinterpret_cast<std::uintptr_t>(key.data()));
    if (address <= kAddressMask && std::uint64_t(key.size()) < kWhole)
      return std::uint64_t(key.size()) << kAddressBits | address;
    FWhole.push_back(key);
    return kWhole << kAddressBits | std::uint64_t(FWhole.size() - 1);
  }

  std::vector<std::unique_ptr<std::uint64_t[]>> FBlocks;
  std::vector<QByteArrayView> FWhole;
  qsizetype FCount = 0;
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
