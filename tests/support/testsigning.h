#pragma once
// A signing key made for one test, standing in for the maker's release key: the program's
// verifier is handed its public half through the code. Also the pages of a release signed with
// it, as packaging/sign-release.sh lays them out.

#include <QByteArray>
#include <QByteArrayView>
#include <QDateTime>
#include <QString>

#include <memory>

struct evp_pkey_st;

class TTestSigningKey {
public:
  TTestSigningKey();  // a new Ed25519 key pair
  ~TTestSigningKey();
  TTestSigningKey(const TTestSigningKey&) = delete;
  TTestSigningKey& operator=(const TTestSigningKey&) = delete;

  // The 32 bytes of the public half.
  QByteArray PublicKey() const;
  // The 64-byte signature of the message.
  QByteArray Sign(QByteArrayView message) const;
  // A signature file as the server serves it: the signature in base64 and a line break.
  QByteArray SignatureFile(QByteArrayView message) const;
  // The private half in PEM, as the signing script reads it.
  QByteArray PrivateKeyPem() const;

private:
  evp_pkey_st* FKey = nullptr;
};

// The pages of a release: the version page names the digests of the changes page and of the
// installer below its first line.
struct TReleasePages {
  QByteArray VersionPage;
  QByteArray ChangesPage;
  QByteArray Installer;
};

// The version page for the first line (or lines), signed at the time given (now, when invalid),
// naming the digests of the two files; an empty first line gives an empty page.
QByteArray VersionPageFor(const QByteArray& firstLines, const QByteArray& changesPage, const QByteArray& installer,
                          const QDateTime& issued = {});

// The SHA-256 of the bytes.
QByteArray Sha256(const QByteArray& bytes);
