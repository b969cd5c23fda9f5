// What a publisher learns of a publication before putting it on the server:
// info's help lists every option, inspect shows the publication block, and
// verify refuses what the installed agent would never take.
#include <gtest/gtest.h>

#include <openssl/bio.h>
#include <openssl/evp.h>
#include <openssl/pem.h>

#include <cstdlib>
#include <string>
#include <unistd.h>
#include <vector>

#include "pack_folder.h"
#include "package_fixtures.h"

namespace zelkor {
namespace {

// Prefixing the report with a newline lets its first line match too, and requiring a newline after
// `line` makes this a whole-line match, so "Sequence: 7" does not match "Sequence: 70"; a last
// line with no trailing newline never matches.
bool HasLine(const std::string& report, const std::string& line) {
    return ("\n" + report).find("\n" + line + "\n") != std::string::npos;
}

// Each test starts from a fresh folder holding a key pair (key.key, key.pub) and Setup2.exe, an
// installer whose agent holds key.pub, so descriptors signed with key.key are ones that agent
// would accept.
class PublicationCli : public fixtures::PackFolder {
  protected:
    void SetUp() override {
        PackFolder::SetUp();
        ASSERT_EQ(Run({"keygen", "--out", Path("key")}), 0) << error_;
        // An installer that may be published: its agent holds a key.
        Write("stub.exe", fixtures::FakeStub());
        // Setup2.exe is the file every descriptor below names with --installer, and whose digest
        // inspect reports.
        ASSERT_EQ(Run({"build", "--stub", Path("stub.exe"), "--out", Path("Setup2.exe"),
                       "--auto-update-prog", "--sign-key", Path("key.pub"), "--agent-token-text",
                       "the new installer's publisher"}),
                  0)
            << error_;
    }
    // A descriptor of version 3 (sequence 7), signed unless told otherwise.
    std::vector<std::string> Info(bool sign) {
        // The unsigned form: version 3, replacing installed versions 1, 2 and 4.
        std::vector<std::string> args = {
            "info",       "--out",      Path("Editor.info"), "--version",        "3",
            "--base-url", "http://h/u", "--installer",       Path("Setup2.exe"), "--valid-versions",
            "1,2,4"};
        // Signing needs the private key; the sequence and expiry go into the signed publication
        // block.
        if (sign)
            args.insert(args.end(),
                        {"--sign-key", Path("key.key"), "--sequence", "7", "--expires-days", "30"});
        return args;
    }
    // Writes App.original carrying `version`; verify reads it through --installed as the version
    // already in place.
    void Installed(const std::string& version) {
        ASSERT_EQ(Run({"original", "--out", Path("App.original"), "--version", version}), 0)
            << error_;
    }
};

// The second form checks that --help still wins when other options come before it.
TEST_F(PublicationCli, InfoHelpListsItsSigningOptions) {
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"info", "--help"},
          std::vector<std::string>{"info", "--sign-key", "k", "--help"}}) {
        std::string help;
        ASSERT_EQ(Run(args, &help), 0);
        for (const char* option : {"--sign-key KEY", "--sequence N", "--expires-days D",
                                   "--installer FILE", "--inform-file FILE"})
            EXPECT_NE(help.find(option), std::string::npos) << option << "\n" << help;
    }
}

// Both runs write Editor.info, so the second inspect sees only the signed descriptor.
TEST_F(PublicationCli, InspectShowsThePublicationBlock) {
    std::string report;
    ASSERT_EQ(Run(Info(false)), 0) << error_;
    ASSERT_EQ(Run({"inspect", Path("Editor.info")}, &report), 0) << error_;
    EXPECT_NE(report.find("Signature: none"), std::string::npos) << report;

    ASSERT_EQ(Run(Info(true)), 0) << error_;
    ASSERT_EQ(Run({"inspect", Path("Editor.info")}, &report), 0) << error_;
    // The key made by keygen is expected to be 3072 bits.
    EXPECT_NE(report.find("Signature: present, 3072 bits"), std::string::npos) << report;
    EXPECT_TRUE(HasLine(report, "Publication/Sequence: 7")) << report;
    EXPECT_NE(report.find("Publication/Expires: "), std::string::npos) << report;
    // The expiry is printed with a readable UTC time in parentheses.
    EXPECT_NE(report.find(" UTC)"), std::string::npos) << report;
    // The SHA-256 of Setup2.exe.
    EXPECT_NE(report.find("Publication/SHA256: "), std::string::npos) << report;
}

