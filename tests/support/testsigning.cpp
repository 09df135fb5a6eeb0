/*
 * Makes one Ed25519 key pair through OpenSSL for each TTestSigningKey and signs messages with it,
 * giving the raw public key, raw signatures, base64 signature files and the private key as PEM.
 * VersionPageFor puts together a version page: the given first lines, an issued line with the time
 * in UTC ISO form, then the SHA-256 hex digests of the changes page and the installer from Sha256.
 */
#include "support/testsigning.h"

#include <QCryptographicHash>

#include <openssl/evp.h>
#include <openssl/pem.h>

#include <stdexcept>

namespace {
const unsigned char* Bytes(QByteArrayView bytes) { return reinterpret_cast<const unsigned char*>(bytes.data()); }
}  // namespace

// A null key from the generator throws, so no object ever holds a null FKey.
TTestSigningKey::TTestSigningKey() : FKey(EVP_PKEY_Q_keygen(nullptr, nullptr, "ED25519")) {
  if (!FKey) throw std::runtime_error("no Ed25519 key could be made");
}

TTestSigningKey::~TTestSigningKey() { EVP_PKEY_free(FKey); }

QByteArray TTestSigningKey::PublicKey() const {
  QByteArray key(32, '\0');
  size_t size = size_t(key.size());
  EVP_PKEY_get_raw_public_key(FKey, reinterpret_cast<unsigned char*>(key.data()), &size);
  return key;
}

QByteArray TTestSigningKey::Sign(QByteArrayView message) const {
  QByteArray signature(64, '\0');
  size_t size = size_t(signature.size());
  const std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> context(EVP_MD_CTX_new(), EVP_MD_CTX_free);
  // Ed25519 takes no separate digest, so the digest argument is null and the whole message is
  // signed in one EVP_DigestSign call; the unique_ptr frees the context also when the throw
  // leaves.
  if (EVP_DigestSignInit(context.get(), nullptr, nullptr, nullptr, FKey) != 1 ||
      EVP_DigestSign(context.get(), reinterpret_cast<unsigned char*>(signature.data()), &size, Bytes(message),
                     size_t(message.size())) != 1)
    throw std::runtime_error("signing failed");
  return signature;
}

QByteArray TTestSigningKey::SignatureFile(QByteArrayView message) const { return Sign(message).toBase64() + '\n'; }

QByteArray TTestSigningKey::PrivateKeyPem() const {
  const std::unique_ptr<BIO, decltype(&BIO_free)> out(BIO_new(BIO_s_mem()), BIO_free);
  PEM_write_bio_PrivateKey(out.get(), FKey, nullptr, nullptr, 0, nullptr, nullptr);
  char* data = nullptr;
  const long size = BIO_get_mem_data(out.get(), &data);
  // The data points into the memory BIO's buffer, so it is copied here before out frees the BIO.
  return QByteArray(data, size);
}

QByteArray Sha256(const QByteArray& bytes) { return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256); }

QByteArray VersionPageFor(const QByteArray& firstLines, const QByteArray& changesPage, const QByteArray& installer,
                          const QDateTime& issued) {
  if (firstLines.isEmpty()) return {};
  QByteArray page = firstLines;
  // Without this break the issued line would run on from the end of the last given line.
  if (!page.endsWith('\n')) page += '\n';
  const QDateTime time = issued.isValid() ? issued : QDateTime::currentDateTimeUtc();
  page += "issued " + time.toUTC().toString(Qt::ISODate).toLatin1() + '\n';
  page += "sha256 /download/version/varnoque-changes.html " + Sha256(changesPage).toHex() + '\n';
  page += "sha256 /download/varnoque.exe " + Sha256(installer).toHex() + '\n';
  return page;
}
