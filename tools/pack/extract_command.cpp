/*
 * Extracts a package into a folder that must be missing or empty, and touches that folder only on
 * full success. RunExtract checks the package and the destination, then makes any missing parents
 * and a work folder beside the destination. ExtractPackage then writes through ConsoleExtractHost,
 * which maps the stream's backslash paths and package code page to this system and records created
 * files and failures. A missing volume, damage, a failed write or a failed move removes the work
 * tree and the parents it made. Otherwise the tree is moved into place and each extracted file and
 * the run entry are reported.
 */
#include "extract_command.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <vector>

#ifdef _WIN32
#include <direct.h>
#include <sys/utime.h>
#include <windows.h>
#else
#include <sys/statvfs.h>
#include <unistd.h>
#include <utime.h>
#endif

#include "exit_status.h"
#include "code_page.h"
#include "dos_time.h"
#include "integrity.h"
#include "package_report.h"
#include "package/file_info.h"
#include "package/package_text.h"
#include "package/package_extraction.h"
#include "package/volume_names.h"
#include "volume_set.h"

namespace zelkor {
namespace {

// The stream joins names with backslashes, as the stub does.
std::string NativePath(std::string path) {
#ifndef _WIN32
    // Only the non-Windows build rewrites separators; Windows takes backslashes as they are.
    for (char& c : path)
        if (c == '\\') c = '/';
#endif
    return path;
}

bool IsFolder(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool MakeFolder(const std::string& path) {
#ifdef _WIN32
    return _mkdir(path.c_str()) == 0;
#else
    return mkdir(path.c_str(), 0777) == 0;
#endif
}

// The names in a folder; false when it cannot be listed.
bool FolderEntries(const std::string& path, std::vector<std::string>* names) {
    DIR* dir = opendir(path.c_str());
    if (!dir) return false;
    names->clear();
    while (const dirent* entry = readdir(dir)) {
        const std::string name = entry->d_name;
        if (name != "." && name != "..") names->push_back(name);
    }
    closedir(dir);
    return true;
}

// Missing, or a folder without entries.
bool IsFreeDestination(const std::string& path) {
    std::vector<std::string> names;
    // When listing fails, the path counts as free only if it does not exist. A plain file there
    // fails to list with another errno, so it is refused.
    if (!FolderEntries(path, &names)) return errno == ENOENT && !IsFolder(path);
    return names.empty();
}

// The message box's markup as plain text.
std::string PlainText(std::string text) {
    // Matched without regard to case, so "<p>" becomes a line break as well.
    const struct {
        const char* markup;
        const char* plain;
    } replacements[] = {{"<P>", "\n"}, {"<T>", "\t"}, {"<B>", ""}, {"</B>", ""}};
    for (const auto& r : replacements)
        text = ReplaceAllIgnoreCase(text, r.markup, r.plain);
    return text;
}

// The host that ExtractPackage calls for file access. Progress, message pumping, disk ejection and
// tracing have nothing to do on a console and are empty.
class ConsoleExtractHost : public ExtractHost {
  public:
    ConsoleExtractHost(const std::string& destination, const std::string& firstVolume,
                       unsigned codePage)
        : prefix_(destination + "\\"), base_(VolumeBaseName(firstVolume)), names_(codePage) {}

    bool FileExists(const Text& path) override {
        struct stat st;
        return stat(NativePath(path).c_str(), &st) == 0 && S_ISREG(st.st_mode);
    }
    std::unique_ptr<ByteSource> OpenVolume(const Text& path) override {
        return OpenFileSource(NativePath(path));
    }
    uint32_t FileDosDate(const Text& path) override {
        struct stat st;
        if (stat(NativePath(path).c_str(), &st) != 0) return 0;
        return DosDateTimeFromTime(st.st_mtime);
    }

    bool CreateFolder(const Text& path) override {
        const std::string native = NativePath(path);
        // Every folder above the path is made in turn, starting the search at index 1 so a leading
        // separator is not tried as an empty path. Failures are ignored because existing folders
        // also fail, and success is judged by the final IsFolder check.
        for (size_t at = native.find_first_of("/\\", 1); at != std::string::npos;
             at = native.find_first_of("/\\", at + 1))
            MakeFolder(native.substr(0, at));
        MakeFolder(native);
        return IsFolder(native);
    }
    bool WriteFile(const Text& path, const Text& data, uint32_t dosDate, FileWrite how) override {
        const std::string native = NativePath(path);
        const bool isNew = !FileExists(path);
        // The destination starts empty: a file that is there is this run's.
        if (isNew ? how == FileWrite::AppendExisting : how == FileWrite::CreateNew) {
            errno = isNew ? ENOENT : EEXIST;
            return Failed(path);
        }
        const bool append = how == FileWrite::Append || how == FileWrite::AppendExisting;
        std::FILE* file = std::fopen(native.c_str(), append ? "ab" : "wb");
        if (!file) return Failed(path);
        const bool written = std::fwrite(data.data(), 1, data.size(), file) == data.size();
        if (std::fclose(file) != 0 || !written) return Failed(path);
        // Only files new to this run and inside the work folder are listed, by name relative to
        // it. An append to an existing file is not listed twice.
        if (isNew && path.compare(0, prefix_.size(), prefix_) == 0)
            created_.push_back(path.substr(prefix_.size()));
        std::time_t when;
        // The time is set after fclose so the close cannot overwrite it. A zero or undecodable
        // date leaves the write time, and a failed utime is ignored.
        if (dosDate != 0 && TimeFromDosDateTime(dosDate, &when)) {
#ifdef _WIN32
            struct _utimbuf times = {when, when};
            _utime(native.c_str(), &times);
#else
            struct utimbuf times = {when, when};
            utime(native.c_str(), &times);
#endif
        }
        return true;
    }
    Text LastErrorText() override {
        return std::strerror(lastErrno_);
    }
    int64_t FileSize(const Text& path) override {
        struct stat st;
        // A file that cannot be stat'ed reports size 0.
        return stat(NativePath(path).c_str(), &st) == 0 ? int64_t(st.st_size) : 0;
    }
    double DiskFree(const Text& path) override {
        const std::string native = NativePath(path);
        const size_t cut = native.find_last_of("/\\");
        // The free space is asked of the folder holding the path, including its trailing
        // separator, or of "." for a bare name; -1 reports a failure.
        const std::string folder = cut == std::string::npos ? "." : native.substr(0, cut + 1);
#ifdef _WIN32
        ULARGE_INTEGER available;
        if (!GetDiskFreeSpaceExA(folder.c_str(), &available, nullptr, nullptr)) return -1;
        return double(available.QuadPart);
#else
        struct statvfs fs;
        if (statvfs(folder.c_str(), &fs) != 0) return -1;
        return double(fs.f_bavail) * double(fs.f_frsize);
#endif
    }

    void SetRange(int, int, const Text&) override {}
    void Step(const Text&) override {}
    void PumpMessages() override {}
    void WaitPumping(uint32_t) override {}
    void RefuseAutoPlay() override {}
    void EjectDisk(const Text&) override {}
    // The prompt text is the disk number alone: there is nobody to insert
    // a disk, so a missing volume ends the extraction.
    bool AskForDisk(const Text& text, const Text&, const Text&, int) override {
        // The atoi result is turned into that volume's file name so the refusal can name it.
        // Returning false cancels the extraction.
        missingVolume_ = VolumeFileName(base_, std::atoi(text.c_str()));
        return false;
    }
    // The stub's message box; the failure it tells of is kept by Failed().
    void ShowError(const Text& text) override {
        // Only the first message is kept.
        if (shownError_.empty()) shownError_ = PlainText(text);
    }

    void TraceLine(const Text&) override {}
    uint32_t TickCount() override {
        // Processor time used, in clock ticks, is returned rather than wall time.
        return uint32_t(std::clock());
    }
    unsigned long ProcessId() override {
        return 0;
    }

    const std::vector<std::string>& Created() const {
        return created_;
    }
    int WriteFailures() const {
        return writeFailures_;
    }
    // The first file that could not be written, and why.
    std::string FirstFailure() const {
        // The host's own write failure is preferred; the message box text is used only when no
        // write failed here.
        if (firstFailure_.empty()) return shownError_;
        return firstFailure_;
    }
    const std::string& MissingVolume() const {
        return missingVolume_;
    }

    // A stored name as this system names files.
    std::string SystemName(const std::string& name) const {
#ifdef _WIN32
        return name;
#else
        return names_.ToUtf8(name);
#endif
    }
    std::string QuoteName(const std::string& name) const {
        return names_.Quote(name);
    }

  private:
    // The destination's own path is the system's already; the names
    // below it are the package's, in its code page.
    std::string NativePath(const Text& path) const {
        // Paths outside the work folder are converted only for separators.
        if (path.compare(0, prefix_.size(), prefix_) != 0) return zelkor::NativePath(path);
        return zelkor::NativePath(prefix_) +
               SystemName(zelkor::NativePath(path.substr(prefix_.size())));
    }

    bool Failed(const Text& path) {
        // errno is saved first so later calls cannot replace it. Every failure is counted, but
        // only the first is described.
        lastErrno_ = errno;
        if (++writeFailures_ == 1) {
            const std::string name =
                path.compare(0, prefix_.size(), prefix_) == 0 ? path.substr(prefix_.size()) : path;
            firstFailure_ = "cannot write " + QuoteName(name) + ": " + std::strerror(lastErrno_);
        }
        return false;
    }

    // Ends with a backslash; see the constructor.
    std::string prefix_;
    std::string base_;
    // Names relative to prefix_, in the package's code page.
    std::vector<std::string> created_;
    int writeFailures_ = 0;
    int lastErrno_ = 0;
    std::string firstFailure_;
    std::string shownError_;
    std::string missingVolume_;
    CodePageTable names_;
};

std::string WithoutTrailingSeparators(std::string path) {
    // Keeps at least one character so "/" stays the root, while "out//" becomes "out".
    while (path.size() > 1 && (path.back() == '/' || path.back() == '\\'))
        path.pop_back();
    return path;
}

bool IsLink(const std::string& path) {
#ifdef _WIN32
    (void)path;
    return false;
#else
    struct stat st;
    // lstat is used so a link is reported as itself, not as its target.
    return lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
#endif
}

// Removes a folder that this command made, and all in it; a link in it is
// removed as a link.
void RemoveTree(const std::string& path) {
    std::vector<std::string> names;
    // The link test comes first so a link to a folder is removed as a link and its target is never
    // emptied.
    if (!IsLink(path) && IsFolder(path)) {
        if (FolderEntries(path, &names))
            for (const std::string& name : names)
                RemoveTree(path + "/" + name);
        rmdir(path.c_str());
    } else {
        std::remove(path.c_str());
    }
}

std::string ParentOf(const std::string& path) {
    const size_t cut = path.find_last_of("/\\");
    if (cut == std::string::npos) return ".";
    // For example, "a/b" gives "a", "/a" gives "/", and "a" gives ".".
    return cut == 0 ? path.substr(0, 1) : path.substr(0, cut);
}

// The missing folders above the destination, made; the ones made are
// listed (outermost first) so that a refusal can take them away again.
bool MakeParents(const std::string& folder, std::vector<std::string>* made) {
    const std::string parent = ParentOf(folder);
    // Recursion stops at a path that is its own parent ("/" or ".") or at an existing folder.
    if (parent == folder || IsFolder(parent)) return true;
    if (!MakeParents(parent, made)) return false;
    if (!MakeFolder(parent)) return false;
    // Pushed after the recursive call returns, so outer folders come first and are removed last
    // when unwinding in reverse.
    made->push_back(parent);
    return true;
}

// A new folder beside the destination, on its file system, so that it can
// be moved into place at once.
bool MakeWorkFolder(const std::string& folder, std::string* work) {
    for (int attempt = 0; attempt < 100; ++attempt) {
        *work = folder + ".zelkor-pack-tmp" + (attempt ? std::to_string(attempt) : "");
        if (MakeFolder(*work)) return true;
        if (errno != EEXIST) return false;
    }
    return false;
}

bool MoveEntries(const std::string& from, const std::string& to) {
    std::vector<std::string> names;
    if (!FolderEntries(from, &names)) return false;
    for (const std::string& name : names)
        if (std::rename((from + "/" + name).c_str(), (to + "/" + name).c_str()) != 0) return false;
    return rmdir(from.c_str()) == 0;
}

// The extracted tree takes the destination's place: a missing folder, or an
// empty one.
bool MoveIntoPlace(const std::string& work, const std::string& folder) {
    if (!IsFolder(folder)) return std::rename(work.c_str(), folder.c_str()) == 0;
#ifdef _WIN32
    // A folder is not renamed over another there.
    if (rmdir(folder.c_str()) == 0) return std::rename(work.c_str(), folder.c_str()) == 0;
#else
    // An existing empty folder can be replaced by a rename here.
    if (std::rename(work.c_str(), folder.c_str()) == 0) return true;
#endif
    // A mount point or a folder in use: its entries move one by one.
    return MoveEntries(work, folder);
}

} // namespace

int RunExtract(const std::string& package, const std::string& destination, unsigned codePage,
               Console& console) {
    {
        // This scope closes the package file before extraction opens its volumes.
        std::unique_ptr<ByteSource> source = OpenFileSource(package);
        if (!source)
            return console.Fail("cannot open " + package + ": " + std::strerror(errno),
                                kExitFailure);
        const TGFileInfo info(*source);
        if (!info.HasPackage()) return console.Fail(package + " holds no package", kExitFailure);
        // Such a package says how its names are stored.
        if (StoresUtf8Texts(info.Record())) codePage = kUtf8CodePage;
    }
    // Trailing separators are dropped so the work folder name and the parent lookup start from the
    // folder itself.
    const std::string folder = WithoutTrailingSeparators(destination);
    if (!IsFreeDestination(folder))
        return console.Fail(folder + " must be a new or empty folder (extracted files are "
                                     "appended to files of the same name)",
                            kExitFailure);

    ExtractOptions options;
    options.volumePath = FirstVolumeOf(package);
    const PackageIntegrity integrity = CheckIntegrity(options.volumePath, false);
    // A warning only; extraction goes on.
    if (integrity.unverifiableBlocks > 0)
        console.Warn(package + ": " + std::to_string(integrity.unverifiableBlocks) +
                     " stored block(s) are not verifiable (no checksum or zlib check covers "
                     "them); their files are extracted unchecked");

    std::vector<std::string> parents;
    std::string work;
    if (!MakeParents(folder, &parents) || !MakeWorkFolder(folder, &work)) {
        // errno is read before the rmdir calls below can change it.
        const std::string reason = std::strerror(errno);
        for (auto made = parents.rbegin(); made != parents.rend(); ++made)
            rmdir(made->c_str());
        return console.Fail("cannot create a folder beside " + folder + " (" + reason +
                                "); extract into a folder you may write in",
                            kExitFailure);
    }
    options.destination = work;
    // AskForDisk then receives just the disk number.
    options.promptText = "<DISK_NUM>";
    ConsoleExtractHost host(work, options.volumePath, codePage);
    SaveFailures failures;
    const ExtractOutcome outcome = ExtractPackage(options, host, failures);

    // Nothing reaches the destination unless every block was read, checked
    // and written.
    std::string refusal;
    // The first matching case wins: a missing volume, then damage, then write failures, then the
    // move.
    if (outcome.cancelled) {
        refusal = "a volume is missing: " + host.MissingVolume();
    } else if (!outcome.packageValid) {
        refusal = package + " is damaged: " + outcome.damage;
    } else if (host.WriteFailures() > 0) {
        refusal = host.FirstFailure() + (host.WriteFailures() > 1
                                             ? " (and " + std::to_string(host.WriteFailures() - 1) +
                                                   " more writes failed)"
                                             : "");
    } else if (!MoveIntoPlace(work, folder)) {
        refusal = "cannot move the extracted files from " + work + " to " + folder + ": " +
                  std::strerror(errno);
    }
    if (!refusal.empty()) {
        // Removing the work tree and the parents made leaves the destination as it was found.
        RemoveTree(work);
        for (auto made = parents.rbegin(); made != parents.rend(); ++made)
            rmdir(made->c_str());
        return console.Fail(refusal + "; " + folder + " was left as it was", kExitFailure);
    }
    for (const std::string& name : host.Created()) {
        // The file is stat'ed at its final place after the move; a failed stat reports -1 bytes.
        const std::string native = NativePath(folder + "\\" + host.SystemName(name));
        struct stat st;
        const long long size = stat(native.c_str(), &st) == 0 ? (long long)st.st_size : -1;
        console.Say("extracted: " + host.QuoteName(name) + " (" + std::to_string(size) + " bytes)");
    }
    console.Say("run: " + (outcome.runEntry.empty() ? "none" : host.QuoteName(outcome.runEntry)));
    // This is kExitDone.
    return 0;
}

} // namespace zelkor