// With descriptor version 3 and valid versions 1,2,4: 2 and 1 are listed and lower, so accepted; 4
// is listed but higher, and 3 is equal, so both are refused by the version rule before the list
// matters.
TEST_F(PublicationCli, VerifyAppliesTheAgentsVersionRules) {
    ASSERT_EQ(Run(Info(true)), 0) << error_;
    const struct {
        const char* installed;
        int status;
        const char* verdict;
    } cases[] = {
        {"2", 0, "Verdict: accepted"},
        {"4", 1, "Verdict: refused: New version is not higher then old version"},
        {"3", 1, "Verdict: refused: New version is not higher then old version"},
        {"1", 0, "Verdict: accepted"},
    };
    // Each case rewrites App.original, so verify sees only that case's installed version.
    for (const auto& c : cases) {
        Installed(c.installed);
        std::string out;
        EXPECT_EQ(Run({"verify", "--key", Path("key.pub"), "--installed", Path("App.original"),
                       Path("Editor.info")},
                      &out),
                  c.status)
            << c.installed << "\n"
            << out << error_;
        EXPECT_TRUE(HasLine(out, c.verdict)) << c.installed << "\n" << out;
    }
    // A higher version that names the versions it replaces: not another.
    ASSERT_EQ(Run({"info", "--out", Path("Editor.info"), "--version", "9", "--base-url",
                   "http://h/u", "--installer", Path("Setup2.exe"), "--valid-versions", "1,2,4",
                   "--sign-key", Path("key.key"), "--sequence", "8"}),
              0)
        << error_;
    // 5 is below 9 but not among 1,2,4, so the version rule passes and the list refuses it; the
    // sequence is raised to 8 for the new descriptor.
    Installed("5");
    std::string out;
    EXPECT_EQ(Run({"verify", "--key", Path("key.pub"), "--installed", Path("App.original"),
                   Path("Editor.info")},
                  &out),
              1);
    EXPECT_TRUE(HasLine(out, "Verdict: refused: \"Valid for version\" mismatch")) << out;
}

// The key of `pem` encrypted with `passphrase`, as openssl genpkey -aes256
// writes it.
std::string Encrypted(const std::string& pem, const std::string& passphrase) {
    BIO* in = BIO_new_mem_buf(pem.data(), int(pem.size()));
    // With no password callback this reads only an unencrypted PEM key, which is what keygen
    // writes.
    EVP_PKEY* key = PEM_read_bio_PrivateKey(in, nullptr, nullptr, nullptr);
    BIO_free(in);
    BIO* out = BIO_new(BIO_s_mem());
    // The passphrase goes in as a buffer with its length, so no prompt is used.
    PEM_write_bio_PKCS8PrivateKey(out, key, EVP_aes_256_cbc(), passphrase.data(),
                                  int(passphrase.size()), nullptr, nullptr);
    char* data = nullptr;
    // The pointer refers into the BIO's own memory, so it is copied into a string before BIO_free
    // below.
    const long size = BIO_get_mem_data(out, &data);
    std::string encrypted(data, size_t(size));
    BIO_free(out);
    EVP_PKEY_free(key);
    return encrypted;
}

