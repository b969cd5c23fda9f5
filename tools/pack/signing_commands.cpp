/*
 * Carries out the pack tool's publisher-signing commands: keygen, the signed form of info,
 * attaching a signature made elsewhere, verify, and the signing options of a build. A key comes
 * from a PEM file or from a pkcs11: token URI, and the helpers that read a key file or token
 * choose between the two by the name alone. A signed descriptor is built whole in memory with its
 * publication block appended. It is then either signed here or handed out as a digest, and only
 * after that written, with every input listed so that no output replaces one. Verification repeats
 * the agent's checks: signature, sequence, expiry, version chain, file digest and token.
 */
#include "signing_commands.h"

#include <cstdlib>
#include <cstring>
#include <ctime>
#include <map>

#include "exit_status.h"
#include "descriptor_commands.h"
#include "dos_time.h"
#include "fail.h"
#include "file_io.h"
#include "output_guard.h"
#include "trust/publication.h"
#include "package/tokens.h"
#include "package_report.h"
#include "signing.h"
#include "ui/inform_layout.h"
#include "update/eligibility.h"
#include "update/ini_text.h"
#include "update/update_descriptors.h"
#include "util/path_text.h"

namespace zelkor {
namespace {

// Seconds in a day, so an expiry of D days lies D * 86400 seconds after the publication moment.
constexpr int64_t kDay = 86400;
// Used when --expires-days is not given: a descriptor stamped at time T expires at T + 30 * 86400
// = T + 2592000.
constexpr int64_t kDefaultExpiryDays = 30;

// A short printable name for a key item: its hex is decoded, the bytes are hashed with SHA-256,
// and the first 8 digest bytes are shown as 16 hex digits. If decoding fails or the digest comes
// back empty, it shows "present".
std::string Fingerprint(const std::string& keyItem) {
    std::string blob;
    const std::string digest = HexToBytes(keyItem, &blob) ? Sha256Of(blob) : std::string();
    return digest.empty() ? "present" : BytesToHex(digest.substr(0, 8));
}

// With a pkcs11: name the passphrase serves as the token's PIN and no file is read; otherwise the
// PEM file is read and turned into a key item. Either failure prefixes the error with the key's
// name.
bool ReadKeyItem(const std::string& path, std::string* item, std::string* error,
                 const std::string& passphrase = std::string()) {
    std::string pem;
    if (IsTokenKeyName(path)
            ? !KeyItemFromToken(path, passphrase, item, error)
            : !ReadWholeFile(path, &pem, error) || !KeyItemFromPem(pem, item, error, passphrase))
        return Fail(error, path + ": " + *error);
    return true;
}

// The descriptor's signature by the key of a file or a token.
bool SignDescriptor(const std::string& keyName, const std::string& passphrase,
                    const std::string& descriptor, std::string* key, std::string* signature,
                    std::string* error) {
    // Stays empty for a token; the token branches below never use it.
    std::string pem;
    const bool token = IsTokenKeyName(keyName);
    if (!token && !ReadWholeFile(keyName, &pem, error)) return false;
    // The key item and the signature come from the same file or token, so the returned key matches
    // the signature and its fingerprint can be reported.
    if (!(token ? KeyItemFromToken(keyName, passphrase, key, error)
                : KeyItemFromPem(pem, key, error, passphrase)) ||
        !(token ? SignWithToken(keyName, passphrase, descriptor, signature, error)
                : SignWithPem(pem, descriptor, signature, error, passphrase)))
        return Fail(error, keyName + ": " + *error);
    return true;
}

// Checks only the prefix, not whether the variable or file exists. The value is read later, when a
// key is actually opened.
bool KnownPassphraseSource(const std::string& source, std::string* error) {
    for (const char* form : {"pass:", "env:", "file:"})
        if (source.compare(0, std::strlen(form), form) == 0) return true;
    return Fail(error, "--sign-key-pass expects env:VAR, file:PATH or pass:TEXT");
}

// A key's passphrase in OpenSSL's forms: "env:VAR" or "file:PATH" (its
// first line), or "pass:TEXT" (seen by everyone who lists processes).
bool ReadPassphrase(const std::string& source, std::string* passphrase, std::string* error) {
    // An empty source means no --sign-key-pass was given, so the key is opened with an empty
    // passphrase, as an unencrypted key expects.
    if (source.empty()) return true;
    if (source.compare(0, 5, "pass:") == 0) {
        *passphrase = source.substr(5);
    } else if (source.compare(0, 4, "env:") == 0) {
        const char* value = std::getenv(source.substr(4).c_str());
        if (!value) return Fail(error, "--sign-key-pass: " + source.substr(4) + " is not set");
        *passphrase = value;
    } else if (source.compare(0, 5, "file:") == 0) {
        std::string text;
        if (!ReadWholeFile(source.substr(5), &text, error))
            return Fail(error, "--sign-key-pass: " + *error);
        *passphrase = text.substr(0, text.find_first_of("\r\n"));
    } else {
        // Reached only when none of the three prefixes matched, so this always fails, supplying
        // the shared usage message.
        return KnownPassphraseSource(source, error);
    }
    // "pass:" alone, an empty variable, or a file whose first line is empty all end here as an
    // error rather than as an unencrypted key.
    return !passphrase->empty() || Fail(error, "--sign-key-pass: the passphrase is empty");
}

// The file a passphrase source reads, which no output may replace.
std::string PassphraseFile(const std::string& source) {
    return source.compare(0, 5, "file:") == 0 ? source.substr(5) : std::string();
}

// keygen --out BASE: BASE.key (private) and BASE.pub.
int RunKeygenOn(const std::string& base, Console& console) {
    std::string error;
    const std::string privatePath = base + ".key";
    const std::string publicPath = base + ".pub";
    std::string item;
    std::string pem;
    // Both names are tested before anything is written, so an existing private or public key stops
    // keygen with neither file touched.
    for (const std::string& path : {privatePath, publicPath}) {
        if (std::FILE* existing = std::fopen(path.c_str(), "rb")) {
            std::fclose(existing);
            return console.Fail(path + " exists: a key is never overwritten", kExitFailure);
        }
    }
    // The public key is read back through the normal key path. This both checks that the new file
    // parses and gives the item whose fingerprint is printed.
    if (!WriteNewKeyPair(privatePath, publicPath, &error) ||
        !ReadKeyItem(publicPath, &item, &error))
        return console.Fail(error, kExitFailure);
    std::fprintf(console.Out(),
                 "wrote %s (the private key: keep it secret and out of every package)\n"
                 "wrote %s (the public key)\nKey: %s\n",
                 privatePath.c_str(), publicPath.c_str(), Fingerprint(item).c_str());
    return 0;
}

// Keeps the trailing separator so a file name can be appended directly: "rel/app.info" gives
// "rel/". A bare name gives "", which leaves a later name relative to the working directory.
std::string FolderOf(const std::string& path) {
    const size_t cut = path.find_last_of("/\\");
    return cut == std::string::npos ? std::string() : path.substr(0, cut + 1);
}

// The web installer's pin against a full installer.
int VerifyWebSetup(const TGFileInfo& web, const std::vector<std::string>& operands,
                   std::FILE* out) {
    if (operands.size() != 1) {
        std::fprintf(out, "Verdict: refused: a web installer is verified against its full "
                          "installer, one FILE\n");
        return kExitFailure;
    }
    std::string bytes, error;
    const std::string pin = web.GetWebSetupDigest();
    if (!ReadWholeFile(operands[0], &bytes, &error)) {
        std::fprintf(out, "Verdict: refused: %s\n", error.c_str());
        return kExitFailure;
    }
    const TGFileInfo full(operands[0]);
    const bool pinned = !pin.empty() && pin == BytesToHex(Sha256Of(bytes));
    const bool token = SameWebToken(web, full);
    std::fprintf(out, "WebSetupSHA256: %s\nFile: %s %s\nWebToken: %s\n",
                 pin.empty() ? "none" : pin.c_str(), operands[0].c_str(),
                 pinned ? "matches" : "does not match", token ? "same" : "different");
    // Either a web publisher key or a pin marks the web installer as keyed. A key with no pin is
    // therefore keyed but never pinned, and always refused below.
    const bool keyed = !web.GetWebPublisherKey().empty() || !pin.empty();
    // Order matters: a token mismatch refuses first, then a keyed file whose digest differs. An
    // unkeyed installer is accepted with a warning.
    const char* verdict = !token             ? "refused: Bad Secret Token!"
                          : keyed && !pinned ? "refused: the file does not match its SHA-256"
                          : !keyed           ? "accepted, unsigned: anyone who can change the "
                                               "download can run code"
                                             : "accepted";
    std::fprintf(out, "Verdict: %s\n", verdict);
    // Success needs the same token and either a matching pin or no key at all, matching the
    // accepted verdicts above.
    return token && (pinned || !keyed) ? 0 : kExitFailure;
}

// Asks the key parser for the error that a builder without a crypto library gives. Callers use
// this only after SigningAvailable() returned false.
std::string SigningUnavailable() {
    std::string error;
    KeyItemFromPem(std::string(), nullptr, &error);
    return error;
}

} // namespace

// info --sign-key KEY [--sequence N] [--expires-days D]: the descriptor as
// "info" writes it, then the publication block and the signature.
int RunSignedInfo(const PackCommandLine& line, Console& console) {
    const PublicationSigning& signing = line.publication;
    const std::string& keyFile = signing.keyFile;
    const std::string& keyPass = signing.keyPass;
    const std::string& digestOut = signing.digestOut;
    std::string productOf = signing.productOf;
    std::string passphrase, error;
    if (!SigningAvailable()) return console.Fail(SigningUnavailable(), kExitFailure);
    // The moment of the publication, as "info" stamps it: SOURCE_DATE_EPOCH
    // makes the signed descriptor repeatable too.
    int64_t now = 0;
    const bool fromEpoch = SourceDateEpoch(&now);
    if (!fromEpoch) now = int64_t(std::time(nullptr));
    // A default sequence of "now" makes each later run publish a higher sequence than an earlier
    // one.
    const int64_t sequence = signing.sequenceGiven ? signing.sequence : now;
    const int64_t days = signing.daysGiven ? signing.days : kDefaultExpiryDays;
    // The publication block holds the SHA-256 of the published file, so one of the two files must
    // be named.
    if (line.descriptor.installerFile.empty() && line.descriptor.informFile.empty())
        return console.Fail("a signed descriptor names the SHA-256 of its file: give --installer "
                            "FILE or --inform-file FILE",
                            kExitUsage);
    MadeDescriptor made;
    std::string key, file, signature;
    const int status = MakeDescriptor(line.descriptor, true, &made, &error);
    if (status != kDescriptorMade) return console.Fail(error, status);
    // inputs[0] holds the installer and inputs[1] the inform page; the installer wins when both
    // are given.
    const std::string published =
        !made.inputs[0].path.empty() ? made.inputs[0].path : made.inputs[1].path;
    // An agent that holds a key installs the agent of this installer: one
    // without a key would take any publication from then on.
    const std::string installer = made.inputs[0].path;
    if (!installer.empty() && PublisherKeyBlob(TGFileInfo(installer).GetPublisherKey()).empty())
        return console.Fail(installer + " carries no update key: the agent an update cuts from it "
                                        "would take any publication; build it with --sign-key",
                            kExitFailure);
    // The product is named by its agent: an installer names its own; an
    // inform page is for the agents of the package --product-of names.
    if (productOf.empty()) productOf = installer;
    const TGFileInfo product(productOf);
    if (!product.HasPackage())
        return console.Fail(productOf.empty()
                                ? "a signed inform page names its product: give --product-of "
                                  "INSTALLER (any installer or agent of the product)"
                                : productOf + " carries no package to name the product by",
                            productOf.empty() ? kExitUsage : kExitFailure);
    // Appended to the inputs so that MayWriteOutput refuses an --out or --digest-out that would
    // replace the product, the key file or the passphrase file.
    made.inputs.push_back({"--product-of", productOf});
    const std::string& outPath = made.outPath;
    std::string& descriptor = made.content;
    made.inputs.push_back({"--sign-key", keyFile});
    made.inputs.push_back({"--sign-key-pass", PassphraseFile(keyPass)});
    // Made in memory and written once: the output never holds an unsigned
    // descriptor, and it is checked against every input, the key included.
    if (!ReadWholeFile(published, &file, &error)) return console.Fail(error, kExitFailure);
    // A descriptor not ending in a newline gets CRLF, so that the product section starts on its
    // own line.
    if (!descriptor.empty() && descriptor.back() != '\n') descriptor += "\r\n";
    // The product section and publication block are added before any signing, so the signature and
    // any digest cover them too. Expiry is now + days * kDay; for example, 7 days from 1000 gives
    // 605800.
    descriptor += ProductSection(product.GetAgentExeName(), product.GetInfoFileName()) +
                  PublicationBlock(Sha256Of(file), sequence, now + days * kDay);
    // CheckPublicationOptions allows --digest-out only without --sign-key. This branch therefore
    // never reads a passphrase or opens a key.
    if (!digestOut.empty()) {
        // Signed elsewhere: the descriptor waits for its signature, and the
        // digest is what a signer that never leaves its machine signs.
        if (!MayWriteOutput("--out", outPath, made.inputs, &error) ||
            !MayWriteOutput("--digest-out", digestOut, made.inputs, &error) ||
            !WriteFilesReplacing({{outPath, descriptor}, {digestOut, Sha256Of(descriptor)}},
                                 &error))
            return console.Fail(error, kExitFailure);
        if (!console.Quiet())
            std::fprintf(console.Out(),
                         "wrote %s (waiting for its signature: sequence %lld, expires %s)\n"
                         "wrote %s (its SHA-256, to be signed with RSA PKCS#1 v1.5, as\n"
                         "  openssl pkeyutl -sign -inkey KEY -pkeyopt digest:sha256 -in %s "
                         "-out SIG\n"
                         "then: zelkor-pack info --attach-signature SIG --key KEY.pub --out %s)\n",
                         outPath.c_str(), static_cast<long long>(sequence),
                         UtcText(now + days * kDay).c_str(), digestOut.c_str(), digestOut.c_str(),
                         outPath.c_str());
        return 0;
    }
    // The passphrase is read only here, once the descriptor is complete, so a missing variable or
    // file fails before anything is written.
    if (!ReadPassphrase(keyPass, &passphrase, &error) ||
        !SignDescriptor(keyFile, passphrase, descriptor, &key, &signature, &error))
        return console.Fail(error, kExitFailure);
    descriptor += SignatureSection(signature);
    if (!MayWriteOutput("--out", outPath, made.inputs, &error) ||
        !WriteFileReplacing(outPath, descriptor, &error))
        return console.Fail(error, kExitFailure);
    // Agents refuse an expired descriptor: an old SOURCE_DATE_EPOCH would make
    // a release nobody can install, and nothing else would say so.
    if (now + days * kDay <= int64_t(std::time(nullptr)))
        console.Warn(outPath + " has already expired (" + UtcText(now + days * kDay) +
                     "); agents will refuse it: give --expires-days counted from " +
                     (fromEpoch ? "SOURCE_DATE_EPOCH" : "now"));
    if (!console.Quiet())
        std::fprintf(console.Out(), "signed %s (%llu bytes): key %s, sequence %lld, expires %s\n",
                     outPath.c_str(), static_cast<unsigned long long>(descriptor.size()),
                     Fingerprint(key).c_str(), static_cast<long long>(sequence),
                     UtcText(now + days * kDay).c_str());
    return 0;
}

// info --attach-signature SIG --key KEY --out FILE.info: the signature made
// elsewhere over a descriptor that --digest-out wrote, checked against the
// public key before it joins the descriptor.
int RunAttachSignature(const PackCommandLine& line, Console& console) {
    const std::string& signatureFile = line.publication.attachSignature;
    const std::string& keyFile = line.publication.publicKey;
    const std::string& outPath = line.descriptor.outPath;
    std::string error;
    if (!SigningAvailable()) return console.Fail(SigningUnavailable(), kExitFailure);
    std::string pending, signature, item;
    // --out is both the pending descriptor read here and the file replaced below. The signature is
    // taken as raw bytes.
    if (!ReadWholeFile(outPath, &pending, &error) ||
        !ReadWholeFile(signatureFile, &signature, &error) || !ReadKeyItem(keyFile, &item, &error))
        return console.Fail(error, kExitFailure);
    SignedDescriptor parsed;
    // A descriptor that already parses as signed carries a signature section, so a second one is
    // refused.
    if (ParseSignedDescriptor(pending, &parsed))
        return console.Fail(outPath + " is signed already", kExitFailure);
    if (signature.size() != kSignatureSize)
        return console.Fail(signatureFile + " is no RSA-3072 signature (" +
                                std::to_string(signature.size()) + " bytes, not 384)",
                            kExitFailure);
    // Parsing only succeeds when the descriptor holds a publication block. Appending the signature
    // first lets the same parser check that block and fill in the sequence and expiry reported at
    // the end.
    const std::string descriptor = pending + SignatureSection(signature);
    if (!ParseSignedDescriptor(descriptor, &parsed))
        return console.Fail(outPath + " holds no publication block: give the descriptor that info "
                                      "--digest-out wrote",
                            kExitFailure);
    // The signature is checked over the pending bytes exactly as --digest-out wrote them. On any
    // mismatch the file is left unchanged.
    if (OpenSslVerify(PublisherKeyBlob(item), pending, signature) != SignatureCheck::Valid)
        return console.Fail(signatureFile + " is not a signature of " + outPath + " by " + keyFile +
                                "; " + outPath + " was left as it was",
                            kExitFailure);
    if (!MayWriteOutput("--out", outPath,
                        {{"--attach-signature", signatureFile}, {"--key", keyFile}}, &error) ||
        !WriteFileReplacing(outPath, descriptor, &error))
        return console.Fail(error, kExitFailure);
    if (!console.Quiet())
        std::fprintf(console.Out(), "signed %s (%llu bytes): key %s, sequence %lld, expires %s\n",
                     outPath.c_str(), static_cast<unsigned long long>(descriptor.size()),
                     Fingerprint(item).c_str(), static_cast<long long>(parsed.sequence),
                     UtcText(parsed.expires).c_str());
    return 0;
}

// verify (--package PKG | --key KEY) [--installed FILE.original]
// [--now SECONDS] DESCRIPTOR [FILE]
int RunVerify(const PackCommandLine& line, Console& console) {
    const VerifyOptions& v = line.verify;
    const std::string& packagePath = v.packagePath;
    const std::string& keyFile = v.keyFile;
    const std::string& installedPath = v.installedPath;
    const std::vector<std::string>& operands = v.operands;
    const int64_t now = v.nowGiven ? v.now : int64_t(std::time(nullptr));
    std::string error;
    if (!SigningAvailable()) return console.Fail(SigningUnavailable(), kExitFailure);
    // packagePath.empty() == keyFile.empty() is true when both or neither are given, so exactly
    // one must be present. One or two operands are accepted.
    if (packagePath.empty() == keyFile.empty() || operands.empty() || operands.size() > 2)
        return console.Fail("verify needs --package PKG or --key KEY, then DESCRIPTOR [FILE]",
                            kExitUsage);
    // Built even for an empty path. With --key alone its accessors give the empty key and product
    // that the later steps expect.
    const TGFileInfo package(packagePath);
    if (!packagePath.empty() && !package.HasPackage())
        return console.Fail(packagePath + " carries no package", kExitFailure);
    // A web installer carries no publication to check; it is verified against its full installer
    // instead.
    if (!packagePath.empty() && package.WebInstaller())
        return VerifyWebSetup(package, operands, console.Out());

    // --key, when given, replaces the package's key, since exactly one of the two exists.
    std::string key = package.GetPublisherKey();
    if (!keyFile.empty() && !ReadKeyItem(keyFile, &key, &error))
        return console.Fail(error, kExitFailure);
    if (key.empty()) {
        std::fprintf(console.Out(),
                     "Verdict: refused: %s carries no key; its agent takes publications "
                     "unsigned, so anyone who can change the download can run code\n",
                     packagePath.c_str());
        return kExitFailure;
    }
    std::string content, installedText;
    if (!ReadWholeFile(operands[0], &content, &error) ||
        (!installedPath.empty() && !ReadWholeFile(installedPath, &installedText, &error)))
        return console.Fail(error, kExitFailure);
    // Without --installed the text is empty, and the last accepted sequence is whatever an empty
    // installed descriptor reports.
    IniText installedFile(installedText);
    const int64_t last = InstalledDescriptor(installedFile).PublicationSequence();
    // With --key alone the agent's names are unknown: the product is not checked.
    const Text product = packagePath.empty()
                             ? Text()
                             : ProductSection(package.GetAgentExeName(), package.GetInfoFileName());
    const PublicationCheck check =
        CheckPublication(key, product, content, last, now, OpenSslVerify);
    const SignedDescriptor& d = check.descriptor;
    std::fprintf(console.Out(), "Key: %s\n", Fingerprint(key).c_str());
    // For these two verdicts the descriptor's sequence and expiry are not reported.
    if (check.verdict != PublicationVerdict::Unsigned &&
        check.verdict != PublicationVerdict::BadKey)
        std::fprintf(console.Out(), "Sequence: %lld (last accepted %lld)\nExpires: %s\n",
                     static_cast<long long>(d.sequence), static_cast<long long>(last),
                     UtcText(d.expires).c_str());
    if (check.verdict != PublicationVerdict::Accepted) {
        std::fprintf(console.Out(), "Verdict: %s\n", PublicationRefusal(check.verdict).c_str());
        return kExitFailure;
    }
    std::fprintf(console.Out(), "Signature: valid\n");

    IniText descriptorFile(d.signedPart);
    TransientOverrides none;
    // The descriptor is read from its signed part only, so none of the bytes outside the signature
    // influence the version or file checks.
    const DownloadedDescriptor published(descriptorFile, none);
    // The versions as the agent's chain tests them: a publication it would
    // never take is no publication for that installation.
    if (!installedPath.empty()) {
        const InstalledDescriptor installed(installedFile);
        // The same chain the agent applies, in its order: an unreadable installed version, then a
        // version not higher, then a version the publication does not allow.
        const int status = installed.VersionOriginal() <= 0 ? kOriginalUnreadable
                           : published.VersionNew() <= installed.VersionOriginal()
                               ? kVersionNotHigher
                           : !IsValidForVersion(installed, published) ? kVersionNotValid
                                                                      : kEligible;
        std::fprintf(console.Out(), "Version: %d (installed %d)\n", int(published.VersionNew()),
                     int(installed.VersionOriginal()));
        if (status != kEligible) {
            std::fprintf(console.Out(), "Verdict: refused: %s\n",
                         EligibilityReason(status).c_str());
            return kExitFailure;
        }
    }
    const bool inform = published.AutoInform();
    // An inform publication names an inform page; an update names an update file. Only the part
    // FileNamePart takes from that name is used.
    const std::string name =
        FileNamePart(inform ? published.NameOfInformFile() : published.NameOfUpdateFile());
    // Without a FILE operand the published file is looked for beside the descriptor:
    // "rel/app.info" with name "setup.exe" gives "rel/setup.exe".
    const std::string filePath = operands.size() > 1 ? operands[1] : FolderOf(operands[0]) + name;
    std::string bytes;
    if (name.empty() || !ReadWholeFile(filePath, &bytes, &error)) {
        std::fprintf(console.Out(), "Verdict: refused: the published file %s cannot be read\n",
                     QuoteText(filePath).c_str());
        return kExitFailure;
    }
    const bool matches = Sha256Of(bytes) == d.sha256;
    // A published installer must carry a publisher key itself, so the agent it installs keeps
    // checking signatures. An inform page is exempt.
    const bool keeps = inform || !PublisherKeyBlob(TGFileInfo(filePath).GetPublisherKey()).empty();
    const bool token =
        packagePath.empty() || (inform ? SameAgentTokenInText(package, bytes)
                                       : SameAgentToken(package, TGFileInfo(filePath)));
    std::fprintf(console.Out(), "File: %s SHA-256 %s\n", filePath.c_str(),
                 matches ? "matches" : "does not match");
    if (!packagePath.empty())
        std::fprintf(console.Out(), "AgentToken: %s\n", token ? "same" : "different");
    // Only a note, not a refusal: the address is kept but the agent's inform button will not open
    // it.
    if (inform && !published.DownloadURL_INFORM().empty() &&
        InformButtonAddress(published.DownloadURL_INFORM()).empty())
        std::fprintf(console.Out(),
                     "Note: the agent never opens DownloadURL_INFORM %s: only http:// and "
                     "https:// addresses\n",
                     QuoteText(published.DownloadURL_INFORM()).c_str());
    // Order matters: a wrong digest refuses first, then a token mismatch, then an update that
    // drops the key.
    const std::string verdict = !matches ? PublicationRefusal(PublicationVerdict::WrongFile)
                                : !token ? "refused: Bad Secret Token!"
                                : !keeps ? PublicationRefusal(PublicationVerdict::KeyDropped)
                                         : "accepted";
    std::fprintf(console.Out(), "Verdict: %s\n", verdict.c_str());
    return matches && token && keeps ? 0 : kExitFailure;
}

bool ParseKeygen(const std::vector<std::string>& args, PackCommandLine* out, std::string* error) {
    const OptionTable table = {{"--out", Arity::Value, nullptr, StoreNonEmpty(&out->keygenBase)}};
    ParsedArguments parsed;
    if (!ParseOptions(args, 1, table, Operands::None, &parsed, error)) return false;
    if (AsksForHelp(parsed, out)) return true;
    return !out->keygenBase.empty() || Fail(error, "keygen needs --out BASE");
}

int RunKeygen(const PackCommandLine& line, Console& console) {
    if (!SigningAvailable()) return console.Fail(SigningUnavailable(), kExitFailure);
    return RunKeygenOn(line.keygenBase, console);
}

bool ParseVerify(const std::vector<std::string>& args, PackCommandLine* out, std::string* error) {
    VerifyOptions& v = out->verify;
    const OptionTable table = {
        {"--package", Arity::Value, nullptr, StoreNonEmpty(&v.packagePath)},
        {"--key", Arity::Value, nullptr, StoreNonEmpty(&v.keyFile)},
        {"--installed", Arity::Value, nullptr, StoreNonEmpty(&v.installedPath)},
        {"--now", Arity::Value, nullptr,
         [&v](const std::string& value, std::string* why) {
             v.nowGiven = true;
             // INT64_MIN itself is excluded from the accepted range. nowGiven is set before
             // parsing, but a bad value stops parsing anyway.
             return ParseI64(value, INT64_MIN + 1, INT64_MAX, &v.now) ||
                    Fail(why, "expects seconds since 1970");
         }},
    };
    ParsedArguments parsed;
    if (!ParseOptions(args, 1, table, Operands::Plain, &parsed, error)) return false;
    if (AsksForHelp(parsed, out)) return true;
    v.operands = parsed.operands;
    // The same rule RunVerify checks, applied early so that a bad command line fails while
    // parsing.
    if (v.packagePath.empty() == v.keyFile.empty() || v.operands.empty() || v.operands.size() > 2)
        return Fail(error, "verify needs --package PKG or --key KEY, then DESCRIPTOR [FILE]");
    return true;
}

void AddPublicationOptions(OptionTable* table, PublicationSigning* signing) {
    table->push_back({"--sign-key", Arity::Value, nullptr, StoreNonEmpty(&signing->keyFile)});
    table->push_back({"--digest-out", Arity::Value, nullptr, StoreNonEmpty(&signing->digestOut)});
    table->push_back({"--sign-key-pass", Arity::Value, nullptr,
                      [signing](const std::string& value, std::string* why) {
                          // Stored before validation, and only the form is checked at this point.
                          // The variable or file is read when a key is opened.
                          signing->keyPass = value;
                          std::string ignored;
                          return KnownPassphraseSource(value, &ignored) ||
                                 Fail(why, "expects env:VAR, file:PATH or pass:TEXT");
                      }});
    table->push_back({"--product-of", Arity::Value, nullptr, StoreNonEmpty(&signing->productOf)});
    table->push_back({"--sequence", Arity::Value, nullptr,
                      [signing](const std::string& value, std::string* why) {
                          signing->sequenceGiven = true;
                          // Accepts 1 to 999999999999999999, the largest 18-digit number.
                          return ParseI64(value, 1, 999999999999999999LL, &signing->sequence) ||
                                 Fail(why, "expects a number from 1 to 10^18 - 1");
                      }});
    table->push_back({"--expires-days", Arity::Value, nullptr,
                      [signing](const std::string& value, std::string* why) {
                          signing->daysGiven = true;
                          // Negative values are accepted and produce a descriptor that has already
                          // expired, which RunSignedInfo warns about.
                          return ParseI64(value, -36500, 36500, &signing->days) ||
                                 Fail(why, "expects a number of days up to 36500");
                      }});
    table->push_back(
        {"--attach-signature", Arity::Value, nullptr, StoreNonEmpty(&signing->attachSignature)});
    table->push_back({"--key", Arity::Value, nullptr, StoreNonEmpty(&signing->publicKey)});
}

bool CheckPublicationOptions(const ParsedArguments& parsed, const PublicationSigning& signing,
                             std::string* error) {
    // Attaching a signature is a mode of its own: any option besides --attach-signature, --key and
    // --out is refused, and both --key and --out are required.
    if (!signing.attachSignature.empty()) {
        for (const std::string& option : parsed.given)
            if (option != "--attach-signature" && option != "--key" && option != "--out")
                return Fail(error, "--attach-signature SIG takes --key KEY.pub and --out "
                                   "FILE.info (the descriptor --digest-out wrote), and nothing "
                                   "else");
        if (signing.publicKey.empty() || !parsed.given.count("--out"))
            return Fail(error, "--attach-signature SIG takes --key KEY.pub and --out FILE.info "
                               "(the descriptor --digest-out wrote), and nothing else");
        return true;
    }
    // Outside attach mode --key has no use, so it is refused rather than ignored.
    if (!signing.publicKey.empty())
        return Fail(error, "--key checks the signature of --attach-signature, which is not given");
    const bool signs = !signing.keyFile.empty() || !signing.digestOut.empty();
    // Signing here and exporting a digest exclude each other; RunSignedInfo relies on this.
    if (!signing.keyFile.empty() && !signing.digestOut.empty())
        return Fail(error, "sign with --sign-key KEY here, or with --digest-out FILE elsewhere: "
                           "one of them");
    // These options only shape a signed descriptor, so each needs --sign-key or --digest-out.
    for (const char* option : {"--sign-key-pass", "--product-of", "--sequence", "--expires-days"})
        if (!signs && parsed.given.count(option))
            return Fail(error, std::string(option) + " is for a signed descriptor: give --sign-key "
                                                     "KEY or --digest-out FILE");
    return true;
}

bool ApplyBuildSigning(const BuildSigning& signing, BuildOptions* build, std::string* error,
                       bool* refused) {
    *refused = false;
    const PackageDescription& p = build->package;
    // Where to update from and under which name make an agent of the
    // installer once an update cuts one from it: it needs a key as much as
    // one built with the flags. A token alone serves web installers too.
    const std::map<int, std::string>& items = build->updateItems;
    // Any of these settings makes the installer an agent, or lets an update cut one from it, so
    // each of them needs a key just as --create-agent does.
    const bool agent = p.createAgent != 0 || p.autoUpdateProg != 0 || items.count(0) ||
                       items.count(1) || items.count(2) || !build->updateListFile.empty();
    const bool web = p.webInstaller != 0;
    if (!signing.keyFile.empty() && signing.unsignedWanted)
        return Fail(error, "--sign-key cannot be combined with --unsigned");
    if (!signing.keyPass.empty() && signing.keyFile.empty())
        return Fail(error, "--sign-key-pass opens the key of --sign-key, which is not given");
    if (!signing.webSetupFile.empty() && (!web || signing.keyFile.empty()))
        return Fail(error, "--web-setup-file pins the full installer of a signed web installer: "
                           "it needs --web-installer and --sign-key");
    // Without a key, building an agent or web installer needs an explicit --unsigned. Anything
    // else builds unsigned without complaint.
    if (signing.keyFile.empty()) {
        if ((agent || web) && !signing.unsignedWanted)
            return Fail(error, std::string(agent ? "an update agent" : "a web installer") +
                                   " runs code that it downloads: give --sign-key KEY "
                                   "(zelkor-pack keygen), or --unsigned to build one that "
                                   "anyone who can change the download can make run code");
        return true;
    }
    // The key goes only into lists made from item options, so list files given whole are refused
    // once a key is in play.
    if (!build->updateListFile.empty() || !build->webListFile.empty())
        return Fail(error, "--sign-key puts the key into lists built from item options, not "
                           "into --update-list or --web-list files");
    if (!signing.keyPass.empty() && !KnownPassphraseSource(signing.keyPass, error)) return false;
    if (web && signing.webSetupFile.empty())
        return Fail(error, "a signed web installer pins its full installer: give "
                           "--web-setup-file FULL.exe");
    // From here on the command line is sound: what fails is a file.
    *refused = true;
    std::string item, passphrase;
    // The passphrase is read before the key because an encrypted PEM key needs it to open.
    if (!ReadPassphrase(signing.keyPass, &passphrase, error) ||
        !ReadKeyItem(signing.keyFile, &item, error, passphrase))
        return false;
    // Recorded so that the build's output may not replace the key file or the passphrase file.
    build->signingInputs.push_back({"--sign-key", signing.keyFile});
    build->signingInputs.push_back({"--sign-key-pass", PassphraseFile(signing.keyPass)});
    // The same key item goes into the update list and, for a web installer, into the web list as
    // well.
    build->updateItems[kPublisherKeyItem] = item;
    if (!web) return true;
    std::string full;
    if (!ReadWholeFile(signing.webSetupFile, &full, error)) return false;
    build->signingInputs.push_back({"--web-setup-file", signing.webSetupFile});
    build->webItems[kPublisherKeyItem] = item;
    // The pin is the hex SHA-256 of the full installer's bytes, which VerifyWebSetup later
    // compares against.
    build->webItems[kWebSetupDigestItem] = BytesToHex(Sha256Of(full));
    // Filled from the full installer's size only when the command line did not set it.
    if (!build->webItems.count(4)) build->webItems[4] = std::to_string(full.size());
    build->package.listCount = 3;
    return true;
}

// Reports fingerprints rather than key bytes and adds an "Unsigned:" line for an agent without a
// key. A web installer with neither key nor pin gets one too.
std::string SigningReport(const TGFileInfo& info) {
    std::string report;
    const std::string key = info.GetPublisherKey();
    report += "PublisherKey: " + (key.empty() ? std::string("none") : Fingerprint(key)) + "\n";
    if (!info.WebList().empty()) {
        const std::string webKey = info.GetWebPublisherKey();
        const std::string pin = info.GetWebSetupDigest();
        report +=
            "WebPublisherKey: " + (webKey.empty() ? std::string("none") : Fingerprint(webKey)) +
            "\nWebSetupSHA256: " + (pin.empty() ? std::string("none") : pin) + "\n";
    }
    const bool agent = info.CreateAgent() != 0 || info.AutoUpdateProg() != 0;
    if (agent && key.empty())
        report += "Unsigned: this package's update agent takes publications without a "
                  "signature: anyone who can change the download can run code\n";
    if (info.WebInstaller() && info.GetWebPublisherKey().empty() &&
        info.GetWebSetupDigest().empty())
        report += "Unsigned: this web installer takes any full installer with its token: "
                  "anyone who can change the download, or put a file where it looks for one "
                  "(beside it, a shared temporary folder), can run code\n";
    return report;
}

} // namespace zelkor
