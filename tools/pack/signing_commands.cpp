#include "signing_commands.h"

#include <cstdlib>
#include <cstring>
#include <ctime>
#include <map>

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

constexpr int kExitRefused = 1;
constexpr int kExitUsage = 2;
constexpr int64_t kDay = 86400;
constexpr int64_t kDefaultExpiryDays = 30;

int Report(std::FILE* err, const std::string& command, const std::string& error, int status) {
    std::fprintf(err, "zelkor-pack %s: error: %s\n", command.c_str(), error.c_str());
    return status;
}

// Takes "--name VALUE" or "--name=VALUE" out of `args` (from index 1).
bool TakeValue(std::vector<std::string>* args, const std::string& name, std::string* value,
               std::string* error) {
    for (size_t i = 1; i < args->size(); ++i) {
        const std::string& arg = (*args)[i];
        if (arg == name) {
            if (i + 1 >= args->size() || (*args)[i + 1].empty())
                return Fail(error, name + " needs a value");
            *value = (*args)[i + 1];
            args->erase(args->begin() + long(i), args->begin() + long(i) + 2);
            return true;
        }
        if (arg.compare(0, name.size() + 1, name + "=") == 0) {
            *value = arg.substr(name.size() + 1);
            args->erase(args->begin() + long(i));
            if (value->empty()) return Fail(error, name + " needs a value");
            return true;
        }
    }
    return true;
}

bool TakeFlag(std::vector<std::string>* args, const std::string& name) {
    for (size_t i = 1; i < args->size(); ++i) {
        if ((*args)[i] == name) {
            args->erase(args->begin() + long(i));
            return true;
        }
    }
    return false;
}

// The value of an option that stays in `args`.
std::string ValueOf(const std::vector<std::string>& args, const std::string& name) {
    for (size_t i = 1; i < args.size(); ++i) {
        if (args[i] == name && i + 1 < args.size()) return args[i + 1];
        if (args[i].compare(0, name.size() + 1, name + "=") == 0)
            return args[i].substr(name.size() + 1);
    }
    return std::string();
}

bool ParseSigned(const std::string& text, int64_t* value) {
    const bool negative = !text.empty() && text[0] == '-';
    uint64_t magnitude = 0;
    if (!ParseU64(negative ? text.substr(1) : text, &magnitude) || magnitude > uint64_t(INT64_MAX))
        return false;
    *value = negative ? -int64_t(magnitude) : int64_t(magnitude);
    return true;
}

std::string Fingerprint(const std::string& keyItem) {
    std::string blob;
    const std::string digest = HexToBytes(keyItem, &blob) ? Sha256Of(blob) : std::string();
    return digest.empty() ? "present" : BytesToHex(digest.substr(0, 8));
}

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
    std::string pem;
    const bool token = IsTokenKeyName(keyName);
    if (!token && !ReadWholeFile(keyName, &pem, error)) return false;
    if (!(token ? KeyItemFromToken(keyName, passphrase, key, error)
                : KeyItemFromPem(pem, key, error, passphrase)) ||
        !(token ? SignWithToken(keyName, passphrase, descriptor, signature, error)
                : SignWithPem(pem, descriptor, signature, error, passphrase)))
        return Fail(error, keyName + ": " + *error);
    return true;
}

bool KnownPassphraseSource(const std::string& source, std::string* error) {
    for (const char* form : {"pass:", "env:", "file:"})
        if (source.compare(0, std::strlen(form), form) == 0) return true;
    return Fail(error, "--sign-key-pass expects env:VAR, file:PATH or pass:TEXT");
}

// A key's passphrase in OpenSSL's forms: "env:VAR" or "file:PATH" (its
// first line), or "pass:TEXT" (seen by everyone who lists processes).
bool ReadPassphrase(const std::string& source, std::string* passphrase, std::string* error) {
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
        return KnownPassphraseSource(source, error);
    }
    return !passphrase->empty() || Fail(error, "--sign-key-pass: the passphrase is empty");
}