TEST_F(PublicationCli, AKeyWithAPassphraseSignsAndBuilds) {
    // The same key pair as key.key and key.pub, now behind a passphrase; pass.txt holds it with a
    // trailing newline, which signing must not take as part of it.
    Write("enc.key", Encrypted(Read("key.key"), "correct horse"));
    Write("pass.txt", "correct horse\n");
    Write("stub.exe", fixtures::FakeStub());
    // The env: form of --sign-key-pass reads this variable.
    setenv("ZELKOR_TEST_PASS", "correct horse", 1);
    const std::vector<std::string> agent = {"build",      "--stub",          Path("stub.exe"),
                                            "--out",      Path("agent.exe"), "--auto-update-prog",
                                            "--sign-key", Path("enc.key")};
    // Without a passphrase the encrypted key is refused, and the message names the option to use.
    EXPECT_EQ(Run(agent), 1);
    EXPECT_NE(error_.find("an encrypted key: give its passphrase with --sign-key-pass"),
              std::string::npos)
        << error_;
    std::vector<std::string> args = agent;
    args.insert(args.end(), {"--sign-key-pass", "env:ZELKOR_TEST_PASS"});
    EXPECT_EQ(Run(args), 0) << error_;
    // Replaces the env: source with a literal one that does not open the key.
    args.back() = "pass:wrong";
    EXPECT_EQ(Run(args), 1);
    EXPECT_NE(error_.find("the passphrase does not open this key"), std::string::npos) << error_;

    // The file: form, with the newline-ended pass.txt, must sign successfully.
    std::vector<std::string> info = Info(false);
    info.insert(info.end(), {"--sign-key", Path("enc.key"), "--sign-key-pass",
                             "file:" + Path("pass.txt"), "--sequence", "7"});
    ASSERT_EQ(Run(info), 0) << error_;
    std::string out;
    EXPECT_EQ(
        Run({"verify", "--package", Path("agent.exe"), Path("Editor.info"), Path("Setup2.exe")},
            &out),
        1); // Setup2.exe is no installer of the agent's: its token differs
    // The signature is still reported valid, because agent.exe was built with the same key pair.
    EXPECT_TRUE(HasLine(out, "Signature: valid")) << out;
    // Checked against the public key alone, with no installed version or installer, the descriptor
    // passes.
    EXPECT_EQ(Run({"verify", "--key", Path("key.pub"), Path("Editor.info")}, &out), 0) << out;
    // The passphrase file is an input like any other.
    info.back() = "8";
    // Index 2 is the value of --out, so this run would overwrite the passphrase file; it must be
    // refused and the file left as it was.
    info[2] = Path("pass.txt");
    EXPECT_EQ(Run(info), 1);
    EXPECT_EQ(Read("pass.txt"), "correct horse\n");
    // Cleared so later tests in the process do not see the variable.
    unsetenv("ZELKOR_TEST_PASS");
}

// A key or passphrase that cannot be read is a refused file (1), whichever
// command reads it; a passphrase source of no known form, or one without
// its key, is a wrong command line (2).
TEST_F(PublicationCli, KeyFilesAreRefusedAndKeyOptionsAreUsage) {
    Write("enc.key", Encrypted(Read("key.key"), "correct horse"));
    Write("other.txt", "not a key\n");
    unsetenv("ZELKOR_TEST_UNSET");
    // Neither command line carries a key of its own; each case appends one.
    const std::vector<std::string> build = {"build", "--stub",          Path("stub.exe"),
                                            "--out", Path("agent.exe"), "--auto-update-prog"};
    const std::vector<std::string> info = Info(false);
    // Status 1 is a file that cannot be used (missing, not a key, encrypted without a passphrase,
    // wrong or unreadable passphrase); status 2 is a source with no env:, pass: or file: prefix,
    // an empty source, or a passphrase with no key.
    struct Case {
        std::vector<std::string> key;
        int status;
    } cases[] = {
        {{"--sign-key", Path("missing.key")}, 1},
        {{"--sign-key", Path("other.txt")}, 1},
        {{"--sign-key", Path("enc.key")}, 1},
        {{"--sign-key", Path("enc.key"), "--sign-key-pass", "pass:wrong"}, 1},
        {{"--sign-key", Path("enc.key"), "--sign-key-pass", "env:ZELKOR_TEST_UNSET"}, 1},
        {{"--sign-key", Path("enc.key"), "--sign-key-pass", "file:" + Path("missing.txt")}, 1},
        {{"--sign-key", Path("enc.key"), "--sign-key-pass", "correct horse"}, 2},
        {{"--sign-key", Path("enc.key"), "--sign-key-pass="}, 2},
        {{"--sign-key-pass", "pass:correct horse"}, 2},
    };
    for (const Case& c : cases) {
        // Taken by value, so each case starts from the unmodified build or info line.
        for (std::vector<std::string> args : {build, info}) {
            args.insert(args.end(), c.key.begin(), c.key.end());
            // info names one way of signing; without --sign-key it has none.
            const int status = args[0] == "info" && c.key[0] != "--sign-key" ? 2 : c.status;
            EXPECT_EQ(Run(args), status) << args[0] << " " << c.key.back() << ": " << error_;
        }
    }
    // No refused build may leave an output file behind.
    EXPECT_NE(access(Path("agent.exe").c_str(), F_OK), 0);

    // An inform page names its product by a file: one without a package is
    // refused; naming none is a wrong command line.
    Write("page.txt", "news\n");
    std::vector<std::string> inform = {
        "info",         "--out",      Path("News.info"), "--version",      "3",
        "--base-url",   "http://h/u", "--inform-file",   Path("page.txt"), "--sign-key",
        Path("key.key")};
    // Without --product-of an inform descriptor names no product: usage error.
    EXPECT_EQ(Run(inform), 2);
    inform.insert(inform.end(), {"--product-of", Path("other.txt")});
    // other.txt is a readable file but holds no package.
    EXPECT_EQ(Run(inform), 1);
    EXPECT_NE(error_.find("carries no package to name the product by"), std::string::npos);
    inform.back() = Path("Setup2.exe");
    EXPECT_EQ(Run(inform), 0) << error_;
}

