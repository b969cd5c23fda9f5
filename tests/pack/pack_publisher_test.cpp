// zelkor-pack as a publisher meets it: texts in the stub's code page,
// guard rails with messages that name the option or file, exit statuses,
// the agent's texts, and builds that repeat byte for byte.
#include <gtest/gtest.h>

#include <cstdlib>
#include <sys/stat.h>
#include <utime.h>

#include <string>
#include <vector>

#include "commands.h"
#include "dos_time.h"
#include "environment/localised_strings.h"
#include "options.h"
#include "pack_folder.h"
#include "package/file_info.h"
#include "package/tokens.h"
#include "package_fixtures.h"
#include "update/ini_text.h"
#include "update/update_descriptors.h"

namespace zelkor {
namespace {

// The same whole-line match as in the integrity tests: the leading newline lets the first line
// match, and the trailing one rules out a line that only begins with the text.
bool HasLine(const std::string& report, const std::string& line) {
    return ("\n" + report).find("\n" + line + "\n") != std::string::npos;
}

// True for any existing entry, file or folder.
bool Exists(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0;
}

// Sets an environment variable for the life of the object.
class ScopedEnv {
  public:
    // Keeps the old value, if any, so the destructor can restore it; name_ keeps only the pointer,
    // so the name must outlive the object, as the string literals passed here do.
    ScopedEnv(const char* name, const char* value) : name_(name) {
        const char* old = std::getenv(name);
        if (old) old_ = old, hadOld_ = true;
        setenv(name, value, 1);
    }
    // Restores the earlier value, or removes a variable that was not set before, so one case's
    // value never reaches the next.
    ~ScopedEnv() {
        if (hadOld_) {
            setenv(name_, old_.c_str(), 1);
        } else {
            unsetenv(name_);
        }
    }