// The file a passphrase source reads, which no output may replace.
std::string PassphraseFile(const std::string& source) {
    return source.compare(0, 5, "file:") == 0 ? source.substr(5) : std::string();
}

// keygen --out BASE: BASE.key (private) and BASE.pub.
int RunKeygen(std::vector<std::string> args, std::FILE* out, std::FILE* err) {
    std::string base;
    std::string error;
    if (!TakeValue(&args, "--out", &base, &error) || base.empty() || args.size() != 1)
        return Report(err, "keygen", error.empty() ? "keygen needs --out BASE" : error, kExitUsage);
    const std::string privatePath = base + ".key";
    const std::string publicPath = base + ".pub";
    std::string item;
    std::string pem;
    for (const std::string& path : {privatePath, publicPath}) {
        if (std::FILE* existing = std::fopen(path.c_str(), "rb")) {
            std::fclose(existing);
            return Report(err, "keygen", path + " exists: a key is never overwritten",
                          kExitRefused);
        }
    }
    if (!WriteNewKeyPair(privatePath, publicPath, &error) ||
        !ReadKeyItem(publicPath, &item, &error))
        return Report(err, "keygen", error, kExitRefused);
    std::fprintf(out,
                 "wrote %s (the private key: keep it secret and out of every package)\n"
                 "wrote %s (the public key)\nKey: %s\n",
                 privatePath.c_str(), publicPath.c_str(), Fingerprint(item).c_str());
    return 0;
}

