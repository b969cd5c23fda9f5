/*
 * Checks the platform SHA-256 and signature check, and HeldFile. A HeldFile opened on a path
 * hashes the whole file and denies others write, rename and delete until Close. Digest gives the
 * reference hash of data in memory, to compare with HeldFile::Sha256.
 */
#include <gtest/gtest.h>

#include <windows.h>

#include "test_folder.h"
#include "trust/held_file.h"
#include "trust/platform_crypto.h"
#include "trust/publication.h"
#include "util/file_helpers.h"

namespace zelkor {
namespace {

Text Digest(const Text& data) {
    Sha256Hash hash;
    EXPECT_TRUE(hash.Add(data.data(), DWORD(data.size())));
    return hash.Digest();
}

// More than one read piece of the held file, every byte value in it.
Text Pattern(size_t size) {
    Text bytes(size, '\0');
    for (size_t i = 0; i < size; ++i)
        bytes[i] = char(i * 31 + i / 251);
    return bytes;
}

class HeldFileWinTest : public FolderTest {
  protected:
    HeldFileWinTest() : FolderTest("held_") {}
};

TEST(PlatformCryptoWinTest, Sha256OfKnownTexts) {
    EXPECT_EQ(BytesToHex(Digest("abc")),
              "BA7816BF8F01CFEA414140DE5DAE2223B00361A396177A9CB410FF61F20015AD");
    EXPECT_EQ(BytesToHex(Digest(Text())),
              "E3B0C44298FC1C149AFBF4C8996FB92427AE41E4649B934CA495991B7852B855");
}

TEST(PlatformCryptoWinTest, ADamagedKeyVerifiesNothing) {
    // A blob of the right size that holds no valid key must give Invalid, never a pass.
    const Text blob(kKeyBlobSize, '\x5A');
    EXPECT_EQ(PlatformVerify(blob, "data", Text(kSignatureSize, '\1')), SignatureCheck::Invalid);
}

TEST_F(HeldFileWinTest, HashesTheWholeFileAndKeepsOthersOut) {
    const Text data = Pattern(150000);
    const Text path = Path("Setup.exe");
    ASSERT_TRUE(WriteFileText(path, data, 0, false));
    HeldFile held(path);
    ASSERT_TRUE(held.IsOpen());
    EXPECT_EQ(held.Sha256(), Digest(data));
    // Nobody writes, renames or deletes what is being checked and run.
    EXPECT_EQ(CreateFileA(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                          OPEN_EXISTING, 0, nullptr),
              INVALID_HANDLE_VALUE);
    EXPECT_FALSE(MoveFileA(path.c_str(), Path("Other.exe").c_str()));
    EXPECT_FALSE(DeleteFileA(path.c_str()));
    // After Close the hold is gone and deletion succeeds.
    held.Close();
    EXPECT_TRUE(DeleteFileA(path.c_str()));
}

TEST_F(HeldFileWinTest, AMissingFileHasNoDigest) {
    HeldFile held(Path("missing.exe"));
    EXPECT_FALSE(held.IsOpen());
    // A file that can't be opened gives the empty digest.
    EXPECT_EQ(held.Sha256(), Text());
}

} // namespace
} // namespace zelkor
