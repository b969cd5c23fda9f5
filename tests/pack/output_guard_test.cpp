// No command writes over one of its inputs, however its path is spelt, nor
// over a private key; a build packs no private key unless told to.
#include <gtest/gtest.h>

#include <openssl/bio.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

#include "output_guard.h"
#include "pack_folder.h"
#include "package/file_info.h"
#include "package_fixtures.h"

namespace zelkor {
namespace {

class OutputGuard : public fixtures::PackFolder {
  protected:
    void SetUp() override {
        PackFolder::SetUp();
        Write("stub.exe", fixtures::FakeStub());
        ASSERT_EQ(mkdir(Path("app").c_str(), 0755), 0);
        Write("app/setup.exe", fixtures::FakeEngine());
        ASSERT_EQ(Run({"keygen", "--out", Path("key")}), 0) << error_;
        Write("other.key", Read("key.key"));
        for (const char* name : {"icon.ico", "lang.txt", "lang.lst", "update.lst", "web.lst",
                                 "tail.bin", "full.exe", "page.txt"})
            Write(name, std::string("input ") + name);
        // An installer that may be published: its agent would hold a key.
        ASSERT_EQ(Run({"build", "--stub", Path("stub.exe"), "--out", Path("Setup2.exe"),
                       "--auto-update-prog", "--sign-key", Path("key.pub")}),
                  0)
            << error_;
    }
    std::vector<std::string> Installer(const std::string& out) {
        return {"build", "--stub",    Path("stub.exe"), "--out",    out,
                "--add", Path("app"), "--run",          "setup.exe"};
    }
};

TEST_F(OutputGuard, NoCommandWritesOverItsInputs) {
    ASSERT_EQ(symlink(Path("key.key").c_str(), Path("link.key").c_str()), 0);
    ASSERT_EQ(link(Path("page.txt").c_str(), Path("hard.txt").c_str()), 0);
    const std::string info[] = {"info", "--version", "2", "--base-url", "http://h/"};
    const struct {
        const char* name;
        std::vector<std::string> args;
        const char* input; // the file that must stay as it was
    } cases[] = {
        {"--icon", {"--icon", Path("icon.ico")}, "icon.ico"},
        {"--languages", {"--languages", Path("lang.txt")}, "lang.txt"},
        {"--lang-list", {"--lang-list", Path("lang.lst")}, "lang.lst"},
        {"--update-list", {"--update-list", Path("update.lst"), "--unsigned"}, "update.lst"},
        {"--web-list", {"--web-list", Path("web.lst")}, "web.lst"},
        {"--append-file", {"--append-file", Path("tail.bin")}, "tail.bin"},
        {"--stub", {}, "stub.exe"},
        {"--add", {}, "app/setup.exe"},
        {"--sign-key", {"--sign-key", Path("key.key")}, "key.key"},
        {"--sign-key through a link", {"--sign-key", Path("link.key")}, "key.key"},
        {"--sign-key spelt with ..", {"--sign-key", Path("app/../key.key")}, "key.key"},
    };
    for (const auto& c : cases) {
        const std::string before = Read(c.input);
        std::vector<std::string> args = Installer(Path(c.input));
        args.insert(args.end(), c.args.begin(), c.args.end());
        EXPECT_EQ(Run(args), 1) << c.name;
        EXPECT_NE(error_.find("same file"), std::string::npos) << c.name << ": " << error_;
        EXPECT_EQ(Read(c.input), before) << c.name;
    }

    const struct {
        const char* name;
        std::vector<std::string> args;
        const char* input;
    } others[] = {
        {"build --web-setup-file",
         {"build", "--stub", Path("stub.exe"), "--web-installer", "--web-base-url", "http://h/",
          "--sign-key", Path("key.pub"), "--web-setup-file", Path("full.exe"), "--out",
          Path("full.exe")},
         "full.exe"},
        {"info --installer",
         {info[0], info[1], info[2], info[3], info[4], "--installer", Path("Setup2.exe"), "--out",
          Path("Setup2.exe")},
         "Setup2.exe"},
        {"info --inform-file",
         {info[0], info[1], info[2], info[3], info[4], "--inform-file", Path("page.txt"), "--out",
          Path("page.txt")},
         "page.txt"},
        {"signed info --sign-key",
         {info[0], info[1], info[2], info[3], info[4], "--installer", Path("Setup2.exe"),
          "--sign-key", Path("key.key"), "--out", Path("key.key")},
         "key.key"},
        {"signed info --installer",
         {info[0], info[1], info[2], info[3], info[4], "--installer", Path("Setup2.exe"),
          "--sign-key", Path("key.key"), "--out", Path("Setup2.exe")},
         "Setup2.exe"},
        {"token-file --page (a hard link)",
         {"token-file", "--token", "T", "--page", Path("page.txt"), "--out", Path("hard.txt")},
         "page.txt"},
    };
    for (const auto& c : others) {
        const std::string before = Read(c.input);
        EXPECT_EQ(Run(c.args), 1) << c.name;
        EXPECT_NE(error_.find("same file"), std::string::npos) << c.name << ": " << error_;
        EXPECT_EQ(Read(c.input), before) << c.name;
    }
}

TEST_F(OutputGuard, NoCommandWritesOverAPrivateKey) {
    const std::string key = Read("other.key");
    const std::vector<std::string> commands[] = {
        Installer(Path("other.key")),
        {"original", "--version", "1", "--out", Path("other.key")},
        {"info", "--version", "2", "--base-url", "http://h/", "--installer", Path("Setup2.exe"),
         "--out", Path("other.key")},
        {"token-file", "--token", "T", "--out", Path("other.key")},
    };
    for (const auto& args : commands) {
        EXPECT_EQ(Run(args), 1) << args[0];
        EXPECT_NE(error_.find("holds a private key"), std::string::npos) << args[0] << error_;
        EXPECT_EQ(Read("other.key"), key) << args[0];
    }
    // A public key is no secret: it may be replaced.
    EXPECT_EQ(Run({"original", "--version", "1", "--out", Path("key.pub")}), 0) << error_;
}

TEST_F(OutputGuard, APrivateKeyIsPackedOnlyWhenAllowed) {
    ASSERT_EQ(mkdir(Path("app/config").c_str(), 0755), 0);
    Write("app/config/server.pem", "certificate first\n" + Read("key.key"));
    EXPECT_EQ(Run(Installer(Path("out.exe"))), 1);
    EXPECT_NE(error_.find("server.pem holds a private key"), std::string::npos) << error_;
    EXPECT_NE(error_.find("--allow-private-key"), std::string::npos) << error_;
    struct stat st;
    EXPECT_NE(stat(Path("out.exe").c_str(), &st), 0);
    std::vector<std::string> allowed = Installer(Path("out.exe"));
    allowed.push_back("--allow-private-key");
    EXPECT_EQ(Run(allowed), 0) << error_;
}

// The signing hook works on the finished installer under its temporary
// name: only a signed installer that still holds its package is written.
TEST_F(OutputGuard, TheSigningHookSignsBeforeTheInstallerTakesItsName) {
    const struct {
        const char* name;
        const char* command;
        int status;
        const char* tail; // what the installer ends with; empty: none is written
    } cases[] = {
        {"to another file", "cp {in} {out} && printf SIGNATURE >> {out}", 0, "SIGNATURE"},
        {"in place", "printf INPLACE >> {in}", 0, "INPLACE"},
        {"the file added at the end", "sh -c 'printf APPENDED >> \"$0\"'", 0, "APPENDED"},
        {"a failing command", "false", 1, ""},
        {"a command that destroys the package", "printf x > {in}", 1, ""},
    };
    for (const auto& c : cases) {
        std::remove(Path("signed.exe").c_str());
        std::vector<std::string> args = Installer(Path("signed.exe"));
        args.insert(args.end(), {"--authenticode-command", c.command});
        std::string out;
        EXPECT_EQ(Run(args, &out), c.status) << c.name << ": " << error_;
        struct stat st;
        if (*c.tail == '\0') {
            EXPECT_NE(stat(Path("signed.exe").c_str(), &st), 0) << c.name;
        } else {
            const std::string installer = Read("signed.exe");
            EXPECT_EQ(installer.substr(installer.size() - std::strlen(c.tail)), c.tail) << c.name;
            EXPECT_TRUE(TGFileInfo(Path("signed.exe")).HasPackage()) << c.name;
            EXPECT_NE(out.find(", signed"), std::string::npos) << c.name << out;
        }
        for (const char* left : {"signed.exe.zelkor-pack.tmp", "signed.exe.zelkor-pack.tmp.signed"})
            EXPECT_NE(stat(Path(left).c_str(), &st), 0) << c.name << ": " << left;
    }
}

// The key kinds and encodings a publisher may hold, told from look-alikes.
TEST_F(OutputGuard, PrivateKeysAreKnownInPemAndDer) {
    const std::string pem = Read("key.key");
    BIO* bio = BIO_new_mem_buf(pem.data(), int(pem.size()));
    EVP_PKEY* key = PEM_read_bio_PrivateKey(bio, nullptr, nullptr, nullptr);
    BIO_free(bio);
    ASSERT_NE(key, nullptr);
    unsigned char* der = nullptr;
    const int derSize = i2d_PrivateKey(key, &der);
    ASSERT_GT(derSize, 0);
    const std::string derKey(reinterpret_cast<char*>(der), size_t(derSize));
    OPENSSL_free(der);
    der = nullptr;
    const int pubSize = i2d_PUBKEY(key, &der);
    const std::string derPublic(reinterpret_cast<char*>(der), size_t(pubSize));
    OPENSSL_free(der);
    EVP_PKEY_free(key);

    const struct {
        const char* name;
        std::string bytes;
        bool key;
    } cases[] = {
        {"PKCS#8 PEM", pem, true},
        {"traditional RSA PEM", "-----BEGIN RSA PRIVATE KEY-----\nMIIE\n", true},
        {"encrypted PEM", "-----BEGIN ENCRYPTED PRIVATE KEY-----\nMIIF\n", true},
        {"OpenSSH", "-----BEGIN OPENSSH PRIVATE KEY-----\nb3Bl\n", true},
        {"DER", derKey, true},
        {"public PEM", Read("key.pub"), false},
        {"public DER", derPublic, false},
        {"a text about keys", "Keep the PRIVATE KEY out of -----BEGIN lines\n", false},
        {"DER with bytes after it", derKey + "x", false},
        {"empty", "", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(HoldsPrivateKey(c.bytes), c.key) << c.name;
}

} // namespace
} // namespace zelkor