// info --sign-key KEY [--sequence N] [--expires-days D]: the descriptor as
// "info" writes it, then the publication block and the signature.
int RunSignedInfo(std::vector<std::string> args, const OutputStyle& style, std::FILE* out,
                  std::FILE* err) {
    std::string keyFile, keyPass, passphrase, sequenceText, daysText, digestOut, productOf, error;
    if (!TakeValue(&args, "--sign-key", &keyFile, &error) ||
        !TakeValue(&args, "--digest-out", &digestOut, &error) ||
        !TakeValue(&args, "--sign-key-pass", &keyPass, &error) ||
        !TakeValue(&args, "--product-of", &productOf, &error) ||
        !TakeValue(&args, "--sequence", &sequenceText, &error) ||
        !TakeValue(&args, "--expires-days", &daysText, &error))
        return Report(err, "info", error, kExitUsage);
    // The moment of the publication, as "info" stamps it: SOURCE_DATE_EPOCH
    // makes the signed descriptor repeatable too.
    int64_t now = 0;
    const bool fromEpoch = SourceDateEpoch(&now);
    if (!fromEpoch) now = int64_t(std::time(nullptr));
    int64_t sequence = now;
    int64_t days = kDefaultExpiryDays;
    if (!keyPass.empty() && !KnownPassphraseSource(keyPass, &error))
        return Report(err, "info", error, kExitUsage);
    if (!sequenceText.empty() &&
        (!ParseSigned(sequenceText, &sequence) || sequence < 1 || sequence > 999999999999999999LL))
        return Report(err, "info", "--sequence expects a number from 1 to 10^18 - 1", kExitUsage);
    if (!daysText.empty() && (!ParseSigned(daysText, &days) || days > 36500 || days < -36500))
        return Report(err, "info", "--expires-days expects a number of days up to 36500",
                      kExitUsage);
    MadeDescriptor made;
    std::string key, file, signature;
    if (ValueOf(args, "--installer").empty() && ValueOf(args, "--inform-file").empty())
        return Report(err, "info",
                      "a signed descriptor names the SHA-256 of its file: give --installer "
                      "FILE or --inform-file FILE",
                      kExitUsage);
    if (keyFile.empty() == digestOut.empty())
        return Report(err, "info",
                      "sign with --sign-key KEY here, or with --digest-out FILE elsewhere: "
                      "one of them",
                      kExitUsage);
    const int status = MakeDescriptor(args, out, err, &made);
    if (status != kDescriptorMade) return status;
    const std::string published =
        !made.inputs[0].path.empty() ? made.inputs[0].path : made.inputs[1].path;
    // An agent that holds a key installs the agent of this installer: one
    // without a key would take any publication from then on.
    const std::string installer = made.inputs[0].path;
    if (!installer.empty() && PublisherKeyBlob(TGFileInfo(installer).GetPublisherKey()).empty())
        return Report(err, "info",
                      installer + " carries no update key: the agent an update cuts from it "
                                  "would take any publication; build it with --sign-key",
                      kExitRefused);
    // The product is named by its agent: an installer names its own; an
    // inform page is for the agents of the package --product-of names.
    if (productOf.empty()) productOf = installer;
    const TGFileInfo product(productOf);
    if (!product.HasPackage())
        return Report(err, "info",
                      productOf.empty()
                          ? "a signed inform page names its product: give --product-of "
                            "INSTALLER (any installer or agent of the product)"
                          : productOf + " carries no package to name the product by",
                      productOf.empty() ? kExitUsage : kExitRefused);
    made.inputs.push_back({"--product-of", productOf});
    const std::string& outPath = made.outPath;
    std::string& descriptor = made.content;
    made.inputs.push_back({"--sign-key", keyFile});
    made.inputs.push_back({"--sign-key-pass", PassphraseFile(keyPass)});
    // Made in memory and written once: the output never holds an unsigned
    // descriptor, and it is checked against every input, the key included.
    if (!ReadWholeFile(published, &file, &error)) return Report(err, "info", error, kExitRefused);
    if (!descriptor.empty() && descriptor.back() != '\n') descriptor += "\r\n";
    descriptor += ProductSection(product.GetAgentExeName(), product.GetInfoFileName()) +
                  PublicationBlock(Sha256Of(file), sequence, now + days * kDay);
    if (!digestOut.empty()) {
        // Signed elsewhere: the descriptor waits for its signature, and the
        // digest is what a signer that never leaves its machine signs.
        if (!MayWriteOutput("--out", outPath, made.inputs, &error) ||
            !MayWriteOutput("--digest-out", digestOut, made.inputs, &error) ||
            !WriteFilesReplacing({{outPath, descriptor}, {digestOut, Sha256Of(descriptor)}},
                                 &error))
            return Report(err, "info", error, kExitRefused);
        if (!style.quiet)
            std::fprintf(out,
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
    if (!ReadPassphrase(keyPass, &passphrase, &error) ||
        !SignDescriptor(keyFile, passphrase, descriptor, &key, &signature, &error))
        return Report(err, "info", error, kExitRefused);
    descriptor += SignatureSection(signature);
    if (!MayWriteOutput("--out", outPath, made.inputs, &error) ||
        !WriteFileReplacing(outPath, descriptor, &error))
        return Report(err, "info", error, kExitRefused);
    // Agents refuse an expired descriptor: an old SOURCE_DATE_EPOCH would make
    // a release nobody can install, and nothing else would say so.
    if (now + days * kDay <= int64_t(std::time(nullptr)))
        std::fprintf(err,
                     "zelkor-pack info: warning: %s has already expired (%s); agents will "
                     "refuse it: give --expires-days counted from %s\n",
                     outPath.c_str(), UtcText(now + days * kDay).c_str(),
                     fromEpoch ? "SOURCE_DATE_EPOCH" : "now");
    if (!style.quiet)
        std::fprintf(out, "signed %s (%llu bytes): key %s, sequence %lld, expires %s\n",
                     outPath.c_str(), static_cast<unsigned long long>(descriptor.size()),
                     Fingerprint(key).c_str(), static_cast<long long>(sequence),
                     UtcText(now + days * kDay).c_str());
    return 0;
}

// info --attach-signature SIG --key KEY --out FILE.info: the signature made
// elsewhere over a descriptor that --digest-out wrote, checked against the
// public key before it joins the descriptor.
int RunAttachSignature(std::vector<std::string> args, const OutputStyle& style, std::FILE* out,
                       std::FILE* err) {
    std::string signatureFile, keyFile, outPath, error;
    if (!TakeValue(&args, "--attach-signature", &signatureFile, &error) ||
        !TakeValue(&args, "--key", &keyFile, &error) ||
        !TakeValue(&args, "--out", &outPath, &error))
        return Report(err, "info", error, kExitUsage);
    if (keyFile.empty() || outPath.empty() || args.size() != 1)
        return Report(err, "info",
                      "--attach-signature SIG takes --key KEY.pub and --out FILE.info (the "
                      "descriptor --digest-out wrote), and nothing else",
                      kExitUsage);
    std::string pending, signature, item;
    if (!ReadWholeFile(outPath, &pending, &error) ||
        !ReadWholeFile(signatureFile, &signature, &error) || !ReadKeyItem(keyFile, &item, &error))
        return Report(err, "info", error, kExitRefused);
    SignedDescriptor parsed;
    if (ParseSignedDescriptor(pending, &parsed))
        return Report(err, "info", outPath + " is signed already", kExitRefused);
    if (signature.size() != kSignatureSize)
        return Report(err, "info",
                      signatureFile + " is no RSA-3072 signature (" +
                          std::to_string(signature.size()) + " bytes, not 384)",
                      kExitRefused);
    const std::string descriptor = pending + SignatureSection(signature);
    if (!ParseSignedDescriptor(descriptor, &parsed))
        return Report(err, "info",
                      outPath + " holds no publication block: give the descriptor that info "
                                "--digest-out wrote",
                      kExitRefused);
    if (OpenSslVerify(PublisherKeyBlob(item), pending, signature) != SignatureCheck::Valid)
        return Report(err, "info",
                      signatureFile + " is not a signature of " + outPath + " by " + keyFile +
                          "; " + outPath + " was left as it was",
                      kExitRefused);
    if (!MayWriteOutput("--out", outPath,
                        {{"--attach-signature", signatureFile}, {"--key", keyFile}}, &error) ||
        !WriteFileReplacing(outPath, descriptor, &error))
        return Report(err, "info", error, kExitRefused);
    if (!style.quiet)
        std::fprintf(out, "signed %s (%llu bytes): key %s, sequence %lld, expires %s\n",
                     outPath.c_str(), static_cast<unsigned long long>(descriptor.size()),
                     Fingerprint(item).c_str(), static_cast<long long>(parsed.sequence),
                     UtcText(parsed.expires).c_str());
    return 0;
}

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
        return kExitRefused;
    }
    std::string bytes, error;
    const std::string pin = web.GetWebSetupDigest();
    if (!ReadWholeFile(operands[0], &bytes, &error)) {
        std::fprintf(out, "Verdict: refused: %s\n", error.c_str());
        return kExitRefused;
    }
    const TGFileInfo full(operands[0]);
    const bool pinned = !pin.empty() && pin == BytesToHex(Sha256Of(bytes));
    const bool token = SameWebToken(web, full);
    std::fprintf(out, "WebSetupSHA256: %s\nFile: %s %s\nWebToken: %s\n",
                 pin.empty() ? "none" : pin.c_str(), operands[0].c_str(),
                 pinned ? "matches" : "does not match", token ? "same" : "different");
    const bool keyed = !web.GetWebPublisherKey().empty() || !pin.empty();
    const char* verdict = !token             ? "refused: Bad Secret Token!"
                          : keyed && !pinned ? "refused: the file does not match its SHA-256"
                          : !keyed           ? "accepted, unsigned: anyone who can change the "
                                               "download can run code"
                                             : "accepted";
    std::fprintf(out, "Verdict: %s\n", verdict);
    return token && (pinned || !keyed) ? 0 : kExitRefused;
}

