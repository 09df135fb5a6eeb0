#pragma once
// Ed25519 signatures of what the maker's server publishes. The release key's public half is built
// into the program; its private half never leaves the maker (packaging/sign-release.sh signs).

#include <QByteArray>
#include <QByteArrayView>

// The maker's release key: the 32 bytes of its public half.
QByteArray ReleasePublicKey();

// True when the signature (64 bytes) was made over the message with the private half of the
// public key (32 bytes).
bool VerifySignature(const QByteArray& publicKey, QByteArrayView message, QByteArrayView signature);

// A signature file: the 64 bytes in base64, blanks and line breaks around them allowed. Empty
// when the text is anything else.
QByteArray DecodeSignatureFile(const QByteArray& text);