// A key the build machine never holds: the digest goes out, a signature
// made by openssl pkeyutl comes back and is checked before it is attached.
TEST_F(PublicationCli, ASignatureMadeElsewhereIsCheckedAndAttached) {
    ASSERT_EQ(Run({"keygen", "--out", Path("other")}), 0) << error_;
    std::vector<std::string> info = Info(false);
    // --digest-out with no --sign-key writes the digest to be signed and leaves the descriptor
    // unsigned.
    info.insert(info.end(), {"--digest-out", Path("Editor.sha256"), "--sequence", "9"});
    ASSERT_EQ(Run(info), 0) << error_;
    // The raw SHA-256 digest, not hex text.
    EXPECT_EQ(Read("Editor.sha256").size(), 32u);
    std::string report;
    ASSERT_EQ(Run({"inspect", Path("Editor.info")}, &report), 0);
    EXPECT_NE(report.find("Signature: none"), std::string::npos) << report;
    // Kept to show that a refused attach leaves the descriptor byte for byte unchanged.
    const std::string pending = Read("Editor.info");

    for (const char* key : {"key", "other"}) {
        // -pkeyopt digest:sha256 makes pkeyutl sign the 32 input bytes as an already computed
        // SHA-256 digest; paths are quoted in case the folder contains spaces.
        const std::string command = "openssl pkeyutl -sign -inkey '" + Path(key) +
                                    ".key' -pkeyopt digest:sha256 -in '" + Path("Editor.sha256") +
                                    "' -out '" + Path(key) + ".sig'";
        ASSERT_EQ(std::system(command.c_str()), 0) << command;
    }
    const std::vector<std::string> attach = {
        "info",  "--attach-signature", Path("other.sig"), "--key", Path("key.pub"),
        "--out", Path("Editor.info")};
    // A signature by the other key does not verify against key.pub, so it is refused.
    EXPECT_EQ(Run(attach), 1);
    EXPECT_NE(error_.find("is not a signature of"), std::string::npos) << error_;
    EXPECT_EQ(Read("Editor.info"), pending);
    std::vector<std::string> right = attach;
    // Index 2 is the value of --attach-signature.
    right[2] = Path("key.sig");
    ASSERT_EQ(Run(right), 0) << error_;
    std::string out;
    EXPECT_EQ(Run({"verify", "--key", Path("key.pub"), Path("Editor.info")}, &out), 0) << out;
    // With no installed state given, the last accepted sequence is reported as 0.
    EXPECT_TRUE(HasLine(out, "Sequence: 9 (last accepted 0)")) << out;
    // Attaching again to the now signed descriptor is refused.
    EXPECT_EQ(Run(right), 1);
    EXPECT_NE(error_.find("is signed already"), std::string::npos) << error_;
}

} // namespace
} // namespace zelkor
