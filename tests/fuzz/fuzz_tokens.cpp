// The token decoder and token files: items of downloaded descriptors and
// token files fetched from a publisher's server.
#include "fuzz_check.h"
#include "package/tokens.h"
#include "token_writer.h"

using namespace zelkor;

namespace {

uint64_t SeedOf(const std::string& text) {
    uint64_t seed = 1469598103934665603ull;
    for (char c : text)
        seed = (seed ^ static_cast<uint8_t>(c)) * 1099511628211ull;
    return seed;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string input = fuzz::Bytes(data, size);

    const TokenText token = DecodeToken(input);
    if (token.decoded) FUZZ_CHECK(token.clear.size() <= input.size() / 2);
    const TokenFile file = ParseTokenFile(input);
    FUZZ_CHECK(file.rest.size() <= input.size());

    // The input as a clear token: what the builder writes, the stub reads.
    TokenRandom random(SeedOf(input));
    const TokenText back = DecodeToken(EncodeToken(input, random));
    FUZZ_CHECK(back.decoded && back.clear == input);

    // And as the note and page of a token file, plain and scrambled.
    std::string rest = input;
    const std::string clear = fuzz::TakeLine(rest);
    const std::string note = fuzz::TakeLine(rest);
    for (bool scramble : {false, true}) {
        std::string text, error;
        if (!TokenFileText(clear, note, rest, scramble, random, &text, &error)) continue;
        const TokenFile parsed = ParseTokenFile(text);
        FUZZ_CHECK(parsed.token.decoded && parsed.token.clear == clear);
        FUZZ_CHECK(parsed.rest == rest);
    }

    // The input read as an installer and as a token file.
    MemoryByteSource source(input);
    const TGFileInfo own(source);
    SameAgentToken(own, source, TokenCarrier::Installer);
    SameAgentToken(own, source, TokenCarrier::TokenFile);
    return 0;
}