  private:
    const char* name_;
    std::string old_;
    bool hadOld_ = false;
};

// Each test starts with a stub and an app folder holding setup.exe of 512 bytes (FakeEngine's
// 0x200), the size the verbose report below expects.
class Publisher : public fixtures::PackFolder {
  protected:
    void SetUp() override {
        PackFolder::SetUp();
        Write("stub.exe", fixtures::FakeStub());
        ASSERT_EQ(mkdir(Path("app").c_str(), 0755), 0);
        Write("app/setup.exe", fixtures::FakeEngine());
    }
    // Leaves out --run so tests can check what happens without it or with it given twice.
    std::vector<std::string> BuildArgs(const std::string& out) {
        return {"build", "--stub", Path("stub.exe"), "--out", Path(out), "--add", Path("app")};
    }
    // Returns the exit status instead of asserting, so tests can expect 1 for a refused input and
    // 2 for a usage error.
    int Build(const std::string& out, const std::vector<std::string>& options,
              std::string* report = nullptr) {
        std::vector<std::string> args = BuildArgs(out);
        args.insert(args.end(), options.begin(), options.end());
        return Run(args, report);
    }
};

// Names, the --run text and the update URL all hold non-ASCII characters that Windows-1252 can
// store, so this build succeeds.
TEST_F(Publisher, NamesAndTextsAreStoredInTheCodePage) {
    ASSERT_EQ(mkdir(Path("app/Caf\xC3\xA9 M\xC3\xBCnster").c_str(), 0755), 0);
    Write("app/Caf\xC3\xA9 M\xC3\xBCnster/\xC3\x84rger.txt", "x");
    ASSERT_EQ(Build("out.exe", {"--run", "setup.exe /InstallTo=\"C:\\My \xC3\x84pp\"",
                                "--update-base-url", "http://h/\xC3\xA9t\xC3\xA9", "--unsigned"}),
              0)
        << error_;
    std::string report;
    // The report escapes a backslash as two and a quote as \x22, hence the doubled escapes in the
    // expected text.
    ASSERT_EQ(Run({"inspect", "--blocks", Path("out.exe")}, &report), 0);
    // Stored in Windows-1252, shown and extracted in UTF-8.
    EXPECT_NE(report.find("name=\"Caf\xC3\xA9 M\xC3\xBCnster\\\\\xC3\x84rger.txt\""),
              std::string::npos)
        << report;
    EXPECT_NE(report.find("name=\"setup.exe* /InstallTo=\\x22C:\\\\My \xC3\x84pp\\x22\""),
              std::string::npos)
        << report;
    std::string extracted;
    ASSERT_EQ(Run({"extract", Path("out.exe"), Path("out")}, &extracted), 0) << error_;
    EXPECT_EQ(Read("out/Caf\xC3\xA9 M\xC3\xBCnster/\xC3\x84rger.txt"), "x");
    EXPECT_TRUE(HasLine(extracted,
                        "extracted: \"Caf\xC3\xA9 M\xC3\xBCnster\\\\\xC3\x84rger.txt\" (1 bytes)"))
        << extracted;
    // Unlike names, the URL is shown as its stored single bytes in \x escapes.
    EXPECT_TRUE(HasLine(report, "UpdateBaseUrl: \"http://h/\\xE9t\\xE9\"")) << report;

    // A character the code page cannot hold is refused, naming the file or
    // option; another code page holds it.
    Write("app/\xD0\x96.txt", "x");
    // A file name that cannot be stored is a refused input, status 1, and no output file is left.
    EXPECT_EQ(Build("cyr.exe", {"--run", "setup.exe"}), 1);
    EXPECT_NE(error_.find("cannot store " + Path("app/\xD0\x96.txt") +
                          ": \"\xD0\x96\" (U+0416) has no form in Windows-1252"),
              std::string::npos)
        << error_;
    EXPECT_FALSE(Exists(Path("cyr.exe")));
    ASSERT_EQ(std::remove(Path("app/\xD0\x96.txt").c_str()), 0);
    // The same character in --run is a usage error, status 2.
    EXPECT_EQ(Build("cyr.exe", {"--run", "setup.exe \xD0\x96"}), 2);
    EXPECT_NE(error_.find("--run: \"\xD0\x96\" (U+0416) has no form in Windows-1252"),
              std::string::npos)
        << error_;
    // Only setup.exe is added, and with --code-page 1251 the same --run text is accepted.
    ASSERT_EQ(Run({"build", "--stub", Path("stub.exe"), "--out", Path("cyr.exe"), "--add",
                   Path("app/setup.exe"), "--run", "setup.exe \xD0\x96", "--code-page", "1251"}),
              0)
        << error_;
    EXPECT_EQ(TGFileInfo(Path("cyr.exe")).LanguageTable(), std::string(1, '\x02'));
    // Extract needs the same code page to show the run text back in UTF-8.
    ASSERT_EQ(Run({"extract", "--code-page", "1251", Path("cyr.exe"), Path("cyr")}, &report), 0)
        << error_;
    EXPECT_TRUE(HasLine(report, "run: \"setup.exe* \xD0\x96\"")) << report;

    // Names that only Windows takes as one file.
    Write("app/\xC3\x89T\xC3\x89.txt", "upper");
    Write("app/\xC3\xA9t\xC3\xA9.txt", "lower");
    // Two names that differ only in letter case would be one file on Windows, so the build is
    // refused with status 1.
    EXPECT_EQ(Build("twice.exe", {"--run", "setup.exe"}), 1);
    EXPECT_NE(error_.find("two files would be stored as one"), std::string::npos) << error_;
}

// With --code-page utf-8 every script is stored as it is, the trailer says
// so, and paths are counted in the characters Windows counts.
TEST_F(Publisher, Utf8PackagesHoldNamesAndTextsInAnyScript) {
    const std::string privet = "\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82";
    const std::string data = "\xE6\x95\xB0\xE6\x8D\xAE";
    Write("app/" + privet + ".txt", "hello");
    Write("app/" + data + ".bin", "data");
    // 101 + 1 + 99 characters: 201, over the warning's 200 (397 bytes).
    std::string folder, file;
    // The folder name is 101 two-byte characters and the file name 95 plus ".txt": 101 + 1 + 99 =
    // 201 characters in 202 + 1 + 194 = 397 bytes, so the warning counts characters, not bytes.
    for (int i = 0; i < 101; ++i)
        folder += "\xD0\x94";
    for (int i = 0; i < 95; ++i)
        file += "\xD0\xB6";
    ASSERT_EQ(mkdir(Path("app/" + folder).c_str(), 0755), 0);
    Write("app/" + folder + "/" + file + ".txt", "deep");
    // The long path only warns: the build exits 0 and the warning is on standard error.
    ASSERT_EQ(Build("u.exe",
                    {"--run", "setup.exe", "--code-page", "utf-8", "--title", privet + " " + data}),
              0)
        << error_;
    EXPECT_NE(error_.find("the stored path " + folder + "\\" + file + ".txt has 201 characters"),
              std::string::npos)
        << error_;
    const TGFileInfo info(Path("u.exe"));
    // The title is stored as given in the language table under s0.
    EXPECT_NE(info.LanguageTable().find("s0=" + privet + " " + data), std::string::npos);
    std::string report;
    ASSERT_EQ(Run({"inspect", "--blocks", Path("u.exe")}, &report), 0);
    EXPECT_TRUE(HasLine(report, "Utf8Texts: yes")) << report;
    EXPECT_NE(report.find("name=\"" + privet + ".txt\""), std::string::npos) << report;
    ASSERT_EQ(Run({"extract", Path("u.exe"), Path("u")}, &report), 0) << error_;
    EXPECT_EQ(Read("u/" + privet + ".txt"), "hello");
    EXPECT_EQ(Read("u/" + data + ".bin"), "data");
    EXPECT_EQ(Read("u/" + folder + "/" + file + ".txt"), "deep");

    // Without the option nothing changes: the flag stays off.
    ASSERT_EQ(Run({"build", "--stub", Path("stub.exe"), "--out", Path("w.exe"), "--add",
                   Path("app/setup.exe"), "--run", "setup.exe"}),
              0)
        << error_;
    ASSERT_EQ(Run({"inspect", Path("w.exe")}, &report), 0);
    EXPECT_TRUE(HasLine(report, "Utf8Texts: no")) << report;

    // Windows takes these as one file, in any script.
    Write("app/\xD0\x9F\xD0\xA0\xD0\x98\xD0\x92\xD0\x95\xD0\xA2.txt", "upper");
    // Even with utf-8 the build is refused with status 1 and the same message as for Windows-1252
    // names.
    EXPECT_EQ(Build("twice.exe", {"--run", "setup.exe", "--code-page", "utf-8"}), 1);
    EXPECT_NE(error_.find("two files would be stored as one"), std::string::npos) << error_;
}

TEST_F(Publisher, AnInstallerRunsExactlyOneEntry) {
    std::string out;
    // No --run and two --run options are both usage errors, status 2, and neither output file is
    // created.
    EXPECT_EQ(Build("none.exe", {}), 2);
    EXPECT_NE(error_.find("build needs --run NAME"), std::string::npos) << error_;
    EXPECT_EQ(Build("two.exe", {"--run", "setup.exe", "--run", "setup.exe /S"}), 2);
    EXPECT_NE(error_.find("--run: given twice"), std::string::npos) << error_;
    EXPECT_FALSE(Exists(Path("none.exe")) || Exists(Path("two.exe")));

    // A web installer and an update agent are no installers of files, and
    // are named as what they are.
    ASSERT_EQ(Run({"build", "--stub", Path("stub.exe"), "--out", Path("web.exe"), "--web-installer",
                   "--web-base-url", "http://h/", "--web-setup-name", "S.exe", "--unsigned"},
                  &out),
              0)
        << error_;
    // The summary line names the output, its byte count and its kind.
    EXPECT_NE(out.find("wrote " + Path("web.exe") + " ("), std::string::npos) << out;
    EXPECT_NE(out.find(" bytes), a web installer\n"), std::string::npos) << out;
    // What it risks: it takes what another user planted where it looks.
    ASSERT_EQ(Run({"inspect", Path("web.exe")}, &out), 0) << error_;
    // inspect of an unsigned web installer states what it will accept and where it looks for it.
    EXPECT_NE(out.find("Unsigned: this web installer takes any full installer with its token"),
              std::string::npos)
        << out;
    EXPECT_NE(out.find("(beside it, a shared temporary folder)"), std::string::npos) << out;
    // An update agent is built from --agent-name and needs no --run.
    ASSERT_EQ(Run({"build", "--stub", Path("stub.exe"), "--out", Path("agent.exe"),
                   "--auto-update-prog", "--agent-name", "agent.exe", "--unsigned"},
                  &out),
              0)
        << error_;
    EXPECT_NE(out.find(" bytes), an update agent\n"), std::string::npos) << out;
}

// Each case appends its own options to build, --stub and --add app; files that cannot be used exit
// 1, malformed command lines exit 2, and every message names the option or file.
TEST_F(Publisher, ErrorsNameTheOptionOrFileAndUsageErrorsExitWithTwo) {
    ASSERT_EQ(mkdir(Path("folder").c_str(), 0755), 0);
    Write("token.txt", "|GIHG|http://x||page");
    const struct {
        const char* name;
        std::vector<std::string> args;
        int status;
        std::string message;
    } cases[] = {
        {"--out a folder",
         {"--out", Path("folder"), "--run", "setup.exe"},
         1,
         "--out " + Path("folder") + " is a folder"},
        {"--out in a missing folder",
         {"--out", Path("missing/out.exe"), "--run", "setup.exe"},
         1,
         "--out: cannot create " + Path("missing/out.exe")},
        {"--out names an added file",
         {"--out", Path("app/setup.exe"), "--run", "setup.exe"},
         1,
         "--out " + Path("app/setup.exe") + " is the same file as --add "},
        {"--out names the stub",
         {"--out", Path("stub.exe"), "--run", "setup.exe"},
         1,
         "is the same file as --stub"},
        {"--languages a folder",
         {"--out", Path("o.exe"), "--run", "setup.exe", "--languages", Path("folder")},
         1,
         "--languages: cannot read " + Path("folder") + ": Is a directory"},
        {"--stub missing",
         {"--out", Path("o.exe"), "--run", "setup.exe", "--stub", Path("no")},
         1,
         "--stub: cannot open " + Path("no") + ": No such file"},
        {"unknown option", {"--out", Path("o.exe"), "--frob"}, 2, "unknown option '--frob'"},
        // Whether the name is packed depends on what the --add folders hold:
        // a refused input, like an --add that is missing.
        {"--run names no packed file",
         {"--out", Path("o.exe"), "--run", "missing.exe"},
         1,
         "--run: no added file is named as in \"missing.exe\""},
        {"bad code page",
         {"--out", Path("o.exe"), "--code-page", "932"},
         2,
         "--code-page: expects utf-8, or a single-byte Windows code page"},
    };
    for (const auto& c : cases) {
        std::vector<std::string> args = {"build", "--stub", Path("stub.exe"), "--add", Path("app")};
        args.insert(args.end(), c.args.begin(), c.args.end());
        EXPECT_EQ(Run(args), c.status) << c.name;
        EXPECT_NE(error_.find(c.message), std::string::npos) << c.name << ": " << error_;
    }
    // Nothing was packed over an input, nor left beside anything.
    EXPECT_EQ(Read("app/setup.exe"), fixtures::FakeEngine());
    EXPECT_EQ(Read("stub.exe"), fixtures::FakeStub());
    EXPECT_FALSE(Exists(Path("o.exe")) || Exists(Path("o.exe.zelkor-pack.tmp")) ||
                 Exists(Path("folder.zelkor-pack.tmp")));

    // The other commands: inspect and info refuse files that hold no package with status 1,
    // missing required options give 2, and a SOURCE_DATE_EPOCH that is not a number makes token
    // exit 2.
    const struct {
        const char* name;
        std::vector<std::string> args;
        int status;
        std::string message;
    } commands[] = {
        {"inspect of a token file", {"inspect", Path("token.txt")}, 1, "holds no package"},
        {"inspect of a missing file", {"inspect", Path("none.exe")}, 1, "cannot open"},
        {"inspect of a bare stub",
         {"inspect", Path("stub.exe")},
         1,
         "holds no package (a bare stub, or an installer cut short)"},
        {"info with a missing installer",
         {"info", "--out", Path("x.info"), "--version", "2", "--base-url", "http://h",
          "--installer", Path("none.exe")},
         1,
         "--installer: cannot read " + Path("none.exe")},
        {"info of a file that is no installer",
         {"info", "--out", Path("x.info"), "--version", "2", "--base-url", "http://h",
          "--installer", Path("token.txt")},
         1,
         "--installer: " + Path("token.txt") + " is no installer: it holds no package"},
        {"info without a version",
         {"info", "--out", Path("x.info"), "--base-url", "http://h", "--installer",
          Path("stub.exe")},
         2,
         "info needs --version"},
        {"extract without a destination", {"extract", Path("stub.exe")}, 2, "extract needs"},
        {"a malformed SOURCE_DATE_EPOCH", {"token", "x"}, 2, "SOURCE_DATE_EPOCH"},
    };
    for (const auto& c : commands) {
        // Only the EPOCH case gets a non-numeric value; the others set the variable to an empty
        // string so that a value in the outer environment cannot reach them, and the destructor
        // puts the old one back.
        ScopedEnv epoch("SOURCE_DATE_EPOCH",
                        std::string(c.name).find("EPOCH") != std::string::npos ? "soon" : "");
        EXPECT_EQ(Run(c.args), c.status) << c.name;
        EXPECT_NE(error_.find(c.message), std::string::npos) << c.name << ": " << error_;
    }
    // The failing info runs must not create their --out file.
    EXPECT_FALSE(Exists(Path("x.info")));
}

TEST_F(Publisher, OriginalWritesTheTextsAUserMustSee) {
    const std::string original = Path("Editor.original");
    // The program name and text are given in UTF-8 and read back as Windows-1252, one byte for
    // each accented letter.
    ASSERT_EQ(Run({"original", "--out", original, "--version", "4", "--program-name",
                   "\xC3\x89"
                   "diteur",
                   "--text",
                   "s11=Neue Version von PROG_NAME: \xC3\xBC"
                   "ber"}),
              0)
        << error_;
    IniText file(Read("Editor.original"));
    const InstalledDescriptor d(file);
    EXPECT_EQ(d.ProgramName(), "\xC9"
                               "diteur");
    EXPECT_EQ(d.GetAUText("s11", ""), "Neue Version von PROG_NAME: \xFC"
                                      "ber");
    // Each of these texts of the agent is filled even though no --text was given for it.
    for (const char* key :
         {"s2", "s12", "s13", "s14", "s15", "s16", "s17", "s21", "s22", "s23", "s24"})
        EXPECT_NE(d.GetAUText(key, ""), "") << key;
    // s22 keeps the PROG_NAME marker rather than the program name itself.
    EXPECT_NE(d.GetAUText("s22", "").find("PROG_NAME"), std::string::npos);
    // Texts the agent has wording for stay as they are.
    EXPECT_EQ(d.GetAUText("s3", "(default)"), "(default)");

    // An empty replacement for a text of the agent is a usage error, status 2.
    EXPECT_EQ(Run({"original", "--out", original, "--version", "4", "--text", "s16="}), 2);
    EXPECT_NE(error_.find("--text s16= leaves a text of the agent empty"), std::string::npos)
        << error_;
    // --program-name follows the same code-page rules as build: outside Windows-1252 it is refused
    // with 2, and with --code-page 1251 it is written as one byte followed by CRLF.
    EXPECT_EQ(
        Run({"info", "--out", Path("E.info"), "--version", "5", "--base-url", "http://h",
             "--installer-name", "S.exe", "--installer-size", "9", "--program-name", "\xD0\x96"}),
        2);
    EXPECT_NE(error_.find("--program-name: \"\xD0\x96\" (U+0416) has no form in Windows-1252"),
              std::string::npos)
        << error_;
    ASSERT_EQ(Run({"info", "--out", Path("E.info"), "--version", "5", "--base-url", "http://h",
                   "--installer-name", "S.exe", "--installer-size", "9", "--program-name",
                   "\xD0\x96", "--code-page", "1251"}),
              0)
        << error_;
    EXPECT_NE(Read("E.info").find("ProgramName=\xC6\r\n"), std::string::npos);
}

// The product's name in the stub's texts without a language file; a
// translation keeps its own words, and --title fills only what it leaves.
TEST_F(Publisher, TitleNamesTheProductWithoutALanguageFile) {
    // The title is given in UTF-8 and comes back from the stub's texts in Windows-1252.
    ASSERT_EQ(Build("titled.exe", {"--run", "setup.exe", "--title",
                                   "\xC3\x89"
                                   "diteur Pro"}),
              0)
        << error_;
    // The stub chooses its language item once per process.
    ResetChosenLanguageItem();
    // s0 becomes the title, s2 and s11 are written around it, and s1, which names no product,
    // keeps its default.
    const TGFileInfo titled(Path("titled.exe"));
    EXPECT_EQ(titled.GetLangText(Text("s0"), "Zelkor Installation Suite"), "\xC9"
                                                                           "diteur Pro");
    EXPECT_EQ(titled.GetLangText(Text("s2"), "?"),
              "\xC9"
              "diteur Pro will extract files to your Temp Drive (<DRIVE>)<P>");
    EXPECT_NE(titled.GetLangText(Text("s11"), "?")
                  .find("<p><p>\xC9"
                        "diteur Pro will download"),
              std::string::npos);
    EXPECT_EQ(titled.GetLangText(Text("s1"), "Extracting Files..."), "Extracting Files...");

    // The language file gives English its own s2 and French its own s0, but English no s0.
    Write("languages.txt", "[English]\ns2=Setup unpacks to (<DRIVE>)<P>\n[French]\ns0=Mon "
                           "Editeur\n");
    ASSERT_EQ(Build("both.exe", {"--run", "setup.exe", "--title", "Editor Pro", "--languages",
                                 Path("languages.txt")}),
              0)
        << error_;
    ResetChosenLanguageItem();
    const TGFileInfo both(Path("both.exe"));
    EXPECT_EQ(both.GetLangText(Text("s0"), "?"), "Editor Pro"); // English, this system's fallback
    EXPECT_EQ(both.GetLangText(Text("s2"), "?"), "Setup unpacks to (<DRIVE>)<P>");
    const std::string table = both.LanguageTable();
    // French keeps its own s0 and no s0=Editor Pro follows the French section, so --title filled
    // only the English gap.
    EXPECT_NE(table.find("s0=Mon Editeur"), std::string::npos);
    EXPECT_EQ(table.find("s0=Editor Pro", table.find("French")), std::string::npos);
    // Reset again so the language chosen here does not carry into later tests in the same process.
    ResetChosenLanguageItem();
}

// Each command's --help is its own part of the help, not the whole text.
TEST_F(Publisher, EachCommandHasItsOwnHelp) {
    // Each case names text its help must show and text from another command's help that must be
    // absent; -h after other build options still prints only build's help and exits 0.
    const struct {
        std::vector<std::string> args;
        const char* has;
        const char* hasNot;
    } cases[] = {
        {{"build", "--help"}, "--run-anyway", "\ninspect: prints"},
        {{"build", "--out", "x.exe", "-h"}, "zelkor-pack build [--stub", "token-file: writes"},
        {{"inspect", "--help"}, "inspect: prints", "--add PATH "},
        {{"extract", "--help"}, "extract [--code-page CP] PACKAGE DEST", "--run NAME"},
        {{"token", "--help"}, "token: prints CLEAR", "extract: unpacks"},
        {{"token-file", "--help"}, "token-file: writes", "inspect: prints"},
        {{"--help"}, "inspect: prints", "no such"},
    };
    for (const auto& c : cases) {
        std::string help;
        ASSERT_EQ(Run(c.args, &help), 0) << c.args[0];
        EXPECT_NE(help.find(c.has), std::string::npos) << c.args[0] << "\n" << help;
        EXPECT_EQ(help.find(c.hasNot), std::string::npos) << c.args[0] << "\n" << help;
    }
}

TEST_F(Publisher, VersionQuietAndVerbose) {
    std::string out;
    ASSERT_EQ(Run({"--version"}, &out), 0);
    // --version prints the program's name, a space and a version with a dot in it.
    EXPECT_EQ(out.compare(0, 12, "zelkor-pack "), 0) << out;
    EXPECT_NE(out.find('.'), std::string::npos) << out;

    // --quiet empties standard output whether it comes after build's options or before the
    // command, for build, extract and token-file alike.
    ASSERT_EQ(Build("quiet.exe", {"--run", "setup.exe", "--quiet"}, &out), 0) << error_;
    EXPECT_EQ(out, "");
    ASSERT_EQ(Run({"--quiet", "extract", Path("quiet.exe"), Path("q")}, &out), 0) << error_;
    EXPECT_EQ(out, "");
    EXPECT_EQ(Read("q/setup.exe"), fixtures::FakeEngine());
    ASSERT_EQ(Run({"--quiet", "token-file", "--token", "t", "--out", Path("t.txt")}, &out), 0);
    EXPECT_EQ(out, "");
    ASSERT_EQ(Build("loud.exe", {"--run", "setup.exe", "--verbose"}, &out), 0) << error_;
    // --verbose reports each packed file: setup.exe is 512 bytes in one block.
    EXPECT_NE(out.find("packed: \"setup.exe*\" (512 bytes, "), std::string::npos) << out;
    EXPECT_NE(out.find(" in 1 block)\n"), std::string::npos) << out;
    // Files are not told of on a terminal's line: standard error here is none.
    EXPECT_EQ(error_, "");
}

// The same inputs give the same bytes: tokens, time stamps, everything.
TEST_F(Publisher, BuildsRepeatByteForByte) {
    ScopedEnv epoch("SOURCE_DATE_EPOCH", "1700000000"); // 2023-11-14 22:13:20 UTC
    // Moves setup.exe's modification time past the epoch, the case the stored-time check below
    // covers.
    struct utimbuf later = {1800000000, 1800000000};
    ASSERT_EQ(utime(Path("app/setup.exe").c_str(), &later), 0);
    const std::vector<std::string> options = {"--run",     "setup.exe",        "--agent-token-text",
                                              "publisher", "--web-token-text", "web publisher"};
    // Two builds from the same inputs must be byte for byte the same, token texts included.
    ASSERT_EQ(Build("one.exe", options), 0) << error_;
    ASSERT_EQ(Build("two.exe", options), 0) << error_;
    EXPECT_EQ(Read("one.exe"), Read("two.exe"));
    EXPECT_EQ(GetAgentToken(TGFileInfo(Path("one.exe"))).clear, "publisher");

    // The file's time after the epoch is stored as the epoch, in UTC.
    std::string report;
    ASSERT_EQ(Run({"inspect", "--blocks", Path("one.exe")}, &report), 0);
    // The stored time is the epoch's, not the file's later one.
    EXPECT_NE(report.find(" time=2023-11-14T22:13:20 "), std::string::npos) << report;

    // info and token-file are each run twice; both the info file, whose Stamp equals the epoch,
    // and the scrambled token file must repeat.
    for (int i = 0; i < 2; ++i) {
        const std::string n = std::to_string(i);
        ASSERT_EQ(Run({"info", "--out", Path(n + ".info"), "--version", "2", "--base-url",
                       "http://h", "--installer", Path("one.exe")}),
                  0)
            << error_;
        ASSERT_EQ(Run({"token-file", "--token", "publisher", "--out", Path(n + ".txt"),
                       "--page-text", "News", "--scramble"}),
                  0)
            << error_;
    }
    EXPECT_EQ(Read("0.info"), Read("1.info"));
    EXPECT_NE(Read("0.info").find("Stamp=1700000000\r\n"), std::string::npos) << Read("0.info");
    EXPECT_EQ(Read("0.txt"), Read("1.txt"));
}

// What is written to the output files as it is made equals the package
// built in memory, volumes included.
TEST_F(Publisher, StreamedOutputEqualsTheBuildInMemory) {
    // 300000 bytes of noise and 200000 of text with --volume-size 120000 need at least three
    // volumes.
    const std::string noise = fixtures::Noise(300000, 9);
    Write("app/noise.bin", noise);
    Write("app/text.txt", std::string(200000, 't'));
    // Each block-check mode gets its own build and comparison; the second build writes over
    // set.exe.
    for (const char* checks : {"auto", "always"}) {
        const std::vector<std::string> options = {"--run",          "setup.exe",    "--volume-size",
                                                  "120000",         "--piece-size", "50000",
                                                  "--block-checks", checks};
        ASSERT_EQ(Build("set.exe", options), 0) << error_;
        std::vector<std::string> args = BuildArgs("set.exe");
        args.insert(args.end(), options.begin(), options.end());
        // The same arguments, parsed and built in memory, give the volumes the written files are
        // compared with.
        PackCommandLine line;
        std::string error;
        ASSERT_TRUE(ParsePackCommandLine(args, &line, &error)) << error;
        std::vector<std::string> volumes;
        ASSERT_TRUE(BuildVolumesFromOptions(line.build, &volumes, &error)) << error;
        ASSERT_GE(volumes.size(), 3u);
        // The first volume is set.exe itself, later ones set.exe.002, set.exe.003 and so on, by
        // their 1-based number.
        for (size_t i = 0; i < volumes.size(); ++i)
            EXPECT_TRUE(Read(i == 0 ? "set.exe" : "set.exe.00" + std::to_string(i + 1)) ==
                        volumes[i])
                << checks << " volume " << i + 1;
        // Extracting the written set shows that its volumes join back into the original noise.
        std::string out;
        ASSERT_EQ(Run({"extract", Path("set.exe"), Path(std::string("x-") + checks)}, &out), 0)
            << error_;
        EXPECT_EQ(Read(std::string("x-") + checks + "/noise.bin"), noise);
    }
}

} // namespace
} // namespace zelkor