// verify (--package PKG | --key KEY) [--installed FILE.original]
// [--now SECONDS] DESCRIPTOR [FILE]
int RunVerify(std::vector<std::string> args, std::FILE* out, std::FILE* err) {
    std::string packagePath, keyFile, installedPath, nowText, error;
    if (!TakeValue(&args, "--package", &packagePath, &error) ||
        !TakeValue(&args, "--key", &keyFile, &error) ||
        !TakeValue(&args, "--installed", &installedPath, &error) ||
        !TakeValue(&args, "--now", &nowText, &error))
        return Report(err, "verify", error, kExitUsage);
    const std::vector<std::string> operands(args.begin() + 1, args.end());
    int64_t now = int64_t(std::time(nullptr));
    if (!nowText.empty() && !ParseSigned(nowText, &now))
        return Report(err, "verify", "--now expects seconds since 1970", kExitUsage);
    if (packagePath.empty() == keyFile.empty() || operands.empty() || operands.size() > 2)
        return Report(err, "verify",
                      "verify needs --package PKG or --key KEY, then DESCRIPTOR [FILE]",
                      kExitUsage);
    for (const std::string& operand : operands)
        if (operand.compare(0, 1, "-") == 0)
            return Report(err, "verify", "unknown option '" + operand + "'", kExitUsage);
    const TGFileInfo package(packagePath);
    if (!packagePath.empty() && !package.HasPackage())
        return Report(err, "verify", packagePath + " carries no package", kExitRefused);
    if (!packagePath.empty() && package.WebInstaller())
        return VerifyWebSetup(package, operands, out);

    std::string key = package.GetPublisherKey();
    if (!keyFile.empty() && !ReadKeyItem(keyFile, &key, &error))
        return Report(err, "verify", error, kExitRefused);
    if (key.empty()) {
        std::fprintf(out,
                     "Verdict: refused: %s carries no key; its agent takes publications "
                     "unsigned, so anyone who can change the download can run code\n",
                     packagePath.c_str());
        return kExitRefused;
    }
    std::string content, installedText;
    if (!ReadWholeFile(operands[0], &content, &error) ||
        (!installedPath.empty() && !ReadWholeFile(installedPath, &installedText, &error)))
        return Report(err, "verify", error, kExitRefused);
    IniText installedFile(installedText);
    const int64_t last = InstalledDescriptor(installedFile).PublicationSequence();
    // With --key alone the agent's names are unknown: the product is not checked.
    const Text product = packagePath.empty()
                             ? Text()
                             : ProductSection(package.GetAgentExeName(), package.GetInfoFileName());
    const PublicationCheck check =
        CheckPublication(key, product, content, last, now, OpenSslVerify);
    const SignedDescriptor& d = check.descriptor;
    std::fprintf(out, "Key: %s\n", Fingerprint(key).c_str());
    if (check.verdict != PublicationVerdict::Unsigned &&
        check.verdict != PublicationVerdict::BadKey)
        std::fprintf(out, "Sequence: %lld (last accepted %lld)\nExpires: %s\n",
                     static_cast<long long>(d.sequence), static_cast<long long>(last),
                     UtcText(d.expires).c_str());
    if (check.verdict != PublicationVerdict::Accepted) {
        std::fprintf(out, "Verdict: %s\n", PublicationRefusal(check.verdict).c_str());
        return kExitRefused;
    }
    std::fprintf(out, "Signature: valid\n");

    IniText descriptorFile(d.signedPart);
    TransientOverrides none;
    const DownloadedDescriptor published(descriptorFile, none);
    // The versions as the agent's chain tests them: a publication it would
    // never take is no publication for that installation.
    if (!installedPath.empty()) {
        const InstalledDescriptor installed(installedFile);
        const int status = installed.VersionOriginal() <= 0 ? kOriginalUnreadable
                           : published.VersionNew() <= installed.VersionOriginal()
                               ? kVersionNotHigher
                           : !IsValidForVersion(installed, published) ? kVersionNotValid
                                                                      : kEligible;
        std::fprintf(out, "Version: %d (installed %d)\n", int(published.VersionNew()),
                     int(installed.VersionOriginal()));
        if (status != kEligible) {
            std::fprintf(out, "Verdict: refused: %s\n", EligibilityReason(status).c_str());
            return kExitRefused;
        }
    }
    const bool inform = published.AutoInform();
    const std::string name =
        FileNamePart(inform ? published.NameOfInformFile() : published.NameOfUpdateFile());
    const std::string filePath = operands.size() > 1 ? operands[1] : FolderOf(operands[0]) + name;
    std::string bytes;
    if (name.empty() || !ReadWholeFile(filePath, &bytes, &error)) {
        std::fprintf(out, "Verdict: refused: the published file %s cannot be read\n",
                     QuoteText(filePath).c_str());
        return kExitRefused;
    }
    const bool matches = Sha256Of(bytes) == d.sha256;
    const bool keeps = inform || !PublisherKeyBlob(TGFileInfo(filePath).GetPublisherKey()).empty();
    const bool token =
        packagePath.empty() || (inform ? SameAgentTokenInText(package, bytes)
                                       : SameAgentToken(package, TGFileInfo(filePath)));
    std::fprintf(out, "File: %s SHA-256 %s\n", filePath.c_str(),
                 matches ? "matches" : "does not match");
    if (!packagePath.empty()) std::fprintf(out, "AgentToken: %s\n", token ? "same" : "different");
    if (inform && !published.DownloadURL_INFORM().empty() &&
        InformButtonAddress(published.DownloadURL_INFORM()).empty())
        std::fprintf(out,
                     "Note: the agent never opens DownloadURL_INFORM %s: only http:// and "
                     "https:// addresses\n",
                     QuoteText(published.DownloadURL_INFORM()).c_str());
    const std::string verdict = !matches ? PublicationRefusal(PublicationVerdict::WrongFile)
                                : !token ? "refused: Bad Secret Token!"
                                : !keeps ? PublicationRefusal(PublicationVerdict::KeyDropped)
                                         : "accepted";
    std::fprintf(out, "Verdict: %s\n", verdict.c_str());
    return matches && token && keeps ? 0 : kExitRefused;
}

} // namespace

