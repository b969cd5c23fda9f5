// Debian 12 ships no PKCS#11 provider for OpenSSL 3, only the engine, whose
// interface OpenSSL 3 marks deprecated.
#define OPENSSL_SUPPRESS_DEPRECATED

#include "token_key.h"

#include <openssl/engine.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/ui.h>

#include <cctype>

namespace zelkor {
namespace {

// The prefix of the URI query attribute that TokenKey::Open passes to the engine as MODULE_PATH.
constexpr char kModulePath[] = "module-path=";

int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    const int lower = std::tolower(static_cast<unsigned char>(c));
    return lower >= 'a' && lower <= 'f' ? lower - 'a' + 10 : -1;
}

// Decodes %XX escapes in either letter case; for example "%20" becomes a space. It fails on a '%'
// without two hex digits after it, including one at the end.
bool PercentDecoded(const std::string& text, std::string* decoded) {
    decoded->clear();
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') {
            *decoded += text[i];
            continue;
        }
        // Checking i + 2 first keeps a '%' near the end of the text from reading past it.
        const int high = i + 2 < text.size() ? HexValue(text[i + 1]) : -1;
        const int low = high >= 0 ? HexValue(text[i + 2]) : -1;
        if (low < 0) return false;
        *decoded += char(high * 16 + low);
        i += 2;
    }
    return true;
}

// The URI without its "module-path" attribute, which the engine does not
// read but takes as a command.
bool SplitModulePath(const std::string& uri, std::string* rest, std::string* modulePath) {
    // Splits on '&' after the first '?'. Empty attributes are dropped and the remaining ones keep
    // their order. For example, "pkcs11:token=a?module-path=/x%20y.so&id=%01" gives rest
    // "pkcs11:token=a?id=%01" and module path "/x y.so".
    const size_t query = uri.find('?');
    *rest = uri.substr(0, query);
    if (query == std::string::npos) return true;
    std::string kept;
    size_t at = query + 1;
    // Using <= lets a query that ends in '&' or '?' run one more pass with an empty attribute,
    // which is skipped.
    while (at <= uri.size()) {
        size_t end = uri.find('&', at);
        if (end == std::string::npos) end = uri.size();
        const std::string attribute = uri.substr(at, end - at);
        if (attribute.compare(0, sizeof kModulePath - 1, kModulePath) == 0) {
            // An empty or badly encoded module path fails the whole URI.
            if (!PercentDecoded(attribute.substr(sizeof kModulePath - 1), modulePath) ||
                modulePath->empty())
                return false;
        } else if (!attribute.empty()) {
            kept += (kept.empty() ? "" : "&") + attribute;
        }
        at = end + 1;
    }
    if (!kept.empty()) *rest += "?" + kept;
    return true;
}

bool Failed(std::string* error, const std::string& message) {
    // Unlike Fail in the signing code, this reports the newest queued error, which is usually the
    // engine's most specific one.
    const unsigned long code = ERR_peek_last_error();
    ERR_clear_error();
    *error = message;
    if (code != 0) {
        char text[256];
        ERR_error_string_n(code, text, sizeof text);
        *error += std::string(" (") + text + ")";
    }
    return false;
}

} // namespace

TokenKey::~TokenKey() {
    // ENGINE_finish runs only after a successful ENGINE_init, and ENGINE_free matches
    // ENGINE_by_id, so each partial Open is undone correctly.
    EVP_PKEY_free(key_);
    if (initialised_) ENGINE_finish(engine_);
    if (engine_) ENGINE_free(engine_);
}

bool TokenKey::Open(const std::string& uri, const std::string& pin, bool privatePart,
                    std::string* error) {
    std::string name, modulePath;
    if (!SplitModulePath(uri, &name, &modulePath))
        return Failed(error, "its module-path cannot be read (percent-encode it: %20 for a space)");
    engine_ = ENGINE_by_id("pkcs11");
    if (!engine_)
        return Failed(error, "keys in a token need OpenSSL's pkcs11 engine (Debian: "
                             "libengine-pkcs11-openssl)");
    // The module and PIN commands must go to the engine before ENGINE_init; an empty PIN sends no
    // PIN command at all.
    if ((!modulePath.empty() &&
         !ENGINE_ctrl_cmd_string(engine_, "MODULE_PATH", modulePath.c_str(), 0)) ||
        (!pin.empty() && !ENGINE_ctrl_cmd_string(engine_, "PIN", pin.c_str(), 0)))
        return Failed(error, "the pkcs11 engine refuses its settings");
    if (!ENGINE_init(engine_)) return Failed(error, "the pkcs11 engine cannot start");
    initialised_ = true;
    // Never a prompt: without a PIN a token that wants one refuses. (The
    // engine's interface predates const; it does not change the method.)
    UI_METHOD* silent = const_cast<UI_METHOD*>(UI_null());
    key_ = privatePart ? ENGINE_load_private_key(engine_, name.c_str(), silent, nullptr)
                       : ENGINE_load_public_key(engine_, name.c_str(), silent, nullptr);
    if (!key_)
        return Failed(
            error,
            std::string("the token holds no ") + (privatePart ? "private" : "public") +
                " key of that name, or refuses it" +
                (pin.empty() && privatePart ? " (give the token's PIN with --sign-key-pass)" : ""));
    return true;
}

} // namespace zelkor
