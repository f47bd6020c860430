#include "platform/win32/sha256.h"

#include <windows.h>

#include <bcrypt.h>

#include <cstdlib>
#include <algorithm>
#include <limits>

namespace vlx::win32 {
namespace {

// The algorithm provider, opened once: opening it is the costly part.
BCRYPT_ALG_HANDLE Sha256Provider() {
  static const BCRYPT_ALG_HANDLE provider = [] {
    BCRYPT_ALG_HANDLE handle = nullptr;
    if (!BCRYPT_SUCCESS(BCryptOpenAlgorithmProvider(&handle, BCRYPT_SHA256_ALGORITHM, nullptr, 0))) {
      handle = nullptr;
    }
    return handle;
  }();
  return provider;
}

}  // namespace

Sha256Digest Sha256(std::span<const std::uint8_t> bytes) {
  Sha256Digest digest{};
  BCRYPT_HASH_HANDLE hash = nullptr;
  // SHA-256 is part of every Windows since Vista: without it the system is broken, and a
  // report with a wrong digest would be worse than none.
  if (Sha256Provider() == nullptr ||
      !BCRYPT_SUCCESS(BCryptCreateHash(Sha256Provider(), &hash, nullptr, 0, nullptr, 0, 0))) {
    std::abort();
  }
  // BCryptHashData takes at most 4 GiB at a time.
  constexpr std::size_t kChunk = std::numeric_limits<ULONG>::max();
  for (std::size_t offset = 0; offset < bytes.size(); offset += kChunk) {
    const std::size_t size = std::min(kChunk, bytes.size() - offset);
    if (!BCRYPT_SUCCESS(BCryptHashData(hash, const_cast<PUCHAR>(bytes.data() + offset), static_cast<ULONG>(size), 0))) {
      std::abort();
    }
  }
  if (!BCRYPT_SUCCESS(BCryptFinishHash(hash, digest.data(), static_cast<ULONG>(digest.size()), 0))) std::abort();
  BCryptDestroyHash(hash);
  return digest;
}

}  // namespace vlx::win32
