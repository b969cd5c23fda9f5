// What a command may never write over: one of its own inputs (however the
// path is spelt) or a file that holds a private key.
#pragma once

#include <string>
#include <vector>

namespace zelkor {

// A file a command reads, with the option that named it (for messages).
struct CommandInput {
    std::string option;
    std::string path;
};

// False, with the reason, when writing `outPath` (given by `outOption`)
// would replace one of `inputs` or a private key.
bool MayWriteOutput(const std::string& outOption, const std::string& outPath,
                    const std::vector<CommandInput>& inputs, std::string* error);

// Whether the bytes are a private key: any PEM private key (encrypted or
// not), or DER that the crypto library reads as one.
bool HoldsPrivateKey(const std::string& bytes);
// The same for a file; only its head is read when it is larger than keys
// ever are.
bool FileHoldsPrivateKey(const std::string& path);

} // namespace zelkor