bool IsSigningCommand(const std::vector<std::string>& args) {
    if (args.empty()) return false;
    if (args[0] == "keygen" || args[0] == "verify") return true;
    if (args[0] != "info") return false;
    // info's own help lists its signing options too.
    bool signing = false;
    for (const std::string& arg : args) {
        if (arg == "--help" || arg == "-h") return false;
        for (const char* option : {"--sign-key", "--digest-out", "--attach-signature"})
            signing |= arg == option ||
                       arg.compare(0, std::strlen(option) + 1, std::string(option) + "=") == 0;
    }
    return signing;
}

int RunSigningCommand(const std::vector<std::string>& args, const OutputStyle& style,
                      std::FILE* out, std::FILE* err) {
    for (const std::string& arg : args) {
        if (arg == "--help" || arg == "-h") {
            std::fputs(SigningHelpText(), out);
            return 0;
        }
    }
    if (!SigningAvailable()) {
        std::string error;
        KeyItemFromPem(std::string(), nullptr, &error);
        return Report(err, args[0], error, kExitRefused);
    }
    if (args[0] == "keygen") return RunKeygen(args, out, err);
    if (args[0] == "verify") return RunVerify(args, out, err);
    for (const std::string& arg : args)
        if (arg == "--attach-signature" || arg.compare(0, 19, "--attach-signature=") == 0)
            return RunAttachSignature(args, style, out, err);
    return RunSignedInfo(args, style, out, err);
}

