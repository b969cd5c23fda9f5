/*
 * Runs the build, inspect, token and token-file commands. A build applies signing options, makes
 * sure the output is not a folder and would replace no input, and then reads everything in
 * PrepareBuild. It writes volumes through FileOutputs, whose FileSinks stay temporary files until
 * an optional signing command has run and Commit renames them. Inputs are checked against the
 * output twice: once with the names the options give, and again once --add folders and the default
 * stub are resolved. Inspect prints reports and fails on a missing package or, when verifying, on
 * damage.
 */
#include "commands.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <utility>
#include <sys/stat.h>

#include "exit_status.h"
#include "block_report.h"
#include "byte_sink.h"
#include "console.h"
#include "descriptor_commands.h"
#include "dos_time.h"
#include "extract_command.h"
#include "fail.h"
#include "file_io.h"
#include "integrity.h"
#include "language_file.h"
#include "package/file_info.h"
#include "package/package_text.h"
#include "output_guard.h"
#include "package_report.h"
#include "run_entry_check.h"
#include "signing_commands.h"
#include "stub_branding.h"
#include "stub_location.h"
#include "temporary_files.h"
#include "token_writer.h"
#include "util/text.h"
#include "util/text_file.h"
#include "volume_set.h"

namespace zelkor {
namespace {

// Filler byte for --append pieces that give a count instead of a file.
constexpr char kAppendFiller = '\xA5';
// Longer stored paths are warned about: a temporary folder's path in front
// soon passes what Windows allows.
constexpr size_t kLongStoredPath = 200;

bool ListFromItems(ListItems items, const std::map<int, std::string>& given, const char* name,
                   std::string* list, std::string* error) {
    // `items` is a copy holding the defaults. Each given index overwrites its slot, and the list
    // grows to reach the highest index: ListItems(5) with {7: "x"} grows to 8 slots, slots 5 and 6
    // empty. BuildList then picks a delimiter that none of the items contains.
    for (const auto& entry : given) {
        if (static_cast<size_t>(entry.first) >= items.size()) items.resize(entry.first + 1);
        items[entry.first] = entry.second;
    }
    if (BuildList(items, list)) return true;
    *error = std::string("no free delimiter for the ") + name +
             ": its items use every candidate character";
    return false;
}

bool ReadPart(const std::string& path, const char* option, std::string* bytes, std::string* error) {
    // Prefixes the reason with the option, e.g. "--stub: <reason>".
    if (ReadWholeFile(path, bytes, error)) return true;
    *error = std::string(option) + ": " + *error;
    return false;
}

// The start of a file, for the checks that judge it by its first bytes.
std::string HeadOf(const std::string& path, size_t size) {
    std::string head(size, '\0');
    std::FILE* file = std::fopen(path.c_str(), "rb");
    // A file that cannot be opened yields an empty head; a shorter file yields only the bytes
    // fread returned.
    head.resize(file ? std::fread(&head[0], 1, size, file) : 0);
    if (file) std::fclose(file);
    return head;
}

// A key packed into an installer goes to everyone who downloads it.
bool RefusePrivateKeys(const std::vector<PackedFile>& files, std::string* error) {
    // Stops at the first --add source that holds a key.
    for (const PackedFile& file : files)
        if (FileHoldsPrivateKey(file.sourcePath))
            return Fail(error, "--add " + file.sourcePath +
                                   " holds a private key: packed, it would go to everyone "
                                   "who downloads the installer; leave it out (or give "
                                   "--allow-private-key if it must ship)");
    return true;
}

// The stub could not start a run entry that Windows refuses; the publisher
// would only learn it from the installer's exit code.
bool CheckRunEntry(const std::vector<PackedFile>& files, bool runAnyway, std::string* error) {
    for (const PackedFile& file : files) {
        // Only a stored name containing '*' is the run entry. The loop returns after judging the
        // first one it finds.
        if (file.storedName.find('*') == std::string::npos) continue;
        const RunEntryVerdict verdict =
            JudgeRunEntry(file.storedName, file.size, HeadOf(file.sourcePath, kRunEntryHeadSize));
        // --run-anyway lifts only problems the verdict marks overridable; a tail that is too long
        // always fails.
        if (verdict.problem.empty() || (runAnyway && verdict.overridable)) return true;
        return Fail(error, "--run: " + file.sourcePath + ": " + verdict.problem +
                               (verdict.overridable
                                    ? "; pack the engine's program, or give --run-anyway if "
                                      "it starts all the same"
                                    : "; shorten the tail"));
    }
    return true;
}

// Everything a build reads before it writes: the stub image, the lists and
// the files to pack (named and stamped, not yet read).
struct PreparedBuild {
    std::string stubPath;
    std::string image;
    PackageDescription package;
    std::vector<PackedFile> files;
};

bool PrepareBuild(const BuildOptions& options, PreparedBuild* build, std::string* error) {
    // Without --stub, the installed stub (or the one of this build tree).
    build->stubPath = options.stubPath;
    if (build->stubPath.empty() && !FindDefaultStub(&build->stubPath, error)) return false;
    std::string stubFile;
    if (!ReadPart(build->stubPath, "--stub", &stubFile, error)) return false;
    if (!StubImageOf(stubFile, &build->image, error)) {
        *error = "--stub " + build->stubPath + ": " + *error + " (give the Stub.exe of a build)";
        return false;
    }
    if (!BrandStubFromOptions(options.iconPath, options.versionInfo, options.outPath, &build->image,
                              error))
        return false;

    PackageDescription& package = build->package;
    package = options.package;
    if (!options.languageListFile.empty() &&
        !ReadPart(options.languageListFile, "--lang-list", &package.languageTable, error))
        return false;
    if (!options.languagesFile.empty() &&
        !ReadLanguageFile(options.languagesFile, &package.languageTable, error, options.codePage)) {
        *error = "--languages: " + *error;
        return false;
    }
    if (!options.title.empty() && !ApplyTitle(options.title, &package.languageTable, error))
        return false;
    // The flag tells the stub to read every text as UTF-8, whatever the system code page.
    if (options.codePage == kUtf8CodePage) package.flags |= kFlagUtf8Texts;
    if (!options.updateListFile.empty()) {
        if (!ReadPart(options.updateListFile, "--update-list", &package.updateList, error))
            return false;
    } else if (!ListFromItems(DefaultUpdateItems(), options.updateItems, "update list",
                              &package.updateList, error)) {
        return false;
    }
    if (!options.webListFile.empty()) {
        if (!ReadPart(options.webListFile, "--web-list", &package.webList, error)) return false;
    } else if (!options.webItems.empty() && !ListFromItems(ListItems(5), options.webItems,
                                                           "web list", &package.webList, error)) {
        return false;
    }
    for (const AppendPiece& piece : options.appends) {
        if (piece.file.empty()) {
            package.afterLogicalEnd.append(piece.count, kAppendFiller);
            continue;
        }
        std::string bytes;
        if (!ReadPart(piece.file, "--append-file", &bytes, error)) return false;
        package.afterLogicalEnd += bytes;
    }
    CollectOptions collect;
    collect.codePage = options.codePage;
    collect.epochGiven = SourceDateEpoch(&collect.epoch);
    std::vector<PackedFile>& files = build->files;
    if (!CollectFiles(options.adds, &files, error, collect)) return false;
    if (!options.run.empty() && !MarkRunEntry(options.run, &files, error)) return false;
    if (!options.allowPrivateKey && !RefusePrivateKeys(files, error)) return false;
    if (!CheckRunEntry(files, options.runAnyway, error)) return false;
    // fileSizes follows the collected file order. An explicit file count from the options is kept;
    // with no files neither field changes.
    if (!files.empty()) {
        for (const PackedFile& file : files)
            package.fileSizes.push_back(file.size);
        if (!options.fileCountGiven) package.fileCount = static_cast<uint32_t>(files.size());
    }
    return true;
}

// The build's output files, each a temporary file beside its target until
// the whole build is complete. None may replace an input of the build.
class FileOutputs : public VolumeOutputs {
  public:
    FileOutputs(const std::string& outPath, bool spanned, std::vector<CommandInput> inputs)
        : outPath_(outPath), spanned_(spanned), inputs_(std::move(inputs)) {}

