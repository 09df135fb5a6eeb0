/*
 * Checks Ed25519 signatures through OpenSSL's EVP interface against a raw 32-byte public key, and
 * decodes base64 signature files into their 64 raw bytes. ReleasePublicKey turns the built-in hex
 * text into key bytes; a caller passes those, the signed message and a signature from
 * DecodeSignatureFile to VerifySignature.
 */
#include "update/signature.h"

#include <openssl/evp.h>

#include <memory>

namespace {

constexpr qsizetype kPublicKeyBytes = 32;
constexpr qsizetype kSignatureBytes = 64;

// The public half of the release key.
constexpr const char* kReleasePublicKeyHex = "64ed52e24d16c80137c7aabd220bd7333f0b26088a53fe7279e396ae388069ac";

const unsigned char* Bytes(QByteArrayView bytes) { return reinterpret_cast<const unsigned char*>(bytes.data()); }

}  // namespace

QByteArray ReleasePublicKey() { return QByteArray::fromHex(kReleasePublicKeyHex); }

bool VerifySignature(const QByteArray& publicKey, QByteArrayView message, QByteArrayView signature) {
  // Any other length returns false at once, before a key or context is made.
  if (publicKey.size() != kPublicKeyBytes || signature.size() != kSignatureBytes) return false;
  // The deleters free the key and context on every return path.
  const std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> key(
      EVP_PKEY_new_raw_public_key(EVP_PKEY_ED25519, nullptr, Bytes(publicKey), size_t(publicKey.size())),
      EVP_PKEY_free);
  const std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> context(EVP_MD_CTX_new(), EVP_MD_CTX_free);
  // A failed allocation or an unparsable key gives a null pointer and counts as not verified.
  if (!key || !context) return false;
  // Ed25519 signs the message itself: no digest is named.
  return EVP_DigestVerifyInit(context.get(), nullptr, nullptr, nullptr, key.get()) == 1 &&
         EVP_DigestVerify(context.get(), Bytes(signature), size_t(signature.size()), Bytes(message),
                          size_t(message.size())) == 1;
}

QByteArray DecodeSignatureFile(const QByteArray& text) {
  // Any character outside base64, after the surrounding blanks are trimmed, makes decoding fail.
  const auto decoded = QByteArray::fromBase64Encoding(text.trimmed(), QByteArray::AbortOnBase64DecodingErrors);
  if (!decoded || decoded.decoded.size() != kSignatureBytes) return {};
  return decoded.decoded;
}
