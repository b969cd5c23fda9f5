/*
 * Tests that the pack tool's info, original and token-file commands write descriptors that the
 * agent's own readers parse back. Each test runs the tool in process through RunPackCaptured and
 * reads the written file with Slurp. It then hands the text to IniText with DownloadedDescriptor
 * or InstalledDescriptor, or to ParseTokenFile. The fixture names each output after the current
 * test so tests do not overwrite each other's files. It keeps the captured standard output and
 * error in out_ and err_ for the checks and failure messages after each call. In these tests exit
 * status 0 means written and 2 means the arguments were refused.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>

#include "pack_cli.h"
#include "package_fixtures.h"
#include "package/tokens.h"
#include "update/ini_text.h"
#include "update/update_descriptors.h"

namespace zelkor {
namespace {

using fixtures::RunPackCaptured;

// Reads the whole file in binary mode so a byte-order mark and any line endings reach the parser
// unchanged; a missing file yields an empty string.
std::string Slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

class PackDescriptors : public ::testing::Test {
  protected:
    // The current test's name goes into the path so files from different tests in the same
    // temporary folder never clash.
    std::string Path(const char* name) {
        return ::testing::TempDir() + "pack_descriptors_" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name() + "_" + name;
    }
    int Pack(std::vector<std::string> args) { return RunPackCaptured(args, &out_, &err_); }

    std::string out_;
    std::string err_;
};

TEST_F(PackDescriptors, InfoReadsBackThroughTheAgentsReaders) {
    const std::string installer = Path("Setup.exe");
    // An installer of 4321 bytes: a package, and bytes after its logical end.
    PackageDescription package;
    package.afterLogicalEnd = std::string(4321 - fixtures::Build(package).size(), 'x');
    std::ofstream(installer, std::ios::binary) << fixtures::Build(package);
    const std::string info = Path("Editor.info");
    ASSERT_EQ(Pack({"info",
                    "--out",
                    info,
                    "--version",
                    "0x10",
                    "--stamp",
                    "-7",
                    "--base-url",
                    "http://host/upd",
                    "--installer",
                    installer,
                    "--installer-name",
                    "Setup 2.exe",
                    "--valid-versions",
                    "3,4,-1",
                    "--shutdown",
                    "Using Terminate Process",
                    "--confirm-download",
                    "--background=0",
                    "--program-name",
                    "  Editor \"Pro\"  "}),
              0)
        << err_;
    // Parses the written descriptor with the agent's reader classes, so a mismatch shows the tool
    // and the agent disagree on format, not just on spelling.
    IniText file(Slurp(info));
    TransientOverrides overrides;
    const DownloadedDescriptor d(file, overrides);
    // "0x10" on the command line must come back as 16, so the tool accepts hexadecimal and writes
    // the decimal value.
    EXPECT_EQ(d.VersionNew(), 16);
    EXPECT_EQ(d.Stamp(), -7);
    EXPECT_EQ(d.DownloadURL_UPDATE(), "http://host/upd");
    EXPECT_EQ(d.NameOfUpdateFile(), "Setup 2.exe");
    EXPECT_EQ(d.SizeOfUpdateFile(), 4321);
    EXPECT_EQ(d.ValidVersions(), "3,4,-1");
    EXPECT_EQ(d.ShutDownMethod(), "Using Terminate Process");
    EXPECT_TRUE(d.RequestConfirmationBeforeDownload());
    EXPECT_FALSE(d.BackgroundUpdate());
    // Leading and trailing spaces and embedded quotes must survive the round trip unchanged.
    EXPECT_EQ(d.ProgramName(), "  Editor \"Pro\"  ");
    // AutoInform was never asked for, so it reads back as off.
    EXPECT_FALSE(d.AutoInform());

    // Inspect reprints the written descriptor as section/key lines; a flag set by
    // --confirm-download is shown as "yes".
    ASSERT_EQ(Pack({"inspect", info}), 0) << err_;
    EXPECT_NE(out_.find("NewSetup/SizeOfUpdateFile: 4321\n"), std::string::npos) << out_;
    EXPECT_NE(out_.find("NewSetup/RequestConfirmationBeforeDownload: yes\n"), std::string::npos);
}

TEST_F(PackDescriptors, OriginalReadsBackThroughTheAgentsReaders) {
    const std::string original = Path("Editor.original");
    // 2147483647 is the largest signed 32-bit version and must be accepted, while the re-ask
    // interval of 9000000000 needs more than 32 bits and must still read back exactly; a probe
    // interval of -1 must keep its sign.
    ASSERT_EQ(Pack({"original", "--out", original, "--version", "2147483647", "--probe-interval",
                    "-1", "--reask-interval", "9000000000", "--text", "s16=Done <P>now", "--text",
                    "s25=Setup is busy", "--font-size", "12", "--target-dir", "C:\\Prog"}),
              0)
        << err_;
    IniText file(Slurp(original));
    const InstalledDescriptor d(file);
    EXPECT_EQ(d.VersionOriginal(), 2147483647);
    EXPECT_EQ(d.ProbeSecondsInterval(), -1);
    EXPECT_EQ(d.ReAskSecondsInterval(), 9000000000);
    // Text entries are given as key=value; the "<P>" markup is stored verbatim, not interpreted by
    // the tool.
    EXPECT_EQ(d.GetAUText("s16", ""), "Done <P>now");
    EXPECT_EQ(d.GetAUText("s25", ""), "Setup is busy");
    EXPECT_EQ(d.FontSize(), 12);
    EXPECT_EQ(d.TargetDir(), "C:\\Prog");
    // No --font-name was given, so this checks the default the reader reports.
    EXPECT_EQ(d.FontName(), "Tahoma");
}

// In UTF-8 a descriptor begins with the byte-order mark, which tells the
// agent to read it as UTF-8 on any system; the keys read as before.
TEST_F(PackDescriptors, Utf8DescriptorsCarryTheirMark) {
    const std::string original = Path("Editor.original");
    const std::string text = "\xD0\x9D\xD0\xBE\xD0\xB2\xD0\xB0\xD1\x8F \xE7\x89\x88"; // Новая 版
    ASSERT_EQ(Pack({"original", "--out", original, "--version", "2", "--code-page", "utf-8",
                    "--text", "s34=" + text}),
              0)
        << err_;
    const std::string content = Slurp(original);
    // The mark must come first, immediately followed by the first section bracket, so nothing else
    // may precede it in the file.
    EXPECT_EQ(content.compare(0, 4, "\xEF\xBB\xBF["), 0) << content;
    IniText file(content);
    const InstalledDescriptor d(file);
    EXPECT_EQ(d.VersionOriginal(), 2);
    EXPECT_EQ(d.GetAUText("s34", ""), text);
    ASSERT_EQ(Pack({"inspect", original}), 0) << err_;
    EXPECT_NE(out_.find("OriginalSetup/VersionOriginal: 2\n"), std::string::npos) << out_;

    // Without the option: the code page, no mark, and Cyrillic refused.
    EXPECT_EQ(Pack({"original", "--out", original, "--version", "2", "--text", "s34=" + text}), 2);
    EXPECT_NE(err_.find("--code-page utf-8"), std::string::npos) << err_;
}

// An inform page in UTF-8 carries the mark inside the token file, where the
// agent reads the page; a page in a code page carries none.
TEST_F(PackDescriptors, Utf8InformPagesCarryTheirMark) {
    const std::string page = Path("page.txt");
    const std::string text = "\xD0\x9D\xD0\xBE\xD0\xB2\xD0\xB0\xD1\x8F"; // Новая
    // The page file starts with a byte-order mark, which must be carried into the token file
    // unchanged.
    std::ofstream(page, std::ios::binary) << "\xEF\xBB\xBF" + text;
    const std::string out = Path("inform.txt");
    ASSERT_EQ(
        Pack({"token-file", "--token", "T", "--page", page, "--code-page", "utf-8", "--out", out}),
        0)
        << err_;
    // The token header is stripped by ParseTokenFile, leaving the page bytes in rest.
    EXPECT_EQ(ParseTokenFile(Slurp(out)).rest, "\xEF\xBB\xBF" + text);
    // The same path is overwritten, so the second run packs a page without a mark and without
    // --code-page.
    std::ofstream(page, std::ios::binary) << "caf\xC3\xA9";
    ASSERT_EQ(Pack({"token-file", "--token", "T", "--page", page, "--out", out}), 0) << err_;
    // Without --code-page utf-8 the page is converted, two bytes becoming one here, and no mark is
    // added.
    EXPECT_EQ(ParseTokenFile(Slurp(out)).rest, "caf\xE9");
}

TEST_F(PackDescriptors, RefusesValuesTheAgentWouldMisread) {
    const std::string info = Path("x.info");
    // A complete info command except for its version; each bad case appends options that must make
    // it fail.
    const std::vector<std::string> base = {"info",     "--out",
                                           info,       "--base-url",
                                           "http://h", "--installer-name",
                                           "S.exe",    "--installer-size",
                                           "5"};
    // Each entry is one refused combination: a version past the signed 32-bit range or zero, a
    // valid-version list with a space or an empty item, an unknown shutdown method, --restart, an
    // inform page with a given size, a program name with a newline, and a missing version.
    const std::vector<std::vector<std::string>> bad = {
        {"--version", "3000000000"},
        {"--version", "0"},
        {"--version", "5", "--valid-versions", "3, 4"},
        {"--version", "5", "--valid-versions", "3,,4"},
        {"--version", "5", "--shutdown", "kill"},
        {"--version", "5", "--restart=yes"},
        {"--version", "5", "--inform-name", "p.txt", "--inform-size", "3"},
        {"--version", "5", "--program-name", "two\nlines"},
        {"--stamp", "1"},
    };
    for (const auto& extra : bad) {
        std::vector<std::string> args = base;
        args.insert(args.end(), extra.begin(), extra.end());
        // The last argument of each case labels any failure, so a passing case does not hide which
        // one failed.
        SCOPED_TRACE(extra.back());
        EXPECT_EQ(Pack(args), 2);
        EXPECT_FALSE(err_.empty());
    }
    // Text keys are checked against a known set, so "s99" is refused.
    EXPECT_EQ(
        Pack({"original", "--out", Path("o.original"), "--version", "4", "--text", "s99=unknown"}),
        2);
    // An original descriptor without --version is refused.
    EXPECT_EQ(Pack({"original", "--out", Path("o.original")}), 2);
    // Help exits 0 and must list --valid-versions among the info options.
    EXPECT_EQ(Pack({"info", "--help"}), 0);
    EXPECT_NE(out_.find("--valid-versions"), std::string::npos);
}

} // namespace
} // namespace zelkor