    // Creates sinks lazily and in order up to `index`, checking each path against the inputs
    // first. On a failure the null entry is removed, and the sinks opened so far stay in sinks_.
    ByteSink* Open(size_t index, std::string* error) override {
        while (sinks_.size() <= index) {
            const std::string path = VolumeOutputPath(outPath_, sinks_.size(), spanned_);
            if (!MayWriteOutput(sinks_.empty() ? "--out" : "--out (a further volume)", path,
                                inputs_, error))
                return nullptr;
            sinks_.push_back(FileSink::Create(path, error));
            if (!sinks_.back()) {
                sinks_.pop_back();
                return nullptr;
            }
        }
        return sinks_[index].get();
    }
    // Only when every file is complete does any of them replace its target.
    bool Commit(std::string* error) {
        // Sinks are renamed in volume order; a failure stops the loop, and sinks renamed before it
        // keep their new names.
        for (const auto& sink : sinks_) {
            if (!sink->Commit()) {
                *error = sink->Error();
                return false;
            }
        }
        return true;
    }
    const std::vector<std::unique_ptr<FileSink>>& Sinks() const { return sinks_; }

  private:
    std::string outPath_;
    bool spanned_;
    std::vector<CommandInput> inputs_;
    std::vector<std::unique_ptr<FileSink>> sinks_;
};

// Every file a build reads, by the option that named it.
std::vector<CommandInput> BuildInputs(const BuildOptions& options, const std::string& stubPath,
                                      const std::vector<PackedFile>& files) {
    // Starts from the signing inputs. Options that were not given add entries with empty paths.
    std::vector<CommandInput> inputs = options.signingInputs;
    inputs.push_back({"--stub", stubPath});
    inputs.push_back({"--icon", options.iconPath});
    inputs.push_back({"--lang-list", options.languageListFile});
    inputs.push_back({"--languages", options.languagesFile});
    inputs.push_back({"--update-list", options.updateListFile});
    inputs.push_back({"--web-list", options.webListFile});
    for (const AppendPiece& piece : options.appends)
        inputs.push_back({"--append-file", piece.file});
    for (const PackedFile& file : files)
        inputs.push_back({"--add", file.sourcePath});
    return inputs;
}

// A path as the shell takes it, whatever it holds.
std::string ShellQuoted(const std::string& path) {
#ifdef _WIN32
    return "\"" + path + "\"";
#else
    std::string quoted = "'";
    // Single quotes make the shell take every character literally; each ' inside becomes '\''
    // (close, escaped quote, reopen), so a'b becomes 'a'\''b'.
    for (char c : path)
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
#endif
}

// The publisher's signing command on the finished installer, still under
// its temporary name: only a signed installer takes the target's name.
bool SignInstaller(const std::string& command, const std::string& path, std::string* error) {
    // {in} becomes the temporary path. With {out}, the command writes a separate signed copy that
    // is then moved over the original. With neither placeholder, the path is appended to the
    // command. The separate copy is registered as temporary so an interruption removes it; remove
    // and ForgetTemporaryFile always run, with ticket -1 when no copy was registered.
    const std::string signedPath = path + ".signed";
    std::string line = ReplaceAll(command, "{in}", ShellQuoted(path));
    const bool separate = line.find("{out}") != std::string::npos;
    line = ReplaceAll(line, "{out}", ShellQuoted(signedPath));
    if (!separate && command.find("{in}") == std::string::npos) line += " " + ShellQuoted(path);
    const int ticket = separate ? RememberTemporaryFile(signedPath) : -1;
    const int status = std::system(line.c_str());
    bool ok = status == 0;
    if (!ok)
        *error = "--authenticode-command failed (status " + std::to_string(status) + "): " + line;
    if (ok && separate) ok = MoveFileOver(signedPath, path, error);
    std::remove(signedPath.c_str());
    ForgetTemporaryFile(ticket);
    // A signature goes after the logical end: the package must read as
    // before, or the command did something else.
    if (ok && !TGFileInfo(path).HasPackage())
        ok = Fail(error, "--authenticode-command left a file that holds no package: " + line);
    return ok;
}

// Said in the "wrote" line of a build that is no plain installer.
std::string KindOfBuild(const BuildOptions& options) {
    // The tests run in order, so a web installer is reported as such even if it is also an update
    // agent.
    if (options.package.webInstaller) return ", a web installer";
    if (options.package.autoUpdateProg) return ", an update agent";
    if (options.noRunEntry) return ", an installer without a run entry";
    return std::string();
}

// A file that is an installer (a stub image, maybe without a package) or
// one of its volumes.
bool MayHoldPackage(ByteSource& source) {
    // A later volume is no PE image, so it is recognised by a trailer with the package magic
    // instead.
    if (IsPeImage(source)) return true;
    TrailerRecord record{};
    return ReadTrailer(source, record) && record.Magic() == PackageMagic;
}

} // namespace

int RunBuildCommand(const PackCommandLine& line, Console& console) {
    BuildOptions options = line.build;
    std::string error;
    bool keyRefused = false;
    // A refused key is a build failure; any other signing problem is a usage error.
    if (!ApplyBuildSigning(options.signing, &options, &error, &keyRefused))
        return console.Fail(error, keyRefused ? kExitFailure : kExitUsage);
    struct stat st;
    // A folder as --out is refused before anything is read.
    if (stat(options.outPath.c_str(), &st) == 0 && S_ISDIR(st.st_mode))
        return console.Fail("--out " + options.outPath +
                                " is a folder; name the installer file to write in it",
                            kExitFailure);
    // The inputs the options name are known before any is read; the files
    // of --add folders and the default stub once they are found.
    PreparedBuild build;
    // First check uses only the paths the options name. The files are not known yet, so the list
    // of packed files is empty.
    if (!MayWriteOutput("--out", options.outPath, BuildInputs(options, options.stubPath, {}),
                        &error) ||
        !PrepareBuild(options, &build, &error))
        return console.Fail(error, kExitFailure);
    // Rebuilt with the resolved stub path and every collected file, so --add folders count as
    // inputs too.
    const std::vector<CommandInput> inputs = BuildInputs(options, build.stubPath, build.files);
    FileOutputs outputs(options.outPath, options.layout.diskSize > 0, inputs);
    if (!MayWriteOutput("--out", options.outPath, inputs, &error))
        return console.Fail(error, kExitFailure);
    for (const PackedFile& file : build.files) {
        // Only the part before '*' is the stored path. In UTF-8, continuation bytes count 0 and a
        // lead byte of F0 or above counts 2, since a 4-byte character is a surrogate pair. In a
        // code page every byte counts 1. "é" as C3 A9 counts 1.
        const std::string name = file.storedName.substr(0, file.storedName.find('*'));
        // Windows counts UTF-16 units; a character beyond them counts two.
        size_t units = 0;
        for (unsigned char c : name)
            units += options.codePage != kUtf8CodePage ? 1
                     : (c & 0xC0) == 0x80              ? 0
                     : c >= 0xF0                       ? 2
                                                       : 1;
        if (units > kLongStoredPath)
            console.Warn("the stored path " + name + " has " + std::to_string(units) +
                         " characters: behind a temporary folder it may pass the 259 Windows "
                         "allows, and an installer that cannot write it runs nothing (1603)");
    }
    // Opening the first volume before building makes a missing or unwritable folder fail early.
    if (!outputs.Open(0, &error))
        return console.Fail(
            "--out: " + error + " (does the folder exist, and may you write in it?)", kExitFailure);
    uint64_t bytes = 0;
    for (const PackedFile& file : build.files)
        bytes += file.size;
    if (NeedsCheckedBlocks(build.image, build.package, build.files, options.layout))
        console.Detail("every block carries a zlib check: no package checksum covers the "
                       "installer (above 50 MiB, or switched off)");
    {
        // The braces end the PackReport before signing and the "wrote" lines.
        PackReport report(console, build.files.size(), bytes);
        if (!BuildVolumes(build.image, build.package, build.files, options.layout, outputs, &report,
                          &error))
            return console.Fail(error, kExitFailure);
    }
    if (!options.authenticodeCommand.empty()) {
        // Only the first volume is signed. It is closed first so the command can open the
        // temporary file.
        FileSink& first = *outputs.Sinks()[0];
        if (!first.Close()) return console.Fail(first.Error(), kExitFailure);
        if (!SignInstaller(options.authenticodeCommand, first.TemporaryPath(), &error))
            return console.Fail(error, kExitFailure);
    }
    if (!outputs.Commit(&error)) return console.Fail(error, kExitFailure);
    for (size_t i = 0; i < outputs.Sinks().size(); ++i) {
        const FileSink& sink = *outputs.Sinks()[i];
        // A signed installer has grown by its signature.
        struct stat written;
        // Size read from disk after the rename, so a signed installer shows its grown size; if
        // stat fails, the sink's count is used.
        const uint64_t size =
            stat(sink.Path().c_str(), &written) == 0 ? uint64_t(written.st_size) : sink.Size();
        console.Say("wrote " + sink.Path() + " (" + std::to_string(size) + " bytes)" +
                    (i == 0 ? KindOfBuild(options) : std::string()) +
                    (i == 0 && !options.authenticodeCommand.empty() ? ", signed" : ""));
    }
    return 0;
}

int RunInspectCommand(const PackCommandLine& line, Console& console) {
    const std::string& path = line.inspectPath;
    std::FILE* out = console.Out();
    // Descriptor files, recognised by name, get their own report and none of the package checks.
    if (IsDescriptorFileName(path)) {
        std::string content;
        std::string error;
        if (!ReadWholeFile(path, &content, &error)) return console.Fail(error, kExitFailure);
        std::fputs(DescriptorReport(path, content).c_str(), out);
        return 0;
    }
    std::unique_ptr<ByteSource> source = OpenFileSource(path);
    if (!source)
        return console.Fail("cannot open " + path + ": " + std::strerror(errno), kExitFailure);
    if (!MayHoldPackage(*source))
        return console.Fail(path + " holds no package: it is neither an installer, nor a volume "
                                   "of one, nor an update descriptor (*.info, *.original)",
                            kExitFailure);
    std::fprintf(out, "File: %s\n%s", QuoteText(path).c_str(),
                 InspectReport(*source, line.inspectShowTokens).c_str());
    std::fputs(SigningReport(TGFileInfo(*source)).c_str(), out);
    // Integrity and blocks are checked from the first volume, so inspecting any volume covers the
    // whole set.
    const std::string first = FirstVolumeOf(path);
    std::fputs(InspectVolumes(path).c_str(), out);
    const PackageIntegrity integrity = CheckIntegrity(first, line.inspectVerify);
    const bool package = TGFileInfo(*source).HasPackage();
    std::fprintf(out, "Integrity: %s\n",
                 package ? IntegrityText(integrity, line.inspectVerify).c_str() : "no package");
    // A package that marks its texts UTF-8 overrides the code page given for names.
    const unsigned names =
        StoresUtf8Texts(TGFileInfo(*source).Record()) ? kUtf8CodePage : line.namesCodePage;
    if (line.inspectBlocks) std::fputs(InspectBlocks(first, names).c_str(), out);
    // A bare stub or a cut installer is reported, and refused as the help
    // says: a script that inspects before it publishes must see it.
    if (!package)
        return console.Fail(path + " holds no package (a bare stub, or an installer cut short)",
                            kExitFailure);
    if (line.inspectVerify && integrity.Damaged())
        return console.Fail(path + ": " + IntegrityText(integrity, true), kExitFailure);
    return 0;
}

int RunTokenCommand(const PackCommandLine& line, Console& console) {
    std::fprintf(console.Out(), "%s\n", EncodeToken(line.tokenText).c_str());
    return 0;
}

int RunTokenFileCommand(const PackCommandLine& line, Console& console) {
    const TokenFileOptions& options = line.tokenFile;
    std::string page = options.pageText;
    std::string text;
    std::string error;
    std::string why;
    if (!options.pageFile.empty()) {
        // A UTF-8 byte-order mark is removed first, so its three bytes are not converted as text.
        if (!ReadPart(options.pageFile, "--page", &page, &error))
            return console.Fail(error, kExitFailure);
        // A page saved as UTF-8 is shown in the code page, like every text.
        if (HasUtf8Mark(page)) page.erase(0, 3);
        if (!ConvertUtf8Text(page, options.codePage, &page, &why))
            return console.Fail("--page " + options.pageFile + ": " + why +
                                    "; save it in that code page, or choose another with "
                                    "--code-page",
                                kExitFailure);
    }
    // The mark tells the agent to read the page as UTF-8 on any system.
    if (options.codePage == kUtf8CodePage && IsUtf8BeyondAscii(page)) page = kUtf8Mark + page;
    // The seed covers every input, so the same token, URL, page and scramble choice give the same
    // file.
    TokenRandom random(TokenSeed(options.token + "|" + options.url + "|" + page +
                                 (options.scramble ? "|scrambled" : "")));
    // The output is checked against the --page file before anything is written.
    if (!TokenFileText(options.token, options.url, page, options.scramble, random, &text, &error) ||
        !MayWriteOutput("--out", options.outPath, {{"--page", options.pageFile}}, &error) ||
        !WriteFileReplacing(options.outPath, text, &error))
        return console.Fail(error, kExitFailure);
    console.Say("wrote " + options.outPath + " (" + std::to_string(text.size()) + " bytes)");
    return 0;
}

bool BuildVolumesFromOptions(const BuildOptions& options, std::vector<std::string>* volumes,
                             std::string* error) {
    // The same preparation as a build, but the volumes are written into strings; there are no
    // output checks, no signing and no commit.
    PreparedBuild build;
    return PrepareBuild(options, &build, error) &&
           BuildVolumes(build.image, build.package, build.files, options.layout, volumes, error);
}

} // namespace zelkor
