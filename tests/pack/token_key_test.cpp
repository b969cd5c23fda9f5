// A publisher key held in a PKCS#11 token: SoftHSM's token, made here, holds
// the key that keygen wrote. The real zelkor-pack builds with the token's
// public key and signs a descriptor in the token, which verifies against
// the key's public file; a token it cannot use is a refused file (1).
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "pack_folder.h"
#include "package_fixtures.h"

namespace zelkor {
namespace {

constexpr char kSoftHsm[] = "/usr/lib/softhsm/libsofthsm2.so";

// Wraps text in single quotes for the shell and turns each quote inside it into '\'' (close,
// escaped quote, reopen), so "it's" becomes 'it'\''s' and reaches the program as one unchanged
// argument.
std::string Quoted(const std::string& text) {
    std::string quoted = "'";
    for (char c : text)
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

class TokenKeyCli : public fixtures::PackFolder {
  protected:
    void SetUp() override {
        // The folder fixture's own setup runs first, before anything is written under Path.
        PackFolder::SetUp();
        // GTEST_SKIP inside SetUp skips the whole test, so machines without the SoftHSM module or
        // softhsm2-util on the PATH report a skip, not a failure.
        if (access(kSoftHsm, R_OK) != 0 || std::system("command -v softhsm2-util >/dev/null") != 0)
            GTEST_SKIP() << "SoftHSM (Debian softhsm2) is not installed";
        ASSERT_EQ(mkdir(Path("tokens").c_str(), 0700), 0);
        // The tokens live in this test's folder through the file backend, so nothing touches the
        // system's own SoftHSM store.
        Write("softhsm2.conf", "directories.tokendir = " + Path("tokens") +
                                   "\nobjectstore.backend = file\nlog.level = ERROR\n");
        // keygen writes key.key, which is imported into the token below, and key.pub, which the
        // tests later build and verify with.
        ASSERT_EQ(Run({"keygen", "--out", Path("key")}), 0) << error_;
        // Every softhsm2-util call gets SOFTHSM2_CONF, or it would read the system configuration
        // instead of this test's.
        const std::string hsm =
            "SOFTHSM2_CONF=" + Quoted(Path("softhsm2.conf")) + " softhsm2-util ";
        // The token labelled Release is what Uri's token=Release names; its user PIN 2718 is the
        // one pin.txt holds.
        ASSERT_EQ(std::system((hsm + "--init-token --free --label Release --pin 2718 --so-pin "
                                     "314159 >/dev/null")
                                  .c_str()),
                  0);
        // The import needs the token made above, and the label publisher is the object name
        // Uri("publisher") asks for.
        ASSERT_EQ(std::system((hsm + "--import " + Quoted(Path("key.key")) +
                               " --token Release --label publisher --id 01 --pin 2718 >/dev/null")
                                  .c_str()),
                  0);
        Write("stub.exe", fixtures::FakeStub());
        // pin.txt holds the token's PIN and wrong.txt another, both read through the file: form of
        // --sign-key-pass.
        Write("pin.txt", "2718\n");
        Write("wrong.txt", "1111\n");
    }

    // The real program, as a release pipeline runs it, with the token's
    // configuration in its environment; its standard error in error_.
    int Pack(const std::vector<std::string>& args) {
        // Standard output and standard error go to files, and the exit status is decoded, so a
        // death by signal returns -1 rather than a code.
        std::string line =
            "SOFTHSM2_CONF=" + Quoted(Path("softhsm2.conf")) + " " + Quoted(ZELKOR_PACK_PROGRAM);
        for (const std::string& arg : args)
            line += " " + Quoted(arg);
        line += " >" + Quoted(Path("out.txt")) + " 2>" + Quoted(Path("err.txt"));
        const int status = std::system(line.c_str());
        error_ = Read("err.txt");
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    // Object and module are put in as given, unescaped, so a module of "%zz" reaches the program
    // exactly as written.
    static std::string Uri(const std::string& object,
                           const std::string& module = std::string(kSoftHsm)) {
        return "pkcs11:token=Release;object=" + object + "?module-path=" + module;
    }
};

TEST_F(TokenKeyCli, BuildsWithTheTokensKeyAndSignsInTheToken) {
    // No --sign-key-pass is given: building needs only the token's public key.
    ASSERT_EQ(Pack({"build", "--stub", Path("stub.exe"), "--out", Path("Setup2.exe"),
                    "--auto-update-prog", "--sign-key", Uri("publisher"), "--agent-token-text",
                    "publisher"}),
              0)
        << error_;
    ASSERT_EQ(Pack({"build", "--stub", Path("stub.exe"), "--out", Path("FromFile.exe"),
                    "--auto-update-prog", "--sign-key", Path("key.pub"), "--agent-token-text",
                    "publisher"}),
              0)
        << error_;
    // Equal installers show that the key in the token and key.pub are one key.
    EXPECT_EQ(Read("Setup2.exe"), Read("FromFile.exe"));

    // Index 12 holds the --sign-key value and 13–14 the --sign-key-pass option and its value; the
    // loop below rewrites these.
    const std::vector<std::string> info = {"info",
                                           "--out",
                                           Path("Editor.info"),
                                           "--version",
                                           "3",
                                           "--base-url",
                                           "http://h/u",
                                           "--installer",
                                           Path("Setup2.exe"),
                                           "--sequence",
                                           "7",
                                           "--sign-key",
                                           Uri("publisher"),
                                           "--sign-key-pass",
                                           "file:" + Path("pin.txt")};
    ASSERT_EQ(Pack(info), 0) << error_;
    // The signature made in the token verifies against the public file alone.
    EXPECT_EQ(Pack({"verify", "--key", Path("key.pub"), Path("Editor.info")}), 0) << error_;
    const std::string signedInfo = Read("Editor.info");

    // Whatever keeps the token from signing leaves the descriptor as it was.
    struct Case {
        const char* what;
        std::string key;
        std::string pass;
        // A piece of text that standard error must contain.
        const char* message;
    } cases[] = {
        {"no PIN", Uri("publisher"), "", "give the token's PIN with --sign-key-pass"},
        {"a wrong PIN", Uri("publisher"), "file:" + Path("wrong.txt"), "holds no private key"},
        {"another object", Uri("nobody"), "file:" + Path("pin.txt"), "holds no private key"},
        {"no such module", Uri("publisher", Path("none.so")), "file:" + Path("pin.txt"),
         "holds no private key"},
        {"an unreadable module path", Uri("publisher", "%zz"), "file:" + Path("pin.txt"),
         "module-path"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args = info;
        args[12] = c.key;
        // 13 drops --sign-key-pass and its value, for the no-PIN case; 15 keeps both, to be
        // replaced.
        args.resize(c.pass.empty() ? 13 : 15);
        if (!c.pass.empty()) args[14] = c.pass;
        // Exit code 1 is a refused file; each failure to use the token must end this way.
        EXPECT_EQ(Pack(args), 1) << c.what << ": " << error_;
        EXPECT_NE(error_.find(c.message), std::string::npos) << c.what << ": " << error_;
        // A refused signing leaves the earlier signed descriptor byte for byte.
        EXPECT_EQ(Read("Editor.info"), signedInfo) << c.what;
    }
}

} // namespace
} // namespace zelkor