bool TakeBuildSigning(std::vector<std::string>* args, BuildSigning* signing, std::string* error) {
    if (args->empty() || (*args)[0] != "build") return true;
    signing->unsignedWanted = TakeFlag(args, "--unsigned");
    return TakeValue(args, "--sign-key", &signing->keyFile, error) &&
           TakeValue(args, "--sign-key-pass", &signing->keyPass, error) &&
           TakeValue(args, "--web-setup-file", &signing->webSetupFile, error);
}

bool ApplyBuildSigning(const BuildSigning& signing, BuildOptions* build, std::string* error,
                       bool* refused) {
    *refused = false;
    const PackageDescription& p = build->package;
    // Where to update from and under which name make an agent of the
    // installer once an update cuts one from it: it needs a key as much as
    // one built with the flags. A token alone serves web installers too.
    const std::map<int, std::string>& items = build->updateItems;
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
    if (signing.keyFile.empty()) {
        if ((agent || web) && !signing.unsignedWanted)
            return Fail(error, std::string(agent ? "an update agent" : "a web installer") +
                                   " runs code that it downloads: give --sign-key KEY "
                                   "(zelkor-pack keygen), or --unsigned to build one that "
                                   "anyone who can change the download can make run code");
        return true;
    }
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
    if (!ReadPassphrase(signing.keyPass, &passphrase, error) ||
        !ReadKeyItem(signing.keyFile, &item, error, passphrase))
        return false;
    build->signingInputs.push_back({"--sign-key", signing.keyFile});
    build->signingInputs.push_back({"--sign-key-pass", PassphraseFile(signing.keyPass)});
    build->updateItems[kPublisherKeyItem] = item;
    if (!web) return true;
    std::string full;
    if (!ReadWholeFile(signing.webSetupFile, &full, error)) return false;
    build->signingInputs.push_back({"--web-setup-file", signing.webSetupFile});
    build->webItems[kPublisherKeyItem] = item;
    build->webItems[kWebSetupDigestItem] = BytesToHex(Sha256Of(full));
    if (!build->webItems.count(4)) build->webItems[4] = std::to_string(full.size());
    build->package.listCount = 3;
    return true;
}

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

