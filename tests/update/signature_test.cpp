// The signature check of what the maker's server publishes, and the release key built in.

#include "support/testsigning.h"
#include "update/signature.h"

#include <gtest/gtest.h>

#include <functional>
#include <ostream>

namespace {

// Made once with the private half of the release key, which is kept outside the repository: the
// key built into the program is that key's public half.
TEST(ReleaseKeyTest, IsThePublicHalfOfTheReleaseKey) {
  // These are the exact bytes the stored signature covers, so changing any character of this text
  // breaks the check below.
  const QByteArray message = "The public half of the Varnoque release key";
  const QByteArray signature =
      DecodeSignatureFile("mIXQJnjC+j4wOO1B7JdB9dJlABI5IQX681CRk2ZXpw+CfM6+VIbIiA38TH0TxEZCugvfSFW97UkR370qf+fjCw==\n");
  // Sixty-four bytes is the only length the decoder returns. Asserting it first stops the checks
  // from running on an empty result if the text fails to decode.
  ASSERT_EQ(signature.size(), 64);
  EXPECT_TRUE(VerifySignature(ReleasePublicKey(), message, signature));
  // The same signature must fail once a single byte is appended. This shows the first check passes
  // because the key matches, not because verification accepts anything.
  EXPECT_FALSE(VerifySignature(ReleasePublicKey(), message + '.', signature));
}

// One row of the parameterised suite. Verified runs a check with a key made for that run, and
// Expected is the result the check must give.
struct TVerifyCase {
  const char* Name;
  std::function<bool(const TTestSigningKey&)> Verified;
  bool Expected;
};

// gtest uses this to show a parameter, so a failing case is reported by its name.
void PrintTo(const TVerifyCase& c, std::ostream* os) { *os << c.Name; }

class VerifyTest : public ::testing::TestWithParam<TVerifyCase> {};

// Shared by every case that signs something; MessageChanged alters its second byte.
const QByteArray kMessage = "21/20\nsha256 /download/varnoque.exe 00\n";

TEST_P(VerifyTest, AcceptsOnlyTheKeysSignatureOfTheMessage) {
  // Each run makes its own key, so no case depends on another's key.
  const TTestSigningKey key;
  EXPECT_EQ(GetParam().Verified(key), GetParam().Expected);
}

// Takes the bytes by value so the caller's copy stays intact, and flips the lowest bit of one
// byte, the smallest change the check must catch; `at` must lie inside the array.
QByteArray Flipped(QByteArray bytes, qsizetype at) {
  bytes[at] = char(bytes[at] ^ 1);
  return bytes;
}

// The last argument names each test after its case, giving names such as
// Cases/VerifyTest.AcceptsOnlyTheKeysSignatureOfTheMessage/Valid.
INSTANTIATE_TEST_SUITE_P(
    Cases, VerifyTest,
    ::testing::Values(
        TVerifyCase{"Valid",
                    [](const auto& key) { return VerifySignature(key.PublicKey(), kMessage, key.Sign(kMessage)); },
                    true},
        TVerifyCase{"EmptyMessage", [](const auto& key) { return VerifySignature(key.PublicKey(), "", key.Sign("")); },
                    true},
        TVerifyCase{"AnotherKey",
                    [](const auto& key) {
                      // A second key made the same way, whose signature the first key's public
                      // half must reject.
                      const TTestSigningKey other;
                      return VerifySignature(key.PublicKey(), kMessage, other.Sign(kMessage));
                    },
                    false},
        TVerifyCase{
            "MessageChanged",
            [](const auto& key) { return VerifySignature(key.PublicKey(), Flipped(kMessage, 1), key.Sign(kMessage)); },
            false},
        TVerifyCase{
            "SignatureChanged",
            [](const auto& key) { return VerifySignature(key.PublicKey(), kMessage, Flipped(key.Sign(kMessage), 63)); },
            false},
        TVerifyCase{
            "SignatureShort",
            [](const auto& key) { return VerifySignature(key.PublicKey(), kMessage, key.Sign(kMessage).left(63)); },
            false},
        TVerifyCase{
            "KeyShort",
            [](const auto& key) { return VerifySignature(key.PublicKey().left(31), kMessage, key.Sign(kMessage)); },
            false},
        TVerifyCase{"NoSignature", [](const auto& key) { return VerifySignature(key.PublicKey(), kMessage, {}); },
                    false},
        TVerifyCase{"AllZeroKey",
                    [](const auto& key) { return VerifySignature(QByteArray(32, '\0'), kMessage, key.Sign(kMessage)); },
                    false}),
    [](const auto& info) { return std::string(info.param.Name); });

// A signature file is base64 text of exactly 64 bytes. Whitespace around it is tolerated, and any
// other input decodes to an empty array.
TEST(SignatureFileTest, IsBase64OfSixtyFourBytes) {
  const QByteArray signature(64, '\x5A');
  EXPECT_EQ(DecodeSignatureFile(signature.toBase64()), signature);
  EXPECT_EQ(DecodeSignatureFile(" " + signature.toBase64() + "\r\n"), signature);
  // Both 63 and 65 bytes are valid base64, so these are refused by length alone.
  EXPECT_TRUE(DecodeSignatureFile(signature.left(63).toBase64()).isEmpty());
  EXPECT_TRUE(DecodeSignatureFile((signature + 'x').toBase64()).isEmpty());
  // Replacing the padding with a character outside base64 must fail rather than be skipped.
  EXPECT_TRUE(DecodeSignatureFile(signature.toBase64().replace('=', '*')).isEmpty());
  EXPECT_TRUE(DecodeSignatureFile(signature).isEmpty()) << "the raw bytes are not a signature file";
}

}  // namespace