const char* SigningHelpText() {
    return R"(
Signing your publications (the Linux zelkor-pack; see README):
  zelkor-pack keygen --out BASE
      writes BASE.key (the private key, mode 0600: keep it secret, never
      pack it) and BASE.pub (the public key) of a new RSA-3072 key
  zelkor-pack build ... --sign-key KEY [--web-setup-file FULL.exe]
      puts the public key of KEY (BASE.key or BASE.pub) into the package
      (update item 5; a web installer also web item 5 and, from
      --web-setup-file, the SHA-256 of the only full installer it takes in
      web item 6). An agent (--create-agent, --auto-update-prog, or an
      installer with --agent-name, --info-file, --update-base-url or
      --update-list) or a web installer is built without a key only with
      --unsigned
  zelkor-pack info ... --sign-key BASE.key [--sign-key-pass SOURCE]
                  [--sequence N] [--expires-days D] [--product-of INSTALLER]
      signs the descriptor: the product it is for (the agent and descriptor
      names of --installer, or for an inform page of --product-of), the
      SHA-256 of --installer or --inform-file, sequence N (default: the
      time in seconds since 1970, or SOURCE_DATE_EPOCH; it must grow with
      every publication) and expiry (default 30 days from then; a negative
      D writes one that has expired). An installer without a key is refused.
      A key with a passphrase (openssl genpkey ... -aes256) is opened with
      --sign-key-pass env:VAR or file:PATH (its first line), or pass:TEXT
      (which anyone listing processes sees); there is never a prompt.
      A key in a PKCS#11 token or HSM: --sign-key 'pkcs11:token=T;object=K'
      (add ?module-path=LIBRARY.so for a token p11-kit does not know), its
      PIN given as --sign-key-pass; the token signs, through OpenSSL's
      pkcs11 engine (libengine-pkcs11-openssl)
  zelkor-pack info ... --digest-out FILE.sha256 [--sequence N] [--expires-days D]
  zelkor-pack info --attach-signature SIG --key KEY.pub --out FILE.info
      signs with a key this machine never holds: the first writes the
      descriptor without its signature and the SHA-256 to sign elsewhere
      (openssl pkeyutl -sign -inkey KEY -pkeyopt digest:sha256 -in
      FILE.sha256 -out SIG, or a token's or service's RSA PKCS#1 v1.5
      with SHA-256); the second checks SIG against the public key and
      completes the descriptor
  zelkor-pack verify (--package AGENT.exe | --key KEY) [--installed
                     FILE.original] [--now SECONDS] DESCRIPTOR [FILE]
  zelkor-pack verify --package WEBSETUP.exe FULLSETUP.exe
      checks a publication as the agent (or web installer) will:
      signature, product (with --package), sequence against the installed
      descriptor, expiry, a key in the installer's agent, the
      file's SHA-256 (FILE, or the file the descriptor names beside it) and
      token. Exit status 0 when it would be taken, 1 when refused
)";
}

} // namespace zelkor
